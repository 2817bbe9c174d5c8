// SPDX-License-Identifier: MIT
// The list boxes and drop-down combo boxes of dialogs, and the length limit of single-line
// edits. The program's list boxes are one item high: the user steps through their texts with
// the scroll bar, and the item in view is the choice whether or not it was clicked.
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog_lists.h"
#include "platform/text.h"

namespace
{

// What a line edit holds at most when the program sets no limit.
constexpr int NoLimit = 32767;

// The most characters the user may type into a line edit.
int lengthLimit(WPARAM wParam)
{
    return wParam == 0 || wParam > static_cast<WPARAM>(NoLimit) ? NoLimit
                                                                : static_cast<int>(wParam);
}

void notify(PlatformWindow* control, WORD code)
{
    PlatformWindow* dialog = platformLive(control->parent);
    if (control->alive && dialog != nullptr)
        SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(control->id), MAKELPARAM(0, code));
}

std::string textOf(LPARAM lParam)
{
    return lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
}

// The key a character sorts by: letters without regard to case, accented letters with their
// base letter and ß as "ss", as a German dictionary orders names.
void appendSortKey(std::string& key, unsigned char c)
{
    static const char* const latin1[] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",  // C0
        "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS", // D0
    };
    unsigned char upper = AnsiToUpper(c);
    const char* base = nullptr;
    if (upper >= 0xC0 && upper <= 0xDF && upper != 0xD7)
        base = latin1[upper - 0xC0];
    else if (upper == 0x8A)
        base = "S";
    else if (upper == 0x8C)
        base = "OE";
    else if (upper == 0x8E)
        base = "Z";
    else if (upper == 0x9F)
        base = "Y";
    if (base != nullptr)
        key += base;
    else
        key += static_cast<char>(upper);
}

std::string sortKey(const std::string& text)
{
    std::string key;
    for (char c : text)
        appendSortKey(key, static_cast<unsigned char>(c));
    return key;
}

// The order of two texts by their sort keys; names that differ only in their accents keep the
// plain one first.
bool keyedBefore(const std::string& keyA, const std::string& a, const std::string& keyB,
                 const std::string& b)
{
    int order = std::memcmp(keyA.data(), keyB.data(), std::min(keyA.size(), keyB.size()));
    if (order == 0 && keyA.size() != keyB.size())
        order = keyA.size() < keyB.size() ? -1 : 1;
    if (order == 0)
        order = AnsiCompareNoCase(a.c_str(), b.c_str());
    return order < 0;
}

bool sortsBefore(const std::string& a, const std::string& b)
{
    return keyedBefore(sortKey(a), a, sortKey(b), b);
}

// Many texts added at once end where one CB_ADDSTRING each would put them: a sorted box
// keeps the order of equal texts as they came, after those it had; one sort instead of an
// insert each, and each text's sort key made once. follow, an index of texts before, becomes
// the index of the same text after. The sort moves small records that begin with the first
// eight bytes of each key, so that most comparisons of a hundred thousand names are one of two
// numbers, not of two strings elsewhere in memory.
void addSorted(std::vector<std::string>& texts, std::vector<std::string> added, int* follow)
{
    struct Keyed {
        std::uint64_t prefix; // the key's first eight bytes, the first the most significant
        std::size_t order;
    };
    const std::size_t total = texts.size() + added.size();
    auto textAt = [&](std::size_t i) -> std::string& {
        return i < texts.size() ? texts[i] : added[i - texts.size()];
    };
    std::vector<std::string> keys;
    keys.reserve(total);
    std::vector<Keyed> keyed;
    keyed.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        keys.push_back(sortKey(textAt(i)));
        std::uint64_t prefix = 0;
        for (std::size_t b = 0; b < 8; ++b)
            prefix =
                prefix << 8 | (b < keys[i].size() ? static_cast<unsigned char>(keys[i][b]) : 0);
        keyed.push_back({prefix, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return keyedBefore(keys[a.order], textAt(a.order), keys[b.order], textAt(b.order));
    });
    std::vector<std::string> merged;
    merged.reserve(total);
    int followed = -1;
    for (const Keyed& k : keyed) {
        if (*follow >= 0 && k.order == static_cast<std::size_t>(*follow))
            followed = static_cast<int>(merged.size());
        merged.push_back(std::move(textAt(k.order)));
    }
    texts = std::move(merged);
    *follow = followed;
}

// Where a text goes: at the end, or after every text that does not sort after it.
std::size_t insertionPoint(const std::vector<std::string>& texts, const std::string& text,
                           bool sorted)
{
    if (!sorted)
        return texts.size();
    auto at = std::upper_bound(texts.begin(), texts.end(), text, sortsBefore);
    return static_cast<std::size_t>(at - texts.begin());
}

// A list box one item high: a white field showing the item in view, with the vertical scroll
// bar at its right once there is more than one item. Scrolling changes the item in view but
// not the selection; a click, or a key, selects the item it brings into view.
class OneItemList : public QFrame
{
  public:
    OneItemList(PlatformWindow* control, QWidget* parent)
        : QFrame(parent), control_(control), bar_(new QScrollBar(Qt::Vertical, this))
    {
        setFrameStyle((control->style & WS_BORDER) ? (QFrame::StyledPanel | QFrame::Sunken)
                                                   : QFrame::NoFrame);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->setRange(0, 0);
        bar_->setSingleStep(1);
        bar_->setPageStep(1);
        bar_->hide();
        connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
    }

    bool answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
    {
        switch (message) {
        case LB_ADDSTRING: *result = add(textOf(lParam)); return true;
        case LB_SETCURSEL:
            if (wParam >= texts_.size()) {
                selected_ = -1;
                update();
                *result = LB_ERR;
            } else {
                selected_ = static_cast<int>(wParam);
                bar_->setValue(selected_);
                update();
                *result = selected_;
            }
            return true;
        case LB_GETCURSEL: *result = selected_ >= 0 ? selected_ : LB_ERR; return true;
        case LB_GETTOPINDEX: *result = bar_->value(); return true;
        case LB_SETTOPINDEX:
            if (wParam >= texts_.size()) {
                *result = LB_ERR;
            } else {
                bar_->setValue(static_cast<int>(wParam));
                *result = 0;
            }
            return true;
        case LB_GETCOUNT: *result = static_cast<LRESULT>(texts_.size()); return true;
        }
        return false;
    }

    // The text in view, and whether it is the selection; nothing for an empty list.
    void itemInView(QString* text, bool* chosen) const
    {
        int top = bar_->value();
        bool any = top < count();
        *text = any ? platformToQt(texts_[static_cast<std::size_t>(top)]) : QString();
        *chosen = any && top == selected_;
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        QRect area = itemArea();
        painter.setClipRect(area);
        QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        int top = bar_->value();
        if (top < count()) {
            bool chosen = top == selected_;
            if (chosen)
                painter.fillRect(area, palette().color(group, QPalette::Highlight));
            painter.setPen(
                palette().color(group, chosen ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(area.adjusted(2, 0, -1, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             platformToQt(texts_[static_cast<std::size_t>(top)]));
        }
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = area;
            bool chosen = top < count() && top == selected_;
            option.backgroundColor =
                palette().color(group, chosen ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        placeBar();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && itemArea().contains(event->position().toPoint()))
            choose(bar_->value());
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        int top = bar_->value();
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
        case Qt::Key_PageUp: choose(top - 1); break;
        case Qt::Key_Down:
        case Qt::Key_Right:
        case Qt::Key_PageDown: choose(top + 1); break;
        case Qt::Key_Home: choose(0); break;
        case Qt::Key_End: choose(count() - 1); break;
        default:
            if (!chooseByInitial(event->text())) {
                QFrame::keyPressEvent(event);
                return;
            }
        }
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        wheelRest_ += event->angleDelta().y();
        int steps = wheelRest_ / 120;
        wheelRest_ -= steps * 120;
        if (steps != 0)
            bar_->setValue(bar_->value() - steps);
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QFrame::focusInEvent(event);
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QFrame::focusOutEvent(event);
        update();
    }

  private:
    int count() const { return static_cast<int>(texts_.size()); }

    LRESULT add(const std::string& text)
    {
        std::size_t at = insertionPoint(texts_, text, (control_->style & LBS_SORT) != 0);
        texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(at), text);
        if (selected_ >= static_cast<int>(at))
            ++selected_;
        bar_->setRange(0, count() - 1);
        bool scrolls = (control_->style & WS_VSCROLL) && count() > 1;
        if (scrolls != !bar_->isHidden()) {
            bar_->setVisible(scrolls);
            placeBar();
        }
        update();
        return static_cast<LRESULT>(at);
    }

    // The user's choice: it comes into view, and the dialog learns of a new selection.
    void choose(int row)
    {
        if (count() == 0)
            return;
        row = std::clamp(row, 0, count() - 1);
        bar_->setValue(row);
        if (row == selected_)
            return;
        selected_ = row;
        update();
        if (control_->style & LBS_NOTIFY)
            notify(control_, LBN_SELCHANGE);
    }

    // A letter chooses the next item that begins with it, going round from the top.
    bool chooseByInitial(const QString& typed)
    {
        std::string letter = platformFromQt(typed);
        if (letter.size() != 1 || static_cast<unsigned char>(letter[0]) < 0x20 || count() == 0)
            return false;
        unsigned char wanted = AnsiToUpper(static_cast<unsigned char>(letter[0]));
        for (int step = 1; step <= count(); ++step) {
            int row = (bar_->value() + step) % count();
            const std::string& text = texts_[static_cast<std::size_t>(row)];
            if (!text.empty() && AnsiToUpper(static_cast<unsigned char>(text[0])) == wanted) {
                choose(row);
                break;
            }
        }
        return true;
    }

    QRect itemArea() const
    {
        QRect area = contentsRect();
        if (!bar_->isHidden())
            area.setRight(bar_->geometry().left() - 1);
        return area;
    }

    void placeBar()
    {
        QRect inside = contentsRect();
        int width = std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_),
                             inside.width() / 2);
        bar_->setGeometry(inside.right() - width + 1, inside.top(), width, inside.height());
        update();
    }

    PlatformWindow* control_;
    QScrollBar* bar_;
    std::vector<std::string> texts_;
    int selected_ = -1;
    int wheelRest_ = 0;
};

// A drop-down combo box with an edit field. The list keeps the program's Windows-1252 texts
// beside the shown ones, and neither adding nor removing items changes the field: only the
// program and the user do.
class DropDownCombo : public QComboBox
{
  public:
    DropDownCombo(PlatformWindow* control, const DialogItemTemplate& item, QWidget* parent)
        : QComboBox(parent), control_(control)
    {
        // A plain list of strings: a profile may name a hundred thousand sets, and the
        // standard model would make an item object for each.
        setModel(new QStringListModel(this));
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        lineEdit()->setMaxLength(NoLimit);
        // The template's height is that of the dropped list; closed, the box is as high as
        // an edit field.
        const PlatformWindow* dialog = control->parent;
        int closed = platformDialogRect(dialog, 0, 0, 0, 12).height();
        setFixedHeight(closed);
        int dropped = platformDialogRect(dialog, 0, 0, 0, item.cy).height() - closed;
        setMaxVisibleItems(std::max(1, dropped / (fontMetrics().height() + 2)));
        field_ = control->text;
        lineEdit()->setText(platformToQt(field_));
        connect(lineEdit(), &QLineEdit::textEdited, this,
                [this] { notify(control_, CBN_EDITCHANGE); });
        connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
    }

    bool answer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
    {
        switch (message) {
        case CB_ADDSTRING: {
            std::string text = textOf(lParam);
            std::size_t at = insertionPoint(texts_, text, (control_->style & CBS_SORT) != 0);
            keepingField([&] {
                bool first = count() == 0;
                texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(at), text);
                insertItem(static_cast<int>(at), platformToQt(text));
                if (first)
                    setCurrentIndex(-1);
            });
            *result = static_cast<LRESULT>(at);
            return true;
        }
        case CB_DELETESTRING:
            if (wParam >= texts_.size()) {
                *result = CB_ERR;
            } else {
                keepingField([&] {
                    texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(wParam));
                    removeItem(static_cast<int>(wParam));
                });
                *result = static_cast<LRESULT>(texts_.size());
            }
            return true;
        case CB_GETCOUNT: *result = static_cast<LRESULT>(texts_.size()); return true;
        case CB_GETLBTEXT:
            if (wParam >= texts_.size()) {
                *result = CB_ERR;
            } else {
                const std::string& text = texts_[wParam];
                if (lParam != 0)
                    std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
                *result = static_cast<LRESULT>(text.size());
            }
            return true;
        case CB_FINDSTRINGEXACT: *result = find(wParam, textOf(lParam)); return true;
        case CB_LIMITTEXT:
            lineEdit()->setMaxLength(lengthLimit(wParam));
            *result = TRUE;
            return true;
        case WM_SETTEXT:
            field_ = textOf(lParam);
            control_->text = field_;
            lineEdit()->setText(platformToQt(field_));
            *result = TRUE;
            return true;
        case WM_GETTEXT:
            *result = CopyTextInto(fieldText(), reinterpret_cast<LPSTR>(lParam),
                                   static_cast<int>(wParam));
            return true;
        case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(fieldText().size()); return true;
        }
        return false;
    }

    // As CB_ADDSTRING for each text, with one change of the Qt list for all.
    void addAll(std::vector<std::string> added)
    {
        int current = currentIndex();
        if ((control_->style & CBS_SORT) != 0)
            addSorted(texts_, std::move(added), &current);
        else
            texts_.insert(texts_.end(), added.begin(), added.end());
        QStringList shown;
        shown.reserve(static_cast<qsizetype>(texts_.size()));
        for (const std::string& text : texts_)
            shown.push_back(platformToQt(text));
        keepingField([&] {
            static_cast<QStringListModel*>(model())->setStringList(shown);
            setCurrentIndex(current);
        });
    }

  private:
    // The bytes the program set or the user chose, as long as the field still shows them;
    // what the user typed otherwise.
    std::string fieldText() const
    {
        QString shown = lineEdit()->text();
        return shown == platformToQt(field_) ? field_ : platformFromQt(shown);
    }

    template <typename Change> void keepingField(Change change)
    {
        QString shown = lineEdit()->text();
        change();
        if (lineEdit()->text() != shown)
            lineEdit()->setText(shown);
    }

    // Searches every item once: those after the start, then round from the top.
    LRESULT find(WPARAM start, const std::string& text) const
    {
        std::size_t total = texts_.size();
        std::size_t first = start >= total ? 0 : start + 1;
        for (std::size_t step = 0; step < total; ++step) {
            std::size_t i = (first + step) % total;
            if (AnsiCompareNoCase(texts_[i].c_str(), text.c_str()) == 0)
                return static_cast<LRESULT>(i);
        }
        return CB_ERR;
    }

    // The field shows the chosen item before the dialog hears of it.
    void chosen(int index)
    {
        if (index < 0 || index >= static_cast<int>(texts_.size()))
            return;
        field_ = texts_[static_cast<std::size_t>(index)];
        QString shown = platformToQt(field_);
        if (lineEdit()->text() != shown)
            lineEdit()->setText(shown);
        notify(control_, CBN_SELCHANGE);
    }

    PlatformWindow* control_;
    std::vector<std::string> texts_;
    std::string field_;
};

} // namespace

void AddDlgItemStrings(HWND dialog, int id, const LPCSTR* texts, int count)
{
    PlatformWindow* control = platformLive(GetDlgItem(dialog, id));
    if (control == nullptr || texts == nullptr || count <= 0)
        return;
    if (auto* combo = dynamic_cast<DropDownCombo*>(control->widget.data())) {
        std::vector<std::string> added;
        added.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            added.push_back(texts[i] ? texts[i] : "");
        combo->addAll(std::move(added));
        return;
    }
    // The lists of the program hold a handful of texts: one message each is quick enough.
    if (dynamic_cast<OneItemList*>(control->widget.data()) != nullptr) {
        for (int i = 0; i < count; ++i)
            SendMessage(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    }
}

QWidget* platformMakeListBox(PlatformWindow* control, QWidget* parent)
{
    control->control = ControlKind::Generic;
    return new OneItemList(control, parent);
}

QWidget* platformMakeComboBox(PlatformWindow* control, const DialogItemTemplate& item,
                              QWidget* parent)
{
    control->control = ControlKind::Generic;
    return new DropDownCombo(control, item, parent);
}

bool platformListItemInView(const PlatformWindow* control, QString* text, bool* chosen)
{
    const auto* list = dynamic_cast<const OneItemList*>(control->widget.data());
    if (list == nullptr)
        return false;
    list->itemInView(text, chosen);
    return true;
}

bool platformListControlMessage(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result)
{
    QWidget* widget = control->widget.data();
    // Lists and combo boxes are the generic controls; every other control's messages (the
    // exchange's fields' on every tick) pass without asking their widget what it is.
    if (control->control == ControlKind::Generic) {
        if (auto* list = dynamic_cast<OneItemList*>(widget))
            return list->answer(message, wParam, lParam, result);
        if (auto* combo = dynamic_cast<DropDownCombo*>(widget))
            return combo->answer(message, wParam, lParam, result);
    }
    if (message == EM_LIMITTEXT && control->control == ControlKind::Edit) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setMaxLength(lengthLimit(wParam));
            *result = 0;
            return true;
        }
    }
    return false;
}
