# SPDX-License-Identifier: MIT
# Which headers each folder of the program may include, checked over a source tree:
#   cmake -DROOT=<tree> -P scripts/check_includes.cmake
# The folders' arrows run one way: settings -> platform; link -> settings, platform and the
# resource ids; ui -> link, settings, resources, platform; program -> all of them; platform
# reaches nothing above it. A header of the tree is included by its path from the root
# ("link/at_exchange.h"). Outside platform/, tests/, sim/ and bench/ the only headers in
# angle brackets are the C++ standard library's (no Qt, no POSIX), and SQLite's header only in
# program/history/, the one folder that keeps the history. Every include that breaks a rule is
# listed, naming its file and line, and the check fails.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_includes: -DROOT=<source tree> is missing")
endif()

set(reach_platform platform)
set(reach_settings platform settings)
set(reach_link platform settings link resources)
set(reach_ui platform settings link resources ui)
set(reach_resources platform resources)
set(reach_program platform settings link resources ui program)

# The program's own generated header of the version, beside the folders.
set(generated_headers revuvodi_version.h)
set(generated_reach platform program)

set(standard_headers
  algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime
  cwchar cwctype deque exception filesystem format forward_list fstream functional
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory
  new numbers numeric optional ostream queue random ranges ratio regex set span sstream stack
  stdexcept string string_view system_error tuple type_traits typeinfo unordered_map
  unordered_set utility variant vector version)

set(problems "")
set(checked 0)

foreach(folder platform settings link ui resources program)
  file(GLOB_RECURSE files LIST_DIRECTORIES false
       "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h.in")
  list(SORT files)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name "${ROOT}" "${file}")
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    file(READ "${file}" content)
    foreach(line IN LISTS lines)
      # The line's number: the line ends before its first appearance, plus one.
      string(FIND "${content}" "${line}" position)
      string(SUBSTRING "${content}" 0 ${position} before)
      string(REGEX MATCHALL "\n" ends "${before}")
      list(LENGTH ends number)
      math(EXPR number "${number} + 1")
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(header IN_LIST generated_headers)
          if(NOT folder IN_LIST generated_reach)
            list(APPEND problems "${name}:${number}: ${folder}/ may not include \"${header}\"")
          endif()
        elseif(NOT header MATCHES "/")
          list(APPEND problems
               "${name}:${number}: \"${header}\" is not named by its path from the source root")
        else()
          string(REGEX MATCH "^[^/]+" top "${header}")
          if(NOT top IN_LIST reach_${folder})
            string(REPLACE ";" "/, " reach "${reach_${folder}}")
            list(APPEND problems
                 "${name}:${number}: ${folder}/ may not include ${header} (it reaches ${reach}/ only)")
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        if(folder STREQUAL "platform")
          continue()
        endif()
        if(header STREQUAL "sqlite3.h")
          if(NOT name MATCHES "^program/history/")
            list(APPEND problems
                 "${name}:${number}: <sqlite3.h> belongs to program/history/ alone")
          endif()
        elseif(NOT header IN_LIST standard_headers)
          list(APPEND problems
               "${name}:${number}: <${header}> is no C++ standard header (system and Qt headers belong to platform/, tests/, sim/ and bench/)")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "check_includes: no source files under ${ROOT}")
endif()
if(problems)
  list(LENGTH problems count)
  string(REPLACE ";" "\n  " listed "${problems}")
  message(FATAL_ERROR "${count} include(s) break the folders' arrows:\n  ${listed}")
endif()
