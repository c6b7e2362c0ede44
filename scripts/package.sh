#!/usr/bin/env bash
# Builds the Debian packages into build/packages/: zindle (the client with its sound and
# web modules, artwork, sounds, the lobby stand-in, the menu entry, icons and AppStream
# metadata) and zindle-server (the reference server as a systemd service). CPack's DEB
# generator writes them; dpkg-shlibdeps works out which libraries they depend on.
# Usage: scripts/package.sh   (install with: sudo apt install ./build/packages/*.deb)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
zindle_install_packages
zindle_build release
cd "$ZINDLE_ROOT/build"
rm -f packages/*.deb
cpack --config CPackConfig.cmake >cpack.log 2>&1 || { cat cpack.log >&2; echo "package.sh: cpack failed" >&2; exit 1; }
ls -1 packages/*.deb
