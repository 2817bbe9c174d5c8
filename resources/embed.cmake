# SPDX-License-Identifier: MIT
# Turns one .bmp file into a C++ file that registers its bytes under the file's name.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(TOUPPER ${NAME} upper)
if(KIND STREQUAL "icon")
  set(call PlatformRegisterIcon)
else()
  set(call PlatformRegisterBitmap)
endif()
file(WRITE ${OUTPUT} "// Generated from ${NAME}.bmp; do not edit.\n#include \"platform/resource.h\"\n\nnamespace {\nconst unsigned char data[${size}] = {\n${bytes}\n};\nvoid registerAll() { ${call}(\"${upper}\", data, sizeof data); }\nconst PlatformResources resources(registerAll);\n}  // namespace\n")
