// Printing what the listeners wrote while handling one message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDataState;
class CTextBuffer;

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
    // A recording's control records, for a writer that shows its input.
    virtual void WriteInitialize(const CDataState&) {}
    virtual void WriteReset() {}

    // The capture frame (1-based) the next messages come from; 0 for a recording's messages.
    void SetFrame(std::uint64_t frame) { m_frame = frame; }

protected:
    std::uint64_t Frame() const { return m_frame; }
    // The message's number, then `, "frame": F` for a message of a capture.
    void AppendNumber(CTextBuffer& out, std::uint64_t number) const;

private:
    std::uint64_t m_frame = 0;
};
