// SPDX-License-Identifier: MIT
// Inside the platform only: the printer DC for a printer that the print dialog set up.
//
//   platformPrinterDc(printer)   a printer DC that owns printer (as CreateDC's "WINSPOOL")
#pragma once

#include <memory>

#include "platform/types.h"

class QPrinter;

HDC platformPrinterDc(std::unique_ptr<QPrinter> printer);
