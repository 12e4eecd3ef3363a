// The whole frame decoder on a sequence of frames cut from the input, so PPP
// frames may span them: [link type selector][length hi][length lo][frame]...
// Every message it emits holds only the decoder's own attributes.
#include <cstdint>
#include <cstdlib>

#include "CFrameDecoder.h"
#include "link/LinkLayer.h"

namespace {

constexpr int kMaxFrames = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDecoderOptions options;
    if (size > 0 && data[0] & 0x80)
        options.m_pppFcs = EPppFcs::kNone;
    CFrameDecoder decoder(options);
    const CByteView input(data, size);
    std::size_t offset = 0;
    std::uint64_t messages = 0;
    for (int f = 0; f < kMaxFrames && input.Has(offset, 3); ++f) {
        const std::int32_t linkType = kSupportedLinkTypes[input.U8(offset) % std::size(kSupportedLinkTypes)];
        const std::size_t length = input.U16(offset + 1);
        decoder.Decode(linkType, input.Sub(offset + 3, length), [&](CDataState& state) {
            ++messages;
            if (state.PresentIds().size() > 64)
                std::abort();
        });
        offset += 3 + length;
    }
    decoder.Finish();
    if (decoder.Counters().m_messages != messages)
        std::abort();
    return 0;
}
