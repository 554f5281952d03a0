# Shared by tools/play and tools/test: install missing Debian packages, configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_packages() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$ROOT/tools/debian-packages.txt"
    if ((${#missing[@]})); then
        echo "Installing Debian packages: ${missing[*]}"
        local sudo=()
        [[ $(id -u) -ne 0 ]] && sudo=(sudo)
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# configure_tree DIR BUILD_TYPE [cmake args...]
configure_tree() {
    local dir="$1" type="$2"; shift 2
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
}

# build_tree DIR BUILD_TYPE [cmake args...]: every target.
build_tree() {
    configure_tree "$@"
    cmake --build "$1" -- -j"${JOBS:-$(nproc)}"
}

# build_target DIR BUILD_TYPE TARGET [cmake args...]: only TARGET and what it needs.
build_target() {
    local dir="$1" type="$2" target="$3"; shift 3
    configure_tree "$dir" "$type" "$@"
    cmake --build "$dir" --target "$target" -- -j"${JOBS:-$(nproc)}"
}
