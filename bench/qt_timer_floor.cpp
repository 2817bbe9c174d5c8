// SPDX-License-Identifier: MIT
// The floor an exchange's process is measured against: a minimal Qt 6 Widgets program with a
// shown window that re-arms a 20 ms precise timer on every tick, as the exchange does, and on
// each tick writes one byte to a serial device ("A", "T", line feed in turn) and reads what its
// other end has answered. After the given number of ticks it prints "done" and waits, idle,
// until it is ended. It draws nothing after its window is shown and has no dialog, no controls
// and no platform layer of ours: what it costs is Qt's event loop, the timer and the port.
//
//   qt_timer_floor DEVICE TICKS
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qt_timer_floor DEVICE TICKS\n");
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
        if (++tick < ticks) {
            timer.start(20);
            return;
        }
        std::printf("done\n");
        std::fflush(stdout);
    });
    timer.start(20);
    return application.exec();
}
