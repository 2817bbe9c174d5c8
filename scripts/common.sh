# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# Usage: source scripts/common.sh; ensure_packages; build_tree BUILD_DIR [cmake options]
#        configure_tree BUILD_DIR [cmake options]   (configure only, to build chosen targets)

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libvulkan-dev libgtest-dev
          libgmock-dev libbenchmark-dev fonts-liberation fonts-dejavu-core xvfb xauth clang
          libclang-rt-14-dev)

ensure_packages() {
    local missing=()
    local package
    for package in "${packages[@]}"; do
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
