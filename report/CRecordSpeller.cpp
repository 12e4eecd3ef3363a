/*
 * Passes blocks of records through a ring of kSlots slots, from the thread that fills them to jobs
 * that spell them and write their lines. Next waits for a free slot, Post hands it on, and Spell
 * may finish in any order, but WriteInTurn writes strictly by m_written. The counters and spelt
 * flags are shared under m_mutex.
 */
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

CRecordSpeller::~CRecordSpeller() { WriteAll(); }

CHeldRecords& CRecordSpeller::Next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With 5 posted and 1 written, all 4 slots are taken, so this waits until m_written reaches 2.
    m_writtenOne.wait(lock, [this] { return m_posted - m_written < kSlots; });
    CHeldRecords& held = m_slots[m_posted % kSlots].m_held;
    lock.unlock();
    held.Clear();
    return held;
}

void CRecordSpeller::Post()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    CSlot& slot = m_slots[m_posted % kSlots];
    ++m_posted;
    if (!slot.m_held.Empty()) {
        // Unlocked first, since a job run at once on this thread would lock m_mutex again.
        lock.unlock();
        m_post(slot.m_job);
        return;
    }
    // Nothing to spell: its (empty) lines are written in turn without a job.
    for (std::unique_ptr<CRecordLine>& line : slot.m_lines)
        line->Clear();
    slot.m_bSpelt = true;
    WriteInTurn(lock);
}

void CRecordSpeller::WriteAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_writtenOne.wait(lock, [this] { return m_written == m_posted; });
}

void CRecordSpeller::Spell(CSlot& slot)
{
    for (std::size_t index = 0; index < slot.m_lines.size(); ++index) {
        CRecordLine& line = *slot.m_lines[index];
        line.Clear();
        slot.m_held.Spell(index, line);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    slot.m_bSpelt = true;
    WriteInTurn(lock);
}

void CRecordSpeller::WriteInTurn(std::unique_lock<std::mutex>& lock)
{
    // A block spelt early waits here for its elders: whoever finishes the oldest also writes the
    // spelt ones behind it.
    while (!m_bWriting && m_written != m_posted && m_slots[m_written % kSlots].m_bSpelt) {
        CSlot& oldest = m_slots[m_written % kSlots];
        m_bWriting = true;
        // Other threads can post and spell during the write; m_bWriting keeps them from writing
        // too.
        lock.unlock();
        for (std::size_t index = 0; index < oldest.m_lines.size(); ++index)
            m_sink.WriteSpelt(CHeldRecords::kFiles[index], *oldest.m_lines[index]);
        lock.lock();
        oldest.m_bSpelt = false;
        m_bWriting = false;
        ++m_written;
        m_writtenOne.notify_all();
    }
}
