// The decimal text of a number that mostly goes up by one from call to call (a
// message's number, a capture's frame): the digits are kept and counted up in place,
// so that the usual step touches a digit or two instead of writing every one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "DecimalDigits.h"

class CDecimalCounter {
public:
    CDecimalCounter() { m_text[kDigits - 1] = '0'; }

    // The text of `value`, valid until the next call.
    std::string_view Text(std::uint64_t value)
    {
        if (value != m_value) {
            if (value - 1 == m_value && m_value != UINT64_MAX)
                CountUp();
            else
                Rewrite(value);
            m_value = value;
        }
        return {m_text + m_begin, kDigits - m_begin};
    }

private:
    // UINT64_MAX has twenty digits.
    static constexpr std::uint32_t kDigits = 20;
    static constexpr std::uint32_t kTailBytes = 8;

    void CountUp()
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Usually only the last digit changes. It is changed in the word of the last eight, loaded
        // and stored whole: the text is read back by wider loads right away, which a single byte
        // stored just before would make wait until the store has gone through.
        std::uint64_t tail = 0;
        std::memcpy(&tail, m_text + kDigits - kTailBytes, kTailBytes);
        constexpr unsigned kLastDigitShift = 8 * (kTailBytes - 1); // the last byte, the word's highest
        if ((tail >> kLastDigitShift) != '9') {
            tail += std::uint64_t{1} << kLastDigitShift;
            std::memcpy(m_text + kDigits - kTailBytes, &tail, kTailBytes);
            return;
        }
#endif
        std::uint32_t at = kDigits;
        while (at != m_begin && m_text[at - 1] == '9')
            m_text[--at] = '0';
        if (at == m_begin)
            m_text[--m_begin] = '1';
        else
            ++m_text[at - 1];
    }
    void Rewrite(std::uint64_t value)
    {
        char digits[kJsonIntegerBytes];
        const auto length = static_cast<std::uint32_t>(WriteJsonUnsigned(digits, value) - digits);
        m_begin = kDigits - length;
        for (std::uint32_t i = 0; i < length; ++i)
            m_text[m_begin + i] = digits[i];
    }

    char m_text[kDigits] = {};
    std::uint32_t m_begin = kDigits - 1;
    std::uint64_t m_value = 0;
};
