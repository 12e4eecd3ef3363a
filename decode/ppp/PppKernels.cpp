/*
 * Picks, at run time, the fastest HDLC un-escaping and FCS-16 routines the processor can run, and
 * calls them through function pointers. Each list pairs a routine with a predicate, and the first
 * entry whose predicate holds is chosen on first use and kept in a function-local static. The
 * un-escaping entry points share one helper that sizes the buffer, runs the routine and turns its
 * null result into an outcome.
 */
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
    // Both are asked because PppFcs16Clmul is compiled for exactly these two extensions, and each
    // has its own feature bit.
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
    // Reached only by a list in which no predicate holds; the Everywhere entry ends the search
    // before this.
    return kernels.Portable();
}

} // namespace

CPppKernels<FHdlcUnescape> HdlcUnescapeKernels() { return ListOf(kUnescapeKernels); }
CPppKernels<FPppFcs16> PppFcs16Kernels() { return ListOf(kFcs16Kernels); }

namespace {

// Room for `bytes` bytes; out of line, as it is needed only by a frame longer than every one before.
void GrowRoom(std::vector<std::uint8_t>& room, std::size_t bytes) { room.resize(bytes); }

inline EDecodeOutcome UnescapeIntoRoom(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& room,
                                       CByteView& unescaped)
{
    // Cleared first, so empty input and a bad escape both leave an empty view; UnescapeHdlcWith
    // sizes its vector by it.
    unescaped = CByteView();
    if (escaped.Empty())
        return EDecodeOutcome::kOk;
    // Unescaping only shrinks: room for every byte. It only grows, so that frames after the longest
    // one so far neither fill it nor allocate.
    if (room.size() < escaped.Size())
        GrowRoom(room, escaped.Size());
    // `escaped` must not point into `room`: growing may move the buffer before the bytes are read.
    std::uint8_t* const written = unescape(escaped.m_data, escaped.m_data + escaped.Size(), room.data());
    if (written == nullptr)
        return EDecodeOutcome::kPppBadEscape;
    // The view borrows from `room`, whose size may be larger: ten bytes holding two escapes give a
    // view of eight.
    unescaped = CByteView(room.data(), static_cast<std::size_t>(written - room.data()));
    return EDecodeOutcome::kOk;
}

} // namespace

EDecodeOutcome UnescapeHdlcInto(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& room,
                                CByteView& unescaped)
{
    return UnescapeIntoRoom(unescape, escaped, room, unescaped);
}

EDecodeOutcome UnescapeHdlcWith(FHdlcUnescape unescape, CByteView escaped, std::vector<std::uint8_t>& out)
{
    CByteView unescaped;
    const EDecodeOutcome outcome = UnescapeHdlcInto(unescape, escaped, out, unescaped);
    // Cuts off the unused end, or empties the vector after a failure.
    out.resize(unescaped.Size());
    return outcome;
}

namespace {

FHdlcUnescape BestUnescape()
{
    static const FHdlcUnescape unescape = FirstSupported(HdlcUnescapeKernels());
    return unescape;
}

} // namespace

EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& out)
{
    return UnescapeHdlcWith(BestUnescape(), escaped, out);
}

EDecodeOutcome UnescapeHdlc(CByteView escaped, std::vector<std::uint8_t>& room, CByteView& unescaped)
{
    return UnescapeIntoRoom(BestUnescape(), escaped, room, unescaped);
}

std::uint16_t PppFcs16(CByteView bytes, std::uint16_t fcs)
{
    static const FPppFcs16 fcs16 = FirstSupported(PppFcs16Kernels());
    // The register comes back as it stands, so a message can be fed in pieces by passing each
    // result on.
    return fcs16(bytes, fcs);
}
