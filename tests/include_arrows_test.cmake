# SPDX-License-Identifier: MIT
# The check of the folders' arrows, run over small trees of its own: each case is a tree whose
# files are all allowed but one line, and the check must fail on exactly that line (or pass
# when the line is allowed).
#   cmake -DCHECK=scripts/check_includes.cmake -DWORK=<scratch folder> -P this file
cmake_minimum_required(VERSION 3.25)

# file | the line | "fails" or "passes" | what the message must hold when it fails
set(cases
  "link/at_exchange.cpp|#include \"ui/dialog_runners.h\"|fails|link/ may not include ui/dialog_runners.h"
  "link/adapter_port.cpp|  #  include \"program/exchange_log.h\"|fails|link/ may not include program/exchange_log.h"
  "settings/profile_store.cpp|#include \"link/adapter_port.h\"|fails|settings/ may not include link/adapter_port.h"
  "platform/comm.cpp|#include \"settings/current_settings.h\"|fails|platform/ may not include settings/"
  "ui/main_window.cpp|#include \"program/send_command.h\"|fails|ui/ may not include program/send_command.h"
  "ui/main_window.cpp|#include <QWidget>|fails|<QWidget> is no C++ standard header"
  "link/reply_line.cpp|#include <unistd.h>|fails|<unistd.h> is no C++ standard header"
  "program/exchange_log.cpp|#include <sys/stat.h>|fails|<sys/stat.h> is no C++ standard header"
  "settings/set_names.cpp|#include <stdio.h>|fails|<stdio.h> is no C++ standard header"
  "program/exchange_log.cpp|#include <sqlite3.h>|fails|<sqlite3.h> belongs to program/history/ alone"
  "link/at_exchange.cpp|#include \"exchange_record.h\"|fails|\"exchange_record.h\" is not named by its path"
  "ui/winmain.cpp|#include \"revuvodi_version.h\"|fails|ui/ may not include \"revuvodi_version.h\""
  "program/history/history.cpp|#include <sqlite3.h>|passes|"
  "program/command_line.cpp|#include \"ui/dialog_runners.h\"|passes|"
  "program/command_line.cpp|#include \"revuvodi_version.h\"|passes|"
  "ui/main_window.cpp|#include \"link/exchange_dialog.h\"|passes|"
  "link/at_exchange.h|#include \"resources/resource_ids.h\"|passes|"
  "platform/window.cpp|#include <QWidget>|passes|"
  "tests/exchange_test.cpp|#include <unistd.h>|passes|"
  "sim/modem.cpp|#include <termios.h>|passes|"
  "link/at_exchange.cpp|// #include \"ui/dialog_runners.h\" in a comment|passes|")

# Allowed lines for every folder, so that each tree has something to check besides the case.
set(base_files
  "platform/windows.h|#include <cstdint>"
  "settings/current_settings.cpp|#include \"platform/windows.h\""
  "link/exchange_host.cpp|#include \"settings/current_settings.h\""
  "ui/button_bar.cpp|#include \"link/draw_bitmap.h\""
  "resources/send_dialog.cpp|#include \"resources/resource_ids.h\""
  "program/send_command.cpp|#include \"ui/dialog_runners.h\"")

set(failures "")
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 expected)
  list(LENGTH fields count)
  set(message "")
  if(count GREATER 3)
    list(GET fields 3 message)
  endif()

  set(tree "${WORK}/case${number}")
  file(REMOVE_RECURSE "${tree}")
  foreach(base IN LISTS base_files)
    string(REPLACE "|" ";" parts "${base}")
    list(GET parts 0 base_file)
    list(GET parts 1 base_line)
    file(WRITE "${tree}/${base_file}" "// SPDX-License-Identifier: MIT\n${base_line}\n")
  endforeach()
  # The line under test, third in its file, after an allowed one.
  file(WRITE "${tree}/${file}"
       "// SPDX-License-Identifier: MIT\n#include <cstring>\n${line}\nint x;\n")

  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expected STREQUAL "fails")
    if(result EQUAL 0)
      list(APPEND failures "case ${number} (${file}: ${line}): the check passed")
    elseif(NOT said MATCHES "${file}:3: ")
      list(APPEND failures "case ${number}: the message does not name ${file}:3: ${said}")
    else()
      string(FIND "${said}" "${message}" at)
      if(at EQUAL -1)
        list(APPEND failures "case ${number}: the message lacks \"${message}\": ${said}")
      endif()
      if(NOT said MATCHES "1 include\\(s\\) break")
        list(APPEND failures "case ${number}: more than the one line was found: ${said}")
      endif()
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "case ${number} (${file}: ${line}): the check failed: ${said}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n" listed "${failures}")
  message(FATAL_ERROR "${listed}")
endif()
message(STATUS "${number} cases as expected")
