/*
 * Copies lines into one text, splits them into contiguous shares that tasks parse with a parser
 * and data state each, and moves the parsed values to a flat list per task. Calls go in order:
 * Clear, Add for each line, End if the reader gave something other than a line, Begin, ParseTask
 * once per task, then MoveValues for a parsed line.
 */
#include "run/CParsedBlock.h"

#include <algorithm>

CFollowers::CFollowers(const CRecordParser& leader, const CArrayAttributes& arrays, unsigned threads)
    : m_vecErrors(std::size_t{threads} * kTasksPerThread)
{
    for (std::size_t task = 0; task < m_vecErrors.size(); ++task) {
        m_vecParsers.push_back(std::make_unique<CRecordParser>(leader, arrays));
        m_vecStates.push_back(std::make_unique<CDataState>());
    }
}

CParsedBlock::CParsedBlock(CFollowers& followers)
    : m_followers(followers), m_vecTaskValues(followers.m_vecParsers.size())
{
    m_vecLines.resize(kMostLines);
}

CParsedBlock::~CParsedBlock() = default;

void CParsedBlock::Clear()
{
    m_size = 0;
    m_strText.clear();
    m_long = {};
    // A block that gets no End call thus reads as ending with a line; the old end number and error
    // stay until End replaces them.
    m_endResult = CLineReader::EResult::kLine;
}

void CParsedBlock::Add(std::string_view text, std::uint64_t number)
{
    CLine& line = m_vecLines[m_size++];
    line.m_offset = m_strText.size();
    line.m_length = text.size();
    line.m_number = number;
    line.m_bParsed = false;
    if (text.size() > kLongestFollowedLine)
        m_long = text;
    else
        m_strText.append(text).push_back('\n');
}

void CParsedBlock::End(CLineReader::EResult result, std::uint64_t number, const std::string& error)
{
    m_endResult = result;
    m_endNumber = number;
    m_strEndError = error;
}

std::size_t CParsedBlock::Begin()
{
    // The text stays where it is from here to the block's end.
    m_strText.append(CLineReader::kLinePadding, '\0');
    const std::size_t tasks = std::min(m_size, m_vecTaskValues.size());
    // Rounded up so that the shares cover every line: 5 lines over 4 tasks give 2 per task, hence
    // shares of 2, 2, 1 and 0, which is why ParseTask clamps both its bounds to m_size.
    m_perTask = tasks == 0 ? 0 : (m_size + tasks - 1) / tasks;
    return tasks;
}

void CParsedBlock::ParseTask(std::size_t task)
{
    CRecordParser& parser = *m_followers.m_vecParsers[task];
    CDataState& state = *m_followers.m_vecStates[task];
    CFlatValues& values = m_vecTaskValues[task].m_value;
    values.Clear();
    const std::size_t end = std::min(m_size, (task + 1) * m_perTask);
    for (std::size_t index = std::min(m_size, task * m_perTask); index < end; ++index) {
        CLine& line = m_vecLines[index];
        line.m_task = task;
        line.m_bParsed = line.m_length <= kLongestFollowedLine &&
                         parser.Parse(Text(line), state, line.m_kind, m_followers.m_vecErrors[task]);
        // Line entries are reused from block to block, so an unparsed line's time and place are
        // reset too.
        line.m_time = line.m_bParsed ? parser.Time() : std::string_view();
        line.m_values = line.m_bParsed ? values.Keep(state) : CFlatValues::CPlace();
    }
}

void CParsedBlock::MoveValues(const CLine& line, CDataState& state)
{
    m_vecTaskValues[line.m_task].m_value.Give(line.m_values, state);
}
