// Spells the records the report's thread holds (CHeldRecords), a block at a time, on
// other threads (the pool's idle ones, through `post`), which also write their lines to
// the sink, in turn, in the order the blocks were held: the files are the same bytes as
// records spelt one by one, and the report's thread makes neither the lines nor their
// writes. A few blocks are in flight; their storage is kept, so a steady run allocates
// nothing. The sink's files of held records are written by the spelling threads alone
// while the speller lasts.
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
    // Waits for the blocks in flight to be written.
    ~CRecordSpeller();
    CRecordSpeller(const CRecordSpeller&) = delete;
    CRecordSpeller& operator=(const CRecordSpeller&) = delete;

    // Where the next block's records are held, empty: a slot whose lines have been written.
    CHeldRecords& Next();
    // Hands the block held in Next() on to be spelt and written.
    void Post();
    // Returns once the lines of every block posted are written.
    void WriteAll();

private:
    struct CSlot {
        CHeldRecords m_held;
        std::array<std::unique_ptr<CRecordLine>, CHeldRecords::kFiles.size()> m_lines;
        std::function<void()> m_job;
        bool m_bSpelt = false; // under m_mutex
    };

    void Spell(CSlot& slot);
    // Writes the oldest blocks' lines while they are spelt, unless another thread is writing
    // (which then writes them); `lock` holds m_mutex.
    void WriteInTurn(std::unique_lock<std::mutex>& lock);

    IReportSink& m_sink;
    FPostJob m_post;
    std::array<CSlot, kSlots> m_slots;
    // Under m_mutex:
    std::uint64_t m_posted = 0;  // blocks handed on; slot m_posted % kSlots is the next
    std::uint64_t m_written = 0; // blocks whose lines are written
    bool m_bWriting = false;     // a thread is writing the oldest block's lines
    std::mutex m_mutex;
    std::condition_variable m_writtenOne;
};
