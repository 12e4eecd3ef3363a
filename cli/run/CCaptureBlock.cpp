/*
 * Gathers captured frames into a block, decodes them ahead in separate tasks and then gives the
 * results to one decoder frame by frame. The order is Clear, Add for each frame, Begin, DecodeTask
 * for each task number below Begin's result, then Adopt. Each task has its own decoder and result
 * store, and writes only to its own run of frames.
 */
#include "run/CCaptureBlock.h"

#include <algorithm>
#include <cstring>

CAheadDecoders::CAheadDecoders(const CDecoderOptions& options, IQelSchemaAccessor2& schema, unsigned threads)
{
    for (std::size_t task = 0; task < std::size_t{threads} * kTasksPerThread; ++task)
        m_vecDecoders.push_back(std::make_unique<CFrameDecoder>(options, schema));
}

CCaptureBlock::CCaptureBlock(CAheadDecoders& aheadDecoders)
    : m_aheadDecoders(aheadDecoders), m_vecAhead(aheadDecoders.m_vecDecoders.size())
{
    m_vecFrames.reserve(kMostFrames);
}

void CCaptureBlock::Clear()
{
    m_vecBytes.clear();
    m_vecFrames.clear();
}

void CCaptureBlock::Add(const CCaptureFrame& frame)
{
    // The offset is taken before the bytes go in; a pointer would not do, as a later insert can
    // move the buffer.
    m_vecFrames.push_back(CFrame{frame, m_vecBytes.size()});
    m_vecBytes.insert(m_vecBytes.end(), frame.m_bytes.m_data, frame.m_bytes.m_data + frame.m_bytes.m_size);
}

std::size_t CCaptureBlock::Begin()
{
    // The bytes stay where they are from here to the block's end.
    for (CFrame& frame : m_vecFrames)
        frame.m_frame.m_bytes = CByteView(m_vecBytes.data() + frame.m_offset, frame.m_frame.m_bytes.m_size);
    const std::size_t tasks = std::min(m_vecFrames.size(), m_vecAhead.size());
    // Rounded up so that no frame is left over: 10 frames in 4 tasks give 3 each, the last task
    // taking 1.
    m_perTask = tasks == 0 ? 0 : (m_vecFrames.size() + tasks - 1) / tasks;
    return tasks;
}

void CCaptureBlock::DecodeTask(std::size_t task)
{
    CFrameDecoder& decoder = *m_aheadDecoders.m_vecDecoders[task];
    CDecodeAhead& ahead = m_vecAhead[task].m_value;
    ahead.Clear();
    ahead.CopyFor(m_aheadDecoders.m_pCopyMarks);
    // The time's text too, so that the thread that takes the frames in order only copies it.
    CEpochTextWriter timeText;
    const std::size_t end = std::min(m_vecFrames.size(), (task + 1) * m_perTask);
    // Both bounds are clamped because rounding up can leave a task empty: with 5 frames in 4 tasks
    // of 2, task 3 would start at 6.
    for (std::size_t index = std::min(m_vecFrames.size(), task * m_perTask); index < end; ++index) {
        CFrame& frame = m_vecFrames[index];
        frame.m_task = task;
        // Read before decoding, the count is the index this frame's result will have, which Adopt
        // looks up.
        frame.m_aheadFrame = ahead.Frames();
        decoder.DecodeAhead(frame.m_frame.m_linkType, frame.m_frame.m_bytes, ahead);
        const std::string_view time = timeText.Write(frame.m_frame.m_time);
        if (!time.empty())
            std::memcpy(frame.m_time.data(), time.data(), time.size());
        frame.m_timeLength = static_cast<std::uint8_t>(time.size());
    }
}

bool CCaptureBlock::Adopt(std::size_t index, CFrameDecoder& decoder, CFrameDecoder::FMessageSink onMessage)
{
    const CFrame& frame = m_vecFrames[index];
    const CDecodeAhead& ahead = m_vecAhead[frame.m_task].m_value;
    return decoder.Adopt(ahead, ahead.Frame(frame.m_aheadFrame), onMessage);
}
