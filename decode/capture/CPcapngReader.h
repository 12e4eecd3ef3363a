// Reads pcapng (draft-ietf-opsawg-pcapng) block by block: section headers (each
// section with its own byte order and its own interfaces), interface
// descriptions (link type, snapshot length, time resolution and offset), and the
// enhanced, simple and obsolete packet blocks as frames, each with its own
// interface's link type. Every other block is passed over by its length.
//
// A damaged capture ends with an error naming the frame it would have been
// reading and the damaged block with its byte offset; every frame before it has
// been delivered. No block over kPcapngMaxBlockBytes is read, and no read leaves
// the block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CByteInput.h"
#include "capture/CTimeResolution.h"
#include "capture/ICaptureReader.h"

class CPcapngReader final : public ICaptureReader {
public:
    // Reads `input`, which must outlive the reader.
    explicit CPcapngReader(CByteInput& input) : m_input(input) {}

    // Reads the first section header.
    bool Open() override;
    bool Next(CCaptureFrame& frame) override;
    const std::string& Error() const override { return m_error; }

private:
    struct CInterface {
        std::int32_t m_linkType = 0;
        std::uint32_t m_snapLength = 0; // 0: no limit
        CTimeResolution m_resolution;
        std::int64_t m_offsetSeconds = 0;
    };
    enum class ERead : std::uint8_t { kBlock, kEnd, kFailed };

    // The next block: its type into m_blockType, its body into m_vecBlock.
    ERead ReadBlock();
    // Exactly `size` bytes of the current block (of `blockLength` bytes, 0 while not
    // known), or false with the error.
    bool ReadExactly(std::uint8_t* buffer, std::size_t size, std::uint32_t blockLength);
    ERead FailBlock(const std::string& what);
    // Handles the block read; true with `frame` set when it was a packet block.
    bool TakeBlock(CCaptureFrame& frame, bool& delivered);
    bool TakeSectionHeader();
    bool TakeInterface();
    bool TakeInterfaceOption(CInterface& interface, std::uint16_t code, std::size_t at, std::size_t length);
    // A frame of `captured` bytes at `dataAt` of the body, on interface `id`.
    bool TakePacket(CCaptureFrame& frame, std::uint32_t id, std::size_t dataAt, std::uint32_t captured,
                    std::uint32_t original, const std::uint64_t* pTimeCount);
    // Sets the error, placed at the frame and the block: false.
    bool Fail(const std::string& what);

    std::uint16_t U16(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const;
    std::uint64_t U64(std::size_t at) const;

    CByteInput& m_input;
    std::vector<std::uint8_t> m_vecBlock; // the block's body; may be longer than m_bodySize
    std::size_t m_bodySize = 0;
    std::uint32_t m_blockType = 0;
    bool m_bTypeKnown = false;               // the current block's type was read
    std::uint64_t m_blockOffset = 0;         // where the current block begins
    std::uint64_t m_offset = 0;              // the bytes read
    bool m_bBigEndian = false;               // the section's byte order
    std::vector<CInterface> m_vecInterfaces; // the section's, by interface ID
    std::uint64_t m_frameCount = 0;
    bool m_bOpened = false; // the first section header was read: errors name a frame
    bool m_bEnded = false;
    std::string m_error;
};
