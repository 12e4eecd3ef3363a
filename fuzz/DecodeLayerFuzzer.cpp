// One decoder layer, chosen when the target is built (QEL_FUZZ_LAYER), on
// arbitrary bytes. Every view a layer hands on must lie inside its input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "A11.h"
#include "CPppReassembler.h"
#include "Gre.h"
#include "Ipv4.h"
#include "LinkLayer.h"
#include "Ppp.h"
#include "Sip.h"
#include "Udp.h"

namespace {

[[maybe_unused]] void CheckInside(CByteView part, CByteView whole)
{
    if (part.Empty())
        return;
    if (part.m_data < whole.m_data || part.m_data + part.m_size > whole.m_data + whole.m_size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CByteView input(data, size);
#if QEL_FUZZ_LAYER == 1
    if (input.Empty())
        return 0;
    const CByteView frame = input.From(1);
    CheckInside(DecodeLink(kSupportedLinkTypes[input.U8(0) % std::size(kSupportedLinkTypes)], frame).m_ipv4, frame);
#elif QEL_FUZZ_LAYER == 2
    CheckInside(DecodeIpv4(input).m_payload, input);
#elif QEL_FUZZ_LAYER == 3
    CheckInside(DecodeUdp(input).m_payload, input);
#elif QEL_FUZZ_LAYER == 4
    DecodeA11(input);
#elif QEL_FUZZ_LAYER == 5
    CheckInside(DecodeGre(input).m_payload, input);
#elif QEL_FUZZ_LAYER == 6
    if (input.Empty())
        return 0;
    const CByteView escaped = input.From(1);
    std::vector<std::uint8_t> frame;
    UnescapeHdlc(escaped, frame);
    const CByteView unescaped(frame.data(), frame.size());
    CheckInside(DecodePppFrame(unescaped, input.U8(0) & 1 ? EPppFcs::kNone : EPppFcs::kFcs16).m_payload, unescaped);
#elif QEL_FUZZ_LAYER == 7
    const CSipMessage sip = DecodeSip(input);
    CheckInside(CByteView(reinterpret_cast<const std::uint8_t*>(sip.m_callId.data()), sip.m_callId.size()), input);
#elif QEL_FUZZ_LAYER == 8
    // Chunks of the input fed to a few streams, as GRE payloads would be.
    CPppReassembler reassembler;
    std::size_t offset = 0;
    while (offset + 2 <= size) {
        CPppStreamKey key;
        key.m_hasGreKey = true;
        key.m_greKey = data[offset] % 4;
        const std::size_t length = data[offset + 1];
        const CByteView chunk = input.Sub(offset + 2, length);
        offset += 2 + length;
        if (key.m_greKey == 3) {
            reassembler.Interrupt(key, [](EDecodeOutcome) {});
            continue;
        }
        reassembler.Feed(
            key, chunk, [](CByteView frame) { (void)frame; }, [](EDecodeOutcome) {});
    }
    reassembler.Finish([](EDecodeOutcome) {});
#else
#error "QEL_FUZZ_LAYER selects the layer"
#endif
    return 0;
}
