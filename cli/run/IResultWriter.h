// Printing what the listeners wrote while handling one message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

    // The input file the next messages come from as `, "file": NAME`, or empty when
    // lines name no file; it must outlive the messages.
    void SetFileMember(std::string_view member) { m_fileMember = member; }
    // The capture frame (1-based) the next messages come from; 0 for a recording's messages.
    void SetFrame(std::uint64_t frame)
    {
        m_frame = frame;
        m_pSourceFrames = nullptr;
        m_sourceFrameCount = 0;
    }
    // The frames (ascending) the next message was reassembled from, when more than its own; valid until the next
    // call. A message of one frame has none. They are numbered across the analysis, and written less
    // `inputStart`, the frames of the analysis's inputs before this one: numbers in this input, an earlier
    // input's frames counting back from 0 (its last).
    void SetSourceFrames(const std::uint64_t* frames, std::size_t count, std::uint64_t inputStart)
    {
        m_pSourceFrames = frames;
        m_sourceFrameCount = count;
        m_inputStart = inputStart;
    }
    // The next message's time as its JSON number text (seconds since the epoch), or
    // empty for none; the text must last until that message is written.
    void SetTime(std::string_view time) { m_time = time; }

protected:
    std::uint64_t Frame() const { return m_frame; }
    std::string_view Time() const { return m_time; }
    // The message's number, then `, "file": NAME` when lines name their file,
    // `, "frame": F` for a message of a capture, `, "frames": [...]` for one reassembled
    // from several and `, "ts": T` when it has a time.
    void AppendNumber(CTextBuffer& out, std::uint64_t number) const;
    // Whether the message was reassembled from several frames, and those as `"frames": [13, 14]`.
    bool HasSourceFrames() const { return m_sourceFrameCount > 1; }
    void AppendSourceFrames(CTextBuffer& out) const;

private:
    std::string_view m_fileMember;
    std::uint64_t m_frame = 0;
    std::string_view m_time;
    const std::uint64_t* m_pSourceFrames = nullptr;
    std::size_t m_sourceFrameCount = 0;
    std::uint64_t m_inputStart = 0;
};
