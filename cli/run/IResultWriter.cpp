#include "run/IResultWriter.h"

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
