// Spells the records the report's thread holds (CHeldRecords), a block at a time, on
// other threads (the pool's idle ones, through `post`), and writes their lines to the
// sink in the order the blocks were held, on the report's thread: the files are the
// same bytes as records spelt one by one. A few blocks are in flight; their storage is
// kept, so a steady run allocates nothing.
//
//     report's thread:  CHeldRecords& held = speller.Next(); ...hold a block's records...; speller.Post();
//                       speller.WriteAll();   // before anyone reads or closes the sink
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CHeldRecords.h"
#include "CRecordLine.h"

class IReportSink;

class CRecordSpeller {
public:
    // Runs `job` soon on another thread; `job` outlives it and does not throw.
    using FPostJob = std::function<void(const std::function<void()>& job)>;
    // Blocks in flight: enough that the report's thread seldom waits for a spelling thread.
    static constexpr std::size_t kSlots = 4;

    // Null when the sink takes no spelt lines.
    static std::unique_ptr<CRecordSpeller> Make(IReportSink& sink, FPostJob post);
    CRecordSpeller(IReportSink& sink, FPostJob post);
    // Waits for the blocks in flight (not writing them).
    ~CRecordSpeller();
    CRecordSpeller(const CRecordSpeller&) = delete;
    CRecordSpeller& operator=(const CRecordSpeller&) = delete;

    // Where the next block's records are held, empty: a slot whose lines have been written.
    CHeldRecords& Next();
    // Hands the block held in Next() on to be spelt, and writes the lines of the blocks spelt by now.
    void Post();
    // Writes the lines of every block posted, waiting for their spelling.
    void WriteAll();

private:
    struct CSlot {
        CHeldRecords m_held;
        std::array<std::unique_ptr<CRecordLine>, CHeldRecords::kFiles.size()> m_lines;
        std::function<void()> m_job;
        bool m_bSpelt = false; // under m_mutex
    };

    void Spell(CSlot& slot);
    // Writes the oldest posted block's lines, waiting for them when `wait`; false when none is
    // posted, or (not waiting) its lines are not spelt yet.
    bool WriteOldest(bool wait);
    void WaitSpelt(CSlot& slot);

    IReportSink& m_sink;
    FPostJob m_post;
    std::array<CSlot, kSlots> m_slots;
    std::uint64_t m_posted = 0;  // blocks handed on; slot m_posted % kSlots is the next
    std::uint64_t m_written = 0; // blocks whose lines are written
    std::mutex m_mutex;
    std::condition_variable m_spelt;
};
