// The FCS-16 by carry-less multiplication (PCLMULQDQ): 16-byte blocks are folded forward
// into one 128-bit remainder, which a Barrett reduction takes to the 16-bit register.
//
// The FCS is reflected: the first bit on the line, a byte's least significant, is the
// highest power of x. Loaded little-endian, bit k of a 128-bit block is then the coefficient
// of x^(127-k); a w-bit constant likewise holds x^(w-1-k) at bit k, and the carry-less
// product of a 64-bit and a w-bit such value holds the product's coefficients in 63+w bits.
#include "ppp/PppImplementations.h"

#if QEL_PPP_X86
#include <cstddef>
#include <immintrin.h>

#define QEL_CLMUL __attribute__((target("pclmul,sse4.1")))

namespace {

constexpr std::uint32_t kPolynomial = 0x11021; // x^16 + x^12 + x^5 + 1, bit d the coefficient of x^d
constexpr unsigned kDegree = 16;
constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kLanes = 4; // blocks folded side by side, for the multiplier's throughput

// x^power mod P.
constexpr std::uint64_t XPowerModP(unsigned power)
{
    std::uint64_t value = 1;
    for (unsigned i = 0; i < power; ++i) {
        value <<= 1;
        if ((value >> kDegree & 1) != 0)
            value ^= kPolynomial;
    }
    return value;
}

// The quotient of x^power by P, below x^64: long division, one power at a time from the top.
constexpr std::uint64_t XPowerDivP(unsigned power)
{
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (unsigned degree = power + 1; degree-- > 0;) {
        remainder = remainder << 1 | (degree == power ? 1 : 0);
        if ((remainder >> kDegree & 1) != 0) {
            remainder ^= kPolynomial;
            if (degree < 64)
                quotient |= std::uint64_t{1} << degree;
        }
    }
    return quotient;
}

// A polynomial (bit d: x^d) as a reflected value of `width` bits.
constexpr std::uint64_t Reflected(std::uint64_t polynomial, unsigned width)
{
    std::uint64_t value = 0;
    for (unsigned degree = 0; degree < width; ++degree)
        if ((polynomial >> degree & 1) != 0)
            value |= std::uint64_t{1} << (width - 1 - degree);
    return value;
}

// Multipliers that move a block's first and second 8 bytes `bits` further on, mod P. The
// product of two 64-bit values has one coefficient fewer than a block: hence power - 1.
struct CFold {
    std::uint64_t m_first;
    std::uint64_t m_second;
};
constexpr CFold FoldBy(unsigned bits)
{
    return {Reflected(XPowerModP(bits + 64 - 1), 64), Reflected(XPowerModP(bits - 1), 64)};
}
constexpr CFold kFoldOneBlock = FoldBy(8 * kBlockBytes);
constexpr CFold kFoldTwoBlocks = FoldBy(8 * kBlockBytes * 2);
constexpr CFold kFoldThreeBlocks = FoldBy(8 * kBlockBytes * 3);
constexpr CFold kFoldLanes = FoldBy(8 * kBlockBytes * kLanes);
static_assert(kLanes == 4, "the lanes are merged by folds of three, two and one block");
// x^64 mod P, for the reduction's own folds of the first 8 bytes onto the second.
constexpr std::uint64_t kFoldHalf = Reflected(XPowerModP(64 - 1), 64);
// Barrett: floor(x^80 / P) is x^64 plus this; P as a 17-bit value puts the register at bit 64.
constexpr std::uint64_t kQuotient = Reflected(XPowerDivP(64 + kDegree), 64);
constexpr std::uint64_t kReflectedPolynomial = Reflected(kPolynomial, kDegree + 1);

// For a tail of n bytes, the 16 bytes from n on: shuffles that move a block's first n bytes
// to its end (from n) and its other bytes to its front (from n + 16); an index with its top
// bit set makes a zero byte.
constexpr std::uint8_t kTailShuffles[48] = {
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

QEL_CLMUL inline __m128i Load(const std::uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

QEL_CLMUL inline __m128i Constants(const CFold& fold)
{
    return _mm_set_epi64x(static_cast<long long>(fold.m_second), static_cast<long long>(fold.m_first));
}

// `remainder` moved on by the fold's distance, mod P, plus the block found there.
QEL_CLMUL inline __m128i Fold(__m128i remainder, __m128i fold, __m128i block)
{
    const __m128i first = _mm_clmulepi64_si128(remainder, fold, 0x00);
    const __m128i second = _mm_clmulepi64_si128(remainder, fold, 0x11);
    return _mm_xor_si128(_mm_xor_si128(first, second), block);
}

// The register for a message whose remainder is `remainder` (its x^16 multiple mod P).
QEL_CLMUL inline std::uint16_t Reduce(__m128i remainder)
{
    const __m128i half = _mm_set_epi64x(0, static_cast<long long>(kFoldHalf));
    const __m128i zero = _mm_setzero_si128();
    // The first 8 bytes onto the second, twice: what is left fits in the second 8 bytes (z).
    const __m128i wide =
        _mm_xor_si128(_mm_clmulepi64_si128(remainder, half, 0x00), _mm_unpackhi_epi64(zero, remainder));
    const __m128i z = _mm_xor_si128(_mm_clmulepi64_si128(wide, half, 0x00), _mm_unpackhi_epi64(zero, wide));
    // q = floor(z x^16 / P) = z + floor(z (floor(x^80 / P) - x^64) / x^64); the product's top
    // coefficients sit one bit short of a 64-bit value's.
    const __m128i barrett =
        _mm_set_epi64x(static_cast<long long>(kReflectedPolynomial), static_cast<long long>(kQuotient));
    const __m128i product = _mm_clmulepi64_si128(z, barrett, 0x01);
    const __m128i quotient = _mm_xor_si128(_mm_slli_epi64(product, 1), _mm_srli_si128(z, 8));
    // z x^16 mod P = (q P) mod x^16.
    const __m128i register16 = _mm_clmulepi64_si128(quotient, barrett, 0x10);
    return static_cast<std::uint16_t>(_mm_extract_epi16(register16, 4));
}

} // namespace

QEL_CLMUL std::uint16_t PppFcs16Clmul(CByteView bytes, std::uint16_t fcs)
{
    if (bytes.Size() < kBlockBytes)
        return PppFcs16Portable(bytes, fcs);
    const std::uint8_t* in = bytes.m_data;
    std::size_t left = bytes.Size() - kBlockBytes;
    // The register meets the first two bytes.
    __m128i remainder = _mm_xor_si128(Load(in), _mm_cvtsi32_si128(fcs));
    in += kBlockBytes;

    if (left >= (kLanes - 1) * kBlockBytes) {
        __m128i lanes[kLanes] = {remainder, Load(in), Load(in + kBlockBytes), Load(in + 2 * kBlockBytes)};
        in += (kLanes - 1) * kBlockBytes;
        left -= (kLanes - 1) * kBlockBytes;
        const __m128i foldLanes = Constants(kFoldLanes);
        for (; left >= kLanes * kBlockBytes; left -= kLanes * kBlockBytes, in += kLanes * kBlockBytes)
            for (std::size_t lane = 0; lane < kLanes; ++lane)
                lanes[lane] = Fold(lanes[lane], foldLanes, Load(in + lane * kBlockBytes));
        // Each lane is moved on to the last by a fold of its own, side by side: one multiplier's
        // wait instead of three in a row.
        const __m128i lastTwo = Fold(lanes[2], Constants(kFoldOneBlock), lanes[3]);
        const __m128i firstTwo = _mm_xor_si128(Fold(lanes[0], Constants(kFoldThreeBlocks), _mm_setzero_si128()),
                                               Fold(lanes[1], Constants(kFoldTwoBlocks), _mm_setzero_si128()));
        remainder = _mm_xor_si128(firstTwo, lastTwo);
    }
    const __m128i foldBlock = Constants(kFoldOneBlock);
    for (; left >= kBlockBytes; left -= kBlockBytes, in += kBlockBytes)
        remainder = Fold(remainder, foldBlock, Load(in));
    if (left != 0) {
        // The tail's bytes after the remainder's: its first `left` bytes are folded on by a
        // block, the others meet the tail, read as the message's last 16 bytes.
        const __m128i toEnd = Load(kTailShuffles + left);
        const __m128i toFront = Load(kTailShuffles + kBlockBytes + left);
        const __m128i tail =
            _mm_blendv_epi8(_mm_shuffle_epi8(remainder, toFront), Load(in + left - kBlockBytes), toFront);
        remainder = Fold(_mm_shuffle_epi8(remainder, toEnd), foldBlock, tail);
    }
    return Reduce(remainder);
}
#endif
