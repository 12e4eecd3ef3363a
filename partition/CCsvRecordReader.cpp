/*
 * Turns one CSV row into named fields by walking its cells in step with the column names taken
 * from the header. The constructor fixes those names, and ReadFirst then reports cells one by one,
 * so a row that fails late has already delivered its earlier cells. InsideQuotes serves the step
 * before, telling whether a row continues on the next line.
 */
#include "CCsvRecordReader.h"

#include <algorithm>

CCsvRecordReader::CCsvRecordReader(std::string_view header)
{
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = header.find(',', at);
        // Names are split at plain commas with no quote handling. A trailing comma yields a last,
        // empty name.
        m_vecNames.emplace_back(header.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
}

bool CCsvRecordReader::InsideQuotes(std::string_view record)
{
    // A doubled quote adds two and keeps the parity, so an odd count means a cell is still open:
    // a,"b"" has three.
    return std::count(record.begin(), record.end(), '"') % 2 != 0;
}

bool CCsvRecordReader::ReadFirst(std::string_view line, std::size_t count, IRecordFields& fields, std::string& error,
                                 bool toMarked)
{
    m_bMarked = false;
    std::size_t at = 0;
    for (std::size_t column = 0; column < m_vecNames.size() && column < count; ++column) {
        const std::size_t begin = at;
        m_strCell.clear();
        if (at < line.size() && line[at] == '"') {
            ++at;
            for (;;) {
                const std::size_t quote = line.find('"', at);
                if (quote == std::string_view::npos) {
                    error =
                        "a quoted cell runs to the end of the record (at character " + std::to_string(begin + 1) + ")";
                    return false;
                }
                m_strCell.append(line.substr(at, quote - at));
                at = quote + 1;
                // Two quotes in a row stand for one literal quote and the cell goes on; a single
                // one closes it.
                if (at < line.size() && line[at] == '"') {
                    m_strCell.push_back('"');
                    ++at;
                    continue;
                }
                break;
            }
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            m_strCell.assign(line.substr(at, comma - at));
            at = comma;
        }
        const bool last = column + 1 == m_vecNames.size();
        // The last named column must end the row, and an earlier one must be followed by a comma.
        if (last ? at != line.size() : (at >= line.size() || line[at] != ',')) {
            error = std::string(last ? "more cells than the header names" : "fewer cells than the header names") +
                    " (at character " + std::to_string(at + 1) + ")";
            return false;
        }
        const std::string& name = m_vecNames[column];
        // Nothing was consumed, so the cell is empty. A quoted empty cell "" has moved `at` by two
        // and arrives as an empty text.
        if (begin == at)
            fields.Null(name);
        else
            fields.Text(name, m_strCell);
        if (name == m_strMarked) {
            m_bMarked = true;
            m_markedBegin = begin;
            m_markedEnd = at;
            if (toMarked)
                return true;
        }
        ++at;
    }
    return true;
}
