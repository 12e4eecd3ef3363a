// What a decoder that decodes frames out of their order (CFrameDecoder::Speculate) leaves
// of each, for the decoder that takes the frames in order to adopt (CFrameDecoder::Adopt):
// the values of its messages, the outcomes it counted and, for a frame that fed a PPP
// stream, the stream and the bytes of the frame it leaves open. The values are the
// decoder's own stores, in their order, packed as bytes (an attribute's row, then as many
// bytes as its kind has, a text's length before it; each value is written as all eight bytes
// of its little-endian bits, the next store beginning after as many as its kind has, and read
// back so, with room after the last), so that little more than that moves
// between the cores, and a text's storage stays on the thread that uses it. A frame whose decode depends on what
// earlier frames left (an IPv4 fragment, a payload that continues a PPP frame) is only marked, for the decoder in order
// to decode itself. The lists keep their storage from block to block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ByteView.h"
#include "DecodeAttributes.h"
#include "DecodeOutcome.h"
#include "ppp/CPppReassembler.h"

struct CSpeculatedFrame {
    bool m_bInOrder = false;       // to be decoded in order: nothing else of it holds
    bool m_bResumesStream = false; // it fed the PPP stream m_streamKey, leaving its tail open
    std::uint32_t m_messages = 0;
    std::uint32_t m_pppFcsChecked = 0;
    std::size_t m_firstValueByte = 0; // of its messages' values, in the speculation's
    std::size_t m_firstOutcome = 0;   // in the speculation's outcomes
    std::size_t m_outcomes = 0;
    CPppStreamKey m_streamKey;
    std::size_t m_firstTailByte = 0; // in the speculation's tail bytes
    std::size_t m_tailBytes = 0;
};

class CSpeculation {
public:
    // Ends a message's values.
    static constexpr std::uint8_t kEndOfMessage = 0xff;
    static_assert(kDecodeAttributeCount < kEndOfMessage, "a row fits a byte below the end mark");

    void Clear()
    {
        m_vecFrames.clear();
        m_valueBytes = 0;
        m_vecOutcomes.clear();
        m_vecTailBytes.clear();
    }
    std::size_t Frames() const { return m_vecFrames.size(); }
    const CSpeculatedFrame& Frame(std::size_t index) const { return m_vecFrames[index]; }
    const EDecodeOutcome* Outcomes(const CSpeculatedFrame& frame) const
    {
        return m_vecOutcomes.data() + frame.m_firstOutcome;
    }
    const std::uint8_t* Values(const CSpeculatedFrame& frame) const
    {
        return m_vecValues.data() + frame.m_firstValueByte;
    }
    CByteView Tail(const CSpeculatedFrame& frame) const
    {
        return CByteView(m_vecTailBytes.data() + frame.m_firstTailByte, frame.m_tailBytes);
    }

    // While a frame is speculated (CFrameDecoder's side).
    void BeginFrame()
    {
        m_vecFrames.emplace_back();
        m_vecFrames.back().m_firstOutcome = m_vecOutcomes.size();
        m_vecFrames.back().m_firstValueByte = m_valueBytes;
    }
    // A store of `width` bytes, the low ones of `bits`.
    void AddNumeric(EDecodeAttribute attribute, std::size_t width, std::uint64_t bits)
    {
        std::uint8_t* const at = Room(1 + sizeof bits);
        *at = static_cast<std::uint8_t>(attribute);
        std::memcpy(at + 1, &bits, sizeof bits);
        m_valueBytes += 1 + width;
    }
    void AddText(EDecodeAttribute attribute, const char* text, std::size_t length)
    {
        AddNumeric(attribute, sizeof(std::uint32_t), length);
        std::memcpy(Room(length), text, length);
        m_valueBytes += length;
    }
    void EndMessage()
    {
        *Room(1) = kEndOfMessage;
        ++m_valueBytes;
    }
    void AddOutcome(EDecodeOutcome outcome)
    {
        m_vecOutcomes.push_back(outcome);
        ++m_vecFrames.back().m_outcomes;
    }
    void MarkInOrder() { m_vecFrames.back().m_bInOrder = true; }
    void ResumeStream(const CPppStreamKey& key, CByteView tail)
    {
        CSpeculatedFrame& frame = m_vecFrames.back();
        frame.m_bResumesStream = true;
        frame.m_streamKey = key;
        frame.m_firstTailByte = m_vecTailBytes.size();
        frame.m_tailBytes = tail.Size();
        m_vecTailBytes.insert(m_vecTailBytes.end(), tail.m_data, tail.m_data + tail.m_size);
    }
    CSpeculatedFrame& Current() { return m_vecFrames.back(); }

private:
    // Room for `bytes` at the end of the values, and for reading eight bytes from any value.
    std::uint8_t* Room(std::size_t bytes)
    {
        const std::size_t need = m_valueBytes + bytes + sizeof(std::uint64_t);
        if (need > m_vecValues.size())
            m_vecValues.resize(std::max(need, 2 * m_vecValues.size()));
        return m_vecValues.data() + m_valueBytes;
    }

    std::vector<CSpeculatedFrame> m_vecFrames;
    std::vector<std::uint8_t> m_vecValues; // its first m_valueBytes, then room
    std::size_t m_valueBytes = 0;
    std::vector<EDecodeOutcome> m_vecOutcomes;
    std::vector<std::uint8_t> m_vecTailBytes;
};
