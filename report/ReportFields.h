// Writing optional values as a record's fields: the value, or a null when it is absent. Each takes
// the fields as IRecordFields or, for a writer that spells JSON Lines directly, CJsonLineFields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CJsonLineFields.h"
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

template <typename Fields>
void TextOrNull(Fields& fields, std::string_view name, const std::optional<std::string>& text)
{
    if (text)
        fields.Text(name, *text);
    else
        fields.Null(name);
}

template <typename Fields>
void WordOrNull(Fields& fields, std::string_view name, const std::optional<std::string>& word)
{
    if (word)
        fields.Word(name, *word);
    else
        fields.Null(name);
}

template <typename Fields> void WordOrNull(Fields& fields, std::string_view name, const char* word)
{
    if (word != nullptr)
        fields.Word(name, word);
    else
        fields.Null(name);
}

// A session or task ID: 64 bits, written as its decimal digits so that no reader rounds it (a word:
// digits and a sign need no escaping in any form).
template <typename Fields> void IdOrNull(Fields& fields, std::string_view name, const std::optional<std::int64_t>& id)
{
    char digits[kJsonIntegerBytes];
    if (id)
        fields.Word(name, std::string_view(digits, static_cast<std::size_t>(WriteJsonInteger(digits, *id) - digits)));
    else
        fields.Null(name);
}

// The same, its digits written straight into the line.
inline void IdOrNull(CJsonLineFields& fields, std::string_view name, const std::optional<std::int64_t>& id)
{
    if (id)
        fields.QuotedInteger(name, *id);
    else
        fields.Null(name);
}

template <typename Fields, typename T>
void IntegerOrNull(Fields& fields, std::string_view name, const std::optional<T>& value)
{
    if (value)
        fields.Integer(name, static_cast<std::int64_t>(*value));
    else
        fields.Null(name);
}

// The fields every record begins with: its closing time, and the file and frame of its first message.
template <typename Fields>
void PlaceFields(Fields& fields, const TReportTime& closed, const std::string* file, std::uint64_t frame)
{
    fields.Time("ts", closed);
    fields.RepeatedText("file", *file);
    fields.Integer("frame", static_cast<std::int64_t>(frame));
}

// Writes one record of `file` by `write(fields)`: spelt directly as JSON Lines when the sink writes
// that form as it is, else through IRecordFields. `write` is generic in its fields.
template <typename Write> void WriteRecord(IReportSink& sink, EReportFile file, Write&& write)
{
    if (CJsonLineFields* json = sink.BeginJsonRecord(file))
        write(*json);
    else
        write(sink.BeginRecord(file));
    sink.EndRecord();
}
