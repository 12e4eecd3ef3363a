// The values a selection compares messages with, read from their command-line text.
// Each reader is false for a text that no message could match.
#pragma once

#include <cstdint>
#include <string_view>

#include "capture/CaptureTime.h"

// A decimal 64-bit signed ID, as the session tracker writes it: "-3113108683610868382".
bool ReadDecimalId(std::string_view text, std::int64_t& id);
// A 32-bit tunnel key, decimal or hexadecimal with 0x: "439041101", "0x1A2B3C4D".
bool ReadTunnelKey(std::string_view text, std::uint32_t& key);
// A dotted IPv4 address, its first octet most significant (as the decoder stores addresses).
bool ReadIpv4Address(std::string_view text, std::uint32_t& address);
// A capture time as "ts" prints it ("1700000000.060000"), or an ISO 8601 date-time
// "2023-11-14T22:13:20.06Z": seconds and fraction optional, an offset "+01:00" or
// "-0500", UTC without one; "T" or one space between date and time.
bool ReadSelectionTime(std::string_view text, CCaptureTime& time);
