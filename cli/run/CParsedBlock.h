// A block of recording lines parsed on several threads, each line into a data state
// of its own, for the listeners to take in input order. Whatever a follower cannot
// settle alone (a name or an array not met yet, a malformed line) stays unparsed, for
// the leading parser to read in its place, as one parser alone would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDataState.h"
#include "recording/CRecordParser.h"

class CArrayAttributes;
class CWorkerPool;

class CParsedBlock {
public:
    // The most lines a block holds: enough that a step of the pool costs little per line,
    // few enough that the block's data states stay small.
    static constexpr std::size_t kMostLines = 2048;

    struct CLine {
        std::string_view m_text;
        std::uint64_t m_number = 0; // in its input, from 1
        bool m_bParsed = false;     // false: for the leading parser
        ERecordKind m_kind = ERecordKind::kNone;
        std::string_view m_time; // "@ts" of a message, in m_text
        CDataState m_state;
    };

    CParsedBlock(const CRecordParser& leader, const CArrayAttributes& arrays, CWorkerPool& pool);
    ~CParsedBlock();
    CParsedBlock(const CParsedBlock&) = delete;
    CParsedBlock& operator=(const CParsedBlock&) = delete;

    bool Full() const { return m_size == kMostLines; }
    void Clear() { m_size = 0; }
    // A line to parse, which must stay where it is until the block is cleared.
    void Add(std::string_view text, std::uint64_t number);
    // Parses every line added, on every thread of the pool.
    void Parse();

    std::size_t Size() const { return m_size; }
    CLine& operator[](std::size_t index) { return *m_vecLines[index]; }

private:
    void ParseRange(std::size_t begin, std::size_t end, unsigned worker);

    CWorkerPool& m_pool;
    std::vector<std::unique_ptr<CLine>> m_vecLines; // kept from block to block, with their states' storage
    std::size_t m_size = 0;
    std::size_t m_perTask = 0;                                // lines per task of the current step
    std::vector<std::unique_ptr<CRecordParser>> m_vecParsers; // one per thread
    std::vector<std::string> m_vecErrors;                     // one per thread; a follower's errors go unsaid
};
