#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/spdx on one file of each kind: the tag in the comment of the file's language, after
# a "#!" line, nothing on data files, the mode kept, and nothing changed by a second run.
# Usage: spdx_test.sh PATH/TO/scripts/spdx
set -euo pipefail
spdx=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case NAME CONTENT EXPECTED: a file NAME holding CONTENT is EXPECTED after the script.
case_() {
    local name=$1 content=$2 expected=$3
    mkdir -p "$work/$(dirname "$name")"
    printf '%b' "$content" >"$work/$name"
    chmod 0755 "$work/$name"
    (cd "$work" && "$spdx" "$name" >/dev/null)
    (cd "$work" && "$spdx" "$name" >/dev/null)
    local got
    got=$(cat "$work/$name"; echo .)
    if [ "$got" != "$(printf '%b' "$expected"; echo .)" ]; then
        echo "FAIL $name: got"
        printf '%s\n' "${got%.}" | sed 's/^/    | /'
        failures=$((failures + 1))
    fi
    if [ ! -x "$work/$name" ]; then
        echo "FAIL $name: lost its mode"
        failures=$((failures + 1))
    fi
    if ! (cd "$work" && "$spdx" --check "$name" >/dev/null); then
        echo "FAIL $name: --check still finds no tag"
        failures=$((failures + 1))
    fi
}

tag="SPDX-License-Identifier: MIT"
case_ a.cpp '// opening\nint x;\n' "// $tag\n// opening\nint x;\n"
case_ sub/b.h '#pragma once\n' "// $tag\n#pragma once\n"
case_ version.h.in '#define V "@V@"\n' "// $tag\n#define V \"@V@\"\n"
case_ CMakeLists.txt 'project(x)\n' "# $tag\nproject(x)\n"
case_ part.cmake 'set(a 1)\n' "# $tag\nset(a 1)\n"
case_ run '#!/usr/bin/env bash\necho hi\n' "#!/usr/bin/env bash\n# $tag\necho hi\n"
case_ tool.py '#!/usr/bin/env python3\n"""Doc."""\n' "#!/usr/bin/env python3\n# $tag\n\"\"\"Doc.\"\"\"\n"
case_ page.1 '.TH X 1\n' ".\\\\\" $tag\n.TH X 1\n"
case_ empty.cpp '' "// $tag\n"
case_ noeol.cmake 'set(a 1)' "# $tag\nset(a 1)"
# Data and files without a language stay as they are.
case_ README.md '# Title\n' '# Title\n'
case_ picture.svg '<svg/>\n' '<svg/>\n'
case_ app.desktop '[Desktop Entry]\n' '[Desktop Entry]\n'
case_ notes 'plain text\n' 'plain text\n'
case_ meta.xml.in '<component/>\n' '<component/>\n'

# --check names what is missing and fails.
printf 'int y;\n' >"$work/untagged.cpp"
if out=$(cd "$work" && "$spdx" --check untagged.cpp a.cpp 2>/dev/null); then
    echo "FAIL --check passed a file without the tag"
    failures=$((failures + 1))
elif [ "$out" != "no licence tag: untagged.cpp" ]; then
    echo "FAIL --check said: $out"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "all cases pass"
exit $((failures > 0))
