// What a decoder that decodes frames out of their order (CFrameDecoder::DecodeAhead) leaves
// of each, for the decoder that takes the frames in order to adopt (CFrameDecoder::Adopt):
// the records its messages left in its data state, the outcomes it counted and, for a frame that
// fed a PPP stream, the stream and the bytes of the frame it leaves open. Each record is kept as
// its attribute, kind and bits, ready for the data state to take back in one step (CStoreAhead),
// a text's bytes among the texts, so that a text's storage stays on the thread that uses it. A
// frame whose decode depends on what earlier frames left (an IPv4 fragment, a payload that
// continues a PPP frame) is only marked, for the decoder in order to decode itself. The lists
// keep their storage from block to block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// A record of a message decoded ahead: a numeric kind's bits as QelRetValAccess::MakeNumeric takes
// them; a text's the place of its bytes among the texts (their offset << 32 | their count).
struct CStoreAhead {
    std::int32_t m_attributeId;
    std::uint32_t m_typeCode;
    std::uint64_t m_bits;
};

struct CFrameAhead {
    bool m_bInOrder = false;       // to be decoded in order: nothing else of it holds
    bool m_bResumesStream = false; // it fed the PPP stream m_streamKey, leaving its tail open
    std::uint32_t m_messages = 0;
    std::uint32_t m_pppFcsChecked = 0;
    std::size_t m_firstEnd = 0;     // its first message's end among the messages' ends
    std::size_t m_firstStore = 0;   // of its messages' records, among the records
    std::size_t m_firstOutcome = 0; // among the outcomes
    std::size_t m_outcomes = 0;
    CPppStreamKey m_streamKey;
    std::size_t m_firstTailByte = 0; // among the tail bytes
    std::size_t m_tailBytes = 0;
    std::size_t m_firstCopyWord = 0; // in the reader's copy (CDecodeAhead::CopyFor)
};

class CDecodeAhead {
public:
    void Clear()
    {
        m_vecFrames.clear();
        m_vecStores.clear();
        m_vecTexts.clear();
        m_vecEnds.clear();
        m_vecOutcomes.clear();
        m_vecTailBytes.clear();
        m_vecCopy.clear();
        m_vecCopyBytes.clear();
    }
    // Makes, beside the records, a reader's copy of the stores (CCopyAhead) of the rows that
    // `marks` (one word a row; 0: not copied) marks, so that the reader takes a message's on the
    // thread that adopts it without a walk of its values; null: none. Kept over Clear.
    void CopyFor(const std::uint64_t* marks) { m_pCopyMarks = marks; }
    const std::uint64_t* CopyMarks() const { return m_pCopyMarks; }
    // The copy of the frame's message `message` (from 0); none without CopyFor.
    CCopyAhead CopyOf(const CFrameAhead& frame, std::uint32_t message) const
    {
        if (m_pCopyMarks == nullptr)
            return {};
        const std::size_t end = frame.m_firstEnd + message;
        const std::size_t first = message == 0 ? frame.m_firstCopyWord : m_vecEnds[end - 1].m_copyWords;
        return {m_vecCopy.data() + first, m_vecEnds[end].m_copyWords - first,
                reinterpret_cast<const char*>(m_vecCopyBytes.data())};
    }
    std::size_t Frames() const { return m_vecFrames.size(); }
    const CFrameAhead& Frame(std::size_t index) const { return m_vecFrames[index]; }
    const EDecodeOutcome* Outcomes(const CFrameAhead& frame) const
    {
        return m_vecOutcomes.data() + frame.m_firstOutcome;
    }
    // The records of the frame's message `message` (from 0), `count` of them; their texts' bytes are in Texts().
    const CStoreAhead* Stores(const CFrameAhead& frame, std::uint32_t message, std::size_t& count) const
    {
        const std::size_t end = frame.m_firstEnd + message;
        const std::size_t first = message == 0 ? frame.m_firstStore : m_vecEnds[end - 1].m_stores;
        count = m_vecEnds[end].m_stores - first;
        return m_vecStores.data() + first;
    }
    const char* Texts() const { return m_vecTexts.data(); }
    CByteView Tail(const CFrameAhead& frame) const
    {
        return CByteView(m_vecTailBytes.data() + frame.m_firstTailByte, frame.m_tailBytes);
    }

    // While a frame is decoded ahead (CFrameDecoder's side).
    void BeginFrame()
    {
        m_vecFrames.emplace_back();
        CFrameAhead& frame = m_vecFrames.back();
        frame.m_firstOutcome = m_vecOutcomes.size();
        frame.m_firstStore = m_vecStores.size();
        frame.m_firstEnd = m_vecEnds.size();
        frame.m_firstCopyWord = m_vecCopy.size();
    }
    // A record of a numeric kind; `mark` is the row's in the copy's marks (0 when none).
    void AddNumeric(std::int32_t attributeId, std::uint32_t typeCode, std::uint64_t bits, std::uint64_t mark)
    {
        m_vecStores.push_back(CStoreAhead{attributeId, typeCode, bits});
        if (mark != 0)
            m_vecCopy.insert(m_vecCopy.end(), {mark, bits});
    }
    void AddText(std::int32_t attributeId, const char* text, std::size_t length, std::uint64_t mark)
    {
        m_vecStores.push_back(CStoreAhead{attributeId, kQelTypeText, std::uint64_t{m_vecTexts.size()} << 32 | length});
        m_vecTexts.insert(m_vecTexts.end(), text, text + length);
        if (mark != 0) {
            // A text reads to its first NUL.
            const std::size_t shown = std::find(text, text + length, '\0') - text;
            m_vecCopy.insert(m_vecCopy.end(), {mark, std::uint64_t{m_vecCopyBytes.size()} << 32 | shown});
            m_vecCopyBytes.insert(m_vecCopyBytes.end(), text, text + shown);
        }
    }
    void EndMessage() { m_vecEnds.push_back(CMessageEnd{m_vecStores.size(), m_vecCopy.size()}); }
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
    // Where a message's records and its copy's words end.
    struct CMessageEnd {
        std::size_t m_stores;
        std::size_t m_copyWords;
    };

    std::vector<CFrameAhead> m_vecFrames;
    std::vector<CStoreAhead> m_vecStores;
    std::vector<char> m_vecTexts;
    std::vector<CMessageEnd> m_vecEnds;
    std::vector<EDecodeOutcome> m_vecOutcomes;
    std::vector<std::uint8_t> m_vecTailBytes;
    const std::uint64_t* m_pCopyMarks = nullptr;
    std::vector<std::uint64_t> m_vecCopy;     // the reader's copy, message after message
    std::vector<std::uint8_t> m_vecCopyBytes; // its texts' bytes
};
