// Printing what the listeners wrote while handling one message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/CDecimalCounter.h"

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

    // With threads, a writer may hold what each message's line needs and format the lines a block
    // at a time on the pool's threads, off the thread that runs the listeners: WriteMessage then
    // only holds, with the text of the message's place (AppendPlace) as it is then. `tasks`: the shares a block is
    // formatted in; 0 writes each line as it comes again. Returns whether the writer holds lines.
    virtual bool HoldLines(std::size_t /*tasks*/) { return false; }
    // Ends the block held since the last (the one ended before is written out by then); returns
    // how many tasks format it, 0 when it holds no line.
    virtual std::size_t EndBlock() { return 0; }
    // Formats one share of the ended block; on any thread, while the next block is held.
    virtual void FormatBlock(std::size_t /*task*/) {}
    // Appends the ended block's lines to the output, in order, once every share is formatted.
    virtual void WriteBlock() {}

    // The input file the next messages come from as `, "file": NAME`, or empty when
    // lines name no file; it must outlive the messages.
    void SetFileMember(std::string_view member) { m_fileMember = member; }
    // The capture frame (1-based) the next messages come from; 0 for a recording's messages.
    void SetFrame(std::uint64_t frame)
    {
        m_frame = frame;
        m_frameText = m_frameCounter.Text(frame);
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
    void AppendNumber(CTextBuffer& out, std::uint64_t number) const { AppendNumber(out, number, m_time); }
    // The same with the time given: that of a message held to be formatted later.
    void AppendNumber(CTextBuffer& out, std::uint64_t number, std::string_view time) const;
    // What AppendNumber writes after the number.
    void AppendPlace(CTextBuffer& out, std::string_view time) const;
    // Whether the message was reassembled from several frames, and those as `"frames": [13, 14]`.
    bool HasSourceFrames() const { return m_sourceFrameCount > 1; }
    void AppendSourceFrames(CTextBuffer& out) const;

private:
    std::string_view m_fileMember;
    std::uint64_t m_frame = 0;
    CDecimalCounter m_frameCounter;
    std::string_view m_frameText; // m_frame's digits, in m_frameCounter
    std::string_view m_time;
    const std::uint64_t* m_pSourceFrames = nullptr;
    std::size_t m_sourceFrameCount = 0;
    std::uint64_t m_inputStart = 0;
};
