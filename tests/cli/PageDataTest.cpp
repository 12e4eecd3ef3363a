// The report page's data: records in, one compact JSON object out.
#include <gtest/gtest.h>

#include "CTextBuffer.h"
#include "PageAsset.h"
#include "output/CPageData.h"
#include "output/CPageWriter.h"

namespace {

// The text is copied into a string because the buffer ends with this function. Tests that do not
// look at the run part leave it at its empty default.
std::string DataText(const CPageData& data, const CPageRun& run = {})
{
    CTextBuffer out;
    data.Append(out, run);
    return std::string(out.View());
}

// The whole object is compared as one string, which also fixes the order of files and columns and
// the empty entries of files without records. A column is its name, its kind, 1 if it holds
// differences or else 0, and its values.
TEST(PageData, ColumnsKeepKindsDifferencesAndSharedTexts)
{
    CPageData data;
    // The middle row has no time, and frame 1002 is left out. The third time is therefore stored
    // as 750000, its distance from the first row's across the null, and the frames as 1000, 1, 2.
    const struct {
        TReportTime m_ts;
        std::int64_t m_frame;
        std::int64_t m_status;
        const char* m_callId;
        std::int64_t m_setup;
    } rows[] = {
        {1700000000'250000, 1000, 200, "a@x", 40000},
        {std::nullopt, 1001, 486, "b@x", 81000},
        {1700000001'000000, 1003, 200, "a@x", 40000},
    };
    for (const auto& row : rows) {
        IRecordFields& fields = data.BeginRecord(EReportFile::kDialogues);
        fields.Time("ts", row.m_ts);
        fields.Integer("frame", row.m_frame);
        fields.Integer("status", row.m_status);
        fields.Text("call_id", row.m_callId);
        fields.Milliseconds("setup_ms", row.m_setup);
        // The counts go in with INVITE first and come out with ACK first, as one shared text.
        fields.TextCounts("methods", {{"INVITE", 1}, {"ACK", 1}});
        data.EndRecord();
    }
    const std::string text = DataText(data, CPageRun{{"a.pcap"}, {"--one-analysis"}, 9, 12, {{"not-ip", 3}}});
    // Times and frames are shorter as differences from the previous value, status codes and
    // spans as they are; texts by index, shared, in order of first use column by column.
    EXPECT_EQ(
        text,
        "{\"v\":1,\"run\":{\"inputs\":[\"a.pcap\"],\"arguments\":[\"--one-analysis\"],\"messages\":9,\"frames\":12,"
        "\"decoder\":{\"not-ip\": 3}},\"files\":{\"tunnels\":{\"n\":0,\"columns\":[]},"
        "\"sip\":{\"n\":3,\"columns\":[[\"ts\",\"d6\",1,[1700000000250000,null,750000]],"
        "[\"frame\",\"i\",1,[1000,1,2]],[\"status\",\"i\",0,[200,486,200]],"
        "[\"call_id\",\"s\",0,[1,2,1]],[\"setup_ms\",\"d3\",0,[40000,81000,40000]],"
        "[\"methods\",\"j\",0,[3,3,3]]]},"
        "\"messages\":{\"n\":0,\"columns\":[]},\"tasks\":{\"n\":0,\"columns\":[]},"
        "\"traffic\":{\"n\":0,\"columns\":[]},\"neighbours\":{\"n\":0,\"columns\":[]}},"
        "\"strings\":[null,\"a@x\",\"b@x\",\"{\\\"ACK\\\": 1, \\\"INVITE\\\": 1}\"]}");
}

// The first record has no "dialogue" at all, yet that column must still have an entry for it, or
// later values would slide to the wrong record. The gap is filled with index 0, which is the null
// at the head of the strings.
TEST(PageData, MissingFieldsAreNullAndNoTextCanEndTheScript)
{
    CPageData data;
    // A null does not settle the column's kind: the text of the next record still makes it "s".
    data.BeginRecord(EReportFile::kMessages).Null("method");
    data.EndRecord();
    IRecordFields& fields = data.BeginRecord(EReportFile::kMessages);
    fields.Text("method", "INVITE");
    fields.Text("dialogue", "</script><script>alert(1)</script><img src=x onerror=alert(2)>");
    fields.Texts("tasks", {"<b>"});
    data.EndRecord();
    const std::string text = DataText(data);
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_NE(text.find("[\"method\",\"s\",0,[0,1]],[\"dialogue\",\"s\",0,[0,2]]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"\\u003c/script>\\u003cscript>alert(1)\\u003c/script>\\u003cimg src=x onerror=alert(2)>\""),
              std::string::npos)
        << text;
    EXPECT_EQ(data.Records(EReportFile::kMessages), 2U);
}

TEST(PageData, AFieldThatChangesKindOrRepeatsIsRefused)
{
    CPageData data;
    data.BeginRecord(EReportFile::kTasks).Integer("cseq", 1);
    data.EndRecord();
    // The exception leaves this record open, so the checks below start from new objects.
    EXPECT_THROW(data.BeginRecord(EReportFile::kTasks).Text("cseq", "1"), std::logic_error);
    // A word is a text: the column keeps its kind, and the text its index.
    CPageData words;
    words.BeginRecord(EReportFile::kTasks).Word("path", "indication-7");
    words.EndRecord();
    EXPECT_NO_THROW(words.BeginRecord(EReportFile::kTasks).Text("path", "indication-7"));
    words.EndRecord();
    // Both records point to index 1: a word and an equal text share one string.
    EXPECT_NE(DataText(words).find("[\"path\",\"s\",0,[1,1]]"), std::string::npos) << DataText(words);
    CPageData twice;
    IRecordFields& fields = twice.BeginRecord(EReportFile::kTasks);
    fields.Integer("cseq", 1);
    // The kind is the same this time; the second value for one field within one record is what is
    // refused.
    EXPECT_THROW(fields.Integer("cseq", 2), std::logic_error);
}

TEST(PageWriter, TheDataTakesThePlaceholderOnlyWhenItIsThereOnce)
{
    CPageData data;
    const std::string placeholder(kPageDataPlaceholder);
    // Each call fills a new buffer, and a false result becomes "refused", so both outcomes compare
    // as strings.
    const auto fill = [&data](const std::string& asset) {
        CTextBuffer page;
        return CPageWriter::Fill(asset, data, {}, page) ? std::string(page.View()) : std::string("refused");
    };
    const std::string page = fill("<p>" + placeholder + "</p>");
    // rfind from position 0 can match only at the start, so this asks what the page begins with.
    EXPECT_EQ(page.rfind("<p>{\"v\":1,", 0), 0U) << page;
    // The last six characters are the end of the strings list and of the object, then the asset's
    // own closing tag, kept after the data.
    EXPECT_EQ(page.substr(page.size() - 6), "]}</p>");
    EXPECT_EQ(fill("<p></p>"), "refused");
    EXPECT_EQ(fill(placeholder + placeholder), "refused");
}

} // namespace
