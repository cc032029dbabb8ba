// SPDX-License-Identifier: GPL-3.0-or-later
// Decoder throughput over a large synthetic printout stream.
// usage: bench_decoder [megabytes]   (default 200)
#include "capture/ScaleDecoder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

class CNullHost final : public IDecoderHost
{
public:
    explicit CNullHost(CScaleDecoder& d)
        : m_decoder(d)
    {
    }
    bool isPortOpen() const override { return true; }
    void restartCommitTimer() override { ++restarts; }
    CScaleDecoder& scaleDecoder() override { return m_decoder; }
    long restarts = 0;

private:
    CScaleDecoder& m_decoder;
};

} // namespace

int main(int argc, char* argv[])
{
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
    // Tickets as scales print them: a header line, labelled values, a Chinese
    // label (CP936). Each arrives as one chunk and is committed, as on the line.
    std::vector<std::string> tickets;
    for (int i = 0; i < 64; ++i) {
        std::string ticket = "\x02  SHOP 01\r\n";
        ticket += "Date: 2024-05-06\r\nTime: 10:20:" + std::to_string(10 + i % 50) + "\r\n";
        ticket += "G: " + std::to_string(100 + i) + ".50kg\r\nT:  0.50kg\r\nN: " + std::to_string(100 + i) +
                  ".00kg\r\n";
        ticket += "\xc3\xab\xd6\xd8: 12.5kg\r\n";
        tickets.push_back(ticket);
    }
    SLineLayout layout;
    layout.skipLines = 1;
    SReading reading;
    CScaleDecoder decoder(layout, reading, 936);
    CNullHost host(decoder);

    const long total = megabytes * 1000 * 1000;
    long fed = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    while (fed < total) {
        for (const std::string& ticket : tickets) {
            OnScaleData(&host, reinterpret_cast<const unsigned char*>(ticket.data()),
                        static_cast<int>(ticket.size()));
            decoder.takeBurst();
            fed += static_cast<long>(ticket.size());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // On a shared machine the CPU time is the steadier figure.
    std::printf("decoder: %.1f MB in %.3f s wall, %.3f s CPU = %.1f MB/s wall, %.1f MB/s per CPU second "
                "(%ld lines)\n",
                fed / 1e6, seconds, cpu, fed / 1e6 / seconds, fed / 1e6 / cpu, host.restarts);
    std::printf("BENCH decoder_mb_per_s %.6g\n", fed / 1e6 / seconds);
    return 0;
}
