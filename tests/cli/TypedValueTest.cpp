// Typed values read by one parser line after line: a kind taken over from the
// attribute's value before must be checked as if it were named afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CDataState.h"
#include "CSchema.h"
#include "JsonText.h"
#include "QelRetValAccess.h"
#include "QelhostProcess.h"
#include "input/CLineReader.h"
#include "recording/CArrayAttributes.h"
#include "recording/CRecordParser.h"
#include "recording/ValueKinds.h"

namespace {

// Every element of attribute "A" as kind=value, with "/status" when not 0; or the error.
std::string ParseA(CRecordParser& parser, const std::string& line)
{
    // Parse gets a view that ends at the line's own length, with the padding still in memory right
    // behind it, so padded has to stay alive and unchanged for the whole call.
    const std::string padded = line + std::string(CLineReader::kLinePadding, ' ');
    // State, kind and error are new for each line, which leaves the parser and the shared schema
    // as the only places where one line can influence the next.
    CDataState state;
    ERecordKind kind = ERecordKind::kNone;
    std::string error;
    if (!parser.Parse(std::string_view(padded).substr(0, line.size()), state, kind, error))
        return "error: " + error;
    CTextBuffer out;
    // Looked up in the same global schema both tests build their parsers on, so the ID matches the
    // one the parser stored under.
    const std::int32_t id = GetSchema().GetAttributeId("A");
    for (std::size_t index = 0; index < state.ElementCount(id); ++index) {
        // The result of Find is dereferenced unchecked: this relies on every index below
        // ElementCount having a record.
        const QelRetVal& record = *state.Find(id, static_cast<std::int32_t>(index));
        out.Append(index == 0 ? "" : " ");
        out.Append(TypeCodeName(record.typeCode));
        out.Push('=');
        // The value as it stands whatever the status, which would print it as null.
        AppendRecordValue(out, QelRetValAccess::MakeNumeric(record.typeCode, QelRetValAccess::Bits(record)));
        // A record with status 0 gets no suffix, so {"u16": 2, "status": 4} gives u16=2/4 while
        // {"u16": 2} gives just u16=2.
        if (record.status != 0)
            out.Append("/" + std::to_string(record.status));
    }
    return std::string(out.View());
}

// The order of the rows is part of the test, because one parser reads them all and each row starts
// with the kinds the rows before it left. Adding or moving a row changes what its neighbours start
// from.
TEST(TypedValues, EachValueIsCheckedAgainstItsOwnKindWhateverCameBefore)
{
    const struct {
        const char* m_line;
        const char* m_parsed;
    } lines[] = {
        {R"({"A": [{"u16": 1}, {"u16": 2}, {"u8": 3}, {"u16": 4}]})", "u16=1 u16=2 u8=3 u16=4"},
        {R"({"A": [{"u16": 1}, {"u16": 65536}]})", R"(error: attribute "A": out of range for u16)"},
        {R"({"A": [{"u16": 1}, {"u16": -1}]})", R"(error: attribute "A": out of range for u16)"},
        {R"({"A": [{"u16": 1}, {"u16": 1.5}]})", R"(error: attribute "A": u16 needs an integer)"},
        {R"({"A": [{"u16": 1}, {"u16": "1"}]})", R"(error: attribute "A": u16 needs an integer)"},
        {R"({"A": [{"u16": 1}, {"u16": 2, "status": 4}, {"status": 5, "u16": 3}]})", "u16=1 u16=2/4 u16=3/5"},
        {R"({"A": [{"u16": 1}, {"status": 4}]})", R"(error: attribute "A": a typed value needs a kind)"},
        {R"({"A": [{"u16": 1}, {"u16": 2, "u8": 3}]})", R"(error: attribute "A": a typed value holds one kind)"},
        {R"({"A": [{"u16": 1}, {"u1": 2}]})", R"(error: attribute "A": unknown kind "u1")"},
        {R"({"A": [{"u16": 1}, {"u160": 2}]})", R"(error: attribute "A": unknown kind "u160")"},
        {R"({"A": [{"u16": 1}, {}]})", R"(error: attribute "A": a typed value needs a kind)"},
        // Each attribute's latest kind carries into the next line.
        {R"({"A": {"u16": 9}})", "u16=9"},
        {R"({"B": {"u8": 1}, "A": [{"u8": 255}, {"u16": 256}]})", "u8=255 u16=256"},
        {R"({"A": {"u16": 70000}})", R"(error: attribute "A": out of range for u16)"},
        {R"({"A": [{"i8": -128}, {"i8": 127}, {"i8": 128}]})", R"(error: attribute "A": out of range for i8)"},
        {R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.0"}]})", R"(error: attribute "A": bad IPv4 address "10.0.0")"},
        {R"({"A": [{"ipv4": "10.0.0.1"}, {"u32": 5}, {"ipv4": "0.0.0.2"}]})", "u32=167772161 u32=5 u32=2"},
        {R"({"A": [{"text": "x"}, {"text": 1}]})", R"(error: attribute "A": text needs a text)"},
        {R"({"A": [{"f32": 1.5}, {"f32": 1e39}]})", R"(error: attribute "A": out of range for f32)"},
        {R"({"A": [{"f32": 1.5}, {"f64": 1e39}, {"f32": 2}]})", "f32=1.5 f64=1e+39 f32=2.0"},
    };
    CSchema& schema = GetSchema();
    CArrayAttributes arrays(schema);
    // Built once outside the loop; a parser made anew for each line would have no earlier kind to
    // take over, and the rows would prove nothing about it.
    CRecordParser parser(schema, arrays);
    for (const auto& line : lines)
        EXPECT_EQ(ParseA(parser, line.m_line), line.m_parsed) << line.m_line;
}

// Integers of a kind spelt without white space, {"u16":5}, are read from their text;
// spelt with it, as JSON. Either way a line gives the same, line after line.
TEST(TypedValues, SpeltWithoutSpacesAsWithThem)
{
    // No results are listed, since the spaced spelling serves as the reference for the tight one.
    // Values sit on both sides of each limit, such as 4294967295 and 4294967296 for u32, next to
    // malformed numbers and strings. No quoted text here may contain a space: the test strips
    // every space, and that would change the value as well as the spelling.
    const char* const lines[] = {
        R"({"A": [{"u16": 1}, {"u16": 2}, {"u8": 3}, {"u16": 4}]})",
        R"({"A": [{"u16": 1}, {"u16": 65536}]})",
        R"({"A": [{"u16": 1}, {"u16": -1}]})",
        R"({"A": [{"u16": 1}, {"u16": 01}]})",
        R"({"A": [{"u16": 1}, {"u16": -}]})",
        R"({"A": [{"u16": 1}, {"u16": 1e2}]})",
        R"({"A": [{"u16": 1}, {"u16": 1.0}]})",
        R"({"A": [{"u16": 1}, {"u16": 1} 2]})",
        R"({"A": [{"u16": 1}, {"u16": 2, "status": 4}]})",
        R"({"A": [{"u32": 4294967295}, {"u32": 4294967296}]})",
        R"({"A": [{"i32": -2147483648}, {"i32": -2147483649}]})",
        R"({"A": [{"i8": -0}, {"i8": 0}, {"i8": -128}, {"i8": -129}]})",
        R"({"A": [{"i64": 999999999999999999}, {"i64": -999999999999999999}, {"i64": -9223372036854775808}]})",
        R"({"A": [{"i64": 1}, {"i64": 9223372036854775808}]})",
        R"({"A": [{"u64": 18446744073709551615}, {"u64": 18446744073709551616}]})",
        R"({"A": {"u8": 255}})",
        R"({"A": {"u8": 256}})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.0.2"}]})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.0.256"}]})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.\u0030.2"}]})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": 1}]})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.0.1"} 2]})",
        R"({"A": [{"ipv4": "10.0.0.1"}, {"ipv4": "10.0.0.1\"}]})",
        R"({"A": [{"bytes": "41"}, {"bytes": "4g"}]})",
    };
    CSchema& schema = GetSchema();
    CArrayAttributes arrays(schema);
    // Each spelling has a parser of its own, so the kind carried from element to element and line
    // to line always comes from the same spelling. With one parser for both, the spaced line could
    // prepare the state the tight line is then read with.
    CRecordParser spaced(schema, arrays);
    CRecordParser tight(schema, arrays);
    for (const std::string line : lines) {
        std::string tightLine = line;
        tightLine.erase(std::remove(tightLine.begin(), tightLine.end(), ' '), tightLine.end());
        // ParseA returns errors as text too, so a line that fails must fail with the same message
        // in both spellings.
        EXPECT_EQ(ParseA(tight, tightLine), ParseA(spaced, line)) << tightLine;
    }
}

} // namespace
