#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs screen_reader_test.py (its arguments: the test classes to run) inside an X server and a
# D-Bus session of its own, as a desktop with a screen reader would be: the session starts the
# accessibility bus when the program or the test asks for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/revuvodi-reader-session.XXXXXX")
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
# The server writes the number of the display it found free.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
for _ in $(seq 600); do
    [ -s "$scratch/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
# Under the sanitizers, allocations are recorded with whole stacks: Qt's accessibility bridge,
# which only these tests run with, leaks in a frame of Qt's own that only its callers name
# (scripts/lsan.supp), and the fast unwinder stops at the first frame of Qt.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
# Debian's python, which has the GObject bindings of AT-SPI.
dbus-run-session -- /usr/bin/python3 "$here/screen_reader_test.py" "$@"
