// A CSV record of the report read back for its place and dialogue: quoted cells (commas, doubled quotes,
// line breaks inside), empty cells as null, and where the dialogue's cell lies, so that it can be replaced.
#include <gtest/gtest.h>

#include <map>

#include "CCsvRecordReader.h"
#include "CIgnoredFields.h"

namespace {

class CTextFields final : public CIgnoredFields {
public:
    std::map<std::string, std::string> m_cells; // "<null>" for a null
    void Null(std::string_view name) override { m_cells[std::string(name)] = "<null>"; }
    void Text(std::string_view name, std::string_view value) override
    {
        m_cells[std::string(name)] = std::string(value);
    }
};

TEST(CsvRecordReader, QuotedCellsNullsAndTheDialoguesPlace)
{
    CCsvRecordReader reader("ts,file,frame,dialogue,from");
    reader.MarkValueOf("dialogue");
    const std::string row = "1.500000,\"a,\"\"b\"\".pcap\",7,12,\"line\r\nbreak\"";
    // Its first line ends inside the quoted line break: the record goes on to the next line.
    EXPECT_TRUE(CCsvRecordReader::InsideQuotes(row.substr(0, row.find('\n') + 1)));
    EXPECT_FALSE(CCsvRecordReader::InsideQuotes(row));
    CTextFields fields;
    std::string error;
    ASSERT_TRUE(reader.ReadFirst(row, SIZE_MAX, fields, error, false)) << error;
    EXPECT_EQ(fields.m_cells["file"], "a,\"b\".pcap");
    EXPECT_EQ(fields.m_cells["frame"], "7");
    EXPECT_EQ(fields.m_cells["from"], "line\r\nbreak");
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(reader.MarkedValue(begin, end));
    EXPECT_EQ(row.substr(begin, end - begin), "12");

    CTextFields nulls;
    ASSERT_TRUE(reader.ReadFirst(",x,1,,", SIZE_MAX, nulls, error, false)) << error;
    EXPECT_EQ(nulls.m_cells["ts"], "<null>");
    EXPECT_EQ(nulls.m_cells["dialogue"], "<null>");
    EXPECT_EQ(nulls.m_cells["from"], "<null>");
}

TEST(CsvRecordReader, RowsThatDoNotFitTheHeader)
{
    CCsvRecordReader reader("ts,file,frame");
    for (const char* row : {"1,2", "1,2,3,4", "1,\"2,3", "1,\"2\"x,3"}) {
        CTextFields fields;
        std::string error;
        EXPECT_FALSE(reader.ReadFirst(row, SIZE_MAX, fields, error, false)) << row;
        EXPECT_NE(error.find("at character"), std::string::npos) << row << ": " << error;
    }
}

} // namespace
