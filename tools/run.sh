#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds Tarelog and runs it.
# Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ $# -eq 0 ]; then
    set -- decode --skip 1 samples/ticket.txt
fi
exec build/app/tarelog "$@"
