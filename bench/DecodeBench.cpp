// The PPP layer's per-byte work, in every implementation this processor runs: unescaping
// the HDLC-like framing and the FCS-16, as bytes per second. Payloads: the benchmark
// capture's RTP-like one (a dense run of escaped control bytes, then plain bytes), random
// bytes as compressed voice looks, and a random frame as large as an Ethernet MTU, with
// control bytes escaped and, as once the peers agree on an empty map, sent as they are.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ppp/Ppp.h"
#include "ppp/PppKernels.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMediaBytes = 188; // an inner IPv4/UDP packet of the capture's media
constexpr std::size_t kLargeBytes = 1500;

Bytes CapturePayload()
{
    Bytes payload;
    for (std::size_t i = 0; i < kMediaBytes; ++i)
        payload.push_back(static_cast<std::uint8_t>(i < 30 ? 0 : i - 30));
    return payload;
}

Bytes RandomPayload(std::size_t size)
{
    std::mt19937 random(3);
    Bytes payload(size);
    for (auto& byte : payload)
        byte = static_cast<std::uint8_t>(random());
    return payload;
}

// Whether control bytes are escaped too, as with the default character map, or only flags
// and escapes, as once the peers have agreed on an empty map.
enum class EControlBytes : std::uint8_t { kEscaped, kSent };

Bytes Escaped(const Bytes& bytes, EControlBytes control)
{
    Bytes escaped;
    for (const std::uint8_t byte : bytes) {
        if (byte == kHdlcFlag || byte == kHdlcEscape || (byte < 0x20 && control == EControlBytes::kEscaped)) {
            escaped.push_back(kHdlcEscape);
            escaped.push_back(static_cast<std::uint8_t>(byte ^ kHdlcEscapeBit));
        } else {
            escaped.push_back(byte);
        }
    }
    return escaped;
}

struct CPayload {
    const char* m_name;
    Bytes m_bytes;
    EControlBytes m_control;
};

std::vector<CPayload> Payloads()
{
    return {{"capture188", CapturePayload(), EControlBytes::kEscaped},
            {"random188", RandomPayload(kMediaBytes), EControlBytes::kEscaped},
            {"random1500", RandomPayload(kLargeBytes), EControlBytes::kEscaped},
            {"random1500-emptymap", RandomPayload(kLargeBytes), EControlBytes::kSent}};
}

void Unescape(benchmark::State& state, FHdlcUnescape unescape, const Bytes& escaped)
{
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnescapeHdlcWith(unescape, CByteView(escaped.data(), escaped.size()), out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * escaped.size()));
}

void Fcs(benchmark::State& state, FPppFcs16 fcs16, const Bytes& bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fcs16(CByteView(bytes.data(), bytes.size()), 0xFFFF));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// One benchmark per implementation the processor supports and payload, named for both.
template <typename FKernel, typename FRun>
void RegisterEach(const char* what, const CPppKernels<FKernel>& kernels, bool escape, FRun run)
{
    for (const CPppKernel<FKernel>& kernel : kernels) {
        if (!kernel.m_isSupported())
            continue;
        for (const CPayload& payload : Payloads()) {
            const std::string name = std::string(what) + "/" + kernel.m_name + "/" + payload.m_name;
            const Bytes bytes = escape ? Escaped(payload.m_bytes, payload.m_control) : payload.m_bytes;
            const FKernel function = kernel.m_function;
            benchmark::RegisterBenchmark(
                name.c_str(), [run, function, bytes](benchmark::State& state) { run(state, function, bytes); });
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterEach("BM_UnescapeHdlc", HdlcUnescapeKernels(), true, &Unescape);
    RegisterEach("BM_PppFcs16", PppFcs16Kernels(), false, &Fcs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
