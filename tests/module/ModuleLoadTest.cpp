// Loads the plug-in as the host does and checks what its start-up registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CListenerFactory.h"
#include "CModuleLoader.h"
#include "CSchema.h"
#include "IQelDataStateListener.h"
#include "ListenerRequirements.h"
#include "QelHostFunctions.h"

namespace {

// The suite's set-up runs once, before its first test, so the tests share one loaded module, one
// factory and one schema. None of them may depend on a fresh load.
class ModuleLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The module stays loaded for the process, as in the host.
        std::string error;
        ASSERT_TRUE(CModuleLoader::Load(QEL_MODULE_PATH, error)) << error;
    }
    // The factory keeps the prototype, so callers must not delete it, unlike a clone.
    static IQelDataStateListener* Prototype(std::size_t i) { return GetListenerFactory().GetPrototype(i); }
};

// Looking up a name the schema does not know yet gives it the next number, so a new name used in
// any test here changes the schema for the tests after it.
std::int32_t Id(const char* name) { return GetSchema().FindAttributeId(name); }

} // namespace

TEST_F(ModuleLoad, RegistersTwoPrototypesTrackerFirst)
{
    ASSERT_EQ(GetListenerFactory().GetCount(), 2u);
    // The position is part of the check: other tests take index 0 for the tracker and index 1 for
    // the neighbour listener.
    const struct {
        const char* name;
        std::uint64_t flags;
    } expected[] = {{"CListenerPTTSessionTracker", 0x20}, {"CListenerUniqueNborList", 0x80000008ULL}};
    for (std::size_t i = 0; i < 2; ++i) {
        const QelFactoryInfo& info = Prototype(i)->GetFactoryInfo();
        EXPECT_EQ(info.m_strName, expected[i].name);
        EXPECT_EQ(info.m_flags, expected[i].flags);
        // 0x80000008 has bit 31 set. Widened from a signed 32-bit value it would become
        // 0xFFFFFFFF80000008, so the upper half must stay zero.
        EXPECT_EQ(info.m_flags >> 32, 0u);
        EXPECT_EQ(info.m_buildDate, kyQDCConvertCompileDateToDWord(""));
        EXPECT_FALSE(info.m_bFlag);
    }
}

TEST_F(ModuleLoad, ResolvedEveryNameOfBothUnitsInOrder)
{
    // The tracker's first name is resolved first, the neighbour unit's after all of the tracker's.
    EXPECT_LT(Id("ATTR_ID_IP_DIR"), Id("ATTR_ID_GPRS_IP_PROTOCOL"));
    // The last name of the tracker's table against the first of the neighbour unit's, IDs 26 and
    // 27 in the full order checked below.
    EXPECT_LT(Id("ATTR_ID_INTERNET_APPLICATION"), Id("ATTR_ID_ARRAY_NGHBRPNLIST"));
    EXPECT_NE(Id("ATTR_ID_UniqueNeighborList"), kQelNoAttribute);
}

TEST_F(ModuleLoad, AttributeTablesKeepTheirFixedOrder)
{
    // A fresh schema numbers names from 1 in the order of their first lookup, so the IDs read back the order in
    // which the start-up resolved the two units' names.
    const char* const expected[] = {
        "ATTR_ID_IP_DIR",
        "ATTR_ID_GPRS_IP_PROTOCOL",
        "ATTR_ID_INTERNET_PROT_INDICATION",
        "ATTR_ID_APPLAY_SERV_SESS_PROT",
        "ATTR_ID_GPRS_UDP_SESSION",
        "ATTR_ID_APPLAY_SERV_SESS_ID",
        "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID",
        "ATTR_ID_GPRS_UDP_SOURCEPORT",
        "ATTR_ID_GPRS_UDP_DESTINATIONPORT",
        "ATTR_ID_GPRS_IP_SOURCE_ADDRESS",
        "ATTR_ID_GPRS_IP_DEST_ADDRESS",
        "ATTR_ID_A11_PSI",
        "ATTR_ID_A11_MESSAGE_TYPE",
        "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL",
        "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL",
        "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL",
        "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL",
        "ATTR_ID_GRE_KEY",
        "ATTR_ID_NW_SOURCE_ADDRESS",
        "ATTR_ID_NW_DEST_ADDRESS",
        "ATTR_ID_SIP_REQUEST_METHOD_TYPE",
        "ATTR_ID_SIP_RESPONSE_STATUS_CODE",
        "ATTR_ID_SIP_CALL_ID",
        "ATTR_ID_SIP_SESSION_ID",
        "ATTR_SIP_CSEQ",
        "ATTR_ID_INTERNET_APPLICATION",
        "ATTR_ID_ARRAY_NGHBRPNLIST",
        "ATTR_ID_CDMA_MSG_TYPE",
        "ATTR_ID_ARRAY_CDMA_Unique_PN_List",
        "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
        "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN",
        "ATTR_ID_ARRAY_EVDO_Unique_PN_List",
        "ATTR_ID_CDMA1xEVDO_AI_MSG_TYPE",
        "ATTR_ID_CDMA1xEVDO_AI_PROTOCOL_MSG_ID",
        "ATTR_ID_UniqueNeighborList",
    };
    // The index counts from 0 and the IDs from 1, hence i + 1. Two swapped names, or one left out
    // in the middle, shift the numbers and show up here.
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(Id(expected[i]), static_cast<std::int32_t>(i + 1)) << expected[i];
    // The two tables hold 35 names, so ID 36 must have none. This reads by ID and not by name,
    // since a lookup by name would itself add an entry.
    EXPECT_EQ(GetSchema().GetAttributeName(static_cast<std::int32_t>(std::size(expected) + 1)), nullptr)
        << "no name beyond the two tables";
}

TEST_F(ModuleLoad, ClonesCarryFactoryInformationAndAreFresh)
{
    for (std::size_t i = 0; i < 2; ++i) {
        // The caller owns the clone, and the unique_ptr deletes it at the end of each round.
        std::unique_ptr<IQelDataStateListener> clone(Prototype(i)->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone.get(), Prototype(i));
        EXPECT_EQ(clone->GetFactoryInfo().m_strName, Prototype(i)->GetFactoryInfo().m_strName);
        EXPECT_EQ(clone->GetFactoryInfo().m_flags, Prototype(i)->GetFactoryInfo().m_flags);
        // Dereferencing makes typeid compare the dynamic types, so a clone of another listener
        // class fails even if its factory information matches.
        EXPECT_EQ(typeid(*clone), typeid(*Prototype(i)));
    }
}

TEST_F(ModuleLoad, RequirementSetsOfBothListeners)
{
    // The first row is the tracker, the second the neighbour listener, in the order of the
    // prototypes.
    const struct {
        std::size_t inputs, getValue2Inputs, outputs;
    } expected[] = {{20, 4, 5}, {7, 0, 2}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(Prototype(i)->GetFactoryInfo().m_strName);
        std::unique_ptr<IQelDataStateListener> clone(Prototype(i)->Clone());
        ListenerRequirements* requirements = clone->GetRequirements(0);
        ASSERT_NE(requirements, nullptr);
        EXPECT_EQ(requirements->m_setInputs.size(), expected[i].inputs);
        EXPECT_EQ(requirements->m_setGetValue2Inputs.size(), expected[i].getValue2Inputs);
        EXPECT_EQ(requirements->m_setOutputs.size(), expected[i].outputs);
        // Prototype and clone hand out the same object, and the argument, 7 here and 0 above,
        // makes no difference. A change made through one pointer is therefore seen by every
        // holder.
        EXPECT_EQ(Prototype(i)->GetRequirements(7), requirements);
        EXPECT_EQ(clone->GetRequirements(0), requirements);
        EXPECT_EQ(requirements->m_setInputs.size(), expected[i].inputs) << "a later call inserted";
    }
    const ListenerRequirements* tracker = Prototype(0)->GetRequirements(0);
    EXPECT_EQ(tracker->m_setInputs.count(Id("ATTR_ID_IP_DIR")), 1u);
    EXPECT_EQ(tracker->m_setOutputs.count(Id("ATTR_ID_IP_DIR")), 0u);
    // Compares the whole set, so a fifth ID fails as well as a missing one. The order in which the
    // names are written does not matter, because std::set sorts the IDs.
    EXPECT_EQ(tracker->m_setGetValue2Inputs,
              (std::set<std::int32_t>{Id("ATTR_ID_SIP_REQUEST_METHOD_TYPE"), Id("ATTR_SIP_CSEQ"),
                                      Id("ATTR_ID_SIP_RESPONSE_STATUS_CODE"), Id("ATTR_ID_SIP_SESSION_ID")}));
    const ListenerRequirements* neighbours = Prototype(1)->GetRequirements(0);
    EXPECT_EQ(neighbours->m_setOutputs, (std::set<std::int32_t>{Id("ATTR_ID_ARRAY_CDMA_Unique_PN_List"),
                                                                Id("ATTR_ID_ARRAY_EVDO_Unique_PN_List")}));
}
