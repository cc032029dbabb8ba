#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Tarelog needs to build, run and test on Debian 12, if missing.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-svg-dev
    qt6-translations-l10n
    qt6-charts-dev libqt6opengl6-dev # the filling control's charts (their CMake package needs OpenGL's)
    libsqlite3-dev libgsf-1-dev qt6-httpserver-dev qt6-websockets-dev libmosquitto-dev mosquitto mosquitto-clients chromium chromium-driver python3-selenium libxlsxwriter-dev libgl-dev libpq-dev libssl-dev postgresql
    python3 python3-xlrd python3-openpyxl sqlite3 locales
    poppler-utils # pdftotext reads the lot report back in the tests
    xvfb xauth fonts-wqy-microhei
    fonts-freefont-ttf # glyphs for the control characters' symbols (␂ ␍ ␊) in the printout pane
    dpkg-dev lintian desktop-file-utils appstream # the Debian package: build flags, dependencies, checks
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
