/*
 * Keeps records by value and later replays them into a line, one file's kind at a time. Call-IDs
 * lie end to end in m_vecBytes, and tasks refer to them by offset.
 */
#include "CHeldRecords.h"

#include "CRecordLine.h"

namespace {

template <typename Record> void SpellOne(CRecordLine& line, const Record& record)
{
    SpellRecord(line, [&record](auto& fields) { RecordFields(fields, record); });
}

} // namespace

void CHeldRecords::Add(const CTaskRecord& record)
{
    // The offset is taken before the bytes are added: Call-IDs of 5 and 3 bytes lie at 0 and 5. A
    // pointer would dangle when m_vecBytes grows.
    m_vecTasks.push_back({record, m_vecBytes.size(), record.m_callId.size()});
    m_vecTasks.back().m_record.m_callId = {};
    m_vecBytes.insert(m_vecBytes.end(), record.m_callId.begin(), record.m_callId.end());
}

void CHeldRecords::Spell(std::size_t index, CRecordLine& line) const
{
    switch (kFiles[index]) {
    case EReportFile::kMessages:
        for (const CSipMessageRecord& record : m_vecMessages)
            SpellOne(line, record);
        break;
    case EReportFile::kTasks:
        for (const CHeldTask& held : m_vecTasks) {
            // The view is set in a copy, so the held record stays unchanged.
            CTaskRecord record = held.m_record;
            record.m_callId = std::string_view(m_vecBytes.data() + held.m_callAt, held.m_callBytes);
            SpellOne(line, record);
        }
        break;
    default:
        break;
    }
}

void CHeldRecords::Clear()
{
    m_vecMessages.clear();
    m_vecTasks.clear();
    m_vecBytes.clear();
}
