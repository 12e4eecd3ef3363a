// The PPP layer's per-byte work on one frame's worth of bytes: unescaping the
// HDLC-like framing and checking the FCS-16. Two payloads: the benchmark capture's
// RTP-like one (a dense run of escaped control bytes, then plain bytes) and random
// bytes, as compressed voice looks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ppp/Ppp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPayloadBytes = 188; // an inner IPv4/UDP packet of the capture's media

Bytes CapturePayload()
{
    Bytes payload;
    for (std::size_t i = 0; i < kPayloadBytes; ++i)
        payload.push_back(static_cast<std::uint8_t>(i < 30 ? 0 : i - 30));
    return payload;
}

Bytes RandomPayload()
{
    std::mt19937 random(3);
    Bytes payload(kPayloadBytes);
    for (auto& byte : payload)
        byte = static_cast<std::uint8_t>(random());
    return payload;
}

// Escapes flags, escapes and control bytes, as a peer with the default character map sends them.
Bytes Escaped(const Bytes& bytes)
{
    Bytes escaped;
    for (const std::uint8_t byte : bytes) {
        if (byte == kHdlcFlag || byte == kHdlcEscape || byte < 0x20) {
            escaped.push_back(kHdlcEscape);
            escaped.push_back(static_cast<std::uint8_t>(byte ^ 0x20));
        } else {
            escaped.push_back(byte);
        }
    }
    return escaped;
}

void Unescape(benchmark::State& state, const Bytes& payload)
{
    const Bytes escaped = Escaped(payload);
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnescapeHdlc(CByteView(escaped.data(), escaped.size()), out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * escaped.size()));
}

void Fcs(benchmark::State& state, const Bytes& payload)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PppFcs16(CByteView(payload.data(), payload.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}

void BM_UnescapeHdlc_CapturePayload(benchmark::State& state) { Unescape(state, CapturePayload()); }
void BM_UnescapeHdlc_RandomPayload(benchmark::State& state) { Unescape(state, RandomPayload()); }
void BM_PppFcs16(benchmark::State& state) { Fcs(state, RandomPayload()); }

} // namespace

BENCHMARK(BM_UnescapeHdlc_CapturePayload);
BENCHMARK(BM_UnescapeHdlc_RandomPayload);
BENCHMARK(BM_PppFcs16);
