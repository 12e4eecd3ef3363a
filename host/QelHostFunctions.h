// Free functions of the host's libraries that the module calls.
#pragma once

#include <cstdint>

#include "QelExport.h"

// A compiler build-date text ("Dec 21 2026") as the number 20261221; any other text, empty included, gives 0.
QEL_HOST_API std::uint32_t kyQDCConvertCompileDateToDWord(const char* buildDate);

// A 64-bit data-session ID derived from a UDP session value and `length`
// characters of `text`. `digits` is how many hexadecimal digits of the ID are
// significant: 1 to 15 keep the low 4*digits bits, anything else keeps all 64.
QEL_HOST_API std::int64_t KydIP_GenerateDataSessionID(std::int64_t udpSession, const char* text, std::int32_t length,
                                                      std::int32_t digits);
