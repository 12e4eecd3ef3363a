// Applies a selection to a run's messages and, with a capture writer, writes the
// frames of every picked message: each frame of a reassembled IPv4 datagram or
// PPP frame, and the A11 registrations of the tunnels the picked messages run in,
// so that the written capture analyses as the whole one does.
//
// A frame may still be named by a later message while its datagram or PPP frame is
// put together, so the most recent frames are held (copies of their bytes, only with
// a writer) within CHeldFrameBounds; a frame named after it gave way is counted and
// reported, not written. Registrations are held apart until a picked message runs
// in their tunnel, within kMaxRegistrations.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ByteView.h"
#include "capture/CaptureFrame.h"

class CCaptureWriter;
class CDataState;
class CFrameFilter;
class CSelection;
class CSourceFrames;
class IQelSchemaAccessor2;

struct CHeldFrameBounds {
    // The IPv4 reassembler gives up a datagram whose first fragment is older than this many frames.
    static constexpr std::size_t kMaxFrames = 10000;
    // Bytes of the held frames together; a frame of a larger capture's burst gives way sooner.
    static constexpr std::size_t kMaxBytes = 32u << 20;
    // A11 registration frames held for tunnels no picked message ran in yet.
    static constexpr std::size_t kMaxRegistrations = 4096;
};

struct CExtractionCounts {
    std::uint64_t m_messages = 0;   // messages looked at
    std::uint64_t m_picked = 0;     // of them picked
    std::uint64_t m_framesLost = 0; // frames named by a picked message after they gave way
    std::uint64_t m_registrationsNotHeld = 0;
};

class CExtraction {
public:
    using FReport = std::function<void(std::string_view what)>;

    // `writer` is null when only the output lines are selected.
    CExtraction(const CSelection& selection, CCaptureWriter* writer, IQelSchemaAccessor2& schema);
    ~CExtraction();
    CExtraction(const CExtraction&) = delete;
    CExtraction& operator=(const CExtraction&) = delete;

    // Where problems met along the way go (the frame's place is the caller's).
    void SetReport(FReport report) { m_report = std::move(report); }
    // A new analysis: its decoder numbers frames from 1 again.
    void BeginAnalysis();
    // Before a frame is decoded; `number` is the one its decoder gives it.
    void OnFrame(std::uint64_t number, const CCaptureFrame& frame);
    // After the listeners handled a capture's message, `number` its number in the run: whether it is
    // picked. A picked message's frames go to the writer.
    bool OnCaptureMessage(const CDataState& state, std::uint64_t number, const CSourceFrames& frames,
                          const CCaptureTime& time);
    // The same for a recording's message, `time` its "@ts" text (empty for none).
    bool OnRecordMessage(const CDataState& state, std::uint64_t number, std::string_view time);

    // Told of every message looked at, with its time (null for none): what a first pass learns from.
    using FObserve = std::function<void(std::uint64_t number, bool picked, const CCaptureTime* time)>;
    void Observe(FObserve observe) { m_observe = std::move(observe); }

    const CExtractionCounts& Counts() const { return m_counts; }

private:
    struct CHeld {
        std::uint64_t m_number;
        std::uint64_t m_order;
        std::int32_t m_linkType;
        CCaptureTime m_time;
        std::uint32_t m_wireLength;
        bool m_bPassed;
        bool m_bWritten;
        std::vector<std::uint8_t> m_vecBytes;
    };

    CHeld* Find(std::uint64_t number);
    bool AnyPassed(const CSourceFrames& frames);
    void Write(CHeld& frame);
    void WriteFrames(const CSourceFrames& frames);
    // Holds or writes the frame of a registration; writes those held for a picked message's tunnel.
    void KeepRegistration(const CDataState& state, const CSourceFrames& frames);
    void WriteTunnel(const CDataState& state);
    void Report(const std::string& what);

    const CSelection& m_selection;
    CCaptureWriter* m_pWriter;
    std::unique_ptr<CFrameFilter> m_pFilter;
    bool m_bHold; // frames are held: for the writer, or for the filter's verdicts
    std::int32_t m_a11KeyId;
    std::int32_t m_greKeyId;
    FReport m_report;
    FObserve m_observe;
    CExtractionCounts m_counts;
    std::deque<CHeld> m_dequeHeld;
    std::size_t m_heldBytes = 0;
    std::uint64_t m_order = 0; // frames read by the run
    std::unordered_map<std::uint32_t, std::vector<CHeld>> m_mapRegistrations;
    std::size_t m_registrationsHeld = 0;
    std::unordered_set<std::uint32_t> m_setTunnelsWritten;
    std::string m_strProblem;
};
