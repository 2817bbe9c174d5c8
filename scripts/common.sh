# SPDX-License-Identifier: MIT
# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# Usage: source scripts/common.sh; ensure_packages [PACKAGE...]; build_tree BUILD_DIR [options]
#        configure_tree BUILD_DIR [cmake options]   (configure only, to build chosen targets)
# ensure_packages without names installs everything that scripts/test needs.

# What building the program and the simulator needs (BUILD_TESTING=OFF), then what the icons,
# the tests, the fuzzers and the package checks need besides.
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libvulkan-dev
                libsqlite3-dev librsvg2-bin)
run_packages=("${build_packages[@]}" fonts-liberation fonts-dejavu-core xvfb xauth scrot
              libgtest-dev libgmock-dev qt6-translations-l10n)
# The screen reader's view (tests/screen_reader.sh): the accessibility bus in a D-Bus session
# of its own, read with Debian's python through AT-SPI's GObject bindings, keys from xdotool.
packages=("${run_packages[@]}" libbenchmark-dev clang libclang-rt-14-dev dpkg-dev
          lintian desktop-file-utils appstream poppler-utils x11-utils
          at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0 xdotool weston qt6-wayland)

ensure_packages() {
    local missing=()
    local package
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_tree() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
}

build_tree() {
    configure_tree "$@"
    cmake --build "$1"
}
