// A block of what the session report is handed, in input order, for the report to take
// on a thread of its own: each message as a compact copy of just the attributes the
// report reads (ReportAttributes.h), with its place; the times of messages it is not
// handed; the ends of analyses. A message decoded on the pool keeps its decoder's stores
// where its decoding thread copied them, the block holding that copy, and only the
// listeners' writes here: the listeners' thread moves none of those words. Its buffers
// are flat and kept from block to block, so a steady stream of messages allocates nothing
// once they have grown.
//
//     listeners' thread:  block.AddMessage(state, place); ... block.AddEndAnalysis();
//     report's thread:    block.FeedTo(report); block.Clear();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDecodeAhead.h"
#include "CMessageView.h"
#include "ReportMessage.h"

class CDataState;
class CReportAttributeIds;

class CReportBlock {
public:
    explicit CReportBlock(const CReportAttributeIds& ids);

    // Room for `messages` of the usual size, so that a block warms in one go, not block by block
    // as its share of the input happens to need.
    void Reserve(std::size_t messages);
    // Copies what the report reads of the message, after the listeners have run on it; the decoder's
    // stores from `decoded` when its decoding thread copied them (by the marks of MarksOfRows), only
    // the listeners' writes from the data state.
    void AddMessage(const CDataState& state, const CMessagePlace& place, const CCopyAhead& decoded = {});
    // By decoder row, what a decoding thread's copy of a store is to begin with: the head of its
    // value, its kind with it; 0 for a row the report does not read. For the decoder's IDs.
    void MarksOfRows(const CDecodeAttributeIds& ids, std::uint64_t* marks) const;
    void AddPassTime(const TReportTime& time);
    void AddEndAnalysis();

    bool Empty() const { return m_vecEntries.empty(); }
    std::size_t Size() const { return m_vecEntries.size(); }
    // The text and array bytes the block holds, to end a block of long values early.
    std::size_t ValueBytes() const { return m_vecBytes.size() + m_vecIntegers.size() * sizeof(std::int64_t); }

    // Hands the report (a CSessionReport, or whatever takes the same three calls) every entry in
    // order, exactly as the listeners' thread would have.
    template <typename TReport> void FeedTo(TReport& report) const;
    void Clear();

private:
    enum class EKind : std::uint8_t { kMessage, kPassTime, kEndAnalysis, kFile, kDecodedCopy };
    // 40 bytes: a message's place but its input, which a kFile entry before it gives when it
    // changes; its values follow the previous message's in m_pValues, after its decoder's stores
    // in the decoding thread's copy that a kDecodedCopy entry before it names when it changes.
    struct CEntry {
        std::int64_t m_time;   // a message's or a passing time's, when m_bTimed
        std::uint64_t m_frame; // a kFile entry's index in m_vecFiles, a kDecodedCopy's in m_vecDecoded
        std::uint64_t m_number;
        std::uint32_t m_inFrame;
        std::uint32_t m_decodedFirst; // the message's first word in the decoded copy
        EKind m_kind;
        bool m_bTimed;
        std::uint8_t m_valueSlots;   // the message's words in m_pValues
        std::uint8_t m_decodedWords; // and in the decoded copy
        bool m_bWithheld;            // a message without a Call-ID: its kWithCallId attributes left out
    };
    struct CFile {
        std::uint32_t m_index;
        const std::string* m_pName;
    };
    // The most words a message takes: each ID the report reads at most a head, a value and an
    // array's span. Room for them is made once a message, so that each word is a plain store.
    static constexpr std::size_t kMostMessageWords = 3 * kReportAttributeCount;
    static_assert(kMostMessageWords <= 0xFF, "a message's words fit CEntry::m_valueSlots");

    // Element 0 of an attribute into `out`: its head and its value; past them.
    // `head`: the attribute and flags, as CCopiedValue::Head places them.
    inline CCopiedValue* CopyValue(CCopiedValue* out, std::uint64_t head, const QelRetVal& record);
    // An array's element 0 and its present elements' span; past them.
    CCopiedValue* CopyArray(CCopiedValue* out, std::uint64_t head, const QelRetVal* elements, std::size_t count);
    // What `heads` marks of the data state's attributes, each ID's value after its head; past them.
    CCopiedValue* CopyAttributes(const CDataState& state, const std::vector<std::uint64_t>& heads, CCopiedValue* out);
    // The listeners' writes of what the report reads, to follow the decoding thread's copy of the
    // decoder's stores; past them. Null when a listener wrote beyond element 0 of such an attribute.
    CCopiedValue* CopyWrites(const CDataState& state, const CCopyAhead& decoded, CCopiedValue* out);
    // Holds the decoding thread's copy that `decoded` lies in, named by a kDecodedCopy entry when it
    // is not the one before; `decoded`'s first word there.
    std::uint32_t HoldDecoded(const CCopyAhead& decoded)
    {
        const std::shared_ptr<CAheadCopy>& copy = *decoded.m_pHold;
        if (copy.get() != m_pLastDecoded)
            AddDecoded(copy);
        return static_cast<std::uint32_t>(decoded.m_pWords - copy->m_vecWords.data());
    }
    void AddDecoded(const std::shared_ptr<CAheadCopy>& copy);
    // The head of an ID's present scalar; 0 for an ID the report does not read.
    std::uint64_t HeadOf(std::int32_t id) const
    {
        return static_cast<std::uint32_t>(id) < m_vecHeads.size() ? m_vecHeads[static_cast<std::uint32_t>(id)] : 0;
    }
    // A text's bytes, copied; its span.
    std::uint64_t CopyText(std::string_view text);
    // An array's present elements as integers, copied; their span.
    std::uint64_t CopyIntegers(const QelRetVal* elements, std::size_t count);
    inline CEntry& AddEntry(EKind kind, const TReportTime& time);
    // A kFile entry for the message's input, which is not the one before.
    void AddFile(const CMessagePlace& place);
    // Room for at least `words` values, those in use kept.
    void ReserveValues(std::size_t words);

    const CReportAttributeIds& m_ids;
    // By ID, the head of a present scalar of the report attribute it is (CCopiedValue::Head with no
    // kind); 0 for an ID the report does not read. A word, not the attribute's byte, so that a
    // value's head is this and its kind, or'ed.
    std::vector<std::uint64_t> m_vecHeads;
    // The same for a message without a Call-ID: 0 also for an ID only of kWithCallId attributes.
    std::vector<std::uint64_t> m_vecHeadsWithoutCall;
    std::vector<CEntry> m_vecEntries;
    // Kept at its largest size, its words not set until used: m_values of them are in use.
    std::unique_ptr<CCopiedValue[]> m_pValues;
    std::size_t m_valueCapacity = 0;
    std::size_t m_values = 0;
    std::vector<char> m_vecBytes;
    std::vector<std::int64_t> m_vecIntegers;
    std::vector<CFile> m_vecFiles; // the inputs of the block's messages, as they changed
    // The decoding threads' copies the block's messages read, as they changed; held until Clear.
    std::vector<std::shared_ptr<const CAheadCopy>> m_vecDecoded;
    const CAheadCopy* m_pLastDecoded = nullptr; // of the last kDecodedCopy entry
    // The input of the last kFile entry; none at first, as FeedTo's place begins.
    std::uint32_t m_lastFileIndex = 0;
    const std::string* m_pLastFile = nullptr;
};

template <typename TReport> void CReportBlock::FeedTo(TReport& report) const
{
    CCopiedMessage copy;
    copy.m_pBytes = m_vecBytes.data();
    copy.m_pIntegers = m_vecIntegers.data();
    CMessagePlace place;
    const CCopiedValue* next = m_pValues.get();
    const CCopiedValue* decoded = nullptr;
    // The copy's table points at the message's values for its turn only (cleared whole after: a few
    // stores, not a second walk); a later value of an ID over an earlier one, as in the data state.
    const auto point = [this, &copy](const CCopiedValue* begin, const CCopiedValue* end) {
        for (const CCopiedValue* value = begin; value != end; value = value->Next())
            for (auto attribute = static_cast<EReportAttribute>(value->Attribute());
                 attribute != EReportAttribute::kCount; attribute = m_ids.NextOfSameId(attribute))
                copy.m_values[static_cast<std::size_t>(attribute)] = value;
    };
    for (const CEntry& entry : m_vecEntries) {
        const TReportTime time = entry.m_bTimed ? TReportTime(entry.m_time) : std::nullopt;
        switch (entry.m_kind) {
        case EKind::kMessage: {
            const CCopiedValue* const begin = next;
            next = begin + entry.m_valueSlots;
            if (entry.m_decodedWords != 0)
                point(decoded + entry.m_decodedFirst, decoded + entry.m_decodedFirst + entry.m_decodedWords);
            point(begin, next);
            copy.m_bWithheld = entry.m_bWithheld;
            place.m_time = time;
            place.m_frame = entry.m_frame;
            place.m_inFrame = entry.m_inFrame;
            place.m_number = entry.m_number;
            report.OnMessage(CMessageView(copy), place);
            copy.m_values.fill(nullptr);
            break;
        }
        case EKind::kPassTime:
            report.PassTime(time);
            break;
        case EKind::kEndAnalysis:
            report.EndAnalysis();
            break;
        case EKind::kFile:
            place.m_fileIndex = m_vecFiles[entry.m_frame].m_index;
            place.m_pFile = m_vecFiles[entry.m_frame].m_pName;
            break;
        case EKind::kDecodedCopy: {
            const CAheadCopy& held = *m_vecDecoded[entry.m_frame];
            // The decoder's stores were copied as heads and values, the words CCopiedValue reads.
            decoded = reinterpret_cast<const CCopiedValue*>(held.m_vecWords.data());
            copy.m_pDecodedBytes = reinterpret_cast<const char*>(held.m_vecBytes.data());
            break;
        }
        }
    }
}
