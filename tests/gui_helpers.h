// SPDX-License-Identifier: MIT
// What the tests that drive Qt widgets share: keys sent to whatever has the keyboard, the
// message box on screen, and a bitmap of the resources as Qt reads it. Header only, as the
// test library does not link Qt's widgets and test module.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstddef>

#include "platform/resource.h"
#include "platform/windows.h"

// The widget that gets the keys: the focused one, else the active window.
inline QWidget* keyboard()
{
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : QApplication::activeWindow();
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = keyboard();
    ASSERT_NE(target, nullptr) << "nothing has the keyboard";
    QTest::keyClick(target, key, modifiers);
}

// Letter by letter; Qt Test knows the keys of ASCII characters only, the others are sent as
// the key of their capital with their text.
inline void typeText(const char* utf8)
{
    for (QChar typed : QString::fromUtf8(utf8)) {
        QWidget* target = keyboard();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        if (typed.unicode() < 0x80)
            QTest::keyClick(target, static_cast<char>(typed.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target,
                                static_cast<Qt::Key>(typed.toUpper().unicode()), QString(typed),
                                Qt::NoModifier);
    }
}

// The id of the control that has the focus; 0 when it is no control of a dialog.
inline int focusId()
{
    return GetDlgCtrlID(GetFocus());
}

// Tab as a person does, until the control wanted has the focus.
inline void tabTo(int id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (int i = 0; i < 25 && focusId() != id; ++i)
        press(Qt::Key_Tab, modifiers);
    ASSERT_EQ(focusId(), id) << "Tab never reached control " << id;
}

// The message box on screen, or nullptr.
inline QMessageBox* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A bitmap of the program's resources in 32-bit RGB; null when there is none of that name.
inline QImage resourceBitmap(const char* name)
{
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (!PlatformFindBitmapBytes(name, &bytes, &size))
        return QImage();
    return QImage::fromData(bytes, static_cast<int>(size), "BMP")
        .convertToFormat(QImage::Format_RGB32);
}
