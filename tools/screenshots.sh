#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window, the settings dialog, the connect panel, the records
# browser (with a correction's reason and a reading's history) and the about box in
# English, Simplified and Traditional Chinese into
# docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target tarelog-screenshots >/dev/null
QT_QPA_PLATFORM=offscreen build/tools/tarelog-screenshots docs/screenshots
