/*
 * Gathers frames and their messages in input order, then gives them back by index; a message
 * belongs to the frame added last, so AddFrame must come before AddMessage.
 */
#include "run/CDecodedBlock.h"

void CDecodedBlock::Clear()
{
    m_vecFrames.clear();
    m_vecBytes.clear();
    m_vecPlaces.clear();
    m_messages = 0;
    m_values.Clear();
}

void CDecodedBlock::AddFrame(const CCaptureFrame& frame, std::uint64_t index, bool withBytes)
{
    CFrame kept;
    kept.m_frame = frame;
    kept.m_frame.m_bytes = CByteView();
    kept.m_offset = m_vecBytes.size();
    kept.m_index = index;
    kept.m_firstMessage = m_messages;
    if (withBytes) {
        m_vecBytes.insert(m_vecBytes.end(), frame.m_bytes.m_data, frame.m_bytes.m_data + frame.m_bytes.Size());
        // Only the size is kept for now: m_vecBytes may reallocate as later frames come in, so
        // Frame() sets the pointer from the offset.
        kept.m_frame.m_bytes = CByteView(nullptr, frame.m_bytes.Size());
    }
    m_vecFrames.push_back(kept);
}

void CDecodedBlock::AddMessage(CDataState& state, const CSourceFrames& frames)
{
    // Entries beyond m_messages are left from earlier blocks and are reused before the list grows.
    if (m_messages == m_vecSources.size())
        m_vecSources.emplace_back();
    CSourceFrames& sources = m_vecSources[m_messages++];
    sources.Clear();
    sources.Add(frames);
    m_vecPlaces.push_back(m_values.Keep(state));
    ++m_vecFrames.back().m_messages;
}

const CDecodedBlock::CFrame& CDecodedBlock::Frame(std::size_t index)
{
    CFrame& frame = m_vecFrames[index];
    if (!frame.m_frame.m_bytes.Empty())
        frame.m_frame.m_bytes = CByteView(m_vecBytes.data() + frame.m_offset, frame.m_frame.m_bytes.Size());
    return frame;
}
