// SPDX-License-Identifier: MIT
// Inside the platform only: the group box of dialogs, its title on the frame line.
#pragma once

class QWidget;

// A group box whose etched frame runs through the middle of its title's line and is broken
// behind the title; it takes no mouse input.
QWidget* platformMakeGroupBox(QWidget* parent);
