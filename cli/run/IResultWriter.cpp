/*
 * Builds the part of an output line that says which message it is and where it came from.
 * AppendNumber writes the number and hands over to AppendPlace, which adds the file, frame, source
 * frames and time, each only when set. The values come from the setters called before the message,
 * so the text reflects the state at the time of the call.
 */
#include "run/IResultWriter.h"

#include <cstring>

#include "CTextBuffer.h"
#include "JsonText.h"

namespace {

constexpr std::string_view kFrameKey = ", \"frame\": ";
constexpr std::string_view kTimeKey = ", \"ts\": ";

} // namespace

void IResultWriter::AppendNumber(CTextBuffer& out, std::uint64_t number, std::string_view time) const
{
    AppendJsonUnsigned(out, number);
    AppendPlace(out, time);
}

void IResultWriter::AppendPlace(CTextBuffer& out, std::string_view time) const
{
    if (!m_fileMember.empty())
        out.Append(m_fileMember);
    // The reservation is an upper bound: with frame 0 or an empty time fewer bytes are written,
    // and the returned pointer marks where the text really ends.
    if (!HasSourceFrames()) {
        // The usual place, a frame and its time, in one reservation of room.
        out.AppendWritten(kFrameKey.size() + m_frameText.size() + kTimeKey.size() + time.size(), [&](char* at) {
            if (m_frame != 0) {
                std::memcpy(at, kFrameKey.data(), kFrameKey.size());
                CopyShort(at + kFrameKey.size(), m_frameText.data(), m_frameText.size());
                at += kFrameKey.size() + m_frameText.size();
            }
            if (!time.empty()) {
                std::memcpy(at, kTimeKey.data(), kTimeKey.size());
                CopyShort(at + kTimeKey.size(), time.data(), time.size());
                at += kTimeKey.size() + time.size();
            }
            return at;
        });
        return;
    }
    // A message reassembled from several frames also names them.
    if (m_frame != 0) {
        out.Append(kFrameKey);
        out.AppendShort(m_frameText);
    }
    out.Append(", ");
    AppendSourceFrames(out);
    if (!time.empty()) {
        out.Append(kTimeKey);
        out.AppendShort(time);
    }
}

void IResultWriter::AppendSourceFrames(CTextBuffer& out) const
{
    out.Append("\"frames\": [");
    for (std::size_t i = 0; i < m_sourceFrameCount; ++i) {
        if (i != 0)
            out.Append(", ");
        // The unsigned difference may wrap, and the cast makes it negative again: with 5 earlier
        // frames, frame 7 prints 2, frame 5 prints 0 and frame 3 prints -2.
        AppendJsonInteger(out, static_cast<std::int64_t>(m_pSourceFrames[i] - m_inputStart));
    }
    out.Push(']');
}
