// One line per listener write, in write order:
// {"n": N, "listener": NAME, "attr": NAME, "index": I, "type": KIND, "value": V}.
#pragma once

#include "output/CAttributeKeys.h"
#include "run/IResultWriter.h"

class COutputSink;

class CTraceWriter final : public IResultWriter {
public:
    // `int64AsString`: 64-bit integer values as JSON strings of their digits.
    CTraceWriter(COutputSink& sink, const CSchema& schema, bool int64AsString);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;

private:
    COutputSink& m_sink;
    CAttributeKeys m_keys;
    bool m_bInt64AsString;
};
