// One line per message: {"n": N, then each attribute a listener wrote, in the
// order of first write, with its value at the end of the message, then each
// attribute asked for with -e that the message holds and no listener wrote}.
#pragma once

#include <cstdint>
#include <vector>

#include "CAttributeIdTable.h"
#include "output/CAttributeKeys.h"
#include "output/CWriterOptions.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class COutputSink;

class CMessageWriter final : public IResultWriter {
public:
    CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays, const CWriterOptions& options);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;

private:
    bool IsArray(const CDataState& state, std::int32_t id) const;
    void AppendMember(CTextBuffer& out, const CDataState& state, std::int32_t id);

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    CWriterOptions m_options;
    std::vector<std::int32_t> m_vecWritten; // distinct IDs of the message's writes, reused
    // The message an ID was last put in m_vecWritten, so that each write asks in one step.
    CAttributeIdTable<std::uint64_t> m_listedIn;
    std::uint64_t m_messages = 0;
};
