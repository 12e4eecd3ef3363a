// --show-input: every message as a line of a recording, each attribute a typed
// value of the kind it holds ({"u32": 7}), so that the output replays to the
// same results. A capture's message follows a comment naming its frame
// ("# frame F") and carries its time as "@ts"; a recording's control records are
// shown as they were read. Address attributes show as {"ipv4": "a.b.c.d"}.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "output/CAttributeKeys.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class COutputSink;

class CRecordingWriter final : public IResultWriter {
public:
    // `addresses`: the attributes whose u32 values are IPv4 addresses.
    CRecordingWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays,
                     const std::vector<std::int32_t>& addresses);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;
    void WriteInitialize(const CDataState& state) override;
    void WriteReset() override;

private:
    // One line: the control record's kind (none for a message), then every attribute the state holds.
    void WriteLine(std::string_view control, const CDataState& state);

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    CAttributeIdTable<std::uint8_t> m_addresses; // 1 for an address attribute
};
