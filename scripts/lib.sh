# Shared by demo.sh, test.sh and screenshot.sh: package installation and the build.
# shellcheck shell=bash

ZINDLE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

zindle_missing_packages() {
    local pkg missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$ZINDLE_ROOT/scripts/packages.txt"
    echo "${missing[@]:-}"
}

zindle_install_packages() {
    local missing
    missing="$(zindle_missing_packages)"
    [[ -z "$missing" ]] && return 0
    if [[ "$(id -u)" -eq 0 ]]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $missing
    else
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
}

# zindle_build PRESET: configure (when needed) and build with a CMake preset.
zindle_build() {
    local preset="$1"
    cd "$ZINDLE_ROOT"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
}
