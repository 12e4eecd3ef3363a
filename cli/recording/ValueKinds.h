// The value kinds of the recording format, also named in the trace output.
#pragma once

#include <cstdint>
#include <string_view>

// kBytes: a text given as hexadecimal digits, for characters that are not UTF-8.
enum class EValueClass { kInteger, kFloat, kText, kAddress, kBytes };

struct CValueKind {
    std::string_view m_name;
    std::uint32_t m_typeCode;
    EValueClass m_class;
    std::int64_t m_min;  // integer kinds: the range a value must lie in
    std::uint64_t m_max; // integer kinds; also, for unsigned kinds, the mask of their bits
};

// The kind of a typed value's member name, or null.
const CValueKind* FindValueKind(std::string_view name);

// The kind name of a type code ("u16" for 6), or empty for a code no kind has.
std::string_view TypeCodeName(std::uint32_t typeCode);
