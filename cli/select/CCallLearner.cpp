/*
 * Gathers, per dialogue, the message numbers, whether one was picked and the time span, and turns
 * them into learnt messages and tunnels once the dialogue is written. The extraction's verdict on
 * a message must arrive before the report's record of it, since only the latest verdict is kept.
 * Finish comes after the pass and seals the result.
 */
#include "CCallLearner.h"

#include "CExtraction.h"
#include "CLearntCalls.h"
#include "CSelection.h"
#include "CSessionReport.h"

CCallLearner::CCallLearner(const CSelection& selection, CLearntCalls& learnt)
    : m_learnt(learnt), m_bWidens(selection.WidensToTunnels())
{
    for (const std::string& name : selection.States()) {
        EWrittenState state = EWrittenState::kSetup;
        // The command line let through only the report's own names.
        if (FindWrittenState(name, state)) {
            m_states[static_cast<std::size_t>(state)] = true;
            m_bByState = true;
        }
    }
}

void CCallLearner::Attach(CSessionReport& report, CExtraction& extraction)
{
    // The callbacks hold this object's address, so it must outlive their use by the extraction and
    // the report.
    extraction.Observe(
        [this](std::uint64_t number, bool picked, const CCaptureTime* time) { OnVerdict(number, picked, time); });
    report.OnSipMessageWritten([this](const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message) {
        OnMessage(dialogue, message);
    });
    report.OnDialogueWritten([this](const CSipReport::CDialogue& dialogue) { OnDialogue(dialogue); });
}

void CCallLearner::Finish()
{
    // Dialogues that were not written by now have no known end, so they are dropped and add
    // nothing.
    m_mapLive.clear();
    m_learnt.Seal();
}

void CCallLearner::OnVerdict(std::uint64_t number, bool picked, const CCaptureTime* time)
{
    m_verdictNumber = number;
    m_bVerdictPicked = picked;
    m_bVerdictTimed = time != nullptr && time->m_bKnown;
    if (m_bVerdictTimed)
        m_verdictTime = *time;
}

void CCallLearner::OnMessage(const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message)
{
    CCall& call = m_mapLive[dialogue.m_number];
    call.m_vecMessages.push_back(message.m_number);
    // The report writes a message's record while it handles it, right after its verdict.
    if (message.m_number != m_verdictNumber)
        return;
    call.m_bPicked = call.m_bPicked || m_bVerdictPicked;
    if (!m_bVerdictTimed)
        return;
    // Inputs need not be in time order: the span runs from the earliest to the latest.
    if (!call.m_bTimed || CaptureTimeBefore(m_verdictTime, call.m_first))
        call.m_first = m_verdictTime;
    // Messages timed 10, 7 and 12 give a span from 7 to 12; those without a time leave it
    // unchanged.
    if (!call.m_bTimed || CaptureTimeBefore(call.m_last, m_verdictTime))
        call.m_last = m_verdictTime;
    call.m_bTimed = true;
}

void CCallLearner::OnDialogue(const CSipReport::CDialogue& dialogue)
{
    const auto found = m_mapLive.find(dialogue.m_number);
    if (found == m_mapLive.end())
        return;
    const CCall& call = found->second;
    const bool inState = !m_bByState || m_states[static_cast<std::size_t>(WrittenStateOf(dialogue))];
    // Every message of the dialogue is added, picked or not; without a state selection none is.
    if (inState && m_bByState)
        for (const std::uint64_t number : call.m_vecMessages)
            m_learnt.AddMessage(number);
    if (inState && m_bWidens && call.m_bPicked && dialogue.m_tunnel) {
        // With no timed message there is no span to limit the tunnel by, so it is added without
        // one.
        if (call.m_bTimed)
            m_learnt.AddSpan(*dialogue.m_tunnel, call.m_first, call.m_last);
        else
            m_learnt.AddTunnel(*dialogue.m_tunnel);
    }
    m_mapLive.erase(found);
}
