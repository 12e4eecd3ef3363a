// One decoder layer on arbitrary bytes, chosen by name when the target is built
// (QEL_FUZZ_LAYER="ppp"). Every view a layer hands on must lie inside its input.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "a11/A11.h"
#include "defrag/CIpv4Reassembler.h"
#include "gre/Gre.h"
#include "ipv4/Ipv4.h"
#include "link/LinkLayer.h"
#include "ppp/CPppReassembler.h"
#include "ppp/Ppp.h"
#include "ppp/PppKernels.h"
#include "sip/Sip.h"
#include "tcp/Tcp.h"
#include "udp/Udp.h"

namespace {

void CheckInside(CByteView part, CByteView whole)
{
    if (part.Empty())
        return;
    if (part.m_data < whole.m_data || part.m_data + part.m_size > whole.m_data + whole.m_size)
        std::abort();
}

// The first byte picks the link type.
void FuzzLink(CByteView input)
{
    if (input.Empty())
        return;
    const CByteView frame = input.From(1);
    CheckInside(DecodeLink(kSupportedLinkTypes[input.U8(0) % std::size(kSupportedLinkTypes)], frame).m_ipv4, frame);
}

void FuzzIpv4(CByteView input) { CheckInside(DecodeIpv4(input).m_payload, input); }
void FuzzUdp(CByteView input) { CheckInside(DecodeUdp(input).m_payload, input); }
void FuzzTcp(CByteView input) { CheckInside(DecodeTcp(input).m_payload, input); }
void FuzzA11(CByteView input) { DecodeA11(input); }
void FuzzGre(CByteView input) { CheckInside(DecodeGre(input).m_payload, input); }

// Every implementation of the processor's gives the portable one's result.
void CheckKernelsAgree(CByteView escaped, EDecodeOutcome outcome, const std::vector<std::uint8_t>& unescaped)
{
    std::vector<std::uint8_t> frame;
    for (const CPppKernel<FHdlcUnescape>& kernel : HdlcUnescapeKernels())
        if (kernel.m_isSupported() &&
            (UnescapeHdlcWith(kernel.m_function, escaped, frame) != outcome || frame != unescaped))
            std::abort();
    const CByteView bytes(unescaped.data(), unescaped.size());
    const std::uint16_t fcs = PppFcs16Kernels().Portable()(bytes, 0xFFFF);
    for (const CPppKernel<FPppFcs16>& kernel : PppFcs16Kernels())
        if (kernel.m_isSupported() && kernel.m_function(bytes, 0xFFFF) != fcs)
            std::abort();
}

// The first byte picks whether the frame ends in an FCS.
void FuzzPpp(CByteView input)
{
    if (input.Empty())
        return;
    std::vector<std::uint8_t> frame;
    const EDecodeOutcome outcome = UnescapeHdlcWith(HdlcUnescapeKernels().Portable(), input.From(1), frame);
    CheckKernelsAgree(input.From(1), outcome, frame);
    const CByteView unescaped(frame.data(), frame.size());
    CheckInside(DecodePppFrame(unescaped, input.U8(0) & 1 ? EPppFcs::kNone : EPppFcs::kFcs16).m_payload, unescaped);
}

void FuzzSip(CByteView input)
{
    const CSipMessage sip = DecodeSip(input);
    CheckInside(CByteView(reinterpret_cast<const std::uint8_t*>(sip.m_callId.data()), sip.m_callId.size()), input);
    std::size_t length = 0;
    if (SipMessageLength(input, length) && length > input.Size())
        std::abort();
}

// Fragments of a few datagrams: an identification byte, two offset bytes (8-byte units, the top bit
// for more fragments), a length byte, the fragment's bytes. A whole datagram is as long as its end.
void FuzzIpv4Reassembly(CByteView input)
{
    CIpv4Reassembler reassembler;
    CSourceFrames frames;
    std::size_t offset = 0;
    std::uint64_t frame = 0;
    while (offset + 4 <= input.m_size) {
        CIpv4DatagramKey key;
        key.m_identification = input.U8(offset) % 4;
        CIpv4Packet fragment;
        const std::uint16_t where = input.U16(offset + 1);
        fragment.m_moreFragments = (where & 0x8000) != 0;
        fragment.m_fragmentOffset = static_cast<std::uint32_t>(where & 0x1FFF) * 8;
        fragment.m_payload = input.Sub(offset + 4, input.U8(offset + 3));
        offset += 4 + fragment.m_payload.Size();
        frames.Clear();
        frames.Add(++frame * 997); // far apart, so that datagrams also age out
        CIpv4Packet whole;
        const CSourceFrames* wholeFrames = nullptr;
        if (reassembler.Add(
                key, fragment, frames, [](EDecodeOutcome) {}, whole, wholeFrames) &&
            (wholeFrames == nullptr || wholeFrames->Empty()))
            std::abort();
        if (reassembler.HeldBytes() > CIpv4ReassemblyBounds::kMaxHeldBytes)
            std::abort();
    }
    reassembler.Finish([](EDecodeOutcome) {});
    if (reassembler.HeldBytes() != 0 || reassembler.OpenDatagrams() != 0)
        std::abort();
}

// Chunks of the input fed to a few streams, as GRE payloads would be: a stream byte, a length byte, the chunk.
void FuzzPppReassembly(CByteView input)
{
    CPppReassembler reassembler;
    CSourceFrames frames;
    std::size_t offset = 0;
    while (offset + 2 <= input.m_size) {
        CPppStreamKey key;
        key.m_hasGreKey = true;
        key.m_greKey = input.U8(offset) % 4;
        const std::size_t length = input.U8(offset + 1);
        const CByteView chunk = input.Sub(offset + 2, length);
        offset += 2 + length;
        if (key.m_greKey == 3) {
            reassembler.Interrupt(key, [](EDecodeOutcome) {});
            continue;
        }
        frames.Clear();
        frames.Add(offset);
        reassembler.Feed(
            key, chunk, frames, [](CByteView, const CSourceFrames&) {}, [](EDecodeOutcome) {});
    }
    reassembler.Finish([](EDecodeOutcome) {});
}

struct CLayerTarget {
    std::string_view m_name;
    void (*m_fuzz)(CByteView);
};

constexpr CLayerTarget kLayerTargets[] = {
    {"link", FuzzLink}, {"ipv4", FuzzIpv4},
    {"udp", FuzzUdp},   {"a11", FuzzA11},
    {"gre", FuzzGre},   {"ppp", FuzzPpp},
    {"sip", FuzzSip},   {"ppp_reassembly", FuzzPppReassembly},
    {"tcp", FuzzTcp},   {"ipv4_reassembly", FuzzIpv4Reassembly},
};

constexpr const CLayerTarget* FindLayerTarget(std::string_view name)
{
    for (const CLayerTarget& target : kLayerTargets)
        if (target.m_name == name)
            return &target;
    return nullptr;
}

constexpr const CLayerTarget* kChosen = FindLayerTarget(QEL_FUZZ_LAYER);
static_assert(kChosen != nullptr, "QEL_FUZZ_LAYER names a layer of kLayerTargets");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kChosen->m_fuzz(CByteView(data, size));
    return 0;
}
