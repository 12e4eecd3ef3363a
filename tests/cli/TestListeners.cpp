// A plug-in for qelhost's tests: registers three small listeners at load.
//
// "CListenerTestCopy": copies TEST_IN to TEST_OUT (i64), counts the messages
//   since the last accepting Initialize or Reset in TEST_COUNT (u16), copies the
//   array TEST_PNS into "ATTR_ID_ARRAY_CDMA_Unique_PN_List" (u16 elements), and
//   throws while handling a message that holds TEST_THROW.
// "CListenerTestGate": declines Initialize when TEST_DECLINE is present and not
//   0; writes TEST_SEEN = 1 (u8) for every message, and TEST_OUT = TEST_OVERWRITE
//   when that is present, after CListenerTestCopy's write.
// "CListenerTestCarry": reads TEST_CARRIED and TEST_OUT through GetValue2 and
//   writes what it finds to TEST_CARRIED_SEEN and TEST_OUT_SEEN (i64).
#include <cstdint>
#include <stdexcept>

#include "QelHost.h"

namespace {

constexpr std::int32_t kBound = kQelBoundAll;
constexpr std::int32_t kPnCapacity = 20;

std::int32_t Id(const char* name) { return GetSchemaDefsDynamic()->GetAttributeId(name); }

// Every name is resolved once, at first use, in this order.
struct CTestIds {
    std::int32_t m_in = Id("TEST_IN");
    std::int32_t m_pns = Id("TEST_PNS");
    std::int32_t m_throw = Id("TEST_THROW");
    std::int32_t m_out = Id("TEST_OUT");
    std::int32_t m_count = Id("TEST_COUNT");
    std::int32_t m_pnList = Id("ATTR_ID_ARRAY_CDMA_Unique_PN_List");
    std::int32_t m_decline = Id("TEST_DECLINE");
    std::int32_t m_overwrite = Id("TEST_OVERWRITE");
    std::int32_t m_seen = Id("TEST_SEEN");
    std::int32_t m_callId = Id("ATTR_ID_SIP_CALL_ID");
    std::int32_t m_carried = Id("TEST_CARRIED");
    std::int32_t m_carriedSeen = Id("TEST_CARRIED_SEEN");
    std::int32_t m_outSeen = Id("TEST_OUT_SEEN");
};

const CTestIds& Ids()
{
    static const CTestIds ids;
    return ids;
}

// Clone, registration and the requirement record, the same for every test listener.
template <typename Listener> class CTestListener : public IQelDataStateListener {
public:
    IQelDataStateListener* Clone() override
    {
        auto* clone = new Listener();
        clone->SetFactoryInfo(this);
        return clone;
    }
    ListenerRequirements* GetRequirements(std::int32_t) override
    {
        static ListenerRequirements requirements;
        if (requirements.m_setInputs.empty())
            Listener::FillRequirements(requirements);
        return &requirements;
    }
    void Reset(std::int32_t) override {}
};

template <typename Listener> struct CTestRegistrar {
    CTestRegistrar(const char* name, std::uint64_t flags)
    {
        auto* prototype = new Listener();
        prototype->SetFactoryInfo(name, flags, kyQDCConvertCompileDateToDWord(""), false);
        GetListenerFactory().AddToFactory(prototype);
    }
};

class CListenerTestCopy : public CTestListener<CListenerTestCopy> {
public:
    static void FillRequirements(ListenerRequirements& requirements)
    {
        requirements.m_setInputs = {Ids().m_in, Ids().m_pns, Ids().m_throw};
        requirements.m_setOutputs = {Ids().m_out, Ids().m_count, Ids().m_pnList};
    }
    bool Initialize(IQelDataState*) override
    {
        m_count = 0;
        return true;
    }
    void Reset(std::int32_t) override { m_count = 0; }
    void OnMessage(IQelDataState* state) override
    {
        if (state->GetValue(Ids().m_throw, 0, kBound).IsPresent())
            throw std::runtime_error("TEST_THROW seen");
        const QelRetVal in = state->GetValue(Ids().m_in, 0, kBound);
        if (in.IsPresent())
            state->SetValueI64(Ids().m_out, static_cast<std::int64_t>(in), 0, kBound, 0);
        state->SetValueU16(Ids().m_count, ++m_count, 0, kBound, 0);
        QelRetVal pns[kPnCapacity];
        std::uint32_t count = 0;
        state->GetValueArray(Ids().m_pns, pns, kPnCapacity, count, kBound);
        for (std::uint32_t i = 0; i < count; ++i)
            state->SetValueU16(Ids().m_pnList, static_cast<std::uint16_t>(pns[i]), static_cast<std::int32_t>(i), kBound,
                               0);
    }

private:
    std::uint16_t m_count = 0;
};

class CListenerTestGate : public CTestListener<CListenerTestGate> {
public:
    static void FillRequirements(ListenerRequirements& requirements)
    {
        requirements.m_setInputs = {Ids().m_decline, Ids().m_overwrite};
        requirements.m_setOutputs = {Ids().m_seen, Ids().m_out};
    }
    bool Initialize(IQelDataState* state) override
    {
        const QelRetVal decline = state->GetValue(Ids().m_decline, 0, kBound);
        return !decline.IsPresent() || static_cast<std::int64_t>(decline) == 0;
    }
    void OnMessage(IQelDataState* state) override
    {
        state->SetValueU8(Ids().m_seen, 1, 0, kBound, 0);
        const QelRetVal overwrite = state->GetValue(Ids().m_overwrite, 0, kBound);
        if (overwrite.IsPresent())
            state->SetValueI64(Ids().m_out, static_cast<std::int64_t>(overwrite), 0, kBound, 0);
    }
};

class CListenerTestCarry : public CTestListener<CListenerTestCarry> {
public:
    static void FillRequirements(ListenerRequirements& requirements)
    {
        requirements.m_setInputs = {Ids().m_callId};
        requirements.m_setGetValue2Inputs = {Ids().m_carried, Ids().m_out};
        requirements.m_setOutputs = {Ids().m_carriedSeen, Ids().m_outSeen};
    }
    bool Initialize(IQelDataState*) override { return true; }
    void OnMessage(IQelDataState* state) override
    {
        Echo(state, Ids().m_carried, Ids().m_carriedSeen);
        Echo(state, Ids().m_out, Ids().m_outSeen);
    }

private:
    static void Echo(IQelDataState* state, std::int32_t from, std::int32_t to)
    {
        const QelRetVal value = state->GetValue2(from, 0, kBound);
        if (value.IsPresent())
            state->SetValueI64(to, static_cast<std::int64_t>(value), 0, kBound, 0);
    }
};

const CTestRegistrar<CListenerTestCopy> copyRegistrar("CListenerTestCopy", 0x1);
const CTestRegistrar<CListenerTestGate> gateRegistrar("CListenerTestGate", 0x8000000000000002ULL);
const CTestRegistrar<CListenerTestCarry> carryRegistrar("CListenerTestCarry", 0x4);

} // namespace
