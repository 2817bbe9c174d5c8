// SPDX-License-Identifier: MIT
// Radio groups: one button of a range checked, the others cleared.
#include "platform/dialog.h"

void CheckRadioButton(HWND dialog, int first, int last, int id)
{
    for (int button = first; button <= last; ++button)
        CheckDlgButton(dialog, button, button == id ? 1 : 0);
}
