/*
 * Turns a pcapng byte stream into frames, one block at a time. Open takes the first block, which
 * has to be a section header; Next then reads blocks and dispatches them on their type until a
 * packet block fills the frame. Section headers and interface descriptions only change the state
 * that later blocks are read by: the byte order and the interface list that packets index. One
 * block buffer is reused, so a frame's bytes last only until the next block is read. Every refusal
 * goes through Fail, which adds the place to the message.
 */
#include "capture/CPcapngReader.h"

#include <algorithm>

#include "capture/PcapngFormat.h"

namespace {

std::uint32_t Read32(const std::uint8_t* bytes, bool bigEndian)
{
    // Assembled byte by byte, so the result depends neither on this machine's byte order nor on
    // the alignment of `bytes`.
    if (bigEndian)
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    return std::uint32_t{bytes[3]} << 24 | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[0];
}

} // namespace

bool CPcapngReader::Open()
{
    const ERead read = ReadBlock();
    if (read == ERead::kEnd)
        return Fail("the capture is empty");
    if (read == ERead::kFailed)
        return false;
    if (m_blockType != static_cast<std::uint32_t>(EPcapngBlock::kSectionHeader))
        return Fail("a pcapng capture begins with a section header block");
    // Set only once the section header is accepted, so that errors raised during Open carry no
    // frame number.
    m_bOpened = TakeSectionHeader();
    return m_bOpened;
}

bool CPcapngReader::Next(CCaptureFrame& frame)
{
    // m_bEnded latches a clean end and a failure alike, so later calls return false without
    // reading on. Error() tells the two apart: it stays empty after a clean end.
    while (!m_bEnded) {
        const ERead read = ReadBlock();
        if (read != ERead::kBlock) {
            m_bEnded = true;
            break;
        }
        bool delivered = false;
        if (!TakeBlock(frame, delivered)) {
            m_bEnded = true;
            break;
        }
        if (delivered)
            return true;
    }
    return false;
}

bool CPcapngReader::ReadExactly(std::uint8_t* buffer, std::size_t size, std::uint32_t blockLength)
{
    const std::size_t got = m_input.Read(buffer, size);
    m_offset += got;
    if (got == size)
        return true;
    if (m_input.Failed())
        return Fail(m_input.Error());
    // The count covers the whole block so far, not just this read: an input ending 5 bytes into a
    // block reports 5, though the first of them was read separately.
    const std::string have = std::to_string(m_offset - m_blockOffset);
    return Fail(blockLength == 0 ? "the capture is cut short after " + have + " bytes of a block, before its length"
                                 : "the capture is cut short after " + have + " of the block's " +
                                       std::to_string(blockLength) + " bytes");
}

CPcapngReader::ERead CPcapngReader::FailBlock(const std::string& what)
{
    Fail(what);
    return ERead::kFailed;
}

CPcapngReader::ERead CPcapngReader::ReadBlock()
{
    m_blockOffset = m_offset;
    m_bTypeKnown = false;
    std::uint8_t header[kPcapngBlockHeaderBytes + kPcapngByteOrderMagicBytes];
    // The first byte is read alone because only an end exactly between two blocks is a clean one.
    // Once a byte has arrived, running out of input is an error, which ReadExactly reports.
    const std::size_t got = m_input.Read(header, 1);
    m_offset += got;
    if (got == 0 && !m_input.Failed())
        return ERead::kEnd;
    if (got == 0 || !ReadExactly(header + 1, kPcapngBlockHeaderBytes - 1, 0))
        return got == 0 ? FailBlock(m_input.Error()) : ERead::kFailed;
    std::size_t bodyRead = 0;
    // Decoded in the order of the section read so far; a new section's header is recognised below
    // whatever that order was.
    m_blockType = Read32(header, m_bBigEndian);
    // The section header's type reads the same in either byte order; its
    // byte-order magic tells how to read its length and everything up to the next one.
    if (Read32(header, false) == static_cast<std::uint32_t>(EPcapngBlock::kSectionHeader)) {
        m_blockType = static_cast<std::uint32_t>(EPcapngBlock::kSectionHeader);
        m_bTypeKnown = true;
        // The length is still passed as 0 here: its bytes are in `header`, but cannot be decoded
        // until the magic has settled the byte order.
        if (!ReadExactly(header + kPcapngBlockHeaderBytes, kPcapngByteOrderMagicBytes, 0))
            return ERead::kFailed;
        bodyRead = kPcapngByteOrderMagicBytes;
        if (Read32(header + kPcapngBlockHeaderBytes, true) == kPcapngByteOrderMagic)
            m_bBigEndian = true;
        else if (Read32(header + kPcapngBlockHeaderBytes, false) == kPcapngByteOrderMagic)
            m_bBigEndian = false;
        else
            return FailBlock("its byte-order magic is neither 0x1A2B3C4D nor its reverse");
    }
    m_bTypeKnown = true;
    const std::uint32_t length = Read32(header + 4, m_bBigEndian);
    // This has to precede the subtraction for m_bodySize, which would wrap on a shorter length. It
    // is also the only size check before TakeBlock and its helpers read a block's fixed fields.
    if (length % kPcapngAlignment != 0 || length < kPcapngBlockFrameBytes + PcapngFixedBytes(m_blockType))
        return FailBlock("its length " + std::to_string(length) + " is no possible length of it");
    if (length > kPcapngMaxBlockBytes)
        return FailBlock("its length " + std::to_string(length) + " is over the " +
                         std::to_string(kPcapngMaxBlockBytes >> 20) + " MiB the reader takes");
    m_bodySize = length - kPcapngBlockFrameBytes;
    // The buffer only grows, so bytes of an earlier block may lie past the current one: checks
    // must use m_bodySize, not the vector's size.
    if (m_vecBlock.size() < m_bodySize + kPcapngBlockTrailerBytes)
        m_vecBlock.resize(m_bodySize + kPcapngBlockTrailerBytes);
    // The magic belongs to the section header's body, so it is put back at the start, and
    // TakeSectionHeader finds the version at offsets 4 and 6. For other blocks bodyRead is 0 and
    // nothing is copied.
    std::copy(header + kPcapngBlockHeaderBytes, header + kPcapngBlockHeaderBytes + bodyRead, m_vecBlock.begin());
    if (!ReadExactly(m_vecBlock.data() + bodyRead, m_bodySize + kPcapngBlockTrailerBytes - bodyRead, length))
        return ERead::kFailed;
    // The repeated length confirms that the block ended where its opening length said; otherwise
    // the next read would start in the middle of something else.
    const std::uint32_t trailer = Read32(m_vecBlock.data() + m_bodySize, m_bBigEndian);
    if (trailer != length)
        return FailBlock("its closing length " + std::to_string(trailer) + " differs from its opening length " +
                         std::to_string(length));
    return ERead::kBlock;
}

bool CPcapngReader::TakeBlock(CCaptureFrame& frame, bool& delivered)
{
    switch (static_cast<EPcapngBlock>(m_blockType)) {
    case EPcapngBlock::kSectionHeader:
        return TakeSectionHeader();
    case EPcapngBlock::kInterfaceDescription:
        return TakeInterface();
    case EPcapngBlock::kEnhancedPacket: {
        // The high word comes first in either byte order, so U64 would not do: it swaps the words
        // in a little-endian section. Words 1 and 2 give 2^32 + 2 = 4294967298.
        const std::uint64_t count = std::uint64_t{U32(4)} << 32 | U32(8);
        delivered = TakePacket(frame, U32(0), kPcapngEnhancedPacketFixedBytes, U32(12), U32(16), &count);
        return delivered;
    }
    case EPcapngBlock::kPacket: {
        const std::uint64_t count = std::uint64_t{U32(4)} << 32 | U32(8);
        delivered = TakePacket(frame, U16(0), kPcapngPacketFixedBytes, U32(12), U32(16), &count);
        return delivered;
    }
    case EPcapngBlock::kSimplePacket: {
        // No captured length: the original length, cut by the block and by the interface's snapshot length.
        const std::uint32_t original = U32(0);
        // The smaller value drops the padding: an original length of 61 with 64 data bytes in the
        // block gives 61. For 1500 bytes on the wire, a snapshot length of 62 and 64 data bytes,
        // the block gives 64 and the snapshot length then 62.
        std::uint32_t captured = std::min<std::uint32_t>(original, m_bodySize - kPcapngSimplePacketFixedBytes);
        if (!m_vecInterfaces.empty() && m_vecInterfaces.front().m_snapLength != 0)
            captured = std::min(captured, m_vecInterfaces.front().m_snapLength);
        delivered = TakePacket(frame, 0, kPcapngSimplePacketFixedBytes, captured, original, nullptr);
        return delivered;
    }
    default:
        return true; // name resolution, statistics, secrets, custom and unknown blocks
    }
}

bool CPcapngReader::TakeSectionHeader()
{
    const std::uint16_t major = U16(4);
    const std::uint16_t minor = U16(6);
    if (major != kPcapngMajorVersion || (minor != kPcapngMinorVersion && minor != kPcapngMinorVersionAlso))
        return Fail("pcapng version " + std::to_string(major) + "." + std::to_string(minor) + " is not read");
    // Interface IDs count from 0 again in each section, so the earlier section's interfaces must
    // not stay reachable.
    m_vecInterfaces.clear();
    return true;
}

bool CPcapngReader::TakeInterface()
{
    if (m_vecInterfaces.size() >= kPcapngMaxInterfaces)
        return Fail("a section of more than " + std::to_string(kPcapngMaxInterfaces) + " interfaces");
    CInterface interface;
    interface.m_linkType = U16(0);
    interface.m_snapLength = U32(4);
    std::size_t at = kPcapngInterfaceFixedBytes;
    // `at` never passes m_bodySize, so the unsigned subtraction cannot wrap. A remainder too short
    // for an option header ends the list, as does the end option.
    while (m_bodySize - at >= kPcapngOptionHeaderBytes) {
        const std::uint16_t code = U16(at);
        const std::uint16_t length = U16(at + 2);
        at += kPcapngOptionHeaderBytes;
        if (code == kPcapngOptionEnd)
            break;
        if (length > m_bodySize - at)
            return Fail("option " + std::to_string(code) + " runs past the block");
        if (!TakeInterfaceOption(interface, code, at, length))
            return false;
        // An option's value is padded, so a 1-byte value moves `at` by 4. The cap at the bytes
        // left keeps the loop's subtraction valid.
        at += std::min(PcapngPadded(length), m_bodySize - at);
    }
    // Added only after its options were all accepted; its position in the vector is the ID that
    // packet blocks name.
    m_vecInterfaces.push_back(interface);
    return true;
}

bool CPcapngReader::TakeInterfaceOption(CInterface& interface, std::uint16_t code, std::size_t at, std::size_t length)
{
    if (code == kPcapngOptionTimeResolution) {
        if (length != 1)
            return Fail("if_tsresol of " + std::to_string(length) + " bytes");
        if (!interface.m_resolution.Set(m_vecBlock[at]))
            return Fail("if_tsresol " + std::to_string(m_vecBlock[at]) + " is finer than 64 bits count in a second");
    } else if (code == kPcapngOptionTimeOffset) {
        if (length != 8)
            return Fail("if_tsoffset of " + std::to_string(length) + " bytes");
        // The cast keeps the bit pattern, so an offset stored as a negative number moves times
        // back.
        interface.m_offsetSeconds = static_cast<std::int64_t>(U64(at));
    }
    return true;
}

bool CPcapngReader::TakePacket(CCaptureFrame& frame, std::uint32_t id, std::size_t dataAt, std::uint32_t captured,
                               std::uint32_t original, const std::uint64_t* pTimeCount)
{
    if (id >= m_vecInterfaces.size())
        return Fail("interface " + std::to_string(id) + " is not described in its section");
    // Compared by subtraction, as dataAt + captured could not be trusted to stay small;
    // ReadBlock's minimum length keeps dataAt within the body.
    if (captured > m_bodySize - dataAt)
        return Fail("its captured length " + std::to_string(captured) + " runs past the block");
    const CInterface& interface = m_vecInterfaces[id];
    // Callers may pass the same frame again: without the reset, a simple packet, which has no
    // time, would keep the previous frame's.
    frame.m_time = CCaptureTime();
    if (pTimeCount != nullptr && !interface.m_resolution.Convert(*pTimeCount, interface.m_offsetSeconds, frame.m_time))
        return Fail("its time stamp is past what 64 bits of seconds hold");
    // Counted only after the last check, so a refused packet leaves the count alone and Fail names
    // it as m_frameCount + 1.
    frame.m_number = ++m_frameCount;
    frame.m_linkType = interface.m_linkType;
    frame.m_bytes = CByteView(m_vecBlock.data() + dataAt, captured);
    frame.m_wireLength = original;
    return true;
}

bool CPcapngReader::Fail(const std::string& what)
{
    m_error.clear();
    if (m_bOpened)
        m_error = "frame " + std::to_string(m_frameCount + 1) + ": ";
    m_error += what + " (";
    if (m_bTypeKnown)
        m_error += PcapngBlockName(m_blockType) + " ";
    m_error += "at byte " + std::to_string(m_blockOffset) + ")";
    return false;
}

std::uint16_t CPcapngReader::U16(std::size_t at) const
{
    const std::uint8_t* bytes = m_vecBlock.data() + at;
    return static_cast<std::uint16_t>(m_bBigEndian ? bytes[0] << 8 | bytes[1] : bytes[1] << 8 | bytes[0]);
}

std::uint32_t CPcapngReader::U32(std::size_t at) const { return Read32(m_vecBlock.data() + at, m_bBigEndian); }

std::uint64_t CPcapngReader::U64(std::size_t at) const
{
    // Each half is already in the section's order; only which half is the high one remains to be
    // chosen.
    const std::uint64_t first = U32(at);
    const std::uint64_t second = U32(at + 4);
    return m_bBigEndian ? first << 32 | second : second << 32 | first;
}
