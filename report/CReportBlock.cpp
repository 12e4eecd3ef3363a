#include "CReportBlock.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "CDataState.h"

CReportBlock::CReportBlock(const CReportAttributeIds& ids) : m_ids(ids)
{
    std::size_t tableSize = 0;
    const std::uint8_t* const table = ids.AttributeTable(tableSize);
    m_vecHeads.resize(tableSize);
    m_vecHeadsWithoutCall.resize(tableSize);
    for (std::size_t id = 0; id < tableSize; ++id) {
        if (table[id] == static_cast<std::uint8_t>(EReportAttribute::kCount))
            continue;
        m_vecHeads[id] = CCopiedValue::Head(0, table[id], CCopiedValue::kPresent);
        // An ID the report reads under several names is left out only when it reads none of them always.
        for (auto attribute = static_cast<EReportAttribute>(table[id]); attribute != EReportAttribute::kCount;
             attribute = ids.NextOfSameId(attribute))
            if (ReportReadingOf(attribute) == EReportReading::kAlways)
                m_vecHeadsWithoutCall[id] = m_vecHeads[id];
    }
}

void CReportBlock::Reserve(std::size_t messages)
{
    // The report reads about a dozen attributes of a message, two words each; texts of a few dozen bytes.
    constexpr std::size_t kWords = 32;
    constexpr std::size_t kBytes = 64;
    m_vecEntries.reserve(messages);
    ReserveValues(messages * kWords);
    m_vecBytes.reserve(messages * kBytes);
    // A block's messages come from one input, or a few short ones.
    m_vecFiles.reserve(4);
}

void CReportBlock::ReserveValues(std::size_t words)
{
    if (words <= m_valueCapacity)
        return;
    const std::size_t capacity = std::max(words, 2 * m_valueCapacity);
    // Left unset: a block's words are written before they are read, and its pages taken as it fills.
    std::unique_ptr<CCopiedValue[]> values(new CCopiedValue[capacity]);
    if (m_values != 0)
        std::memcpy(values.get(), m_pValues.get(), m_values * sizeof(CCopiedValue));
    m_pValues = std::move(values);
    m_valueCapacity = capacity;
}

void CReportBlock::AddFile(const CMessagePlace& place)
{
    m_lastFileIndex = place.m_fileIndex;
    m_pLastFile = place.m_pFile;
    m_vecFiles.push_back({place.m_fileIndex, place.m_pFile});
    AddEntry(EKind::kFile, std::nullopt).m_frame = m_vecFiles.size() - 1;
}

void CReportBlock::AddMessage(const CDataState& state, const CMessagePlace& place, const CCopyAhead& decoded)
{
    if (place.m_pFile != m_pLastFile || place.m_fileIndex != m_lastFileIndex)
        AddFile(place);
    if (m_values + kMostMessageWords > m_valueCapacity)
        ReserveValues(m_values + kMostMessageWords);
    CCopiedValue* const first = m_pValues.get() + m_values;
    CCopiedValue* out = decoded.m_pWords != nullptr ? CopyWrites(state, decoded, first) : nullptr;
    std::uint32_t decodedFirst = 0;
    std::size_t decodedWords = 0;
    // The decoded copy and the writes keep every attribute the report reads: nothing is withheld.
    bool withheld = false;
    if (out != nullptr) {
        decodedFirst = HoldDecoded(decoded);
        decodedWords = decoded.m_words;
    } else {
        // Most messages have no Call-ID, and the report reads a third of what they hold.
        const std::int32_t callIdId = m_ids[EReportAttribute::kSipCallId];
        const QelRetVal* const callId = callIdId >= 0 ? state.Find(callIdId, 0) : nullptr;
        withheld = callId == nullptr || !callId->IsPresent() || callId->typeCode != kQelTypeText;
        out = CopyAttributes(state, withheld ? m_vecHeadsWithoutCall : m_vecHeads, first);
    }
    // Filled in place: an entry built aside and copied in is read back across its stores, which
    // waits for every store before it, the values' among them, to reach the cache.
    CEntry& entry = AddEntry(EKind::kMessage, place.m_time);
    entry.m_frame = place.m_frame;
    entry.m_inFrame = place.m_inFrame;
    entry.m_number = place.m_number;
    entry.m_valueSlots = static_cast<std::uint8_t>(out - first);
    entry.m_decodedFirst = decodedFirst;
    entry.m_decodedWords = static_cast<std::uint8_t>(decodedWords);
    entry.m_bWithheld = withheld;
    m_values += static_cast<std::size_t>(out - first);
}

CCopiedValue* CReportBlock::CopyAttributes(const CDataState& state, const std::vector<std::uint64_t>& heads,
                                           CCopiedValue* out)
{
    // Only what the message holds, each ID once, with the slot it is in: no lookup per listed attribute.
    state.VisitMarked(heads.data(), heads.size(),
                      [this, &out](std::uint64_t head, const QelRetVal* elements, std::uint32_t count) {
                          // A scalar not present reads as none at all: no value to copy.
                          if (count == 1) {
                              if (elements[0].IsPresent())
                                  out = CopyValue(out, head, elements[0]);
                          } else if (count > 1) {
                              out = CopyArray(out, head, elements, count);
                          }
                      });
    return out;
}

CCopiedValue* CReportBlock::CopyWrites(const CDataState& state, const CCopyAhead& decoded, CCopiedValue* out)
{
    const std::vector<CWriteLogEntry>& writes = state.WriteLog();
    // A message's words, here and in the decoded copy, are at most what the general form takes.
    if (decoded.m_words + 2 * writes.size() > kMostMessageWords)
        return nullptr;
    // The data state holds the decoder's stores and then the listeners' writes, each over what the
    // same ID held: so does the copy, the later value of an ID the one the report reads. A message
    // without a Call-ID keeps what only a dialogue reads in the decoded copy: the report never reads
    // it there.
    for (const CWriteLogEntry& write : writes)
        if (const std::uint64_t head = HeadOf(write.m_attributeId)) {
            // Beyond element 0 the attribute is an array, which only the data state holds whole.
            if (write.m_index != 0)
                return nullptr;
            out = CopyValue(out, head, write.m_record);
        }
    return out;
}

void CReportBlock::AddDecoded(const std::shared_ptr<CAheadCopy>& copy)
{
    m_vecDecoded.push_back(copy);
    m_pLastDecoded = copy.get();
    AddEntry(EKind::kDecodedCopy, std::nullopt).m_frame = m_vecDecoded.size() - 1;
}

void CReportBlock::MarksOfRows(const CDecodeAttributeIds& ids, std::uint64_t* marks) const
{
    for (std::size_t row = 0; row < kDecodeAttributeCount; ++row) {
        const auto attribute = static_cast<EDecodeAttribute>(row);
        const std::uint64_t head = HeadOf(ids[attribute]);
        const std::uint32_t typeCode = DecodeAttributeRow(attribute).m_typeCode;
        // A text's bytes stay in the decoding thread's copy, where the report's thread reads them.
        const std::uint64_t where = typeCode == kQelTypeText ? CCopiedValue::Head(0, 0, CCopiedValue::kDecoded) : 0;
        marks[row] = head == 0 ? 0 : head | where | typeCode;
    }
}

CCopiedValue* CReportBlock::CopyValue(CCopiedValue* out, std::uint64_t head, const QelRetVal& record)
{
    const std::uint32_t typeCode = record.typeCode;
    out[0].m_word = head | typeCode;
    out[1].m_word =
        typeCode == kQelTypeText ? CopyText(static_cast<const char*>(record)) : QelRetValAccess::Bits(record);
    return out + 2;
}

CCopiedValue* CReportBlock::CopyArray(CCopiedValue* out, std::uint64_t head, const QelRetVal* elements,
                                      std::size_t count)
{
    // The head's kPresent, kept only when element 0 is.
    const std::uint64_t absent = elements[0].IsPresent() ? 0 : CCopiedValue::Head(0, 0, CCopiedValue::kPresent);
    out = CopyValue(out, (head & ~absent) | CCopiedValue::Head(0, 0, CCopiedValue::kArray), elements[0]);
    (out++)->m_word = CopyIntegers(elements, count);
    return out;
}

std::uint64_t CReportBlock::CopyText(std::string_view text)
{
    const std::size_t offset = m_vecBytes.size();
    m_vecBytes.insert(m_vecBytes.end(), text.begin(), text.end());
    return CCopiedValue::Span(offset, text.size());
}

std::uint64_t CReportBlock::CopyIntegers(const QelRetVal* elements, std::size_t count)
{
    const std::size_t first = m_vecIntegers.size();
    for (std::size_t index = 0; index < count; ++index)
        if (elements[index].IsPresent())
            m_vecIntegers.push_back(static_cast<std::int64_t>(elements[index]));
    return CCopiedValue::Span(first, m_vecIntegers.size() - first);
}

CReportBlock::CEntry& CReportBlock::AddEntry(EKind kind, const TReportTime& time)
{
    CEntry& entry = m_vecEntries.emplace_back();
    entry.m_kind = kind;
    entry.m_bTimed = time.has_value();
    entry.m_time = time.value_or(0);
    return entry;
}

void CReportBlock::AddPassTime(const TReportTime& time) { AddEntry(EKind::kPassTime, time); }

void CReportBlock::AddEndAnalysis() { AddEntry(EKind::kEndAnalysis, std::nullopt); }

void CReportBlock::Clear()
{
    m_vecEntries.clear();
    m_values = 0;
    m_vecBytes.clear();
    m_vecIntegers.clear();
    m_vecFiles.clear();
    // Lets go of the decoded copies, for their decoders to write again.
    m_vecDecoded.clear();
    m_pLastDecoded = nullptr;
    m_lastFileIndex = 0;
    m_pLastFile = nullptr;
}
