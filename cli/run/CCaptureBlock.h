// A block of capture frames decoded on the pool's threads, for the listeners to take in
// frame order while the next block is read and decoded. The frames are copied out of the
// capture source, so that it may read on. Each task decodes its share out of order
// (CFrameDecoder::DecodeAhead) with a decoder of its own; the decoder that takes the frames
// in order adopts each frame's decode, or decodes the frame itself where the decode depends
// on earlier frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CDecodeAhead.h"
#include "CFrameDecoder.h"
#include "capture/CaptureFrame.h"
#include "capture/CaptureTime.h"
#include "run/CPadded.h"

// The decoders of the tasks of a step, one per task, which the blocks take turns to use.
struct CAheadDecoders {
    // Tasks per thread: a few, so that a thread given slow frames holds up the others little.
    static constexpr std::size_t kTasksPerThread = 2;

    CAheadDecoders(const CDecoderOptions& options, IQelSchemaAccessor2& schema, unsigned threads);

    std::vector<std::unique_ptr<CFrameDecoder>> m_vecDecoders;
    // A reader's marks by decoder row, for a copy of each frame's stores (CDecodeAhead::CopyFor); null: none.
    const std::uint64_t* m_pCopyMarks = nullptr;
};

class CCaptureBlock {
public:
    // The most frames a block holds: enough that a step of the pool costs little per frame, few
    // enough that a block's values stay small; a block of long frames ends at kMostBytes.
    static constexpr std::size_t kMostFrames = 4096;
    static constexpr std::size_t kMostBytes = std::size_t{2} << 20;

    explicit CCaptureBlock(CAheadDecoders& aheadDecoders);

    void Clear();
    bool Full() const { return m_vecFrames.size() == kMostFrames || m_vecBytes.size() >= kMostBytes; }
    // A copy of the frame goes in, its bytes too.
    void Add(const CCaptureFrame& frame);
    // Readies the frames added for decoding; returns the tasks, each a share of the frames, that
    // decode them (on the pool's threads, each task once).
    std::size_t Begin();
    void DecodeTask(std::size_t task);

    std::size_t Size() const { return m_vecFrames.size(); }
    // Valid from Begin to Clear.
    const CCaptureFrame& Frame(std::size_t index) const { return m_vecFrames[index].m_frame; }
    // The text of the frame's time (as CEpochTextWriter writes it), made while the block is decoded.
    std::string_view TimeText(std::size_t index) const
    {
        const CFrame& frame = m_vecFrames[index];
        return std::string_view(frame.m_time.data(), frame.m_timeLength);
    }
    // The frame's decode, adopted by the decoder in order (`decoder`), which hands its messages to
    // `onMessage`; false when the frame is to be decoded.
    bool Adopt(std::size_t index, CFrameDecoder& decoder, CFrameDecoder::FMessageSink onMessage);

private:
    struct CFrame {
        CCaptureFrame m_frame;    // its bytes in m_vecBytes once the block has begun
        std::size_t m_offset = 0; // of its bytes in m_vecBytes
        std::size_t m_task = 0;   // whose decode ahead holds its values
        std::size_t m_aheadFrame = 0;
        std::array<char, kEpochTextBytes> m_time{}; // its time's text, m_timeLength long
        std::uint8_t m_timeLength = 0;
    };

    CAheadDecoders& m_aheadDecoders;
    std::vector<std::uint8_t> m_vecBytes;
    std::vector<CFrame> m_vecFrames;
    std::vector<CPadded<CDecodeAhead>> m_vecAhead; // of each task's frames
    std::size_t m_perTask = 0;                     // frames per task of the step
};
