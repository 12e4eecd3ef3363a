#include "run/IResultWriter.h"

#include <cstring>

#include "CTextBuffer.h"
#include "JsonText.h"

void IResultWriter::AppendNumber(CTextBuffer& out, std::uint64_t number, std::string_view time) const
{
    AppendJsonUnsigned(out, number);
    AppendPlace(out, time);
}

void IResultWriter::AppendPlace(CTextBuffer& out, std::string_view time) const
{
    if (!m_fileMember.empty())
        out.Append(m_fileMember);
    if (!HasSourceFrames()) {
        // The usual place, a frame and its time, in one reservation of room.
        constexpr std::string_view kFrame = ", \"frame\": ";
        constexpr std::string_view kTime = ", \"ts\": ";
        out.AppendWritten(kFrame.size() + m_frameText.size() + kTime.size() + time.size(), [&](char* at) {
            if (m_frame != 0) {
                std::memcpy(at, kFrame.data(), kFrame.size());
                CopyShort(at + kFrame.size(), m_frameText.data(), m_frameText.size());
                at += kFrame.size() + m_frameText.size();
            }
            if (!time.empty()) {
                std::memcpy(at, kTime.data(), kTime.size());
                CopyShort(at + kTime.size(), time.data(), time.size());
                at += kTime.size() + time.size();
            }
            return at;
        });
        return;
    }
    if (m_frame != 0) {
        out.Append(", \"frame\": ");
        out.AppendShort(m_frameText);
    }
    if (HasSourceFrames()) {
        out.Append(", ");
        AppendSourceFrames(out);
    }
    if (!time.empty()) {
        out.Append(", \"ts\": ");
        out.AppendShort(time);
    }
}

void IResultWriter::AppendSourceFrames(CTextBuffer& out) const
{
    out.Append("\"frames\": [");
    for (std::size_t i = 0; i < m_sourceFrameCount; ++i) {
        if (i != 0)
            out.Append(", ");
        AppendJsonInteger(out, static_cast<std::int64_t>(m_pSourceFrames[i] - m_inputStart));
    }
    out.Push(']');
}
