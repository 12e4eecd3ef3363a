// The decimal text of a number that mostly goes up by one from call to call (a
// message's number, a capture's frame): the digits are kept and counted up in place,
// so that the usual step touches a digit or two instead of writing every one.
#pragma once

#include <cstdint>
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

    void CountUp()
    {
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
