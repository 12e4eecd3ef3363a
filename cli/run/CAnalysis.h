// The working instances of one analysis: one clone of every registered
// prototype, in factory order, made at the start and destroyed at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/IResultWriter.h"

class CDataState;
class CListenerFactory;
class IQelDataStateListener;
struct ListenerRequirements;

class CAnalysis {
public:
    explicit CAnalysis(const CListenerFactory& factory);
    ~CAnalysis();
    CAnalysis(const CAnalysis&) = delete;
    CAnalysis& operator=(const CAnalysis&) = delete;

    // Every attribute that some instance reads through GetValue2.
    std::vector<std::int32_t> GetValue2Attributes() const;
    // Every attribute that some instance reads, by any means.
    std::vector<std::int32_t> ReadAttributes() const;

    // Initialize on every instance; an instance that declines gets no messages until it accepts again.
    void Initialize(CDataState& state);
    // Reset on every instance.
    void Reset();
    // OnMessage on every accepting instance, in factory order; `writes` tells who wrote what.
    void HandleMessage(CDataState& state, std::vector<CListenerWrites>& writes);

private:
    // The distinct IDs of the instances' sets that `select` picks, in ascending order.
    template <typename Select> std::vector<std::int32_t> Union(Select select) const;

    struct CWorking {
        std::unique_ptr<IQelDataStateListener> m_pInstance;
        const ListenerRequirements* m_pRequirements;
        std::string m_strQuotedName;
        bool m_bAccepted = false;
    };

    std::vector<CWorking> m_vecWorking;
};
