// The application-protocol indication of a UDP packet: a code given to a port by
// the user (`--indication PORT=CODE`) wins; otherwise SIP start lines give 7, all
// else 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteView.h"
#include "PacketDataCodes.h"

class CIndicationMap {
public:
    // Maps a port to a code; false when the port already has another code.
    bool Add(std::uint16_t port, std::int16_t code);
    // Parses "PORT=CODE" (port 0 to 65535, code a signed 16-bit number) and adds it;
    // false for malformed text or a conflicting port.
    bool AddMapping(std::string_view text);

    // The code of the source port, else of the destination port, else the SIP test.
    std::int16_t Classify(std::uint16_t sourcePort, std::uint16_t destinationPort, CByteView payload) const;

    bool Empty() const { return m_vecCodes.empty(); }

private:
    const std::int16_t* Find(std::uint16_t port) const;

    std::vector<std::pair<std::uint16_t, std::int16_t>> m_vecCodes; // a handful of ports
};
