/*
 * Splits each tunnel direction's bytes at the flags and passes on complete frames, still escaped.
 * A payload goes through StreamFor, which finds or makes its stream and marks it most recently
 * fed, then through FeedStream, which carries an unfinished frame over in the stream. The table
 * and m_lstFeedOrder hold the same keys, and each stream keeps its place in the list, so they must
 * change together. FeedFresh and Resume do the same work in two steps: the cutting without any
 * shared stream, then the update of the stream.
 */
#include "ppp/CPppReassembler.h"

#include <cstring>
#include <utility>

#include "SeededHash.h"
#include "ppp/Ppp.h"

namespace {

// The first flag in [from, end), or end; memchr scans a payload's long flagless runs by the word.
// A GRE payload mostly opens with a flag, which needs no call.
const std::uint8_t* FindFlag(const std::uint8_t* from, const std::uint8_t* end)
{
    if (from != end && *from == kHdlcFlag)
        return from;
    const void* const flag = std::memchr(from, kHdlcFlag, static_cast<std::size_t>(end - from));
    return flag != nullptr ? static_cast<const std::uint8_t*>(flag) : end;
}

} // namespace

std::size_t CPppReassembler::CKeyHash::operator()(const CPppStreamKey& key) const
{
    // The fields packed without the struct's padding; keys come from captured packets.
    std::uint8_t bytes[3 * sizeof(std::uint32_t) + 1];
    // Padding bytes have no defined value: hashed along, they could give two equal keys different
    // hashes, and a stream would not be found again.
    std::memcpy(bytes, &key.m_greKey, sizeof key.m_greKey);
    std::memcpy(bytes + 4, &key.m_source, sizeof key.m_source);
    std::memcpy(bytes + 8, &key.m_destination, sizeof key.m_destination);
    bytes[12] = key.m_hasGreKey ? 1 : 0;
    return static_cast<std::size_t>(CSeededHash::Bytes(bytes, sizeof bytes));
}

// Reports only when bytes are lost. A stream in a frame with nothing pending has merely seen a
// flag, and one that is skipping reported its frame when it dropped it.
void CPppReassembler::GiveUp(CStream& stream, FOutcomeSink onOutcome)
{
    if (stream.m_state == EState::kInFrame && !stream.m_vecPending.empty())
        onOutcome(EDecodeOutcome::kPppFrameIncomplete);
    ReleasePending(stream);
    stream.m_state = EState::kUnsynchronised;
}

void CPppReassembler::ReleasePending(CStream& stream)
{
    stream.m_vecPending.clear();
    stream.m_pendingFrames.Clear();
    if (stream.m_vecPending.capacity() <= kKeptPendingBytes)
        return;
    // clear() keeps the capacity, so the room is given back by swapping with a smaller vector; the
    // large one is freed with `smaller` on return.
    std::vector<std::uint8_t> smaller;
    smaller.reserve(kKeptPendingBytes);
    stream.m_vecPending.swap(smaller);
}

// Counts the streams in the table; the room m_fresh holds is not included.
std::size_t CPppReassembler::PendingCapacity() const
{
    std::size_t capacity = 0;
    for (const auto& entry : m_mapStreams)
        capacity += entry.second.m_vecPending.capacity();
    return capacity;
}

CPppReassembler::CStream& CPppReassembler::StreamFor(const CPppStreamKey& key, FOutcomeSink onOutcome)
{
    if (CStream* const* recent = m_recent.Find(key)) {
        CStream& stream = **recent;
        // Splicing moves the list node itself, so m_feedPosition stays valid.
        m_lstFeedOrder.splice(m_lstFeedOrder.end(), m_lstFeedOrder, stream.m_feedPosition);
        return stream;
    }
    CStream& stream = FindOrAdd(key, onOutcome); // may forget the recent streams
    // The pointer stays good while the table grows, as rehashing an unordered_map does not move
    // its elements.
    m_recent.Keep(key, &stream);
    return stream;
}

CPppReassembler::CStream& CPppReassembler::FindOrAdd(const CPppStreamKey& key, FOutcomeSink onOutcome)
{
    const auto found = m_mapStreams.find(key);
    if (found != m_mapStreams.end()) {
        m_lstFeedOrder.splice(m_lstFeedOrder.end(), m_lstFeedOrder, found->second.m_feedPosition);
        return found->second;
    }
    if (m_mapStreams.size() < kMaxStreams) {
        CStream& stream = m_mapStreams[key];
        stream.m_feedPosition = m_lstFeedOrder.insert(m_lstFeedOrder.end(), key);
        return stream;
    }
    // Full: the least recently fed stream gives way, and its storage serves the new one; it is
    // no longer found under its old key.
    m_recent.Forget();
    auto node = m_mapStreams.extract(m_lstFeedOrder.front());
    // GiveUp leaves the stream as a new one would be: unsynchronised, with nothing pending. Its
    // m_feedPosition still names the list's front node, which takes the new key below and then
    // moves to the back.
    GiveUp(node.mapped(), onOutcome);
    node.key() = key;
    m_lstFeedOrder.front() = key;
    m_lstFeedOrder.splice(m_lstFeedOrder.end(), m_lstFeedOrder, m_lstFeedOrder.begin());
    return m_mapStreams.insert(std::move(node)).position->second;
}

bool CPppReassembler::Feed(const CPppStreamKey& key, CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
                           FOutcomeSink onOutcome)
{
    return FeedStream(StreamFor(key, onOutcome), bytes, frames, onFrame, onOutcome);
}

bool CPppReassembler::FeedFresh(CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
                                FOutcomeSink onOutcome)
{
    // What the previous call left open is dropped without a report, so its FreshTail() must have
    // been used before this.
    ReleasePending(m_fresh);
    m_fresh.m_state = EState::kUnsynchronised;
    return FeedStream(m_fresh, bytes, frames, onFrame, onOutcome);
}

bool CPppReassembler::Resume(const CPppStreamKey& key, CByteView tail, const CSourceFrames& frames,
                             FOutcomeSink onOutcome)
{
    CStream& stream = StreamFor(key, onOutcome);
    if (stream.m_state == EState::kInFrame && !stream.m_vecPending.empty())
        return false;
    // After its first flag a payload's outcomes are the same from every other state; it leaves its stream in a frame.
    stream.m_state = EState::kInFrame;
    // Bytes are pending only in kInFrame, and that case returned above, so both the bytes and
    // their frames start from empty here.
    stream.m_vecPending.assign(tail.m_data, tail.m_data + tail.m_size);
    if (!tail.Empty())
        stream.m_pendingFrames.Add(frames);
    return true;
}

bool CPppReassembler::FeedStream(CStream& stream, CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
                                 FOutcomeSink onOutcome)
{
    const std::uint8_t* const end = bytes.m_data + bytes.m_size;
    const std::uint8_t* segment = bytes.m_data;
    // Each round handles the bytes up to the next flag. Take 7E 01 02 7E 03 on an unsynchronised
    // stream: the empty piece before the first flag reports nothing, 01 02 is passed on as a
    // frame, and 03 stays pending, so the result is true.
    while (segment != end) {
        const std::uint8_t* const flag = FindFlag(segment, end);
        const CByteView piece(segment, static_cast<std::size_t>(flag - segment));
        const bool closed = flag != end;
        switch (stream.m_state) {
        case EState::kUnsynchronised:
            if (!piece.Empty())
                onOutcome(EDecodeOutcome::kPppUnsynchronised);
            break;
        case EState::kSkipping:
            break;
        case EState::kInFrame:
            // Exactly kMaxFrameBytes still fits; one byte more drops the frame. If this piece was
            // closed by a flag, kSkipping lasts only until the end of the round, where the state
            // returns to kInFrame.
            if (stream.m_vecPending.size() + piece.Size() > kMaxFrameBytes) {
                onOutcome(EDecodeOutcome::kPppFrameTooLong);
                ReleasePending(stream);
                stream.m_state = EState::kSkipping;
            } else if (closed && stream.m_vecPending.empty()) {
                // The frame lies wholly in this payload, so it is passed on without a copy. An
                // empty piece, as between two flags in a row, is no frame.
                if (!piece.Empty())
                    onFrame(piece, frames);
            } else {
                // The piece is empty when the closing flag is the payload's first byte; the
                // payload's frames are still added, since they brought the flag.
                stream.m_vecPending.insert(stream.m_vecPending.end(), piece.m_data, piece.m_data + piece.m_size);
                if (!stream.m_vecPending.empty())
                    stream.m_pendingFrames.Add(frames);
                if (closed) {
                    // The sink reads straight from m_vecPending, so the release has to wait until
                    // it returns.
                    onFrame(CByteView(stream.m_vecPending.data(), stream.m_vecPending.size()), stream.m_pendingFrames);
                    ReleasePending(stream);
                }
            }
            break;
        }
        if (!closed)
            break;
        // A flag ends whatever came before it and opens the next frame.
        stream.m_state = EState::kInFrame;
        segment = flag + 1;
    }
    return stream.m_state == EState::kInFrame && !stream.m_vecPending.empty();
}

void CPppReassembler::Interrupt(const CPppStreamKey& key, FOutcomeSink onOutcome)
{
    // Looked up directly rather than by StreamFor: an unknown key has nothing to give up, and must
    // not add a stream or push another out.
    const auto found = m_mapStreams.find(key);
    if (found != m_mapStreams.end())
        GiveUp(found->second, onOutcome);
}

// The streams stay in the table, ready for their next flag. The lookup needs no check because
// every key in the list has its entry there.
void CPppReassembler::Finish(FOutcomeSink onOutcome)
{
    // In feed order, not the table's, so that a run reports alike each time.
    for (const CPppStreamKey& key : m_lstFeedOrder)
        GiveUp(m_mapStreams.find(key)->second, onOutcome);
}
