#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a Release tree (build-package/) and writes the Debian package
# dist/tarelog_<version>_<arch>.deb; prints its path last. Check it with
# bash tools/check-package.sh, install it with sudo apt install ./dist/tarelog_….deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

# Debian's own compiler and linker flags (hardening, reproducible paths), as a
# package built by Debian gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

# Only what the package holds is built: no tests, benchmarks or screenshot tool.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_STRIP="$PWD/packaging/strip.sh" >/dev/null
cmake --build build-package -j "$(nproc)" --target tarelog tarelog-sim tarelog_install_files
rm -rf build-package/cpack
cpack --config build-package/CPackConfig.cmake -B build-package/cpack >/dev/null
debs=(build-package/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package.sh: expected one package, found: ${debs[*]}" >&2; exit 1; }
mkdir -p dist
deb="dist/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"
echo "$deb"
