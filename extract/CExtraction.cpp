/*
 * Holds recent frames so that, once a message has been decoded and picked, the frames it came from
 * can still be written. OnFrame must run before the messages of its frame; OnCaptureMessage then
 * asks the selection, and a picked message sends its tunnel's kept registrations and its own
 * frames to the writer, while an unpicked one may only have its registration frames kept or
 * written. Frame numbers find held frames within one analysis; m_order, which runs on across
 * analyses, places them in the written capture. Recorded messages go only through the selection,
 * the counts and the observer.
 */
#include "CExtraction.h"

#include <algorithm>

#include "CCaptureWriter.h"
#include "CDataState.h"
#include "CFrameFilter.h"
#include "CSelection.h"
#include "DecodeAttributes.h"
#include "SourceFrames.h"
#include "StateRead.h"

// m_bHold reads m_pFilter, so m_pFilter must stay declared before it. The selection and the writer
// are not owned and must outlive this object.
CExtraction::CExtraction(const CSelection& selection, CCaptureWriter* writer, IQelSchemaAccessor2& schema)
    : m_selection(selection), m_pWriter(writer),
      m_pFilter(selection.Filters().empty() ? nullptr : std::make_unique<CFrameFilter>(selection.Filters())),
      m_bHold(writer != nullptr || m_pFilter != nullptr)
{
    const CDecodeAttributeIds decoded(schema);
    m_a11KeyId = decoded[EDecodeAttribute::kA11Psi];
    m_greKeyId = decoded[EDecodeAttribute::kGreKey];
}

CExtraction::~CExtraction() = default;

void CExtraction::Report(const std::string& what)
{
    if (m_report)
        m_report(what);
}

void CExtraction::BeginAnalysis()
{
    // Frame numbers start again, so a frame left from the last analysis could be taken for a new
    // one of the same number. m_order and the counts run on.
    m_dequeHeld.clear();
    m_heldBytes = 0;
    // An analysis learns its tunnels afresh.
    m_mapRegistrations.clear();
    m_registrationsHeld = 0;
    m_setTunnelsWritten.clear();
}

void CExtraction::OnFrame(std::uint64_t number, const CCaptureFrame& frame)
{
    ++m_order;
    if (m_pWriter != nullptr)
        m_pWriter->NoteLinkType(frame.m_linkType);
    if (!m_bHold)
        return;
    bool passed = false;
    if (m_pFilter) {
        m_strProblem.clear();
        // Judged now and kept as a flag, because without a writer the frame's bytes are not held.
        passed = m_pFilter->Passes(frame, m_strProblem);
        if (!m_strProblem.empty())
            Report(m_strProblem);
    }
    const std::size_t bytes = m_pWriter != nullptr ? frame.m_bytes.Size() : 0;
    // The oldest frames go until the new one fits both bounds. A frame larger than the byte bound
    // empties the queue and is still held, alone.
    while (!m_dequeHeld.empty() &&
           (m_dequeHeld.size() >= CHeldFrameBounds::kMaxFrames || m_heldBytes + bytes > CHeldFrameBounds::kMaxBytes)) {
        m_heldBytes -= m_dequeHeld.front().m_vecBytes.size();
        m_dequeHeld.pop_front();
    }
    CHeld held{number, m_order, frame.m_linkType, frame.m_time, frame.m_wireLength, passed, false, {}};
    if (m_pWriter != nullptr)
        held.m_vecBytes.assign(frame.m_bytes.m_data, frame.m_bytes.m_data + bytes);
    m_heldBytes += bytes;
    m_dequeHeld.push_back(std::move(held));
}

CExtraction::CHeld* CExtraction::Find(std::uint64_t number)
{
    if (m_dequeHeld.empty() || number < m_dequeHeld.front().m_number || number > m_dequeHeld.back().m_number)
        return nullptr;
    // Frames are held in turn, so numbers ascend; they run without a gap unless frames of other parts of a
    // partitioned run were skipped.
    const auto at = static_cast<std::size_t>(number - m_dequeHeld.front().m_number);
    // With 100 at the front, number 105 is looked for in slot 5. A gap before it puts it in an
    // earlier slot, which the binary search finds.
    if (at < m_dequeHeld.size() && m_dequeHeld[at].m_number == number)
        return &m_dequeHeld[at];
    const auto found = std::lower_bound(m_dequeHeld.begin(), m_dequeHeld.end(), number,
                                        [](const CHeld& held, std::uint64_t wanted) { return held.m_number < wanted; });
    return found != m_dequeHeld.end() && found->m_number == number ? &*found : nullptr;
}

bool CExtraction::AnyPassed(const CSourceFrames& frames)
{
    for (std::size_t at = 0; at < frames.Size(); ++at) {
        const CHeld* held = Find(frames.Data()[at]);
        if (held != nullptr && held->m_bPassed)
            return true;
    }
    return false;
}

void CExtraction::Write(CHeld& frame)
{
    if (frame.m_bWritten)
        return;
    // Set before Add, so a frame that fails is not tried again. Copies in m_mapRegistrations have
    // their own flag, so one frame can reach the writer twice; it drops the repeat by its order.
    frame.m_bWritten = true;
    // The first failure is reported here, at its frame; Finish fails the run for it.
    const bool failedBefore = !m_pWriter->Error().empty();
    if (!m_pWriter->Add(frame.m_order, frame.m_linkType, frame.m_time, frame.m_wireLength,
                        CByteView(frame.m_vecBytes.data(), frame.m_vecBytes.size())) &&
        !failedBefore)
        Report(m_pWriter->Error());
}

void CExtraction::WriteFrames(const CSourceFrames& frames)
{
    for (std::size_t at = 0; at < frames.Size(); ++at) {
        CHeld* held = Find(frames.Data()[at]);
        if (held != nullptr) {
            Write(*held);
            continue;
        }
        ++m_counts.m_framesLost;
        // Every loss is counted, but only the first of the run is reported.
        if (m_counts.m_framesLost == 1)
            Report("a frame this message was put together from gave way to later ones (more than " +
                   std::to_string(CHeldFrameBounds::kMaxFrames) + " frames or " +
                   std::to_string(CHeldFrameBounds::kMaxBytes >> 20) + " MiB held): it is not written");
    }
}

void CExtraction::KeepRegistration(const CDataState& state, const CSourceFrames& frames)
{
    std::uint32_t key = 0;
    if (!ReadPresent(state, m_a11KeyId, key))
        return;
    // A picked message already ran in this tunnel, so its later registrations are written at once
    // and take no room in the map.
    if (m_setTunnelsWritten.count(key) != 0) {
        WriteFrames(frames);
        return;
    }
    for (std::size_t at = 0; at < frames.Size(); ++at) {
        const CHeld* held = Find(frames.Data()[at]);
        if (held == nullptr)
            continue;
        if (m_registrationsHeld >= CHeldFrameBounds::kMaxRegistrations) {
            ++m_counts.m_registrationsNotHeld;
            continue;
        }
        // A copy, since the held frame may give way long before a message of this tunnel is
        // picked.
        m_mapRegistrations[key].push_back(*held);
        ++m_registrationsHeld;
    }
}

void CExtraction::WriteTunnel(const CDataState& state)
{
    std::uint32_t key = 0;
    if (!ReadPresent(state, m_greKeyId, key) && !ReadPresent(state, m_a11KeyId, key))
        return;
    // The key is noted even when no registrations are held, which is what lets KeepRegistration
    // write later ones directly.
    if (!m_setTunnelsWritten.insert(key).second)
        return;
    const auto held = m_mapRegistrations.find(key);
    if (held == m_mapRegistrations.end())
        return;
    // These frames may be older than ones already added; the writer sorts by order in Finish.
    for (CHeld& frame : held->second)
        Write(frame);
    // Gives the room back to other tunnels, and has to read the size before the entry is erased.
    m_registrationsHeld -= held->second.size();
    m_mapRegistrations.erase(held);
}

bool CExtraction::OnCaptureMessage(const CDataState& state, std::uint64_t number, const CSourceFrames& frames,
                                   const CCaptureTime& time)
{
    ++m_counts.m_messages;
    // One passing frame is enough for the whole message; a frame no longer held counts as not
    // passed.
    const bool picked = m_selection.Picks(state, number, &time, m_pFilter != nullptr && AnyPassed(frames));
    m_counts.m_picked += picked ? 1 : 0;
    if (m_observe)
        m_observe(number, picked, &time);
    if (m_pWriter == nullptr)
        return picked;
    if (picked) {
        WriteTunnel(state);
        WriteFrames(frames);
    } else {
        KeepRegistration(state, frames);
    }
    return picked;
}

bool CExtraction::OnRecordMessage(const CDataState& state, std::uint64_t number, std::string_view time)
{
    ++m_counts.m_messages;
    CCaptureTime read;
    // Text that cannot be read as a time is treated like a missing one, and both the selection and
    // the observer get null.
    const bool hasTime = !time.empty() && ReadEpochText(time, read);
    const bool picked = m_selection.Picks(state, number, hasTime ? &read : nullptr, false);
    m_counts.m_picked += picked ? 1 : 0;
    if (m_observe)
        m_observe(number, picked, hasTime ? &read : nullptr);
    return picked;
}
