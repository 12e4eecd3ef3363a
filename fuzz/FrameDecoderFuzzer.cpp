// The whole frame decoder on a sequence of frames cut from the input, so PPP
// frames may span them: [link type selector][length hi][length lo][frame]...
// Every message it emits holds only the decoder's own attributes. The same frames
// decoded out of order by another decoder (DecodeAhead) and adopted in order, or
// decoded where that does not hold, give the same messages and counts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CFrameDecoder.h"
#include "QelRetValAccess.h"
#include "link/LinkLayer.h"

namespace {

constexpr int kMaxFrames = 64;

// A message as the fuzzer compares it: the frames it came from, then each attribute's ID, kind and value.
std::string Describe(const CFrameDecoder& decoder, const CDataState& state)
{
    std::string text;
    const CSourceFrames& frames = decoder.MessageFrames();
    text.append(reinterpret_cast<const char*>(frames.Data()), frames.Size() * sizeof(std::uint64_t));
    for (const std::int32_t id : state.PresentIds()) {
        std::size_t count = 0;
        const QelRetVal* const elements = state.Elements(id, count);
        text.append(reinterpret_cast<const char*>(&id), sizeof id);
        for (std::size_t element = 0; element < count; ++element) {
            const QelRetVal& record = elements[element];
            text.append(reinterpret_cast<const char*>(&record.typeCode), sizeof record.typeCode);
            text.append(reinterpret_cast<const char*>(&record.status), sizeof record.status);
            if (record.typeCode == kQelTypeText)
                text.append(QelRetValAccess::TextPointer(record), QelRetValAccess::TextLength(record));
            else
                text.append(reinterpret_cast<const char*>(record.value), sizeof record.value);
        }
    }
    return text;
}

bool SameCounts(const CDecodeCounters& one, const CDecodeCounters& other)
{
    return one.m_frames == other.m_frames && one.m_messages == other.m_messages && one.m_decoded == other.m_decoded &&
           one.m_pppFcsChecked == other.m_pppFcsChecked && one.m_outcomes == other.m_outcomes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDecoderOptions options;
    if (size > 0 && data[0] & 0x80)
        options.m_pppFcs = EPppFcs::kNone;
    CFrameDecoder decoder(options);
    CFrameDecoder decoderAhead(options);
    CFrameDecoder adopter(options);
    CDecodeAhead ahead;
    std::vector<std::string> decoded;
    std::vector<std::string> adopted;
    const CByteView input(data, size);
    std::size_t offset = 0;
    std::uint64_t messages = 0;
    for (int f = 0; f < kMaxFrames && input.Has(offset, 3); ++f) {
        const std::int32_t linkType = kSupportedLinkTypes[input.U8(offset) % std::size(kSupportedLinkTypes)];
        const std::size_t length = input.U16(offset + 1);
        const CByteView frame = input.Sub(offset + 3, length);
        decoder.Decode(linkType, frame, [&](CDataState& state) {
            ++messages;
            if (state.PresentIds().size() > 64)
                std::abort();
            decoded.push_back(Describe(decoder, state));
        });
        ahead.Clear();
        decoderAhead.DecodeAhead(linkType, frame, ahead);
        const auto adopt = [&](CDataState& state) { adopted.push_back(Describe(adopter, state)); };
        if (!adopter.Adopt(ahead, ahead.Frame(0), adopt))
            adopter.Decode(linkType, frame, adopt);
        offset += 3 + length;
    }
    decoder.Finish();
    adopter.Finish();
    if (decoder.Counters().m_messages != messages)
        std::abort();
    if (adopted != decoded || !SameCounts(adopter.Counters(), decoder.Counters()))
        std::abort();
    return 0;
}
