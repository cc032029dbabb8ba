#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window (also at its least width, wide, and with a server), the
# settings dialog, the connect panel, the records browser (with a correction's reason and a
# reading's history) and the about box in
# English, Simplified and Traditional Chinese into docs/screenshots/ (or OUTDIR).
#   tools/screenshots.sh [--wm] [--scale F] [OUTDIR]
# --wm: under Xvfb with the openbox window manager, the pictures taken from the
# screen with the windows' frames; --scale 2: at 200 %.
set -euo pipefail
cd "$(dirname "$0")/.."
wm=0
scale=1
out=docs/screenshots
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=1 ;;
    --scale) scale="$2"; shift ;;
    *) out="$1" ;;
    esac
    shift
done
cmake --build build --target tarelog-screenshots >/dev/null
export QT_SCALE_FACTOR="$scale"
if [ "$wm" = 0 ]; then
    QT_QPA_PLATFORM=offscreen build/tools/tarelog-screenshots "$out"
    exit
fi
display=":$((90 + RANDOM % 9))"
# A screen as large in pixels as the scale makes the windows.
screen=$(awk -v f="$scale" 'BEGIN { printf "%dx%dx24", 1600 * f, 1000 * f }')
Xvfb "$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$wm_pid" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb build/tools/tarelog-screenshots "$out"
