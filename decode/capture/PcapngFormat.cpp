/*
 * Looks up a block type code in one table for its name in messages and the size of its fixed
 * fields.
 */
#include "capture/PcapngFormat.h"

#include <cstdio>

namespace {

struct CBlockType {
    std::uint32_t m_code;
    const char* m_name;
    std::size_t m_fixedBytes;
};

constexpr CBlockType kBlockTypes[] = {
#define QEL_PCAPNG_BLOCK_ROW(name, code, text, fixed) {(code), (text), (fixed)},
    QEL_PCAPNG_BLOCK_TYPES(QEL_PCAPNG_BLOCK_ROW)
#undef QEL_PCAPNG_BLOCK_ROW
};

const CBlockType* FindBlockType(std::uint32_t code)
{
    for (const CBlockType& type : kBlockTypes)
        if (type.m_code == code)
            return &type;
    return nullptr;
}

} // namespace

std::string PcapngBlockName(std::uint32_t type)
{
    if (const CBlockType* known = FindBlockType(type))
        return known->m_name;
    // The text takes at most 25 bytes: 16 before the digits, 8 digits and the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "block of type 0x%08X", static_cast<unsigned>(type));
    return name;
}

std::size_t PcapngFixedBytes(std::uint32_t type)
{
    // An unlisted type and a listed one whose body is not read both give 0.
    const CBlockType* known = FindBlockType(type);
    return known != nullptr ? known->m_fixedBytes : 0;
}
