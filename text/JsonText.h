// Appending JSON values to a text. Everything appended is valid JSON: texts are
// escaped and bytes that are not well-formed UTF-8 become U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CTextBuffer.h"
#include "DecimalDigits.h"
#include "QelRetVal.h"

// Invalid UTF-8 in the text becomes U+FFFD.
void AppendJsonString(CTextBuffer& out, std::string_view text);
// Whether every byte of the text belongs to well-formed UTF-8, so that AppendJsonString keeps it.
bool IsUtf8(std::string_view text);
// The bytes as lower-case hexadecimal digits, two per byte.
void AppendHex(CTextBuffer& out, std::string_view bytes);
// The text as a JSON string.
std::string JsonString(std::string_view text);
void AppendJsonInteger(CTextBuffer& out, std::int64_t value);
// `scaled` / 10^decimals with exactly `decimals` decimals ("-0.250" for -250, 3).
void AppendJsonDecimal(CTextBuffer& out, std::int64_t scaled, std::uint8_t decimals);

// The same decimal written in place (see DecimalDigits.h): at most kJsonIntegerBytes + decimals + 2 bytes.
char* WriteJsonDecimal(char* at, std::int64_t scaled, std::uint8_t decimals);
void AppendJsonUnsigned(CTextBuffer& out, std::uint64_t value);
// Shortest text that reads back as the same value, with a point or an exponent, so
// that it reads back as a floating-point number; null for infinities and NaN.
void AppendJsonDouble(CTextBuffer& out, double value);
void AppendJsonFloat(CTextBuffer& out, float value);
// The record's value by its kind, exactly; null when the record holds none.
void AppendRecordValue(CTextBuffer& out, const QelRetVal& record);
// The same, with a value of a 64-bit integer kind as a JSON string of its decimal digits
// when `int64AsString` (readers that hold numbers as doubles keep them exact so).
void AppendRecordValue(CTextBuffer& out, const QelRetVal& record, bool int64AsString);
