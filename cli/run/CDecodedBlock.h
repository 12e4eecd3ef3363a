// A block of capture frames decoded on one thread, their messages' values kept flat,
// for another thread to hand to the listeners in input order while the next block is
// read and decoded. The decoder stays on one thread, in input order, so reassembly
// across frames, and across blocks, is as it is without threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SourceFrames.h"
#include "capture/CaptureFrame.h"
#include "run/CFlatValues.h"

class CDataState;

class CDecodedBlock {
public:
    // The most frames a block holds: enough that a hand-over costs little per frame.
    static constexpr std::size_t kMostFrames = 2048;

    struct CFrame {
        CCaptureFrame m_frame;     // its bytes in the block's, once Frame() gives it, or none
        std::size_t m_offset = 0;  // of its bytes in the block's
        std::uint64_t m_index = 0; // 1-based, as the decoder counted it
        std::size_t m_firstMessage = 0;
        std::size_t m_messages = 0;
    };

    void Clear();
    bool Full() const { return m_vecFrames.size() == kMostFrames; }
    bool Empty() const { return m_vecFrames.empty(); }
    // A copy of a frame about to be decoded, which the decoder counts as its `index`th;
    // of its bytes only when `withBytes` (a selection keeps frames: nothing else reads them).
    void AddFrame(const CCaptureFrame& frame, std::uint64_t index, bool withBytes);
    // One of the last frame's messages, its values moved out of `state`.
    void AddMessage(CDataState& state, const CSourceFrames& frames);

    std::size_t Frames() const { return m_vecFrames.size(); }
    // A frame, its bytes in place.
    const CFrame& Frame(std::size_t index);
    // The frames a message came from; its values given to `state`.
    const CSourceFrames& Sources(std::size_t message) const { return m_vecSources[message]; }
    void GiveValues(std::size_t message, CDataState& state) { m_values.Give(m_vecPlaces[message], state); }

private:
    std::vector<CFrame> m_vecFrames;
    std::vector<std::uint8_t> m_vecBytes; // of every frame, one after another
    std::vector<CFlatValues::CPlace> m_vecPlaces;
    std::vector<CSourceFrames> m_vecSources; // per message; kept, with their storage, from block to block
    std::size_t m_messages = 0;
    CFlatValues m_values;
};
