/*
 * Checks CSchema, which maps attribute names to IDs and back, and CListenerFactory, which holds
 * listener prototypes. GetAttributeId gives an unknown name the next ID, Seed fixes an ID
 * beforehand, and Alias lets a second name lead to an existing one. The factory owns what is added
 * to it and deletes it at its end, while a clone belongs to the caller.
 */
#include <gtest/gtest.h>

#include "CListenerFactory.h"
#include "CSchema.h"
#include "IQelDataStateListener.h"
#include "ListenerRequirements.h"

TEST(Schema, DynamicIdsFromOneStableAndNamed)
{
    CSchema schema;
    EXPECT_EQ(schema.GetAttributeId("A"), 1);
    EXPECT_EQ(schema.GetAttributeId("B"), 2);
    EXPECT_EQ(schema.GetAttributeId("A"), 1);
    // Empty and null names are refused without using up an ID: 3 still has no name below.
    EXPECT_EQ(schema.GetAttributeId(""), -1);
    EXPECT_EQ(schema.GetAttributeId(nullptr), -1);
    EXPECT_STREQ(schema.GetAttributeName(2), "B");
    EXPECT_EQ(schema.GetAttributeName(3), nullptr);
    // FindAttributeId only looks up and assigns nothing.
    EXPECT_EQ(schema.FindAttributeId("C"), kQelNoAttribute);
}

TEST(Schema, SeedsAndAliases)
{
    CSchema schema;
    EXPECT_TRUE(schema.Seed("X", 10));
    // Neither an ID nor a name can be seeded twice.
    EXPECT_FALSE(schema.Seed("Y", 10));
    EXPECT_FALSE(schema.Seed("X", 11));
    EXPECT_EQ(schema.GetAttributeId("X"), 10);
    // Numbering continues after the seeded 10, and the refused seed did not use up 11.
    EXPECT_EQ(schema.GetAttributeId("Z"), 11);
    EXPECT_TRUE(schema.Alias("W", "X"));
    EXPECT_EQ(schema.GetAttributeId("W"), 10);
    // The ID keeps its first name; the alias leads only from name to ID.
    EXPECT_STREQ(schema.GetAttributeName(10), "X");
    EXPECT_FALSE(schema.Alias("W", "Z"));
}

TEST(Schema, KnowsTheArrayAttributes)
{
    CSchema schema;
    EXPECT_TRUE(schema.IsArray(schema.GetAttributeId("ATTR_ID_ARRAY_CDMA_Unique_PN_List")));
    EXPECT_TRUE(schema.IsArray(schema.GetAttributeId("ATTR_ID_ARRAY_EVDO_Unique_PN_List")));
    const std::int32_t scalar = schema.GetAttributeId("ATTR_ID_IP_DIR");
    EXPECT_FALSE(schema.IsArray(scalar));
    schema.MarkArray(scalar);
    EXPECT_TRUE(schema.IsArray(scalar));
}

TEST(Schema, ProcessAccessorIsTheProcessSchema)
{
    EXPECT_EQ(GetSchemaDefsDynamic(), static_cast<IQelSchemaAccessor2*>(&GetSchema()));
}

namespace {

// Counts the probes alive, so the factory test can see when they are deleted.
int liveProbes = 0;

class CProbeListener : public IQelDataStateListener {
public:
    CProbeListener() { ++liveProbes; }
    ~CProbeListener() override { --liveProbes; }
    IQelDataStateListener* Clone() override
    {
        auto* copy = new CProbeListener;
        // A new probe has no factory data of its own, so the clone takes it from its prototype.
        copy->SetFactoryInfo(this);
        return copy;
    }
    bool Initialize(IQelDataState*) override { return true; }
    void OnMessage(IQelDataState*) override {}
    void Reset(std::int32_t) override {}
    ListenerRequirements* GetRequirements(std::int32_t) override { return nullptr; }
};

} // namespace

TEST(Factory, KeepsPrototypesInOrderAndDeletesThem)
{
    {
        CListenerFactory factory;
        auto* first = new CProbeListener;
        first->SetFactoryInfo("first", 0x80000008ULL, 20261221, true);
        factory.AddToFactory(first);
        factory.AddToFactory(new CProbeListener);
        // A null prototype is ignored, so the count stays at 2.
        factory.AddToFactory(nullptr);
        ASSERT_EQ(factory.GetCount(), 2u);
        EXPECT_EQ(factory.GetPrototype(0), first);
        EXPECT_EQ(factory.GetPrototype(2), nullptr);
        const QelFactoryInfo& info = first->GetFactoryInfo();
        EXPECT_EQ(info.m_strName, "first");
        EXPECT_EQ(info.m_flags, 0x80000008ULL);
        EXPECT_EQ(info.m_buildDate, 20261221u);
        EXPECT_TRUE(info.m_bFlag);

        IQelDataStateListener* clone = first->Clone();
        EXPECT_EQ(clone->GetFactoryInfo().m_strName, "first");
        EXPECT_EQ(clone->GetFactoryInfo().m_flags, 0x80000008ULL);
        delete clone;
        // The clone is gone and both prototypes remain; the end of the block destroys the factory
        // and brings the count to 0.
        EXPECT_EQ(liveProbes, 2);
    }
    EXPECT_EQ(liveProbes, 0);
}

TEST(Requirements, ConstructedEmpty)
{
    ListenerRequirements requirements;
    EXPECT_TRUE(requirements.m_setInputs.empty());
    EXPECT_TRUE(requirements.m_setGetValue2Inputs.empty());
    EXPECT_TRUE(requirements.m_setOutputs.empty());
}
