#include "ppp/CPppReassembler.h"

#include <cstring>

#include "ppp/Ppp.h"

namespace {

// The first flag in [from, end), or end; memchr scans a payload's long flagless runs by the word.
const std::uint8_t* FindFlag(const std::uint8_t* from, const std::uint8_t* end)
{
    const void* const flag = std::memchr(from, kHdlcFlag, static_cast<std::size_t>(end - from));
    return flag != nullptr ? static_cast<const std::uint8_t*>(flag) : end;
}

} // namespace

std::size_t CPppReassembler::CKeyHash::operator()(const CPppStreamKey& key) const
{
    std::uint64_t value = static_cast<std::uint64_t>(key.m_source) << 32 | key.m_destination;
    value ^= (static_cast<std::uint64_t>(key.m_greKey) << 1 | (key.m_hasGreKey ? 1U : 0U)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(value ^ value >> 29);
}

void CPppReassembler::GiveUp(CStream& stream, FOutcomeSink onOutcome)
{
    if (stream.m_state == EState::kInFrame && !stream.m_vecPending.empty())
        onOutcome(EDecodeOutcome::kPppFrameIncomplete);
    stream.m_vecPending.clear();
    stream.m_pendingFrames.Clear();
    stream.m_state = EState::kUnsynchronised;
}

CPppReassembler::CStream& CPppReassembler::StreamFor(const CPppStreamKey& key, FOutcomeSink onOutcome)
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
    // Full: the least recently fed stream gives way, and its storage serves the new one.
    auto node = m_mapStreams.extract(m_lstFeedOrder.front());
    GiveUp(node.mapped(), onOutcome);
    node.key() = key;
    m_lstFeedOrder.front() = key;
    m_lstFeedOrder.splice(m_lstFeedOrder.end(), m_lstFeedOrder, m_lstFeedOrder.begin());
    return m_mapStreams.insert(std::move(node)).position->second;
}

bool CPppReassembler::Feed(const CPppStreamKey& key, CByteView bytes, const CSourceFrames& frames, FFrameSink onFrame,
                           FOutcomeSink onOutcome)
{
    CStream& stream = StreamFor(key, onOutcome);

    const std::uint8_t* const end = bytes.m_data + bytes.m_size;
    const std::uint8_t* segment = bytes.m_data;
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
            if (stream.m_vecPending.size() + piece.Size() > kMaxFrameBytes) {
                onOutcome(EDecodeOutcome::kPppFrameTooLong);
                stream.m_vecPending.clear();
                stream.m_pendingFrames.Clear();
                stream.m_state = EState::kSkipping;
            } else if (closed && stream.m_vecPending.empty()) {
                if (!piece.Empty())
                    onFrame(piece, frames);
            } else {
                stream.m_vecPending.insert(stream.m_vecPending.end(), piece.m_data, piece.m_data + piece.m_size);
                if (!stream.m_vecPending.empty())
                    stream.m_pendingFrames.Add(frames);
                if (closed) {
                    onFrame(CByteView(stream.m_vecPending.data(), stream.m_vecPending.size()), stream.m_pendingFrames);
                    stream.m_vecPending.clear();
                    stream.m_pendingFrames.Clear();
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
    const auto found = m_mapStreams.find(key);
    if (found != m_mapStreams.end())
        GiveUp(found->second, onOutcome);
}

void CPppReassembler::Finish(FOutcomeSink onOutcome)
{
    for (auto& entry : m_mapStreams)
        GiveUp(entry.second, onOutcome);
}
