// One line per message: {"n": N, then each attribute a listener wrote, in the
// order of first write, with its value at the end of the message, then each
// attribute asked for with -e that the message holds and no listener wrote}.
// With threads, the lines are held and formatted in blocks on the pool's threads
// (IResultWriter::HoldLines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CAttributeIdTable.h"
#include "DecimalDigits.h"
#include "output/CAttributeKeys.h"
#include "output/CHeldLines.h"
#include "output/CWriterOptions.h"
#include "run/CDecimalCounter.h"
#include "run/CPadded.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class COutputSink;

class CMessageWriter final : public IResultWriter {
public:
    CMessageWriter(COutputSink& sink, const CSchema& schema, CArrayAttributes& arrays, const CWriterOptions& options);

    void WriteMessage(std::uint64_t number, const CDataState& state,
                      const std::vector<CListenerWrites>& writes) override;

    bool HoldLines(std::size_t tasks) override;
    std::size_t EndBlock() override;
    void FormatBlock(std::size_t task) override;
    void WriteBlock() override;

private:
    // What the writer keeps of an attribute, together, as every member of every line asks for both.
    struct CMember {
        std::uint64_t m_listedIn = 0;        // the message it was last a member of
        const std::string* m_pKey = nullptr; // its key once final (CAttributeKeys::KeptMember)
        // The 64-bit integer it last showed and that integer's text (none while the length is 0): a
        // member's value often stays from line to line, a call's session ID on each of its lines.
        std::uint64_t m_shownBits = 0;
        std::uint32_t m_shownKind = 0;
        std::uint8_t m_shownLength = 0;
        char m_shownText[kJsonIntegerBytes] = {};
    };

    // `each(id, member)` for the members of the message's line: the distinct IDs of its writes in the
    // order of first write, then the -e attributes it holds that no listener wrote.
    template <typename Each> void ForEachMember(const CDataState& state, Each&& each);
    // m_keys.Member(id), kept in `member` once final.
    const std::string& Key(std::int32_t id, CMember& member)
    {
        return member.m_pKey != nullptr ? *member.m_pKey : FirstKey(id, member);
    }
    const std::string& FirstKey(std::int32_t id, CMember& member);
    // A present 64-bit integer as AppendShownValue writes it, its text kept in `member`.
    static void AppendWideInteger(CTextBuffer& out, const QelRetVal& record, CMember& member);
    void FormatHeld(CTextBuffer& out, const CHeldLines& held, std::size_t first, std::size_t end) const;

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    CWriterOptions m_options;
    CDecimalCounter m_numberText; // of the line being written
    CAttributeIdTable<CMember> m_members;
    std::uint64_t m_messages = 0;

    // With held lines: one block held while the one before it is formatted, each share of it into
    // its own text.
    std::size_t m_holdTasks = 0;
    CHeldLines m_held[2];
    CHeldLines* m_pHolding = &m_held[0];
    CHeldLines* m_pEnded = &m_held[1];
    CTextBuffer m_place; // the held message's place
    std::size_t m_endedTasks = 0;
    std::size_t m_perTask = 0;
    std::vector<CPadded<CTextBuffer>> m_vecTaskText;
};
