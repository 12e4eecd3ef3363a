// The neighbour listener's input-ID and output-ID lists, read back from its attribute table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NeighbourAttributes.h"

namespace {

// Copies the table's C strings into std::string, so that the comparisons below go by text;
// comparing const char* elements would compare pointers.
template <std::size_t Count> std::vector<std::string> Names(const std::array<const char*, Count>& names)
{
    return {names.begin(), names.end()};
}

} // namespace

TEST(NeighbourAttributeLists, InListOrder)
{
    // Vector equality checks length and position as well as content, so a name that is added,
    // dropped or moved in the table fails here.
    EXPECT_EQ(
        Names(CNeighbourAttributeTable::kInputNames),
        (std::vector<std::string>{"ATTR_ID_ARRAY_NGHBRPNLIST", "ATTR_ID_CDMA_MSG_TYPE",
                                  "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
                                  "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN", "ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE",
                                  "ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID", "ATTR_ID_UniqueNeighborList"}));
    EXPECT_EQ(Names(CNeighbourAttributeTable::kOutputNames),
              (std::vector<std::string>{"ATTR_ID_ARRAY_CDMA_Unique_PN_List", "ATTR_ID_ARRAY_EVDO_Unique_PN_List"}));
    // The 0u keeps both sides of the comparison unsigned.
    EXPECT_EQ(CNeighbourAttributeTable::kGetValue2InsertCount, 0u);
}
