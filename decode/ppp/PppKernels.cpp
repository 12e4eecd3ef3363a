#include "ppp/PppKernels.h"

#include "ppp/PppImplementations.h"

namespace {

bool Everywhere() { return true; }

#if QEL_PPP_X86
// __builtin_cpu_init makes these safe to ask before the run-time's own constructors have run.
bool HasSse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}
bool HasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
bool HasClmul()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#endif

const CPppKernel<FHdlcUnescape> kUnescapeKernels[] = {
#if QEL_PPP_X86
    {"avx2", &HasAvx2, &UnescapeHdlcAvx2},
    {"sse2", &HasSse2, &UnescapeHdlcSse2},
#endif
    {"portable", &Everywhere, &UnescapeHdlcPortable},
};

const CPppKernel<FPppFcs16> kFcs16Kernels[] = {
#if QEL_PPP_X86
    {"clmul", &HasClmul, &PppFcs16Clmul},
#endif
    {"portable", &Everywhere, &PppFcs16Portable},
};

template <typename FKernel, std::size_t kCount>
CPppKernels<FKernel> ListOf(const CPppKernel<FKernel> (&kernels)[kCount])
{
    return {kernels, kCount};
}

template <typename FKernel> FKernel FirstSupported(const CPppKernels<FKernel>& kernels)
{
    for (const CPppKernel<FKernel>& kernel : kernels)
        if (kernel.m_isSupported())
            return kernel.m_function;
    return kernels.Portable();
}

} // namespace

CPppKernels<FHdlcUnescape> HdlcUnescapeKernels() { return ListOf(kUnescapeKernels); }
CPppKernels<FPppFcs16> PppFcs16Kernels() { return ListOf(kFcs16Kernels); }

EDecodeOutcome UnescapeHdlcWith(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& out)
{
    if (escaped.Empty()) {
        out.clear();
        return EDecodeOutcome::kOk;
    }
    // Unescaping only shrinks: the output gets room for every byte, then is cut to what was written.
    if (out.size() < escaped.Size())
        out.resize(escaped.Size());
    std::uint8_t* const written = unescape(escaped.m_data, escaped.m_data + escaped.Size(), out.data());
    if (written == nullptr) {
        out.clear();
        return EDecodeOutcome::kPppBadEscape;
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    return EDecodeOutcome::kOk;
}

EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& out)
{
    static const FHdlcUnescape unescape = FirstSupported(HdlcUnescapeKernels());
    return UnescapeHdlcWith(unescape, escaped, out);
}

std::uint16_t PppFcs16(CByteView bytes, std::uint16_t fcs)
{
    static const FPppFcs16 fcs16 = FirstSupported(PppFcs16Kernels());
    return fcs16(bytes, fcs);
}
