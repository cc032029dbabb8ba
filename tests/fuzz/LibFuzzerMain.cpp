// SPDX-License-Identifier: GPL-3.0-or-later
// Entry points for libFuzzer (clang only; see build-libfuzzer.sh). Which one is
// built is chosen by a definition: TARELOG_FUZZ_DECODER, TARELOG_FUZZ_CODEC or
// TARELOG_FUZZ_DECODE_COMMAND.
#include "DecoderFuzz.h"

#include <cstdlib>
#include <string>

#if defined(TARELOG_FUZZ_DECODE_COMMAND)
namespace {
std::string g_workDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/tarelog-fuzz-XXXXXX";
    if (const char* made = ::mkdtemp(pattern))
        g_workDir = made;
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
#if defined(TARELOG_FUZZ_DECODER)
    FuzzDecoderOnce(data, size);
#elif defined(TARELOG_FUZZ_CODEC)
    FuzzTextCodecOnce(data, size);
#elif defined(TARELOG_FUZZ_DECODE_COMMAND)
    if (!g_workDir.empty())
        FuzzDecodeCommandOnce(data, size, g_workDir.c_str());
#else
#error "choose a fuzz target"
#endif
    return 0;
}
