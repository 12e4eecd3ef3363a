/*
 * Runs a set of listener clones over one stream of messages. The constructor clones the factory's
 * prototypes and keeps what each clone says it reads, from which the two attribute queries build
 * their ID lists. A clone gets messages only once its Initialize has returned true, so Initialize
 * must come before HandleMessage. Calls that can run a listener's main work go through
 * CallListener with the name of the call.
 */
#include "run/CAnalysis.h"

#include <algorithm>

#include "CDataState.h"
#include "CListenerFactory.h"
#include "IQelDataStateListener.h"
#include "JsonText.h"
#include "ListenerRequirements.h"
#include "run/ListenerCall.h"

CAnalysis::CAnalysis(const CListenerFactory& factory)
{
    for (std::size_t position = 0; position < factory.GetCount(); ++position) {
        IQelDataStateListener* prototype = factory.GetPrototype(position);
        CWorking working;
        CallListener(*prototype, "Clone", [&] { working.m_pInstance.reset(prototype->Clone()); });
        // A prototype that yields no clone is left out, so a position here can be lower than the
        // one in the factory.
        if (!working.m_pInstance)
            continue;
        IQelDataStateListener& instance = *working.m_pInstance;
        CallListener(instance, "GetRequirements",
                     [&] { working.m_pRequirements = instance.GetRequirements(kUnusedListenerArgument); });
        // Quoted once here, since HandleMessage hands out a pointer to this string for every
        // message.
        working.m_strQuotedName = JsonString(instance.GetFactoryInfo().m_strName);
        m_vecWorking.push_back(std::move(working));
    }
}

CAnalysis::~CAnalysis() = default;

template <typename Select> std::vector<std::int32_t> CAnalysis::Union(Select select) const
{
    std::vector<std::int32_t> ids;
    for (const CWorking& working : m_vecWorking)
        if (working.m_pRequirements != nullptr)
            select(*working.m_pRequirements, ids);
    // unique drops only adjacent duplicates, so the sort must come first: 7, 3, 3 becomes 3, 3, 7
    // and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<std::int32_t> CAnalysis::GetValue2Attributes() const
{
    return Union([](const ListenerRequirements& requirements, std::vector<std::int32_t>& ids) {
        ids.insert(ids.end(), requirements.m_setGetValue2Inputs.begin(), requirements.m_setGetValue2Inputs.end());
    });
}

std::vector<std::int32_t> CAnalysis::ReadAttributes() const
{
    return Union([](const ListenerRequirements& requirements, std::vector<std::int32_t>& ids) {
        ids.insert(ids.end(), requirements.m_setInputs.begin(), requirements.m_setInputs.end());
        ids.insert(ids.end(), requirements.m_setGetValue2Inputs.begin(), requirements.m_setGetValue2Inputs.end());
    });
}

void CAnalysis::Initialize(CDataState& state)
{
    for (CWorking& working : m_vecWorking) {
        IQelDataStateListener& instance = *working.m_pInstance;
        CallListener(instance, "Initialize", [&] { working.m_bAccepted = instance.Initialize(&state); });
    }
}

void CAnalysis::Reset()
{
    for (CWorking& working : m_vecWorking) {
        IQelDataStateListener& instance = *working.m_pInstance;
        CallListener(instance, "Reset", [&] { instance.Reset(kUnusedListenerArgument); });
    }
}

void CAnalysis::HandleMessage(CDataState& state, std::vector<CListenerWrites>& writes)
{
    writes.clear();
    for (CWorking& working : m_vecWorking) {
        // A skipped instance gets no entry in `writes`, so entries can't be matched to instances
        // by position.
        if (!working.m_bAccepted)
            continue;
        IQelDataStateListener& instance = *working.m_pInstance;
        CallListener(instance, "OnMessage", [&] { instance.OnMessage(&state); });
        // Field by field: a record built aside and copied whole stalls on the copy.
        CListenerWrites& done = writes.emplace_back();
        done.m_pQuotedName = &working.m_strQuotedName;
        // Each entry holds only where its writes end; they begin at the previous entry's end. Ends
        // of 2, 2 and 5 mean that the second listener wrote nothing and the third wrote entries 2
        // to 4.
        done.m_end = state.WriteLog().size();
    }
}
