#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop entry's StartupWMClass is the class the program's windows carry on X11, so that a
# dock or task bar puts the running window with its launcher: the program is started on an
# Xvfb of its own and the class of its windows read with xprop.
# Usage: desktop_entry_test.sh PROGRAM DESKTOP_ENTRY   (exit 77: Xvfb or xprop missing)
set -euo pipefail
program=$1
entry=$2

for tool in Xvfb xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wanted" ] || { echo "FAIL: $entry has no StartupWMClass"; exit 1; }

scratch=$(mktemp -d)
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb says on which display it listens once it does.
exec 3> >(cat >"$scratch/display")
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for tries in $(seq 300); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
display=:$(head -n 1 "$scratch/display")
[ "$display" != ":" ] || { echo "FAIL: Xvfb did not start"; exit 1; }

# A profile with the port set, so that the main window opens alone.
printf '[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\n' >"$scratch/win.ini"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" REVUVODI_WIN_INI="$scratch/win.ini" \
    XDG_STATE_HOME="$scratch/state" "$program" >"$scratch/output" 2>&1 &
pid=$!

# The classes of the program's top-level windows, once it has mapped one (60 s at most).
classes=
for tries in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended"; cat "$scratch/output"; exit 1; }
    for window in $(DISPLAY=$display xwininfo -root -children 2>/dev/null |
        sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        props=$(DISPLAY=$display xprop -id "$window" _NET_WM_PID WM_CLASS 2>/dev/null || true)
        grep -q "^_NET_WM_PID(CARDINAL) = $pid\$" <<<"$props" || continue
        class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$props")
        [ -n "$class" ] && classes+="$class "
    done
    [ -n "$classes" ] && break
    sleep 0.1
done
[ -n "$classes" ] || { echo "FAIL: no window of the program appeared"; exit 1; }

for class in $classes; do
    if [ "$class" != "$wanted" ]; then
        echo "FAIL: a window has the class $class, the desktop entry says StartupWMClass=$wanted"
        exit 1
    fi
done
echo "the program's windows have the class $wanted, as StartupWMClass says"
