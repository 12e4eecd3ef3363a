#include "CRecordSpeller.h"

#include "IReportSink.h"

std::unique_ptr<CRecordSpeller> CRecordSpeller::Make(IReportSink& sink, FPostJob post)
{
    if (!post || !sink.SpeltLine())
        return nullptr;
    return std::make_unique<CRecordSpeller>(sink, std::move(post));
}

CRecordSpeller::CRecordSpeller(IReportSink& sink, FPostJob post) : m_sink(sink), m_post(std::move(post))
{
    for (CSlot& slot : m_slots) {
        for (std::unique_ptr<CRecordLine>& line : slot.m_lines)
            line = m_sink.SpeltLine();
        slot.m_job = [this, &slot] { Spell(slot); };
    }
}

CRecordSpeller::~CRecordSpeller()
{
    for (; m_written != m_posted; ++m_written)
        WaitSpelt(m_slots[m_written % kSlots]);
}

CHeldRecords& CRecordSpeller::Next()
{
    if (m_posted - m_written == kSlots)
        WriteOldest(true);
    return m_slots[m_posted % kSlots].m_held;
}

void CRecordSpeller::Post()
{
    CSlot& slot = m_slots[m_posted % kSlots];
    ++m_posted;
    if (slot.m_held.Empty()) {
        // Nothing to spell: its (empty) lines are written in turn without a job.
        for (std::unique_ptr<CRecordLine>& line : slot.m_lines)
            line->Clear();
        const std::lock_guard<std::mutex> lock(m_mutex);
        slot.m_bSpelt = true;
    } else {
        m_post(slot.m_job);
    }
    while (WriteOldest(false)) {
    }
}

void CRecordSpeller::WriteAll()
{
    while (WriteOldest(true)) {
    }
}

void CRecordSpeller::Spell(CSlot& slot)
{
    for (std::size_t index = 0; index < slot.m_lines.size(); ++index) {
        CRecordLine& line = *slot.m_lines[index];
        line.Clear();
        slot.m_held.Spell(index, line);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    slot.m_bSpelt = true;
    m_spelt.notify_one();
}

void CRecordSpeller::WaitSpelt(CSlot& slot)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_spelt.wait(lock, [&slot] { return slot.m_bSpelt; });
    slot.m_bSpelt = false;
}

bool CRecordSpeller::WriteOldest(bool wait)
{
    if (m_written == m_posted)
        return false;
    CSlot& slot = m_slots[m_written % kSlots];
    if (wait) {
        WaitSpelt(slot);
    } else {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!slot.m_bSpelt)
            return false;
        slot.m_bSpelt = false;
    }
    for (std::size_t index = 0; index < slot.m_lines.size(); ++index)
        m_sink.WriteSpelt(CHeldRecords::kFiles[index], *slot.m_lines[index]);
    slot.m_held.Clear();
    ++m_written;
    return true;
}
