// One line per message: {"n": N, then each attribute a listener wrote, in the
// order of first write, with its value at the end of the message, then each
// attribute asked for with -e that the message holds and no listener wrote}.
// With threads, the lines are held and formatted in blocks on the pool's threads
// (IResultWriter::HoldLines).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CAttributeIdTable.h"
#include "QelRetValAccess.h"
#include "output/CAttributeKeys.h"
#include "output/CHeldLines.h"
#include "output/CWriterOptions.h"
#include "run/CDecimalCounter.h"
#include "run/CPadded.h"
#include "run/IResultWriter.h"

class CArrayAttributes;
class COutputSink;

// Room for a member's key and value kept whole: `, "NAME": ` and a number, for the schema's names.
constexpr std::size_t kShownMemberBytes = 64;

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
        std::uint32_t m_shown = 0;           // 1 + its index in m_vecShown, 0 before it has one
    };
    // A member's whole text, key and value, as shown for a value of one kind and bits (none while
    // the length is 0).
    struct CShownMember {
        std::uint64_t m_bits = 0;
        std::uint32_t m_kind = 0;
        std::uint8_t m_length = 0;
        char m_text[kShownMemberBytes] = {};
    };
    // The last two values a member showed: most members keep one value from line to line (a
    // call's session ID on each of its lines) or take turns between two (a direction, a port).
    struct CShownValues {
        CShownMember m_values[2];
        std::uint8_t m_next = 0; // the one a new value replaces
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
    // The member of a present record that holds no text, key and value: as last shown for the same
    // kind and bits, else written and kept. Inline, as nearly every member is one shown before.
    void AppendScalarMember(CTextBuffer& out, std::int32_t id, const QelRetVal& record, CMember& member)
    {
        // Such a record's text follows from its kind and bits alone (the writer's options stay put).
        const std::uint64_t bits = QelRetValAccess::Bits(record);
        const std::uint32_t kind = record.typeCode;
        if (member.m_shown != 0) {
            const CShownValues& values = m_vecShown[member.m_shown - 1];
            const CShownMember* shown = &values.m_values[0];
            if (shown->m_kind != kind || shown->m_bits != bits) {
                shown = &values.m_values[1];
                if (shown->m_kind != kind || shown->m_bits != bits)
                    shown = nullptr;
            }
            if (shown != nullptr && shown->m_length != 0) {
                // The whole room is copied, in one fixed step; the line's end is put after the member.
                out.AppendWritten(kShownMemberBytes, [shown](char* at) {
                    // In halves: a whole 64-byte copy is made a string instruction.
                    constexpr std::size_t kHalf = kShownMemberBytes / 2;
                    std::memcpy(at, shown->m_text, kHalf);
                    std::memcpy(at + kHalf, shown->m_text + kHalf, kHalf);
                    return at + shown->m_length;
                });
                return;
            }
        }
        AppendNewScalarMember(out, id, record, member);
    }
    [[gnu::noinline]] void AppendNewScalarMember(CTextBuffer& out, std::int32_t id, const QelRetVal& record,
                                                 CMember& member);
    void FormatHeld(CTextBuffer& out, const CHeldLines& held, std::size_t first, std::size_t end) const;

    COutputSink& m_sink;
    CArrayAttributes& m_arrays;
    CAttributeKeys m_keys;
    CWriterOptions m_options;
    CDecimalCounter m_numberText; // of the line being written
    CAttributeIdTable<CMember> m_members;
    std::vector<CShownValues> m_vecShown; // for the members shown so far, apart, as few are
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
