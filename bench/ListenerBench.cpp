// Each listener's OnMessage on representative messages, against its floor: the
// same data-state reads and writes with no listener logic. Every iteration
// refills the message (both sides pay that); BM_Fill shows its share.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "CAccessRecorder.h"
#include "CListenerPTTSessionTracker.h"
#include "CListenerUniqueNborList.h"
#include "CSchema.h"
#include "QelRetValAccess.h"

namespace {

using CMessage = std::vector<std::pair<std::int32_t, QelRetVal>>;

// Builds messages as lists of attribute IDs and records, then times loops over them: filling the
// state and calling the listener, filling it and replaying the calls a listener made, or filling
// it alone. RegisterAll names and registers the cases during static initialization, before main
// runs. Each case is built inside its benchmark function but outside the timed loop, so each run
// starts with a newly primed listener and priming costs no measured time.
std::int32_t Id(const char* name) { return GetSchema().GetAttributeId(name); }

struct CField {
    const char* m_name;
    QelRetVal m_record;
};

CMessage Message(std::initializer_list<CField> fields)
{
    CMessage message;
    for (const CField& f : fields)
        message.emplace_back(Id(f.m_name), f.m_record);
    return message;
}

// Appends count records under one ID, with values counting up from first: 110 and 20 give 110 to
// 129. As they are adjacent, Fill turns them into elements 0 to 19.
void AddArray(CMessage& message, const char* name, std::uint16_t first, int count)
{
    for (int i = 0; i < count; ++i)
        message.emplace_back(Id(name), QelMakeU16(static_cast<std::uint16_t>(first + i)));
}

void Fill(CDataState& state, const CMessage& message)
{
    state.Clear();
    std::int32_t previous = -1;
    std::int32_t index = 0;
    for (const auto& field : message) {
        // A record with the same ID as the one before it becomes the next element; another ID
        // starts again at 0. IDs 5, 7, 7, 7 get indexes 0, 0, 1, 2. The elements of one array must
        // therefore be adjacent in the message, or a later run would start at element 0 again.
        index = field.first == previous ? index + 1 : 0;
        previous = field.first;
        state.Put(field.first, index, field.second);
    }
}

// Makes the recorded calls in their order. Bound and last argument are the same for every call,
// whatever the listener passed, because CAccess does not hold them.
void Replay(CDataState& state, const std::vector<CAccess>& accesses)
{
    // Array reads pass their recorded capacity together with this buffer, so no replayed read may
    // have a capacity above 20.
    QelRetVal buffer[20];
    for (const CAccess& a : accesses) {
        switch (a.m_kind) {
        case EAccess::SetI16:
            state.SetValueI16(a.m_attributeId, static_cast<std::int16_t>(a.m_value), a.m_index, kQelBoundAll, 0);
            break;
        case EAccess::SetU8:
            state.SetValueU8(a.m_attributeId, static_cast<std::uint8_t>(a.m_value), a.m_index, kQelBoundAll, 0);
            break;
        case EAccess::SetU16:
            state.SetValueU16(a.m_attributeId, static_cast<std::uint16_t>(a.m_value), a.m_index, kQelBoundAll, 0);
            break;
        case EAccess::SetI64:
            state.SetValueI64(a.m_attributeId, a.m_value, a.m_index, kQelBoundAll, 0);
            break;
        case EAccess::Get:
            // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the
            // read.
            benchmark::DoNotOptimize(state.GetValue(a.m_attributeId, a.m_index, kQelBoundAll));
            break;
        case EAccess::Get2:
            benchmark::DoNotOptimize(state.GetValue2(a.m_attributeId, a.m_index, kQelBoundAll));
            break;
        case EAccess::GetArray: {
            std::uint32_t count = 0;
            state.GetValueArray(a.m_attributeId, buffer, a.m_index, count, kQelBoundAll);
            benchmark::DoNotOptimize(count);
            break;
        }
        }
    }
}

// One benchmark case: a listener primed by `warmUp` messages, then handed `message` repeatedly.
struct CCase {
    // Held through the interface so that both listener types fit one case. It also makes CCase
    // move-only, so each run owns its listener.
    std::unique_ptr<IQelDataStateListener> m_listener;
    CMessage m_message;
};

constexpr std::uint32_t kKey = 0x1234;
constexpr std::uint32_t kPcf = 0x0A000001;  // 10.0.0.1
constexpr std::uint32_t kPdsn = 0x0A000002; // 10.0.0.2

// Serves both to prime the tracker and as its case 0. The key and addresses are the constants
// GrePacket uses too, so the registration and the later packets agree on them.
CMessage A11Registration()
{
    return Message({{"ATTR_ID_GPRS_IP_PROTOCOL", QelMakeU8(17)},
                    {"ATTR_ID_A11_MESSAGE_TYPE", QelMakeU8(1)},
                    {"ATTR_ID_A11_PSI", QelMakeU32(kKey)},
                    {"ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL", QelMakeU32(kPcf)},
                    {"ATTR_ID_GPRS_IP_DEST_ADDRESS_UL", QelMakeU32(kPdsn)},
                    {"ATTR_ID_NW_SOURCE_ADDRESS", QelMakeU32(kPcf)},
                    {"ATTR_ID_NW_DEST_ADDRESS", QelMakeU32(kPdsn)},
                    {"ATTR_ID_GPRS_UDP_SOURCEPORT", QelMakeU16(699)},
                    {"ATTR_ID_GPRS_UDP_DESTINATIONPORT", QelMakeU16(699)}});
}

// Uplink goes from kPcf to kPdsn, downlink the other way round; all other common fields stay the
// same. The extra fields follow the common ones.
CMessage GrePacket(std::int16_t indication, bool uplink, std::initializer_list<CField> extra)
{
    CMessage message = Message({{"ATTR_ID_GPRS_IP_PROTOCOL", QelMakeU8(17)},
                                {"ATTR_ID_INTERNET_PROT_INDICATION", QelMakeI16(indication)},
                                {"ATTR_ID_GRE_KEY", QelMakeU32(kKey)},
                                {"ATTR_ID_NW_SOURCE_ADDRESS", QelMakeU32(uplink ? kPcf : kPdsn)},
                                {"ATTR_ID_NW_DEST_ADDRESS", QelMakeU32(uplink ? kPdsn : kPcf)},
                                {"ATTR_ID_GPRS_UDP_SOURCEPORT", QelMakeU16(5060)},
                                {"ATTR_ID_GPRS_UDP_DESTINATIONPORT", QelMakeU16(5060)},
                                {"ATTR_ID_GPRS_UDP_SESSION", QelMakeI64(0x5eed)}});
    CMessage more = Message(extra);
    message.insert(message.end(), more.begin(), more.end());
    return message;
}

CCase TrackerCase(int which)
{
    CCase c{std::make_unique<CListenerPTTSessionTracker>(), {}};
    CDataState state;
    Fill(state, A11Registration());
    c.m_listener->OnMessage(&state);
    switch (which) {
    case 0:
        c.m_message = A11Registration();
        break;
    case 1:
        c.m_message = GrePacket(7, true,
                                {{"ATTR_ID_SIP_CALL_ID", QelRetValAccess::MakeText("a84b4c76e66710@pc33.example.org")},
                                 {"ATTR_ID_SIP_REQUEST_METHOD_TYPE", QelMakeU32(3)}});
        break;
    case 2:
        c.m_message = GrePacket(8, false,
                                {{"ATTR_ID_SIP_REQUEST_METHOD_TYPE", QelMakeU32(3)},
                                 {"ATTR_ID_SIP_RESPONSE_STATUS_CODE", QelMakeU32(200)},
                                 {"ATTR_ID_SIP_SESSION_ID", QelMakeI64(0x123456789)},
                                 {"ATTR_SIP_CSEQ", QelMakeU32(2)}});
        break;
    case 3:
        c.m_message = GrePacket(9, false, {});
        break;
    // Case 4 in the list of names. Protocol 6 is TCP where the other cases carry 17, UDP, and the
    // message has no ports or key.
    default:
        c.m_message = Message({{"ATTR_ID_GPRS_IP_PROTOCOL", QelMakeU8(6)},
                               {"ATTR_ID_NW_SOURCE_ADDRESS", QelMakeU32(kPcf)},
                               {"ATTR_ID_NW_DEST_ADDRESS", QelMakeU32(kPdsn)}});
        break;
    }
    return c;
}

// Indexed by the number given to TrackerCase, so the order must follow its switch, and the loop
// bound in RegisterAll must follow the length.
const char* const kTrackerCaseNames[] = {"A11Registration", "SipInviteIndication7", "Sip200Indication8",
                                         "RtpIndication9", "NonUdp"};

CMessage NeighbourMessage(std::uint16_t first)
{
    CMessage message = Message({{"ATTR_ID_CDMA_MSG_TYPE", QelMakeI32(0x100703)}});
    AddArray(message, "ATTR_ID_ARRAY_NGHBRPNLIST", first, 20);
    return message;
}

CCase NeighbourCase(int which)
{
    CCase c{std::make_unique<CListenerUniqueNborList>(), {}};
    c.m_listener->Reset(0);
    CDataState state;
    // The list is primed with 100 to 119. Case 0 then sends the same values; case 1 sends 110 to
    // 129, of which 110 to 119 are known and 120 to 129 are new.
    Fill(state, NeighbourMessage(100));
    c.m_listener->OnMessage(&state);
    // Without replacements: the list already holds all 20; with: 10 new PNs each time (two alternating halves).
    c.m_message = NeighbourMessage(which == 0 ? 100 : 110);
    return c;
}

const char* const kNeighbourCaseNames[] = {"Full20NoReplacement", "Full20TenReplacements"};

void RunListener(benchmark::State& bench, CCase c)
{
    CDataState state;
    for (auto _ : bench) {
        // Refilled each time because a listener can write to the state; every iteration thus
        // starts from the same message.
        Fill(state, c.m_message);
        c.m_listener->OnMessage(&state);
        // Makes the compiler treat memory as read here, so the writes to the state cannot be
        // optimized away.
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
}

void RunFloor(benchmark::State& bench, CCase c)
{
    CDataState state;
    Fill(state, c.m_message);
    CAccessRecorder recorder(state);
    // The listener runs once, on the first message after priming, and this one sequence of calls
    // is replayed in every iteration. Calls it would make later, with its own state changed, are
    // not part of the floor.
    c.m_listener->OnMessage(&recorder);
    const std::vector<CAccess> accesses = recorder.Accesses();
    for (auto _ : bench) {
        Fill(state, c.m_message);
        Replay(state, accesses);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
    // Reports how many data-state calls one iteration replays.
    bench.counters["accesses"] = static_cast<double>(accesses.size());
}

void RunFill(benchmark::State& bench, CCase c)
{
    CDataState state;
    for (auto _ : bench) {
        Fill(state, c.m_message);
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
}

// The replacement case alternates two halves so every message replaces ten entries.
void RunNeighbourReplacing(benchmark::State& bench, bool floor)
{
    // This message holds 110 to 129 and the other one 100 to 119. They share 110 to 119, so each
    // switch brings ten values the previous message did not have.
    CCase c = NeighbourCase(1);
    const CMessage other = NeighbourMessage(100);
    CDataState state;
    std::vector<CAccess> accesses;
    if (floor) {
        Fill(state, c.m_message);
        CAccessRecorder recorder(state);
        c.m_listener->OnMessage(&recorder);
        accesses = recorder.Accesses();
    }
    // Starts with the 110 message, because priming has just sent 100 to 119; starting with the
    // other would bring nothing new in the first iteration.
    bool flip = false;
    for (auto _ : bench) {
        Fill(state, flip ? other : c.m_message);
        if (floor)
            Replay(state, accesses);
        else
            c.m_listener->OnMessage(&state);
        flip = !flip;
        benchmark::ClobberMemory();
    }
    bench.SetItemsProcessed(bench.iterations());
}

// Returns a value only so that it can initialize a variable at namespace scope.
int RegisterAll()
{
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::string("Tracker/") + kTrackerCaseNames[i];
        // i is captured by value, as the benchmark runs long after this loop has ended. The names
        // come out as Tracker/NonUdp/listener and the like, which a benchmark filter can select.
        benchmark::RegisterBenchmark((name + "/listener").c_str(),
                                     [i](benchmark::State& s) { RunListener(s, TrackerCase(i)); });
        benchmark::RegisterBenchmark((name + "/floor").c_str(),
                                     [i](benchmark::State& s) { RunFloor(s, TrackerCase(i)); });
        benchmark::RegisterBenchmark((name + "/fill").c_str(),
                                     [i](benchmark::State& s) { RunFill(s, TrackerCase(i)); });
    }
    const std::string repeat = std::string("Neighbour/") + kNeighbourCaseNames[0];
    benchmark::RegisterBenchmark((repeat + "/listener").c_str(),
                                 [](benchmark::State& s) { RunListener(s, NeighbourCase(0)); });
    benchmark::RegisterBenchmark((repeat + "/floor").c_str(),
                                 [](benchmark::State& s) { RunFloor(s, NeighbourCase(0)); });
    benchmark::RegisterBenchmark((repeat + "/fill").c_str(), [](benchmark::State& s) { RunFill(s, NeighbourCase(0)); });
    const std::string replace = std::string("Neighbour/") + kNeighbourCaseNames[1];
    // There is no fill benchmark for this case: its messages have as many records as those of the
    // repeating case, whose fill time serves for both.
    benchmark::RegisterBenchmark((replace + "/listener").c_str(),
                                 [](benchmark::State& s) { RunNeighbourReplacing(s, false); });
    benchmark::RegisterBenchmark((replace + "/floor").c_str(),
                                 [](benchmark::State& s) { RunNeighbourReplacing(s, true); });
    return 0;
}

// Its initialization is what registers the benchmarks; the value itself is not used.
const int registered = RegisterAll();

} // namespace

BENCHMARK_MAIN();
