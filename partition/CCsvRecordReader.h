// Reads a row of the report's CSV files (RFC 4180, as report/CCsvRecordLine writes
// them) into fields named by the file's header row: each cell as a text (quotes
// taken off), an empty cell as null. The merge needs no more of a CSV record than
// its place and dialogue, and copies the row itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CJsonRecordReader.h"

class CCsvRecordReader final : public IRecordReader {
public:
    // `header`: the file's first row, without its line end.
    explicit CCsvRecordReader(std::string_view header);

    bool ReadFirst(std::string_view line, std::size_t count, IRecordFields& fields, std::string& error,
                   bool toMarked) override;

    // Whether `record` (rows read so far, line ends included) ends inside a quoted cell.
    static bool InsideQuotes(std::string_view record);

private:
    std::vector<std::string> m_vecNames;
    std::string m_strCell;
};
