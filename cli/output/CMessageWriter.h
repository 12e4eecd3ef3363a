// One line per message: {"n": N, then each attribute a listener wrote, in the
// order of first write, with its value at the end of the message}.
#pragma once

#include <cstdint>
#include <vector>

#include "output/CAttributeKeys.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class COutputSink;

class CMessageWriter final : public IResultWriter {
public:
    CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;

private:
    bool IsArray(const CDataState& state, std::int32_t id) const;

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    std::vector<std::int32_t> m_vecWritten; // distinct IDs of the message's writes, reused
};
