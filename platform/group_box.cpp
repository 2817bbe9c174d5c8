// SPDX-License-Identifier: MIT
// The group box of dialogs: an etched frame whose top line runs through the middle of the
// title, broken behind the title, as the classic dialogs draw it.
#include "platform/group_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <qdrawutil.h>

namespace
{

constexpr int TitleGap = 2; // the frame line stops this far before and after the title

// A label to Qt only for its buddy: it paints itself and shows no label text, so it has no
// mnemonic of Qt's.
class TitledGroupBox : public QLabel
{
  public:
    explicit TitledGroupBox(QWidget* parent) : QLabel(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString title() const { return title_; }
    void setTitle(const QString& title)
    {
        title_ = title;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int lineY = metrics.height() / 2;
        // The etched line: dark grey with white inside it.
        qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1, 0);
        const QString shown = title();
        if (shown.isEmpty())
            return;
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        flags |= style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)
                     ? Qt::TextShowMnemonic
                     : Qt::TextHideMnemonic;
        // One average character in from the corner, as the dialog's own texts are indented.
        const int indent = metrics.averageCharWidth();
        const QRect space(indent, 0, std::max(width() - 2 * indent, 0), metrics.height());
        const QRect text = metrics.boundingRect(space, flags, shown) & space;
        painter.fillRect(text.adjusted(-TitleGap, 0, TitleGap, 0),
                         palette().color(QPalette::Window));
        style()->drawItemText(&painter, text, flags, palette(), isEnabled(), shown,
                              QPalette::WindowText);
    }

  private:
    QString title_;
};

} // namespace

QWidget* platformMakeGroupBox(QWidget* parent)
{
    return new TitledGroupBox(parent);
}

void platformSetGroupBoxTitle(QWidget* box, const QString& title)
{
    if (auto* titled = dynamic_cast<TitledGroupBox*>(box))
        titled->setTitle(title);
}

QString platformGroupBoxTitle(const QWidget* box)
{
    const auto* titled = dynamic_cast<const TitledGroupBox*>(box);
    return titled ? titled->title() : QString();
}
