// Feeds the session report, either inline or on a thread of its own. On its thread the
// report takes blocks of copies (CReportBlock) in input order, a few in flight, while
// the listeners go on with the next: the report's records, files, counts and errors
// are those of the inline report, for the report's logic is the same and sees the same
// messages in the same order. Whoever looks at the report or its sinks waits first.
//
//     CReportFeeder feeder(report, true, BlockStopSignals);
//     for each message: feeder.OnMessage(state, place);
//     feeder.EndAnalysis();   // hands on the block, without waiting for the report to take it
//     feeder.Wait();          // before reading the report's counts or closing its files
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CRecordSpeller.h"
#include "CReportBlock.h"
#include "ReportMessage.h"

class CDataState;
class CSessionReport;

class CReportFeeder {
public:
    // Messages a block holds, and the bytes of texts and arrays after which it ends early: large
    // enough that a hand-off (a wake-up and a lock) is rare, small enough to keep a few in flight.
    static constexpr std::size_t kBlockMessages = 1024;
    static constexpr std::size_t kBlockValueBytes = 1U << 20;
    // Eight in flight, so that the listeners go on while the report's thread waits a few milliseconds
    // for a core, or takes its first blocks cold.
    static constexpr std::size_t kBlocks = 8;

    // `threaded`: the report runs on a thread of its own, which calls `onThread` first. `post`, when
    // given with a thread, runs jobs on other threads: there the records written a message at a time
    // are spelt (CRecordSpeller), when the report's sink takes lines spelt elsewhere.
    CReportFeeder(CSessionReport& report, bool threaded, const std::function<void()>& onThread = {},
                  CRecordSpeller::FPostJob post = {});
    // Lets the report take what was handed on, then ends its thread.
    ~CReportFeeder();
    CReportFeeder(const CReportFeeder&) = delete;
    CReportFeeder& operator=(const CReportFeeder&) = delete;

    // `decoded`: the copy of the decoder's stores its decoding thread made (by MarksOfDecoderRows).
    void OnMessage(const CDataState& state, const CMessagePlace& place, const CCopyAhead& decoded = {})
    {
        if (m_pCurrent == nullptr)
            return InlineMessage(state, place);
        m_pCurrent->AddMessage(state, place, decoded);
        if (m_pCurrent->Size() >= kBlockMessages || m_pCurrent->ValueBytes() >= kBlockValueBytes)
            HandOn();
    }
    // The marks by decoder row for a decoding thread's copy of each message's stores
    // (CDecodeAhead::CopyFor), for the decoder's IDs; valid while the feeder is. Null inline, where
    // the report reads the data state itself.
    const std::uint64_t* MarksOfDecoderRows(const CDecodeAttributeIds& ids);
    void PassTime(const TReportTime& time);
    // Ends the analysis: handed on at once, and taken by the report in turn.
    void EndAnalysis();
    // Hands what is gathered to the report now, without waiting for the report to take it (only,
    // with every block in flight, for the oldest to come back): for output that is due now (a live
    // run's), or input that would wait.
    void HandOn();
    // Returns once the report has taken everything handed so far; rethrows what it threw.
    void Wait();

private:
    void InlineMessage(const CDataState& state, const CMessagePlace& place);
    void Serve(const std::function<void()>& onThread);
    void RethrowFailure(std::unique_lock<std::mutex>& lock);

    CSessionReport& m_report;
    std::array<std::uint64_t, kDecodeAttributeCount> m_rowMarks{};
    // A ring: the blocks take turns in input order, block N % kBlocks the Nth handed on.
    std::vector<std::unique_ptr<CReportBlock>> m_vecBlocks;
    CReportBlock* m_pCurrent = nullptr; // the block being filled; null inline
    std::mutex m_mutex;
    std::condition_variable m_wake;  // a block handed on, or the end
    std::condition_variable m_taken; // a block taken
    std::uint64_t m_handed = 0;      // blocks handed on
    std::uint64_t m_done = 0;        // blocks the report has taken, each then free again
    std::exception_ptr m_failure;    // what the report threw; the blocks after it are dropped
    bool m_bStopping = false;
    bool m_bFlush = false;                      // Wait asks for the spelt lines to be written out
    std::unique_ptr<CRecordSpeller> m_pSpeller; // with the report's thread and a sink that takes spelt lines
    std::thread m_thread;
};
