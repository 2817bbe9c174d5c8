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
// Floor (d), given --writes: floor (b) without a window (run it on the offscreen platform, as
// an exchange without a window runs), plus exactly the writes that such an exchange must do
// besides the port. LOG is the exchange log of one such exchange: its lines are written again,
// one write() each, to FOLDER/exchange.log on the tick each was written then (from their
// times; the header before the first tick), and after the last tick one row goes into a new
// SQLite file FOLDER/history.sqlite in the plainest durable way (write-ahead, every commit
// synced, the table and its index made and the row inserted in one transaction), then the
// log's end line. TICKS is then the end line's tick.
//
// After the given number of ticks it prints "done" and waits, idle, until it is ended.
//
//   qt_timer_floor DEVICE TICKS [SCRIPT]
//   qt_timer_floor --writes LOG FOLDER DEVICE
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <string>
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

// Floor (d)'s writes: the log's lines by tick, and where they and the row go.
struct Writes {
    std::multimap<int, QByteArray> lines; // tick 0: before the first tick
    QByteArray endLine;
    int ticks = 0;
    int log = -1;
    std::string history;
};

// Milliseconds since midnight of a log line's time ("HH:MM:SS.mmm" at `at`), or -1.
int lineTime(const QByteArray& line, int at)
{
    if (line.size() < at + 12 || line[at + 2] != ':' || line[at + 8] != '.')
        return -1;
    auto number = [&](int from, int digits) { return line.mid(at + from, digits).toInt(); };
    return ((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1000 + number(9, 3);
}

bool readWrites(const char* logPath, const char* folder, Writes* writes)
{
    QFile file(QString::fromLocal8Bit(logPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    int first = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        bool header = line.contains(" === ");
        int at = lineTime(line, header ? 11 : 0);
        if (at < 0)
            continue;
        if (first < 0)
            first = at;
        int tick = header ? 0 : (at - first + 24 * 3600 * 1000) % (24 * 3600 * 1000) / 20;
        if (line.contains(" == ")) {
            writes->endLine = line + '\n';
            writes->ticks = std::max(tick, 1);
        } else {
            writes->lines.emplace(tick, line + '\n');
        }
    }
    const std::string logFile = std::string(folder) + "/exchange.log";
    writes->log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    writes->history = std::string(folder) + "/history.sqlite";
    return writes->log >= 0 && !writes->endLine.isEmpty();
}

void writeLines(const Writes& writes, int tick)
{
    auto [first, last] = writes.lines.equal_range(tick);
    for (auto line = first; line != last; ++line)
        (void)!write(writes.log, line->second.constData(), line->second.size());
}

// One exchange's row in a new history file, as plainly as it can be kept safe.
bool writeRow(const Writes& writes)
{
    static const char* const texts[] = {
        "firmware_reply", "register_command", "listing",   "eib_line",    "dial_line", "end_text",
        "detail",         "set_name",         "local_msn", "dial_number", "area_code", "subscriber",
        "port",           "device",           "baud",      "set_key"};
    static const char* const numbers[] = {"started_at",       "ended_at", "side", "action", "kind",
                                          "firmware_variant", "s27",      "s28",  "s59",    "s99",
                                          "msn_off"};
    std::string table = "CREATE TABLE exchange (id INTEGER PRIMARY KEY";
    std::string insert = "INSERT INTO exchange (";
    std::string values;
    for (const char* name : numbers) {
        table += std::string(", ") + name + " INTEGER NOT NULL";
        insert += std::string(values.empty() ? "" : ", ") + name;
        values += values.empty() ? "?" : ", ?";
    }
    for (const char* name : texts) {
        table += std::string(", ") + name + " TEXT NOT NULL";
        insert += std::string(", ") + name;
        values += ", ?";
    }
    table += ") STRICT; CREATE INDEX exchange_by_set ON exchange (set_key, side, action, id);"
             " PRAGMA user_version = 2;";
    insert += ") VALUES (" + values + ")";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(writes.history.c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr,
                           nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, table.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        int column = 1;
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            sqlite3_bind_int64(statement, column++, static_cast<sqlite3_int64>(i));
        const QByteArray end = writes.endLine.mid(16).trimmed();
        for (const char* name : texts)
            sqlite3_bind_text(statement, column++,
                              std::strcmp(name, "end_text") == 0 ? end.constData() : name, -1,
                              SQLITE_TRANSIENT);
        ok = sqlite3_step(statement) == SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Writes writes;
    const bool withWrites = argc == 5 && std::strcmp(argv[1], "--writes") == 0;
    if (withWrites) {
        if (!readWrites(argv[2], argv[3], &writes)) {
            std::fprintf(stderr, "qt_timer_floor: %s has no exchange to write again\n", argv[2]);
            return 1;
        }
        argv += 3;
        argc -= 3;
    } else if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qt_timer_floor DEVICE TICKS [SCRIPT]\n"
                             "       qt_timer_floor --writes LOG FOLDER DEVICE\n");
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
    const int ticks = withWrites ? writes.ticks : std::atoi(argv[2]);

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
    if (withWrites)
        writeLines(writes, 0);
    else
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
        if (withWrites)
            writeLines(writes, tick);
        if (tick < ticks) {
            timer.start(20);
            return;
        }
        if (withWrites) {
            if (!writeRow(writes))
                std::fprintf(stderr, "qt_timer_floor: the row was not written\n");
            (void)!write(writes.log, writes.endLine.constData(), writes.endLine.size());
        }
        std::printf("done\n");
        std::fflush(stdout);
    });
    timer.start(20);
    return application.exec();
}
