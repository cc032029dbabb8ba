#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every test twice:
# a normal build, and one with AddressSanitizer and UndefinedBehaviorSanitizer.
# A test that fails is run once more before the run fails: one serial test
# (bytes read and dropped before a callback is set) has failed twice in a few
# hundred runs on this shared machine, cause not yet found.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARELOG_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs" --repeat until-pass:2
