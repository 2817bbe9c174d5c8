// SPDX-License-Identifier: MIT
// Inside the platform only: the list boxes and drop-down combo boxes of dialogs, and the
// length limit of single-line edits. Qt allowed.
//
//   platformMakeListBox(control, parent)         a list box one item high (LISTBOX)
//   platformMakeComboBox(control, item, parent)  a drop-down combo box with an edit field
//                                                (COMBOBOX); item.cy is the dropped list's
//                                                height, the closed box is one line high
//   platformListControlMessage(...)              answers the LB_, CB_ and EM_LIMITTEXT
//                                                messages and a combo box's text; false for
//                                                what the other controls' procedure answers
//   platformListItemInView(control, text, chosen) a list box's text in view (empty for an
//                                                empty list) and whether it is the selection;
//                                                false for a control that is no list box
#pragma once

#include "platform/window_internal.h"

QWidget* platformMakeListBox(PlatformWindow* control, QWidget* parent);
QWidget* platformMakeComboBox(PlatformWindow* control, const DialogItemTemplate& item,
                              QWidget* parent);
bool platformListItemInView(const PlatformWindow* control, QString* text, bool* chosen);
bool platformListControlMessage(PlatformWindow* control, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT* result);
