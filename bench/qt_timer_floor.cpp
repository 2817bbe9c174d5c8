// SPDX-License-Identifier: MIT
// The floors an exchange's process is measured against, with nothing of ours in them.
//
// Floor (b): a minimal Qt 6 Widgets program with a shown window that re-arms a 20 ms precise
// timer on every tick, as the exchange does, and on each tick writes one byte to a serial
// device ("A", "T", line feed in turn) and reads what its other end has answered. It draws
// nothing after its window is shown: what it costs is Qt's event loop, the timer and the port.
//
// Floor (c), given a script: the same, in a window with the exchange dialog's fields as plain
// Qt widgets in its font (two read-only line edits, a read-only plain text edit without word
// wrap, and 22 cells of 16 pixels), each set on the tick the script names to what the dialog
// showed on that tick. What it costs beyond floor (b) is Qt showing the exchange's texts.
// The script has a line per change: "<tick>\t<field>\t<text>", field one of command, reply,
// status (text in UTF-8, "\n" for a line break) or gauge (the number of coloured cells);
// tick 0 is before the first.
//
// After the given number of ticks it prints "done" and waits, idle, until it is ended.
//
//   qt_timer_floor DEVICE TICKS [SCRIPT]
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace
{

struct Change {
    QString field;
    QString text;
};

// The gauge: coloured cells, then grey ones; a change repaints the cells that changed.
class Cells : public QWidget
{
  public:
    using QWidget::QWidget;
    void show(int coloured)
    {
        int from = std::min(coloured, coloured_), to = std::max(coloured, coloured_);
        coloured_ = coloured;
        update(QRect(16 * from, 0, 16 * (to - from), height()));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < 22; ++i)
            painter.fillRect(16 * i, 0, 16, height(),
                             i < coloured_ ? QColor(0, 0, 128) : QColor(192, 192, 192));
    }

  private:
    int coloured_ = 0;
};

// The dialog's fields, placed in dialog units of its font as the exchange dialog places them.
struct Fields {
    QLineEdit* command;
    QLineEdit* reply;
    QPlainTextEdit* status;
    Cells* gauge;

    explicit Fields(QWidget* window)
    {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11); // 8 points
        window->setFont(font);
        QFontMetrics metrics(font);
        const double x = metrics.horizontalAdvance(QStringLiteral(
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                         52.0;
        const double y = metrics.height();
        auto place = [x, y](QWidget* widget, int left, int top, int width, int height) {
            widget->setGeometry(static_cast<int>(std::lround(left * x / 4)),
                                static_cast<int>(std::lround(top * y / 8)),
                                static_cast<int>(std::lround(width * x / 4)),
                                static_cast<int>(std::lround(height * y / 8)));
        };
        window->resize(static_cast<int>(std::lround(203 * x / 4)),
                       static_cast<int>(std::lround(129 * y / 8)));
        command = new QLineEdit(window);
        reply = new QLineEdit(window);
        for (QLineEdit* edit : {command, reply})
            edit->setReadOnly(true);
        status = new QPlainTextEdit(window);
        status->setReadOnly(true);
        status->setLineWrapMode(QPlainTextEdit::NoWrap);
        status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        gauge = new Cells(window);
        place(command, 7, 10, 190, 12);
        place(reply, 7, 25, 190, 12);
        place(gauge, 7, 45, 190, 22);
        place(status, 7, 76, 190, 30);
    }

    void apply(const Change& change)
    {
        if (change.field == QLatin1String("command"))
            command->setText(change.text);
        else if (change.field == QLatin1String("reply"))
            reply->setText(change.text);
        else if (change.field == QLatin1String("status"))
            status->setPlainText(change.text);
        else if (change.field == QLatin1String("gauge"))
            gauge->show(change.text.toInt());
    }
};

std::multimap<int, Change> readScript(const char* path)
{
    std::multimap<int, Change> changes;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return changes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 3)
            continue;
        QString text = QString::fromUtf8(parts.mid(2).join('\t'));
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        changes.emplace(parts[0].toInt(), Change{QString::fromUtf8(parts[1]), text});
    }
    return changes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qt_timer_floor DEVICE TICKS [SCRIPT]\n");
        return 2;
    }
    int port = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios raw{};
    tcgetattr(port, &raw);
    cfmakeraw(&raw);
    tcsetattr(port, TCSANOW, &raw);
    const int ticks = std::atoi(argv[2]);

    QApplication application(argc, argv);
    QWidget window;
    window.resize(305, 210); // the exchange dialog's size
    std::multimap<int, Change> script;
    Fields* fields = nullptr;
    if (argc == 4) {
        script = readScript(argv[3]);
        fields = new Fields(&window);
    }
    auto applyTick = [&](int tick) {
        auto [first, last] = script.equal_range(tick);
        for (auto change = first; change != last; ++change)
            fields->apply(change->second);
    };
    if (fields != nullptr)
        applyTick(0);
    window.show();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    int tick = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        static const char command[] = "AT\n";
        ssize_t written = write(port, &command[tick % 3], 1);
        char reply[64];
        ssize_t read = ::read(port, reply, sizeof reply);
        (void)written;
        (void)read;
        ++tick;
        if (fields != nullptr)
            applyTick(tick);
        if (tick < ticks) {
            timer.start(20);
            return;
        }
        std::printf("done\n");
        std::fflush(stdout);
    });
    timer.start(20);
    return application.exec();
}
