// Drives both listeners with messages built from the fuzz input: attributes
// drawn from their requirement sets, of any kind, status, array length and
// value, with occasional initialize and reset records. After every message the
// unique lists hold at most 20 distinct PNs, every written list equals its
// list, and every direction written is 1 or 2.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDataState.h"
#include "CListenerFactory.h"
#include "CSchema.h"
#include "IQelDataStateListener.h"
#include "ListenerRequirements.h"
#include "QelRetValAccess.h"
#include "UniquePnLists.h"

namespace {

constexpr int kMaxMessages = 64;
constexpr int kMaxAttributes = 16;
// Larger than the 20 PNs a unique list may hold, so a single array can offer more distinct values
// than fit.
constexpr int kMaxElements = 24;

// Built once per process and shared by all inputs. The attribute IDs are the pool messages draw
// from; the three named IDs tell CheckInvariants which entries of the write log to compare.
struct CHarness {
    std::vector<std::unique_ptr<IQelDataStateListener>> m_listeners;
    std::vector<std::int32_t> m_attributeIds;
    std::int32_t m_ipDir;
    std::int32_t m_cdmaList;
    std::int32_t m_evdoList;

    CHarness()
    {
        CListenerFactory& factory = GetListenerFactory();
        for (std::size_t i = 0; i < factory.GetCount(); ++i) {
            m_listeners.emplace_back(factory.GetPrototype(i)->Clone());
            const ListenerRequirements* r = m_listeners.back()->GetRequirements(0);
            // Outputs are pooled too, so a message can arrive already holding values in attributes
            // the listeners write.
            for (const auto* set : {&r->m_setInputs, &r->m_setGetValue2Inputs, &r->m_setOutputs})
                m_attributeIds.insert(m_attributeIds.end(), set->begin(), set->end());
        }
        // Listeners may name the same attribute, and std::unique drops only adjacent repeats, so
        // the IDs are sorted by number first.
        std::sort(m_attributeIds.begin(), m_attributeIds.end());
        m_attributeIds.erase(std::unique(m_attributeIds.begin(), m_attributeIds.end()), m_attributeIds.end());
        // By name, so that an input picks the same attribute whatever order the IDs were
        // assigned in (fuzz/make_seeds.py encodes the recordings by that order).
        std::sort(m_attributeIds.begin(), m_attributeIds.end(), [](std::int32_t left, std::int32_t right) {
            return std::string_view(GetSchema().GetAttributeName(left)) <
                   std::string_view(GetSchema().GetAttributeName(right));
        });
        m_ipDir = GetSchema().FindAttributeId("ATTR_ID_IP_DIR");
        m_cdmaList = GetSchema().FindAttributeId("ATTR_ID_ARRAY_CDMA_Unique_PN_List");
        m_evdoList = GetSchema().FindAttributeId("ATTR_ID_ARRAY_EVDO_Unique_PN_List");
    }
};

QelRetVal DrawRecord(FuzzedDataProvider& in)
{
    const auto kind = in.ConsumeIntegralInRange<std::uint32_t>(0, 13);
    const std::int32_t status = in.ConsumeBool() ? kQelStatusOk : in.PickValueInArray({kQelStatusAbsent, 1, -1});
    if (kind == kQelTypeText)
        return QelRetValAccess::MakeText(in.ConsumeRandomLengthString(24).c_str(), status);
    // Small values are the interesting ones: message types, indications, PNs, directions.
    const std::uint64_t bits =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 24) : in.ConsumeIntegral<std::uint64_t>();
    return QelRetValAccess::MakeNumeric(kind, bits, status);
}

void FillMessage(FuzzedDataProvider& in, const CHarness& harness, CDataState& state)
{
    state.Clear();
    const int attributes = in.ConsumeIntegralInRange(0, kMaxAttributes);
    for (int a = 0; a < attributes; ++a) {
        // The range is inclusive, hence size() - 1; an empty pool would wrap that around to a huge
        // index.
        const std::int32_t id =
            harness.m_attributeIds[in.ConsumeIntegralInRange<std::size_t>(0, harness.m_attributeIds.size() - 1)];
        // Half the draws give one element, the rest 0 to 24. Zero puts nothing, and it is also
        // what exhausted input yields, so a message cut short ends quickly.
        const int elements = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(0, kMaxElements);
        for (int e = 0; e < elements; ++e)
            state.Put(id, e, DrawRecord(in));
    }
}

// Unlike assert, this still aborts when NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckList(const CUniquePnList& list, const CDataState& state, std::int32_t outputId)
{
    Check(list.Size() <= kMaxUniquePns);
    std::vector<std::uint16_t> sorted(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end());
    // Sorting brings equal PNs together: 5, 9, 5 becomes 5, 5, 9 and the adjacent pair fails the
    // check.
    Check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    std::vector<std::uint16_t> written;
    for (const CWriteLogEntry& e : state.WriteLog())
        if (e.m_attributeId == outputId) {
            // Entries must come in element order without gaps: the first at index 0, the next at
            // 1, and so on.
            Check(e.m_index == static_cast<std::int32_t>(written.size()));
            written.push_back(static_cast<std::uint16_t>(e.m_record));
        }
    // A message that writes no list passes. Once one element is written, the whole list must be,
    // since the four-iterator std::equal compares lengths as well as values.
    Check(written.empty() || std::equal(written.begin(), written.end(), list.begin(), list.end()));
}

void CheckInvariants(const CHarness& harness, const CDataState& state)
{
    CheckList(NeighbourLists().cdmaUniquePns, state, harness.m_cdmaList);
    CheckList(NeighbourLists().evdoUniquePns, state, harness.m_evdoList);
    for (const CWriteLogEntry& e : state.WriteLog())
        if (e.m_attributeId == harness.m_ipDir) {
            const auto direction = static_cast<std::uint8_t>(e.m_record);
            Check(direction == 1 || direction == 2);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Listeners and data state outlive a single input, so the listeners are reset below before the
    // first message and FillMessage clears the state before each one.
    static CHarness harness;
    static CDataState state;
    FuzzedDataProvider in(data, size);

    // One flag per listener: a false result from Initialize withholds messages from that listener
    // until a later Initialize returns true. Reset leaves the flag alone.
    std::vector<bool> taking(harness.m_listeners.size(), true);
    for (auto& listener : harness.m_listeners)
        listener->Reset(0);
    for (int m = 0; m < kMaxMessages && in.remaining_bytes() > 0; ++m) {
        // Of the 16 values, 14 initializes, 15 resets and 0 to 13 deliver a message; all listeners
        // get the same choice.
        const auto record = in.ConsumeIntegralInRange(0, 15);
        FillMessage(in, harness, state);
        for (std::size_t i = 0; i < harness.m_listeners.size(); ++i) {
            IQelDataStateListener& listener = *harness.m_listeners[i];
            if (record == 14)
                taking[i] = listener.Initialize(&state);
            else if (record == 15)
                listener.Reset(0);
            else if (taking[i])
                listener.OnMessage(&state);
        }
        // Runs after initialize and reset records too, as the unique lists must hold their limits
        // then as well.
        CheckInvariants(harness, state);
    }
    return 0;
}
