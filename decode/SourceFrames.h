// The capture frames a message was built from: one frame for most messages,
// several when a reassembled PPP frame or IPv4 datagram spans frames. Frame
// numbers are 1-based, as the decoder counts frames; kept ascending and distinct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSourceFrames {
public:
    // Capacity a finished list keeps for reuse; above it the storage is given back.
    static constexpr std::size_t kKeptCapacity = 16;

    void Add(std::uint64_t frame);
    void Add(const CSourceFrames& other);
    // Empties the list, keeping small storage for the next use.
    void Clear();
    // Makes it the list of one frame (a frame's own, set anew for every frame): inline where it
    // already holds one, as it does from frame to frame.
    void Reset(std::uint64_t frame)
    {
        if (m_vecFrames.size() == 1) {
            m_vecFrames.front() = frame;
            return;
        }
        ResetMany(frame);
    }

    bool Empty() const { return m_vecFrames.empty(); }
    std::size_t Size() const { return m_vecFrames.size(); }
    const std::uint64_t* Data() const { return m_vecFrames.data(); }

private:
    void ResetMany(std::uint64_t frame);

    std::vector<std::uint64_t> m_vecFrames;
};
