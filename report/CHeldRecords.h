// The records of one block of messages for the files written a record per message
// (messages.jsonl, tasks.jsonl), kept as their values while the report's thread goes on,
// then spelt as lines on another thread (CRecordSpeller), in the order they were held.
// Its storage is kept from block to block.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "IReportSink.h"
#include "SipRecords.h"

class CRecordLine;

class CHeldRecords {
public:
    // The files whose records are held, each spelt into a line of its own.
    static constexpr std::array<EReportFile, 2> kFiles = {EReportFile::kMessages, EReportFile::kTasks};

    void Add(const CSipMessageRecord& record) { m_vecMessages.push_back(record); }
    // The task's Call-ID is copied: its dialogue may be gone by the time the line is spelt.
    void Add(const CTaskRecord& record);
    // Spells the held records of kFiles[index] as lines of `line`'s form, after those it holds.
    void Spell(std::size_t index, CRecordLine& line) const;
    bool Empty() const { return m_vecMessages.empty() && m_vecTasks.empty(); }
    void Clear();

private:
    struct CHeldTask {
        CTaskRecord m_record; // its Call-ID's view not set: the Call-ID is m_vecBytes from m_callAt
        std::size_t m_callAt;
        std::size_t m_callBytes;
    };

    std::vector<CSipMessageRecord> m_vecMessages;
    std::vector<CHeldTask> m_vecTasks;
    std::vector<char> m_vecBytes;
};
