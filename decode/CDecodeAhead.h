// What a decoder that decodes frames out of their order (CFrameDecoder::DecodeAhead) leaves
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

// A message's stores as a reader's copy holds them (CDecodeAhead::CopyFor): for each store of a
// row the reader's table marks, that mark and the store's bits, two words; a text's second word
// the place of its bytes in m_pBytes (their offset << 32 | their count, up to its first NUL).
struct CCopyAhead {
    const std::uint64_t* m_pWords = nullptr; // null: no copy
    std::size_t m_words = 0;
    const char* m_pBytes = nullptr;
};

struct CFrameAhead {
    bool m_bInOrder = false;       // to be decoded in order: nothing else of it holds
    bool m_bResumesStream = false; // it fed the PPP stream m_streamKey, leaving its tail open
    std::uint32_t m_messages = 0;
    std::uint32_t m_pppFcsChecked = 0;
    std::size_t m_firstValueByte = 0; // of its messages' values, among the values
    std::size_t m_firstOutcome = 0;   // among the outcomes
    std::size_t m_outcomes = 0;
    CPppStreamKey m_streamKey;
    std::size_t m_firstTailByte = 0; // among the tail bytes
    std::size_t m_tailBytes = 0;
    std::size_t m_firstCopyWord = 0; // in the reader's copy (CDecodeAhead::CopyFor)
    std::size_t m_firstCopyEnd = 0;  // its first message's end there
};

class CDecodeAhead {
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
        m_vecCopy.clear();
        m_vecCopyEnds.clear();
        m_vecCopyBytes.clear();
    }
    // Makes, beside the packed values, a reader's copy of the stores (CCopyAhead) of the rows
    // that `marks` (one word a row; 0: not copied) marks, so that the reader takes a message's on
    // the thread that adopts it without a walk of its values; null: none. Kept over Clear.
    void CopyFor(const std::uint64_t* marks) { m_pCopyMarks = marks; }
    // The copy of the frame's message `message` (from 0); none without CopyFor.
    CCopyAhead CopyOf(const CFrameAhead& frame, std::uint32_t message) const
    {
        if (m_pCopyMarks == nullptr)
            return {};
        const std::size_t end = frame.m_firstCopyEnd + message;
        const std::size_t first = message == 0 ? frame.m_firstCopyWord : m_vecCopyEnds[end - 1];
        return {m_vecCopy.data() + first, m_vecCopyEnds[end] - first,
                reinterpret_cast<const char*>(m_vecCopyBytes.data())};
    }
    std::size_t Frames() const { return m_vecFrames.size(); }
    const CFrameAhead& Frame(std::size_t index) const { return m_vecFrames[index]; }
    const EDecodeOutcome* Outcomes(const CFrameAhead& frame) const
    {
        return m_vecOutcomes.data() + frame.m_firstOutcome;
    }
    const std::uint8_t* Values(const CFrameAhead& frame) const { return m_vecValues.data() + frame.m_firstValueByte; }
    CByteView Tail(const CFrameAhead& frame) const
    {
        return CByteView(m_vecTailBytes.data() + frame.m_firstTailByte, frame.m_tailBytes);
    }

    // While a frame is decoded ahead (CFrameDecoder's side).
    void BeginFrame()
    {
        m_vecFrames.emplace_back();
        m_vecFrames.back().m_firstOutcome = m_vecOutcomes.size();
        m_vecFrames.back().m_firstValueByte = m_valueBytes;
        m_vecFrames.back().m_firstCopyWord = m_vecCopy.size();
        m_vecFrames.back().m_firstCopyEnd = m_vecCopyEnds.size();
    }
    // A store of `width` bytes, the low ones of `bits`.
    void AddNumeric(EDecodeAttribute attribute, std::size_t width, std::uint64_t bits)
    {
        Pack(attribute, width, bits);
        if (m_pCopyMarks != nullptr)
            if (const std::uint64_t mark = m_pCopyMarks[static_cast<std::size_t>(attribute)])
                m_vecCopy.insert(m_vecCopy.end(), {mark, bits});
    }
    void AddText(EDecodeAttribute attribute, const char* text, std::size_t length)
    {
        Pack(attribute, sizeof(std::uint32_t), length);
        std::memcpy(Room(length), text, length);
        m_valueBytes += length;
        if (m_pCopyMarks != nullptr)
            if (const std::uint64_t mark = m_pCopyMarks[static_cast<std::size_t>(attribute)]) {
                // A text reads to its first NUL.
                const std::size_t shown = std::find(text, text + length, '\0') - text;
                m_vecCopy.insert(m_vecCopy.end(), {mark, std::uint64_t{m_vecCopyBytes.size()} << 32 | shown});
                m_vecCopyBytes.insert(m_vecCopyBytes.end(), text, text + shown);
            }
    }
    void EndMessage()
    {
        *Room(1) = kEndOfMessage;
        ++m_valueBytes;
        if (m_pCopyMarks != nullptr)
            m_vecCopyEnds.push_back(m_vecCopy.size());
    }
    void AddOutcome(EDecodeOutcome outcome)
    {
        m_vecOutcomes.push_back(outcome);
        ++m_vecFrames.back().m_outcomes;
    }
    void MarkInOrder() { m_vecFrames.back().m_bInOrder = true; }
    void ResumeStream(const CPppStreamKey& key, CByteView tail)
    {
        CFrameAhead& frame = m_vecFrames.back();
        frame.m_bResumesStream = true;
        frame.m_streamKey = key;
        frame.m_firstTailByte = m_vecTailBytes.size();
        frame.m_tailBytes = tail.Size();
        m_vecTailBytes.insert(m_vecTailBytes.end(), tail.m_data, tail.m_data + tail.m_size);
    }
    CFrameAhead& Current() { return m_vecFrames.back(); }

private:
    void Pack(EDecodeAttribute attribute, std::size_t width, std::uint64_t bits)
    {
        std::uint8_t* const at = Room(1 + sizeof bits);
        *at = static_cast<std::uint8_t>(attribute);
        std::memcpy(at + 1, &bits, sizeof bits);
        m_valueBytes += 1 + width;
    }
    // Room for `bytes` at the end of the values, and for reading eight bytes from any value.
    std::uint8_t* Room(std::size_t bytes)
    {
        const std::size_t need = m_valueBytes + bytes + sizeof(std::uint64_t);
        if (need > m_vecValues.size())
            m_vecValues.resize(std::max(need, 2 * m_vecValues.size()));
        return m_vecValues.data() + m_valueBytes;
    }

    std::vector<CFrameAhead> m_vecFrames;
    std::vector<std::uint8_t> m_vecValues; // its first m_valueBytes, then room
    std::size_t m_valueBytes = 0;
    std::vector<EDecodeOutcome> m_vecOutcomes;
    std::vector<std::uint8_t> m_vecTailBytes;
    const std::uint64_t* m_pCopyMarks = nullptr;
    std::vector<std::uint64_t> m_vecCopy;     // the reader's copy, message after message
    std::vector<std::size_t> m_vecCopyEnds;   // where each message's ends in it
    std::vector<std::uint8_t> m_vecCopyBytes; // its texts' bytes
};
