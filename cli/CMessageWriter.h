// One line per message: {"n": N, then each attribute a listener wrote, in the
// order of first write, with its value at the end of the message}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CAttributeKeys.h"
#include "IResultWriter.h"

class CArrayAttributes;
class COutputSink;

class CMessageWriter final : public IResultWriter {
public:
    CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;

private:
    // The number as decimal text; numbers come one after another, so the text is counted up in place.
    std::string_view NumberText(std::uint64_t number);

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    std::vector<std::int32_t> m_vecWritten; // distinct IDs of the message's writes, reused
    std::uint64_t m_lastNumber = 0;
    std::string m_strNumber = "0"; // of m_lastNumber
};
