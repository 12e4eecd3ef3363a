// Un-escaping 16 bytes at a time with SSE2 (every x86-64 processor; on 32-bit x86, those that have it).
#include "ppp/PppImplementations.h"

#if QEL_PPP_X86
#include <immintrin.h>

namespace {
constexpr std::ptrdiff_t kBlockBytes = 16;
} // namespace

__attribute__((target("sse2"))) std::uint8_t* UnescapeHdlcSse2(const std::uint8_t* in, const std::uint8_t* const end,
                                                               std::uint8_t* out)
{
    const __m128i escape = _mm_set1_epi8(static_cast<char>(kHdlcEscape));
    while (end - in >= kBlockBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, escape)));
        // Stored whole: the bytes before the first escape are then in place. Output never
        // runs ahead of input, so the store stays inside the output's room.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        if (escapes == 0) {
            in += kBlockBytes;
            out += kBlockBytes;
            continue;
        }
        // From the first escape to the last one's pair byte by byte; the next block starts after it.
        const std::uint8_t* const lastEscape = in + (31 - __builtin_clz(escapes));
        const unsigned firstEscape = static_cast<unsigned>(__builtin_ctz(escapes));
        in += firstEscape;
        out += firstEscape;
        while (in <= lastEscape)
            if (!TakeHdlcByte(in, end, out))
                return nullptr;
    }
    return UnescapeHdlcBytewise(in, end, out);
}
#endif
