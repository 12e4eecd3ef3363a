#include "run/IResultWriter.h"

#include "common/JsonText.h"

void IResultWriter::AppendNumber(CTextBuffer& out, std::uint64_t number) const
{
    AppendJsonUnsigned(out, number);
    if (m_frame == 0)
        return;
    out.Append(", \"frame\": ");
    AppendJsonUnsigned(out, m_frame);
}
