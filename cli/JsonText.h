// Appending JSON values to a text. Everything appended is valid JSON: texts are
// escaped and bytes that are not well-formed UTF-8 become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QelRetVal.h"

void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonInteger(std::string& out, std::int64_t value);
void AppendJsonUnsigned(std::string& out, std::uint64_t value);
// Shortest text that reads back as the same value; null for infinities and NaN.
void AppendJsonDouble(std::string& out, double value);
void AppendJsonFloat(std::string& out, float value);
// The record's value by its kind, exactly; null when the record holds none.
void AppendRecordValue(std::string& out, const QelRetVal& record);
