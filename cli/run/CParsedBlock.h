// A block of recording lines parsed on the pool's threads, for the listeners to take in
// input order while the next block is read and parsed. Each task parses into a data
// state of its own and moves the values out into a flat list (CFlatValues). Whatever a
// follower cannot settle alone (a name or an array not met yet, a malformed line) stays
// unparsed, for the leading parser to read in input order, as one parser alone would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDataState.h"
#include "input/CLineReader.h"
#include "recording/CRecordParser.h"
#include "run/CFlatValues.h"
#include "run/CPadded.h"

class CArrayAttributes;

// The parsers that follow the leading one, with their data states, one per task of a step
// (not per thread: then each is used in every block and its storage is warm once the
// first blocks have passed, whichever thread takes its task). The blocks take turns.
struct CFollowers {
    // Tasks per thread: a few, so that a thread given slow lines holds up the others little.
    static constexpr std::size_t kTasksPerThread = 2;

    CFollowers(const CRecordParser& leader, const CArrayAttributes& arrays, unsigned threads);

    std::vector<std::unique_ptr<CRecordParser>> m_vecParsers;
    std::vector<std::unique_ptr<CDataState>> m_vecStates;
    std::vector<std::string> m_vecErrors; // a follower's errors go unsaid
};

class CParsedBlock {
public:
    // The most lines a block holds: enough that a step of the pool costs little per line,
    // few enough that the block's flat values stay small.
    static constexpr std::size_t kMostLines = 2048;
    // Longer lines are left to the leading parser, which one parser's storage for them is
    // enough to hold, and are not copied: such a line ends its block, and stays in the
    // reader, which must not read on until the block is handled (HoldsReader).
    static constexpr std::size_t kLongestFollowedLine = std::size_t{64} << 10;

    struct CLine {
        std::size_t m_offset = 0; // of its text in the block's
        std::size_t m_length = 0;
        std::uint64_t m_number = 0; // in its input, from 1
        bool m_bParsed = false;     // false: for the leading parser
        ERecordKind m_kind = ERecordKind::kNone;
        std::string_view m_time; // "@ts" of a message, in the block's text
        std::size_t m_task = 0;  // whose values hold the line's
        CFlatValues::CPlace m_values;
    };

    explicit CParsedBlock(CFollowers& followers);
    ~CParsedBlock();
    CParsedBlock(const CParsedBlock&) = delete;
    CParsedBlock& operator=(const CParsedBlock&) = delete;

    void Clear();
    bool Full() const { return m_size == kMostLines; }
    // A copy of a line goes in, so that the reader may read on; a long line itself.
    void Add(std::string_view text, std::uint64_t number);
    // Whether the last line is long, and still the reader's.
    bool HoldsReader() const { return m_long.data() != nullptr; }
    // What the reader gave after the block's lines instead of one more, and its reason.
    void End(CLineReader::EResult result, std::uint64_t number, const std::string& error);
    // Readies every line added for parsing; returns the tasks, each a share of the lines, that
    // parse them (on the pool's threads, each task once).
    std::size_t Begin();
    void ParseTask(std::size_t task);

    std::size_t Size() const { return m_size; }
    const CLine& operator[](std::size_t index) const { return m_vecLines[index]; }
    // Clears `state` and gives it a parsed line's values, moved out of the block.
    void MoveValues(const CLine& line, CDataState& state);
    std::string_view Text(const CLine& line) const
    {
        return line.m_length > kLongestFollowedLine ? m_long
                                                    : std::string_view(m_strText.data() + line.m_offset, line.m_length);
    }
    // kLine when the block ends with a line; the reason for another result, at which line.
    CLineReader::EResult EndResult() const { return m_endResult; }
    std::uint64_t EndNumber() const { return m_endNumber; }
    const std::string& EndError() const { return m_strEndError; }

private:
    CFollowers& m_followers;
    std::string m_strText;   // the lines, each with a newline, and the parser's padding after the last
    std::string_view m_long; // a long last line, in the reader
    std::vector<CLine> m_vecLines;
    std::size_t m_size = 0;
    CLineReader::EResult m_endResult = CLineReader::EResult::kLine;
    std::uint64_t m_endNumber = 0;
    std::string m_strEndError;
    std::vector<CPadded<CFlatValues>> m_vecTaskValues; // of each task's lines
    std::size_t m_perTask = 0;                         // lines per task of the step
};
