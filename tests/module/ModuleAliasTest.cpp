// When the host's schema gives two names one ID, the requirement sets hold it once.
#include <gtest/gtest.h>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CSchema.h"
#include "IQelDataStateListener.h"
#include "ListenerRequirements.h"

TEST(ModuleAlias, TwoNamesWithOneIdGiveOneEntry)
{
    CSchema& schema = GetSchema();
    // Both aliases must be in place before the module loads, because its start-up resolves the
    // names to IDs and later calls use those.
    ASSERT_TRUE(schema.Alias("ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL", "ATTR_ID_GPRS_IP_SOURCE_ADDRESS"));
    ASSERT_TRUE(schema.Alias("ATTR_ID_ARRAY_EVDO_Unique_PN_List", "ATTR_ID_ARRAY_CDMA_Unique_PN_List"));
    std::string error;
    ASSERT_TRUE(CModuleLoader::Load(QEL_MODULE_PATH, error)) << error;
    ASSERT_EQ(GetListenerFactory().GetCount(), 2u);

    const ListenerRequirements* tracker = GetListenerFactory().GetPrototype(0)->GetRequirements(0);
    // One fewer than the 20 inputs the tracker has without the alias: both names give one ID, and
    // a set holds it once. In the same way the neighbour listener's two outputs become one.
    EXPECT_EQ(tracker->m_setInputs.size(), 19u);
    EXPECT_EQ(tracker->m_setInputs.count(schema.FindAttributeId("ATTR_ID_GPRS_IP_SOURCE_ADDRESS")), 1u);
    const ListenerRequirements* neighbours = GetListenerFactory().GetPrototype(1)->GetRequirements(0);
    EXPECT_EQ(neighbours->m_setOutputs.size(), 1u);
}
