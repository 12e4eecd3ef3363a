/*
 * Converts a pcapng interface's tick counts to seconds and nanoseconds. Set decodes the resolution
 * code into units per second and the number of decimals to print; Convert divides a count by those
 * units, applies the offset and scales the remainder to nanoseconds. The arithmetic stays within
 * 64 bits even for the finest units accepted.
 */
#include "capture/CTimeResolution.h"

#include <limits>

#include "capture/PcapngFormat.h"

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint8_t kMaxDecimalExponent = 19; // 10^19 units a second still fit 64 bits
constexpr std::uint8_t kMaxBinaryExponent = 63;

// The decimals tshark prints for a resolution: the finest of these its units per second reach.
struct CPrecision {
    std::uint64_t m_unitsPerSecond;
    std::uint8_t m_decimals;
};
constexpr CPrecision kPrecisions[] = {{1000000000, 9}, {1000000, 6}, {1000, 3}, {100, 2}, {10, 1}, {1, 0}};

// floor(remainder * 10^9 / units) for remainder < units, one decimal digit at a
// time, so that no step leaves 64 bits whatever the units.
std::uint32_t NanosecondsOf(std::uint64_t remainder, std::uint64_t units)
{
    // The product stays below units * 10^9, which this bound keeps within 64 bits. It holds up to
    // about 1.8 * 10^10 units a second.
    if (units <= std::numeric_limits<std::uint64_t>::max() / kNanosecondsPerSecond)
        return static_cast<std::uint32_t>(remainder * kNanosecondsPerSecond / units);
    std::uint32_t nanoseconds = 0;
    for (int digit = 0; digit < 9; ++digit) {
        // remainder * 10 = next * units + rest, summed without passing units.
        std::uint32_t next = 0;
        std::uint64_t rest = 0;
        for (int k = 0; k < 10; ++k) {
            // Asks whether rest + remainder reaches `units` without forming the sum. With 10^19
            // units and a remainder of 2.5 * 10^18, the first digit is 2 with rest 5 * 10^18, the
            // second 5 with rest 0: 250000000 ns.
            if (rest >= units - remainder) {
                rest -= units - remainder;
                ++next;
            } else {
                rest += remainder;
            }
        }
        nanoseconds = nanoseconds * 10 + next;
        remainder = rest;
    }
    return nanoseconds;
}

} // namespace

CTimeResolution::CTimeResolution() { Set(kPcapngTimeResolutionDefault); }

bool CTimeResolution::Set(std::uint8_t code)
{
    const auto exponent = static_cast<std::uint8_t>(code & ~kPcapngTimeResolutionBase2);
    std::uint64_t units = 1;
    if ((code & kPcapngTimeResolutionBase2) != 0) {
        if (exponent > kMaxBinaryExponent)
            return false;
        units <<= exponent;
    } else {
        if (exponent > kMaxDecimalExponent)
            return false;
        for (std::uint8_t i = 0; i < exponent; ++i)
            units *= 10;
    }
    m_unitsPerSecond = units;
    // Finest first, so the first match wins: 1024 units a second (2^-10 s) give 3 decimals. The
    // last entry, 1, matches whatever is left, as `units` is at least 1.
    for (const CPrecision& precision : kPrecisions) {
        if (units >= precision.m_unitsPerSecond) {
            m_decimals = precision.m_decimals;
            break;
        }
    }
    return true;
}

bool CTimeResolution::Convert(std::uint64_t count, std::int64_t offsetSeconds, CCaptureTime& time) const
{
    const std::uint64_t seconds = count / m_unitsPerSecond;
    // Only whole-second units can get here with a count above the signed range; two units a second
    // already halve it enough.
    if (seconds > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    if (__builtin_add_overflow(static_cast<std::int64_t>(seconds), offsetSeconds, &time.m_seconds))
        return false;
    // The offset is in whole seconds and leaves the fraction alone. At 10^6 units, count
    // 1700000000654321 gives 1700000000 s and 654321000 ns.
    time.m_nanoseconds = NanosecondsOf(count % m_unitsPerSecond, m_unitsPerSecond);
    time.m_decimals = m_decimals;
    time.m_bKnown = true;
    return true;
}
