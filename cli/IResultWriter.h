// Printing what the listeners wrote while handling one message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDataState;

// The writes one listener made: the write log's entries from the previous
// listener's m_end up to this one's.
struct CListenerWrites {
    const std::string* m_pQuotedName; // the listener's factory name as a JSON string
    std::size_t m_end;
};

class IResultWriter {
public:
    virtual ~IResultWriter() = default;
    // `number` counts messages from 1 across the run; `writes` follows the order the listeners were called in.
    virtual void WriteMessage(std::uint64_t number, const CDataState& state,
                              const std::vector<CListenerWrites>& writes) = 0;
};
