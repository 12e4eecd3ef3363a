// Un-escaping 32 bytes at a time with AVX2: blocks without escapes are copied whole; in the
// others, the escapes are dropped and the bytes they escape restored with one shuffle.
#include "ppp/PppImplementations.h"

#if QEL_PPP_X86
#include <array>
#include <cstring>
#include <immintrin.h>

#include "ShortCopy.h"

#define QEL_AVX2 __attribute__((target("avx2,popcnt")))

namespace {

constexpr std::ptrdiff_t kBlockBytes = 32;

// Of a block's 0x7D bytes (bit i: byte i), those escaped by the byte before, for a block that
// starts outside any escape pair. A run of 0x7D bytes alternates escape, escaped, ... from
// its start, so which of them are escaped depends on the parity of the run's start: adding a
// run's start bit carries it past the run, which clears the runs that start at odd positions.
// Bit 32 is set when the block's last byte is an escape that starts a pair, escaping the next block's first.
constexpr std::uint64_t EscapedBytes(std::uint32_t escapes)
{
    constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
    const std::uint64_t runs = escapes;
    const std::uint64_t followEscape = runs << 1;
    const std::uint64_t oddRunStarts = runs & ~followEscape & ~kEvenBits;
    const std::uint64_t evenRuns = runs + oddRunStarts;
    return (kEvenBits ^ evenRuns << 1) & followEscape;
}

// For each set of kept bytes in 8 (bit i: byte i), the shuffle that packs them to the front.
using CPackShuffles = std::array<std::uint64_t, 256>;
constexpr CPackShuffles MakePackShuffles()
{
    CPackShuffles shuffles{};
    for (unsigned kept = 0; kept < 256; ++kept) {
        unsigned packed = 0;
        for (unsigned byte = 0; byte < 8; ++byte)
            if ((kept >> byte & 1) != 0)
                shuffles[kept] |= static_cast<std::uint64_t>(byte) << 8 * packed++;
    }
    return shuffles;
}
constexpr CPackShuffles kPackShuffles = MakePackShuffles();
constexpr std::uint64_t kSecondHalf = 0x0808080808080808ULL; // the same shuffle, for bytes 8..15 of a lane

// 0xFF in byte i of the result where bit i of `bits` is set.
QEL_AVX2 inline __m256i ByteMask(std::uint32_t bits)
{
    const __m256i byteOfBit = _mm256_setr_epi64x(0, 0x0101010101010101LL, 0x0202020202020202LL, 0x0303030303030303LL);
    const __m256i bitOfByte = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), byteOfBit);
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bitOfByte), bitOfByte);
}

// Writes the bytes of `block` whose bits are set in `kept`, in order, and returns the end of them.
// Each 8 bytes are packed by one shuffle and stored as one word: bytes past the kept ones are
// written too, but never past where the block's own 32 bytes would go.
QEL_AVX2 inline std::uint8_t* StoreKept(__m256i block, std::uint32_t kept, std::uint8_t* out)
{
    const unsigned k0 = kept & 0xFF;
    const unsigned k1 = kept >> 8 & 0xFF;
    const unsigned k2 = kept >> 16 & 0xFF;
    const unsigned k3 = kept >> 24;
    const __m256i shuffle = _mm256_setr_epi64x(
        static_cast<long long>(kPackShuffles[k0]), static_cast<long long>(kPackShuffles[k1] | kSecondHalf),
        static_cast<long long>(kPackShuffles[k2]), static_cast<long long>(kPackShuffles[k3] | kSecondHalf));
    const __m256i packed = _mm256_shuffle_epi8(block, shuffle);
    const __m128i low = _mm256_castsi256_si128(packed);
    const __m128i high = _mm256_extracti128_si256(packed, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
    out += __builtin_popcount(k0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(low, low));
    out += __builtin_popcount(k1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), high);
    out += __builtin_popcount(k2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(high, high));
    return out + __builtin_popcount(k3);
}

// One block's escapes undone: its bytes from `first` on are written from `out`, `carried` being 1 when the
// byte at `first` is escaped by the block before. The end of them, or nullptr when the block's last byte is
// an escape and `last`; else `carried` becomes whether it escapes the next block's first.
QEL_AVX2 inline std::uint8_t* UnescapeBlock(__m256i block, unsigned first, bool last, std::uint32_t& carried,
                                            std::uint8_t* out)
{
    const __m256i escape = _mm256_set1_epi8(static_cast<char>(kHdlcEscape));
    const __m256i escapeBit = _mm256_set1_epi8(static_cast<char>(kHdlcEscapeBit));
    const std::uint32_t from = ~0U << first;
    const std::uint32_t carriedBit = carried << first;
    const std::uint32_t escapes =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, escape))) & from;
    if ((escapes | carriedBit) == 0 && first == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
        return out + kBlockBytes;
    }
    // A carried byte is escaped whatever it is; the block's own pairs start after it. Two 0x7D bytes
    // in a row are rare (a byte an escape restores is never one): then each escapes the next byte.
    const std::uint32_t own = escapes & ~carriedBit;
    const std::uint64_t escaped = ((own & own << 1) == 0 ? std::uint64_t{own} << 1 : EscapedBytes(own)) | carriedBit;
    carried = static_cast<std::uint32_t>(escaped >> 32);
    if (last && carried != 0)
        return nullptr;
    const std::uint32_t pairStarts = escapes & ~static_cast<std::uint32_t>(escaped);
    const __m256i restored =
        _mm256_xor_si256(block, _mm256_and_si256(ByteMask(static_cast<std::uint32_t>(escaped)), escapeBit));
    return StoreKept(restored, ~pairStarts & from, out);
}

} // namespace

QEL_AVX2 std::uint8_t* UnescapeHdlcAvx2(const std::uint8_t* in, const std::uint8_t* const end, std::uint8_t* out)
{
    std::uint8_t* const room = out;
    const std::ptrdiff_t roomBytes = end - in;
    // 1 when the previous block ended in an escape whose byte opens this block. Blocks always
    // advance by 32 bytes, so the next load never waits for this block's escapes to be sorted out.
    std::uint32_t carried = 0;
    // Output never runs ahead of input, so a whole block stored at `out` stays inside its room.
    for (; end - in >= kBlockBytes; in += kBlockBytes)
        out = UnescapeBlock(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0, false, carried, out);
    if (in == end)
        return carried != 0 ? nullptr : out;
    if (roomBytes < kBlockBytes)
        return UnescapeHdlcBytewise(in, end, out);
    // The rest, fewer than 32 bytes, as the frame's last 32 with those already done left out.
    const auto first = static_cast<unsigned>(kBlockBytes - (end - in));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - kBlockBytes));
    // Usually it holds no escape (a frame ends in its FCS): then it is copied as it is.
    const auto tailEscapes = static_cast<std::uint32_t>(_mm256_movemask_epi8(
                                 _mm256_cmpeq_epi8(last, _mm256_set1_epi8(static_cast<char>(kHdlcEscape))))) &
                             (~0U << first);
    if ((tailEscapes | carried) == 0) {
        const auto size = static_cast<std::size_t>(end - in);
        if (size >= static_cast<std::size_t>(kBlockBytes))
            __builtin_unreachable(); // the loop above leaves fewer, as the compiler cannot tell
        CopyShort(out, in, size);
        return out + size;
    }
    // Else its output goes straight to `out` when the escapes dropped so far leave room for a whole
    // block there; else it is packed aside (its copy waits for the stores) and copied.
    if (out - room + kBlockBytes <= roomBytes)
        return UnescapeBlock(last, first, true, carried, out);
    alignas(kBlockBytes) std::uint8_t packed[kBlockBytes];
    const std::uint8_t* const packedEnd = UnescapeBlock(last, first, true, carried, packed);
    if (packedEnd == nullptr)
        return nullptr;
    const auto length = static_cast<std::size_t>(packedEnd - packed);
    std::memcpy(out, packed, length);
    return out + length;
}
#endif
