// SPDX-License-Identifier: MIT
// The program's window icon as the desktop shows it: the icon theme's "revuvodi" where it is
// installed, else the hicolor files rendered from the one SVG (here those of the build tree),
// each size drawn for its size.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/resource.h"
#include "platform/testhooks.h"
#include "platform/windows.h"

namespace
{

const int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString renderedIcon(int size)
{
    return QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/revuvodi.png")
        .arg(QString::fromLocal8Bit(std::getenv("REVUVODI_BUILD_DIR")))
        .arg(size);
}

// An icon resource of one colour, as the program's resources hold its 32-pixel art; each call
// registers new bytes under a new name, so that LoadIcon builds a new icon.
HICON loadArt(const char* name, Qt::GlobalColor colour)
{
    static std::string bytes[4];
    static int used = 0;
    QImage art(32, 32, QImage::Format_RGB32);
    art.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    art.save(&buffer, "BMP");
    std::string& kept = bytes[used++ % 4];
    kept = data.toStdString();
    PlatformRegisterIcon(name, reinterpret_cast<const unsigned char*>(kept.data()), kept.size());
    return LoadIcon(PlatformInstance(), name);
}

QIcon windowIconWith(HICON icon, const char* className)
{
    WNDCLASS record{};
    record.lpfnWndProc = DefWindowProc;
    record.hIcon = icon;
    record.lpszClassName = className;
    RegisterClass(&record);
    HWND window = CreateWindow(className, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               PlatformInstance(), nullptr);
    QIcon shown = PlatformWidget(window)->window()->windowIcon();
    DestroyWindow(window);
    return shown;
}

} // namespace

TEST(desktopIcon, EverySizeIsRenderedForItsSizeAndTheWindowShowsThem)
{
    if (!QFile::exists(renderedIcon(16)))
        GTEST_SKIP() << "no rendered icons (rsvg-convert missing at build time)";
    for (int size : iconSizes) {
        QImage image(renderedIcon(size));
        ASSERT_EQ(image.size(), QSize(size, size)) << renderedIcon(size).toStdString();
        // The tile leaves its corners clear and fills its middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }

    // No icon theme with a "revuvodi" (an installed package would have one): the build
    // tree's files stand in for it.
    QTemporaryDir noTheme;
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({noTheme.path()});
    QIcon shown = windowIconWith(loadArt("DesktopIconArt", Qt::red), "DesktopIconTest");
    for (int size : iconSizes) {
        // Compared as a pixmap holds them (premultiplied), so that rounding cannot differ.
        QImage drawn =
            shown.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage file =
            QImage(renderedIcon(size)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, file) << "the " << size << "-pixel icon is not its own file";
    }
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST(desktopIcon, TheInstalledThemeComesFirst)
{
    // An icon theme with a "revuvodi" of its own, green, where the desktop would look.
    QTemporaryDir share;
    ASSERT_TRUE(share.isValid());
    QDir(share.path()).mkpath(QStringLiteral("icons/hicolor/48x48/apps"));
    QFile index(share.filePath(QStringLiteral("icons/hicolor/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nContext=Applications\nType=Fixed\n");
    index.close();
    QImage themed(48, 48, QImage::Format_ARGB32);
    themed.fill(Qt::green);
    ASSERT_TRUE(
        themed.save(share.filePath(QStringLiteral("icons/hicolor/48x48/apps/revuvodi.png"))));

    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({share.filePath(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon shown = windowIconWith(loadArt("DesktopIconThemed", Qt::blue), "DesktopIconThemed");
    // Drawn before the theme goes: a theme icon follows the theme it was found in.
    QImage drawn = shown.pixmap(48, 48).toImage();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);

    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixel(24, 24), QColor(Qt::green).rgb());
}
