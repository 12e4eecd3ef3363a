/*
 * Keeps a small list of port codes and picks a packet's indication from it, testing the payload
 * for SIP only when neither port is listed.
 */
#include "indication/CIndicationMap.h"

#include <charconv>

#include "sip/Sip.h"

namespace {

// The whole text as a number of type T, or false.
template <class T> bool ParseWhole(std::string_view text, T& value)
{
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Text left over, as in "80x", or a number out of range for T fails, so a port of 65536 is
    // refused.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

const std::int16_t* CIndicationMap::Find(std::uint16_t port) const
{
    for (const auto& entry : m_vecCodes)
        if (entry.first == port)
            return &entry.second;
    return nullptr;
}

bool CIndicationMap::Add(std::uint16_t port, std::int16_t code)
{
    // Repeating a pair succeeds without a second entry, so a port appears at most once.
    if (const std::int16_t* existing = Find(port))
        return *existing == code;
    m_vecCodes.emplace_back(port, code);
    return true;
}

bool CIndicationMap::AddMapping(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return false;
    std::uint16_t port = 0;
    std::int16_t code = 0;
    return ParseWhole(text.substr(0, equals), port) && ParseWhole(text.substr(equals + 1), code) && Add(port, code);
}

std::int16_t CIndicationMap::Classify(std::uint16_t sourcePort, std::uint16_t destinationPort, CByteView payload) const
{
    // A listed code of 0 also ends the search, which turns the SIP test off for that port.
    if (const std::int16_t* code = Find(sourcePort))
        return *code;
    if (const std::int16_t* code = Find(destinationPort))
        return *code;
    return StartsWithSipLine(payload) ? kIndicationSip : kIndicationNone;
}
