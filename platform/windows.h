// SPDX-License-Identifier: MIT
// Everything the program may use of its platform.
#pragma once

#include "platform/accessible.h"
#include "platform/comm.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "platform/resource.h"
#include "platform/types.h"
#include "platform/window.h"
