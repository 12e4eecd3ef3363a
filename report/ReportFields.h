// Writing optional values as a record's fields: the value, or a null when it is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "IReportSink.h"
#include "JsonText.h"
#include "PacketDataCodes.h"

// How a direction the tracker wrote (ATTR_ID_IP_DIR) is reported.
inline EReportDirection ReportDirection(const std::optional<std::uint8_t>& direction)
{
    if (direction == kDirectionDownlink)
        return EReportDirection::kDownlink;
    if (direction == kDirectionUplink)
        return EReportDirection::kUplink;
    return EReportDirection::kUndetermined;
}

inline const char* DirectionName(const std::optional<std::uint8_t>& direction)
{
    return kReportDirectionNames[static_cast<std::size_t>(ReportDirection(direction))];
}

inline void TextOrNull(IRecordFields& fields, std::string_view name, const std::optional<std::string>& text)
{
    if (text)
        fields.Text(name, *text);
    else
        fields.Null(name);
}

inline void WordOrNull(IRecordFields& fields, std::string_view name, const std::optional<std::string>& word)
{
    if (word)
        fields.Word(name, *word);
    else
        fields.Null(name);
}

inline void WordOrNull(IRecordFields& fields, std::string_view name, const char* word)
{
    if (word != nullptr)
        fields.Word(name, word);
    else
        fields.Null(name);
}

// A session or task ID: 64 bits, written as its decimal digits so that no reader rounds it (a word:
// digits and a sign need no escaping in any form).
inline void IdOrNull(IRecordFields& fields, std::string_view name, const std::optional<std::int64_t>& id)
{
    char digits[kJsonIntegerBytes];
    if (id)
        fields.Word(name, std::string_view(digits, static_cast<std::size_t>(WriteJsonInteger(digits, *id) - digits)));
    else
        fields.Null(name);
}

template <typename T> void IntegerOrNull(IRecordFields& fields, std::string_view name, const std::optional<T>& value)
{
    if (value)
        fields.Integer(name, static_cast<std::int64_t>(*value));
    else
        fields.Null(name);
}

// The fields every record begins with: its closing time, and the file and frame of its first message.
inline void PlaceFields(IRecordFields& fields, const TReportTime& closed, const std::string* file, std::uint64_t frame)
{
    fields.Time("ts", closed);
    fields.RepeatedText("file", *file);
    fields.Integer("frame", static_cast<std::int64_t>(frame));
}
