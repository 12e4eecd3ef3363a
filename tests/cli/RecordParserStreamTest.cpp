// Lines parsed by a parser given the reader they come from give exactly what each
// gives parsed alone: the same records, record kinds and errors, whatever comes
// before or after a line and wherever the reader's windows fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDataState.h"
#include "CSchema.h"
#include "JsonText.h"
#include "QelhostProcess.h"
#include "input/CLineReader.h"
#include "recording/CArrayAttributes.h"
#include "recording/CRecordParser.h"

namespace {

// A line's outcome, with every record of the message printed with its kind and status.
std::string Outcome(bool parsed, ERecordKind kind, const std::string& error, const CDataState& state)
{
    if (!parsed)
        return "error: " + error;
    CTextBuffer out;
    out.Append(std::to_string(static_cast<int>(kind)));
    for (const std::int32_t id : state.PresentIds())
        for (std::size_t index = 0; index < state.ElementCount(id); ++index) {
            const QelRetVal& record = *state.Find(id, static_cast<std::int32_t>(index));
            out.Append(" " + std::to_string(id) + "." + std::to_string(index) + ":" + std::to_string(record.typeCode) +
                       "/" + std::to_string(record.status) + "=");
            AppendRecordValue(out, record);
        }
    return std::string(out.View());
}

// Reads the recording with readers of a few sizes and parses each line both ways.
void ExpectLinesParseAsAlone(const std::string& path, std::size_t lines)
{
    CSchema& schema = GetSchema();
    CArrayAttributes arrays(schema);
    CRecordParser alone(schema, arrays);
    for (const std::size_t capacity : {std::size_t{256}, std::size_t{4096}, CLineReader::kDefaultCapacity}) {
        CLineReader reader(capacity);
        CRecordParser streamed(schema, arrays, &reader);
        std::string error;
        ASSERT_TRUE(reader.Open(path, error)) << error;
        std::string_view line;
        std::size_t read = 0;
        while (reader.Next(line, error) == CLineReader::EResult::kLine) {
            CDataState streamedState;
            CDataState aloneState;
            ERecordKind streamedKind = ERecordKind::kNone;
            ERecordKind aloneKind = ERecordKind::kNone;
            std::string streamedError;
            std::string aloneError;
            const bool streamedParsed = streamed.Parse(line, streamedState, streamedKind, streamedError);
            const bool aloneParsed = alone.Parse(line, aloneState, aloneKind, aloneError);
            ASSERT_EQ(Outcome(streamedParsed, streamedKind, streamedError, streamedState),
                      Outcome(aloneParsed, aloneKind, aloneError, aloneState))
                << "line " << reader.LineNumber() << " with a reader of " << capacity << " bytes";
            ++read;
        }
        EXPECT_EQ(read, lines);
    }
}

// Messages of every shape, with and without room around them.
const std::vector<std::string> kGoodLines = {
    R"({"A": 1, "B": {"u16": 7}, "C": [1, null, {"i8": -1}], "D": "text"})",
    "{\"A\": 2}\r",
    R"(  {"A": {"f32": 1.5, "status": 3}, "B": true, "C": null}  )",
    R"({"@": "initialize", "A": {"ipv4": "10.0.0.1"}})",
    R"({"A": {"text": "\"quoted\" \u00e9"}, "B": -9223372036854775808, "C": 18446744073709551615})",
    R"({"@": "reset"})",
    "",
};

// Lines that are not one JSON object each, not one the reader accepts, or too long to parse many at a time.
const std::vector<std::string> kOtherLines = {
    "   ",
    "# a comment between messages",
    "# a comment with a \" that would open a text, were it JSON",
    R"({"A": 1} {"B": 2})",
    "{\"A\": \n3}",
    R"({"A": "unclosed)",
    "{\"A\": \"\xff\"}",
    std::string("{\"A\": 1, \0}", 11),
    R"([1, 2])",
    R"(42)",
    R"({"@": "flush"})",
    R"({"A": 18446744073709551616})",
    R"({"A": {"u8": 1}}})",
    R"({"A": [[1]]})",
    R"({"A": {"u8": 256}})",
    "{\"A\": \"" + std::string(70000, 'x') + "\"}",
};

TEST(RecordParserStream, LinesParseAsTheyDoAloneWhateverSurroundsThem)
{
    CScratchFolder folder;
    // Each other line in turn, among runs of good ones that reach past the reader's windows.
    constexpr std::size_t kRun = 40;
    std::string text = "\xEF\xBB\xBF";
    std::size_t lines = 0;
    for (const std::string& other : kOtherLines) {
        for (std::size_t good = 0; good < kRun; ++good, ++lines)
            text += kGoodLines[(good + lines) % kGoodLines.size()] + "\n";
        text += other + "\n";
        lines += other.find('\n') == std::string::npos ? 1 : 2;
    }
    text += R"({"A": "no end of line"})";
    ++lines;
    ExpectLinesParseAsAlone(folder.Write("mixed.jsonl", text), lines);
}

// This simdjson took the byte after a stream for part of its last document, so
// that an invalid last line could parse when the next line began with a colon.
TEST(RecordParserStream, WhatFollowsTheLinesReadDoesNotMakeTheLastOneParse)
{
    CScratchFolder folder;
    ExpectLinesParseAsAlone(folder.Write("colon.jsonl", "{\"A\": 1}\n{\"\"3]}\n: 1"), 3);
}

} // namespace
