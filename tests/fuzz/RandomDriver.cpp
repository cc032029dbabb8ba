// SPDX-License-Identifier: GPL-3.0-or-later
// Random input for the decoder, the text codec and "tarelog decode", from a
// fixed seed, so that a run is the same every time and a failure repeats. It
// runs under the normal build as a regression guard; the coverage-guided
// fuzzer (LibFuzzerMain.cpp, build-libfuzzer.sh) digs deeper.
//
//   fuzz_random [--seed N] [--rounds N]
#include "DecoderFuzz.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct SMix
{
    std::uint64_t state;
    std::uint32_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    std::uint32_t below(std::uint32_t n) { return n ? next() % n : 0; }
};

void append(std::vector<std::uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

// Bytes a printout is made of, weighted towards those the decoder acts on.
std::uint8_t printoutByte(SMix& mix)
{
    static const char kCommon[] = "\x02\n\r: .+-0123456789kgGTN";
    const std::uint32_t r = mix.below(16);
    if (r < 9)
        return static_cast<std::uint8_t>(kCommon[mix.below(sizeof kCommon - 1)]);
    if (r < 11)
        return static_cast<std::uint8_t>(0x80 + mix.below(128)); // lead and trail bytes
    if (r < 12)
        return 0;
    return static_cast<std::uint8_t>(mix.below(256));
}

// Lines such as scales print, in several encodings, with STX, NUL, and lines
// longer than the decoder's buffer now and then.
void printoutLines(SMix& mix, std::vector<std::uint8_t>& out)
{
    static const char* const kLabels[] = {"G",
                                          "T",
                                          "N",
                                          "Date",
                                          "NET",
                                          "\xc3\xab\xd6\xd8",         // CP936
                                          "\xb2\x62\xad\xab",         // CP950
                                          "\xe6\xaf\x9b\xe9\x87\x8d", // UTF-8
                                          "Gew\xfc"
                                          "cht", // CP1252
                                          ""};
    static const char* const kSeparators[] = {":", ": ", " ", "", "::"};
    static const char* const kValues[] = {" 12.50kg", "+0012.50kg",       "-3",    " . ", "1.2.3", "  0.50",
                                          "kg",       "ST,GS,+0012.50kg", "12 34", "+-.", ""};
    const std::uint32_t lines = mix.below(14);
    if (mix.below(2))
        out.push_back(0x02);
    for (std::uint32_t i = 0; i < lines; ++i) {
        append(out, kLabels[mix.below(std::size(kLabels))]);
        append(out, kSeparators[mix.below(std::size(kSeparators))]);
        append(out, kValues[mix.below(std::size(kValues))]);
        if (mix.below(12) == 0) {
            const std::uint32_t filler = 90 + mix.below(130);
            for (std::uint32_t k = 0; k < filler; ++k)
                out.push_back(static_cast<std::uint8_t>('a' + k % 26));
        }
        if (mix.below(10) == 0)
            out.push_back(printoutByte(mix));
        append(out, mix.below(5) ? "\r\n" : "\n");
    }
}

std::vector<std::uint8_t> makeInput(SMix& mix, std::size_t header, std::size_t maxBody)
{
    std::vector<std::uint8_t> in;
    for (std::size_t i = 0; i < header; ++i)
        in.push_back(static_cast<std::uint8_t>(mix.next()));
    const std::uint32_t kind = mix.below(3);
    if (kind == 0) {
        const std::uint32_t n = mix.below(static_cast<std::uint32_t>(maxBody));
        for (std::uint32_t i = 0; i < n; ++i)
            in.push_back(static_cast<std::uint8_t>(mix.next()));
    } else if (kind == 1) {
        const std::uint32_t n = mix.below(static_cast<std::uint32_t>(maxBody));
        for (std::uint32_t i = 0; i < n; ++i)
            in.push_back(printoutByte(mix));
    } else {
        while (in.size() < header + maxBody / 2)
            printoutLines(mix, in);
    }
    return in;
}

long argument(int argc, char* argv[], const char* name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    return fallback;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto seed = static_cast<std::uint64_t>(argument(argc, argv, "--seed", 20240506));
    const long rounds = argument(argc, argv, "--rounds", 10000);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz_random: no temporary folder\n");
        return 1;
    }
    const QByteArray workDir = dir.path().toLocal8Bit();
    SMix mix{seed};
    std::size_t bytes = 0;
    for (long round = 0; round < rounds; ++round) {
        // The decoder's header: skip, nine line types, code page, two bytes for the chunking.
        const std::vector<std::uint8_t> decoderCase = makeInput(mix, 13, 4096);
        FuzzDecoderOnce(decoderCase.data(), decoderCase.size());
        const std::vector<std::uint8_t> codecCase = makeInput(mix, 0, 200);
        FuzzTextCodecOnce(codecCase.data(), codecCase.size());
        if (round % 10 == 0) {
            const std::vector<std::uint8_t> commandCase = makeInput(mix, 9, 600);
            FuzzDecodeCommandOnce(commandCase.data(), commandCase.size(), workDir.constData());
        }
        bytes += decoderCase.size() + codecCase.size();
    }
    std::printf("fuzz_random: seed %llu, %ld rounds, %zu bytes, every invariant held\n",
                static_cast<unsigned long long>(seed), rounds, bytes);
    return 0;
}
