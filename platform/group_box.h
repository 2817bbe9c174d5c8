// SPDX-License-Identifier: MIT
// Inside the platform only: the group box of dialogs, its title on the frame line.
#pragma once

#include <QString>

class QWidget;

// A group box whose etched frame runs through the middle of its title's line and is broken
// behind the title; it takes no mouse input. It is a label to Qt's accessibility, so that a
// field of Qt's own that it names can read as labelled by it (its buddy).
QWidget* platformMakeGroupBox(QWidget* parent);
// The title as shown ('&' marks a mnemonic); nothing for a widget that is no group box.
void platformSetGroupBoxTitle(QWidget* box, const QString& title);
QString platformGroupBoxTitle(const QWidget* box);
