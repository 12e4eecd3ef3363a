#include "capture/PcapngFormat.h"

#include <cstdio>

std::string PcapngBlockName(std::uint32_t type)
{
    switch (static_cast<EPcapngBlock>(type)) {
#define QEL_PCAPNG_BLOCK_CASE(name, code, text, fixed)                                                                 \
    case EPcapngBlock::k##name:                                                                                        \
        return text;
        QEL_PCAPNG_BLOCK_TYPES(QEL_PCAPNG_BLOCK_CASE)
#undef QEL_PCAPNG_BLOCK_CASE
    }
    char name[32];
    std::snprintf(name, sizeof name, "block of type 0x%08X", static_cast<unsigned>(type));
    return name;
}

std::size_t PcapngFixedBytes(std::uint32_t type)
{
    switch (static_cast<EPcapngBlock>(type)) {
#define QEL_PCAPNG_BLOCK_CASE(name, code, text, fixed)                                                                 \
    case EPcapngBlock::k##name:                                                                                        \
        return fixed;
        QEL_PCAPNG_BLOCK_TYPES(QEL_PCAPNG_BLOCK_CASE)
#undef QEL_PCAPNG_BLOCK_CASE
    }
    return 0;
}
