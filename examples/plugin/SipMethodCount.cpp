// A listener plug-in of one's own: counts the SIP requests of each method in an
// analysis and writes, with every request, how many of its method came so far
// ("SIP_INVITE_COUNT": 2). It uses only the installed host interface.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PacketDataCodes.h"
#include "QelHost.h"

namespace {

// One count per method with a row in kSipMethods, then one for every other method.
constexpr std::size_t kOtherMethod = std::size(kSipMethods);
using CMethodCounts = std::array<std::int64_t, kOtherMethod + 1>;

// Attribute IDs, resolved from the host's schema when the module loads.
struct CSipCountIds {
    std::int32_t m_method = 0;
    std::int32_t m_statusCode = 0;
    std::array<std::int32_t, kOtherMethod + 1> m_counts{};
};
CSipCountIds sipCountIds;

std::size_t MethodSlot(std::uint32_t code)
{
    for (std::size_t slot = 0; slot < kOtherMethod; ++slot)
        if (kSipMethods[slot].m_code == code)
            return slot;
    return kOtherMethod;
}

class CListenerSipMethodCount : public IQelDataStateListener {
public:
    IQelDataStateListener* Clone() override
    {
        auto* clone = new CListenerSipMethodCount();
        clone->SetFactoryInfo(this);
        return clone;
    }

    bool Initialize(IQelDataState*) override
    {
        m_counts.fill(0);
        return true;
    }

    void OnMessage(IQelDataState* state) override
    {
        // Responses carry their request's method too; only requests are counted.
        if (state->GetValue(sipCountIds.m_statusCode, 0, kQelBoundAll).IsPresent())
            return;
        const QelRetVal method = state->GetValue(sipCountIds.m_method, 0, kQelBoundAll);
        if (!method.IsPresent())
            return;
        const std::size_t slot = MethodSlot(static_cast<std::uint32_t>(method));
        state->SetValueI64(sipCountIds.m_counts[slot], ++m_counts[slot], 0, kQelBoundAll, 0);
    }

    void Reset(std::int32_t) override { m_counts.fill(0); }

    ListenerRequirements* GetRequirements(std::int32_t) override
    {
        static ListenerRequirements requirements;
        if (requirements.m_setInputs.empty()) {
            requirements.m_setInputs = {sipCountIds.m_method, sipCountIds.m_statusCode};
            requirements.m_setOutputs.insert(sipCountIds.m_counts.begin(), sipCountIds.m_counts.end());
        }
        return &requirements;
    }

private:
    CMethodCounts m_counts{};
};

// Loading the module is its whole interface: this object's construction resolves
// the IDs and hands one prototype to the host's factory, which owns it from then on.
struct CRegistration {
    CRegistration()
    {
        IQelSchemaAccessor2* schema = GetSchemaDefsDynamic();
        sipCountIds.m_method = schema->GetAttributeId("ATTR_ID_SIP_REQUEST_METHOD_TYPE");
        sipCountIds.m_statusCode = schema->GetAttributeId("ATTR_ID_SIP_RESPONSE_STATUS_CODE");
        for (std::size_t slot = 0; slot < kOtherMethod; ++slot) {
            const std::string name = "SIP_" + std::string(kSipMethods[slot].m_name) + "_COUNT";
            sipCountIds.m_counts[slot] = schema->GetAttributeId(name.c_str());
        }
        sipCountIds.m_counts[kOtherMethod] = schema->GetAttributeId("SIP_OTHER_COUNT");

        auto* prototype = new CListenerSipMethodCount();
        prototype->SetFactoryInfo("CListenerSipMethodCount", 0, kyQDCConvertCompileDateToDWord(__DATE__), false);
        GetListenerFactory().AddToFactory(prototype);
    }
};
const CRegistration registration;

} // namespace
