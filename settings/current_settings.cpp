// SPDX-License-Identifier: MIT
// The current settings record itself.
#include "settings/current_settings.h"

// Static storage: every text empty and every number 0 at program start.
CurrentSettingsRecord CurrentSettings;
