// Cuts the HDLC-like byte streams of GRE tunnels into PPP frames. A stream is one
// GRE key in one direction; a frame may span any number of its GRE packets. Memory
// is bounded: a frame is held up to kMaxFrameBytes escaped bytes, and at most
// kMaxStreams streams are kept (the least recently fed one gives way). A stream
// keeps at most kKeptPendingBytes of room once its frame completes or is dropped,
// so a few long frames do not leave every stream holding their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "ByteView.h"
#include "CRecentTwo.h"
#include "DecodeOutcome.h"
#include "FunctionRef.h"
#include "SourceFrames.h"

struct CPppStreamKey {
    bool m_hasGreKey = false;
    std::uint32_t m_greKey = 0;
    std::uint32_t m_source = 0; // outer IPv4 addresses: the direction
    std::uint32_t m_destination = 0;

    bool operator==(const CPppStreamKey& other) const
    {
        return m_hasGreKey == other.m_hasGreKey && m_greKey == other.m_greKey && m_source == other.m_source &&
               m_destination == other.m_destination;
    }
};

class CPppReassembler {
public:
    static constexpr std::size_t kMaxFrameBytes = 64 * 1024;
    static constexpr std::size_t kMaxStreams = 4096;
    static constexpr std::size_t kKeptPendingBytes = 4096;

    // A complete frame's escaped bytes, between its flags, and the frames its bytes came in; valid during the call
    // only.
    using FFrameSink = CFunctionRef<void(CByteView, const CSourceFrames&)>;
    // Frames or bytes given up: kPppUnsynchronised, kPppFrameTooLong, kPppFrameIncomplete.
    using FOutcomeSink = CFunctionRef<void(EDecodeOutcome)>;

    // Feeds the next GRE payload of a stream, which came in `frames`; true when the payload's
    // last bytes open a frame that is still in progress.
    bool Feed(const CPppStreamKey& key, CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
              FOutcomeSink onOutcome);
    // Feeds a payload of fewer than kMaxFrameBytes that begins with a flag into a stream of its own, as if its
    // stream held no frame in progress: what it gives is then what Feed would give, unless its stream has a frame in
    // progress (Resume tells). FreshTail() is the frame it leaves open; no stream is touched.
    bool FeedFresh(CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame, FOutcomeSink onOutcome);
    CByteView FreshTail() const { return CByteView(m_fresh.m_vecPending.data(), m_fresh.m_vecPending.size()); }
    // Gives the stream what a FeedFresh of its next payload, which came in `frames`, left open (`tail`): false when
    // the stream has a frame in progress, which that payload would have ended, and then Feed gives the payload.
    // Either way the stream is found or added (another may give way, as in Feed) and is the most recently fed.
    bool Resume(const CPppStreamKey& key, CByteView tail, const CSourceFrames& frames, FOutcomeSink onOutcome);
    // A GRE payload of the stream is missing or incomplete: the frame in progress is given up
    // and the stream waits for the next flag.
    void Interrupt(const CPppStreamKey& key, FOutcomeSink onOutcome);
    // Gives up every frame in progress (at the end of a capture).
    void Finish(FOutcomeSink onOutcome);

    std::size_t StreamCount() const { return m_mapStreams.size(); }
    // Room the streams hold for frames in progress, in bytes.
    std::size_t PendingCapacity() const;

private:
    struct CKeyHash {
        std::size_t operator()(const CPppStreamKey& key) const;
    };
    enum class EState : std::uint8_t {
        kUnsynchronised, // no flag seen yet: bytes are the tail of an unknown frame
        kInFrame,        // m_vecPending holds the frame so far
        kSkipping,       // the frame outgrew the bound: dropped up to the next flag
    };
    using CFeedOrder = std::list<CPppStreamKey>;
    struct CStream {
        EState m_state = EState::kUnsynchronised;
        std::vector<std::uint8_t> m_vecPending;
        CSourceFrames m_pendingFrames;       // the frames m_vecPending came in
        CFeedOrder::iterator m_feedPosition; // this stream's key in m_lstFeedOrder
    };

    // Feed's work on the stream found for the payload.
    static bool FeedStream(CStream& stream, CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
                           FOutcomeSink onOutcome);
    CStream& StreamFor(const CPppStreamKey& key, FOutcomeSink onOutcome);
    CStream& FindOrAdd(const CPppStreamKey& key, FOutcomeSink onOutcome);
    static void GiveUp(CStream& stream, FOutcomeSink onOutcome);
    // Empties the frame in progress, giving back room above kKeptPendingBytes.
    static void ReleasePending(CStream& stream);

    std::unordered_map<CPppStreamKey, CStream, CKeyHash> m_mapStreams;
    // Keys from the least to the most recently fed stream, so the one to give way is found at once.
    CFeedOrder m_lstFeedOrder;
    CRecentTwo<CPppStreamKey, CStream*> m_recent; // the streams fed last: a tunnel's two directions
    CStream m_fresh;                              // FeedFresh's stream, in no table
};
