/*
 * Checks how the switch attribute decides whether Initialize accepts, and what that does to the PN
 * lists. An accepted Initialize empties both lists, while a refused one leaves them alone. All
 * listener instances work on the same lists, so a call on one shows up in the others.
 */
#include <memory>

#include "NeighbourFixture.h"

using namespace qeltest;

TEST_F(NeighbourTest, SwitchDecidesWhetherTheListenerTakesPart)
{
    struct Case {
        const char* name;
        bool present;
        QelRetVal value;
        bool accepted;
    };
    // 0x10000 has zero low 16 bits and refuses, whereas 256, zero in 8 bits, accepts. A zero
    // marked absent counts as no switch at all and accepts.
    const Case cases[] = {
        {"absent", false, QelRetVal(), true},
        {"zero", true, QelMakeU8(0), false},
        {"one", true, QelMakeI32(1), true},
        {"0x10000 is zero in 16 bits", true, QelMakeU32(0x10000), false},
        {"256 is not zero in 16 bits", true, QelMakeU16(256), true},
        {"second unsigned 8-bit kind", true, QelRetValAccess::MakeNumeric(kQelTypeUInt8x, 1), true},
        {"text", true, QelRetValAccess::MakeText("1"), false},
        {"present but marked absent", true, QelRetValAccess::MakeNumeric(kQelTypeUInt8, 0, 6002), true},
        {"double 0.5 truncates to zero", true, QelRetValAccess::MakeDouble(0.5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists need entries beforehand, or emptiness afterwards would prove nothing.
        SendCdma({1, 2});
        SendEvdo({3});
        m_state.Clear();
        if (c.present)
            m_state.Put(Id("ATTR_ID_UniqueNeighborList"), 0, c.value);
        EXPECT_EQ(m_listener.Initialize(&m_state), c.accepted);
        EXPECT_EQ(Cdma().empty(), c.accepted);
        EXPECT_EQ(Evdo().empty(), c.accepted);
    }
}

TEST_F(NeighbourTest, InstancesShareTheLists)
{
    std::unique_ptr<IQelDataStateListener> other(m_listener.Clone());
    SendCdma({1, 2});
    CDataState empty;
    EXPECT_TRUE(other->Initialize(&empty));
    // The clone's Initialize removed 1 and 2, so 3 stands alone.
    EXPECT_EQ(SendCdma({3}), (std::vector<std::int64_t>{3}));

    other->Reset(0);
    EXPECT_TRUE(Cdma().empty());

    SendCdma({4});
    m_state.Clear();
    m_state.Put(Id("ATTR_ID_UniqueNeighborList"), 0, QelMakeU8(0));
    EXPECT_FALSE(other->Initialize(&m_state));
    EXPECT_EQ(Cdma(), (std::vector<std::int64_t>{4}));

    other.reset();
    {
        // Constructing and destroying instances must not clear the shared lists.
        CListenerUniqueNborList more[3];
    }
    EXPECT_EQ(Cdma(), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(SendCdma({5}), (std::vector<std::int64_t>{4, 5}));
}
