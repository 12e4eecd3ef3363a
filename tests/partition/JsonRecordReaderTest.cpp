// The merge writes each record again from what it read: reading a line the report wrote and writing
// it again must give the same bytes, for every kind of field and every text a capture can put in one.
#include <gtest/gtest.h>

#include "CJsonRecordLine.h"
#include "CJsonRecordReader.h"

namespace {

std::string Again(const std::string& line)
{
    CJsonRecordReader reader;
    CJsonRecordLine written;
    written.Begin();
    std::string error;
    EXPECT_TRUE(reader.Read(line, written, error)) << line << ": " << error;
    return std::string(written.End());
}

TEST(JsonRecordReader, WritesBackWhatTheReportWrote)
{
    CJsonRecordLine line;
    line.Begin();
    line.Time("ts", 1700000000123456);
    line.Time("none", std::nullopt);
    line.Decimal("negative", -250, 3);
    line.Decimal("small", -5, 6);
    line.Integer("most", INT64_MAX);
    line.Integer("least", INT64_MIN + 1);
    // Quotes, backslashes, controls, non-ASCII, a character beyond the first plane, and a byte that is no
    // UTF-8 (written as U+FFFD, which reads back as itself).
    line.Text("call_id", std::string("a\"b\\c\x01\n\t\xc3\xa9\xf0\x9f\x98\x80\xff</script>", 24));
    line.Texts("tasks", {"1", "", "x y"});
    line.Texts("empty", {});
    line.Integers("pns", {-1, 0, 511});
    line.TextCounts("methods", {{"ACK", 1}, {"INVITE", 2}, {"\xc3\xa9", 3}});
    line.IntegerCounts("responses", {{-7, 1}, {9, 2}, {100, 3}});
    TDirectionCounts directions;
    AddIndicationCount(directions[0], 7, 3);
    AddIndicationCount(directions[2], -1, 1);
    AddIndicationCount(directions[2], 10, 2);
    line.DirectionCounts("packets", directions);
    line.DirectionCounts("bytes", TDirectionCounts());
    const std::string original(line.End());
    EXPECT_EQ(Again(original), original);
}

TEST(JsonRecordReader, SaysWhatIsWrongAndWhere)
{
    const char* const lines[] = {
        R"({"ts": 1.})",
        R"({"ts" 1})",
        R"({"a": "x)",
        R"({"a": [1, "x"]})",
        R"({"a": {"up": 1}, })",
        R"({"a": {"sideways": {"1": 2}}})",
        R"({"a": 99999999999999999999})",
        R"({"a": 1} x)",
        R"({"a": "\q"})",
        R"({"a": {"1": -2}})",
        R"(["a"])",
    };
    for (const char* text : lines) {
        CJsonRecordReader reader;
        CJsonRecordLine written;
        std::string error;
        EXPECT_FALSE(reader.Read(text, written, error)) << text;
        EXPECT_NE(error.find("at character"), std::string::npos) << text << ": " << error;
    }
}

} // namespace
