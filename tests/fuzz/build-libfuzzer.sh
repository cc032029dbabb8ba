#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the coverage-guided fuzz targets with clang and libFuzzer, under
# AddressSanitizer and UndefinedBehaviorSanitizer, into OUT (default
# build-fuzz in the project root):
#   fuzz_decoder         the decoder fed in random chunks with random layouts
#   fuzz_codec           CTextCodec::decode / encode / isValidUtf8
#   fuzz_decode_command  "tarelog decode" argument and file handling
# Needs clang++ (14 or later) with its runtime (Debian: clang libclang-rt-14-dev).
# Run, for example:  build-fuzz/fuzz_decoder -max_total_time=300 -max_len=8192 build-fuzz/corpus-decoder
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX:-$(command -v clang++ || command -v clang++-14)}
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root" $(pkg-config --cflags Qt6Core))
sources=("$root/tests/fuzz/LibFuzzerMain.cpp" "$root/tests/fuzz/DecoderFuzz.cpp"
         "$root/capture/ScaleDecoder.cpp" "$root/store/TextCodec.cpp"
         "$root/app/DecodeCommand.cpp" "$root/settings/Language.cpp")
for target in decoder codec decode_command; do
    def=TARELOG_FUZZ_$(echo "$target" | tr a-z A-Z)
    "$cxx" "${flags[@]}" -D"$def" "${sources[@]}" $(pkg-config --libs Qt6Core) -o "$out/fuzz_$target"
done
echo "built in $out"
