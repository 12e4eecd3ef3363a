// The first pass of a selection that needs to know how calls end (--state, --with-tunnel):
// from the session report's dialogues as they are written, it learns the messages of
// those that ended in a selected state, and the tunnel and time span of each selected
// call. A call is selected when its state is one selected (or none is given) and the
// rest of the selection picks one of its messages.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "CSipReport.h"
#include "DialogueStates.h"
#include "capture/CaptureTime.h"

class CExtraction;
class CLearntCalls;
class CSelection;
class CSessionReport;

class CCallLearner {
public:
    // `selection` names the states and the widening; what is learnt goes to `learnt`.
    CCallLearner(const CSelection& selection, CLearntCalls& learnt);

    // Listens to the report's dialogues and messages and to the first pass's verdicts.
    void Attach(CSessionReport& report, CExtraction& extraction);
    // After the pass: readies what was learnt for the second.
    void Finish();

private:
    struct CCall {
        std::vector<std::uint64_t> m_vecMessages;
        bool m_bPicked = false;
        bool m_bTimed = false;
        CCaptureTime m_first, m_last;
    };

    void OnVerdict(std::uint64_t number, bool picked, const CCaptureTime* time);
    void OnMessage(const CSipReport::CDialogue& dialogue, const CSipReport::CMessage& message);
    void OnDialogue(const CSipReport::CDialogue& dialogue);

    CLearntCalls& m_learnt;
    bool m_states[kWrittenStateCount] = {};
    bool m_bByState = false;
    bool m_bWidens = false;
    // Dialogues not yet written, by their number.
    std::unordered_map<std::uint64_t, CCall> m_mapLive;
    // The verdict on the message at hand, which the report then places in its dialogue.
    std::uint64_t m_verdictNumber = 0;
    bool m_bVerdictPicked = false;
    bool m_bVerdictTimed = false;
    CCaptureTime m_verdictTime;
};
