// A neighbour listener instance and a data state, with helpers to feed PN lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CListenerUniqueNborList.h"
#include "MessageBuilder.h"
#include "UniquePnLists.h"

namespace qeltest {

constexpr std::int32_t kCdmaNeighbourList = 0x100703;
constexpr const char* kCdmaOut = "ATTR_ID_ARRAY_CDMA_Unique_PN_List";
constexpr const char* kEvdoOut = "ATTR_ID_ARRAY_EVDO_Unique_PN_List";

class NeighbourTest : public ::testing::Test {
protected:
    void SetUp() override { m_listener.Reset(0); }

    // A CDMA neighbour-list message carrying `pns`, handled; returns what was published.
    std::vector<std::int64_t> SendCdma(const std::vector<std::uint16_t>& pns)
    {
        Fill(m_state, {{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(kCdmaNeighbourList)}});
        PutArray(m_state, "ATTR_ID_ARRAY_NGHBRPNLIST", pns);
        m_listener.OnMessage(&m_state);
        return WrittenValues(m_state, kCdmaOut);
    }

    // An EV-DO route-update message carrying `pns`, handled; returns what was published.
    std::vector<std::int64_t> SendEvdo(const std::vector<std::uint16_t>& pns)
    {
        Fill(m_state, {{"ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE", QelMakeI32(4217)},
                       {"ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", QelMakeI32(3588)}});
        PutArray(m_state, "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN", pns);
        m_listener.OnMessage(&m_state);
        return WrittenValues(m_state, kEvdoOut);
    }

    static std::vector<std::int64_t> Cdma()
    {
        const CUniquePnList& list = NeighbourLists().cdmaUniquePns;
        return {list.begin(), list.end()};
    }
    static std::vector<std::int64_t> Evdo()
    {
        const CUniquePnList& list = NeighbourLists().evdoUniquePns;
        return {list.begin(), list.end()};
    }

    CListenerUniqueNborList m_listener;
    CDataState m_state;
};

// PNs first, first+1, ..., first+count-1.
inline std::vector<std::uint16_t> Range(std::uint16_t first, std::uint16_t count)
{
    std::vector<std::uint16_t> pns;
    for (std::uint16_t i = 0; i < count; ++i)
        pns.push_back(static_cast<std::uint16_t>(first + i));
    return pns;
}

inline std::vector<std::int64_t> AsValues(const std::vector<std::uint16_t>& pns) { return {pns.begin(), pns.end()}; }

} // namespace qeltest
