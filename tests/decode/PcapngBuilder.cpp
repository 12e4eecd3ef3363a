/*
 * Builds a pcapng stream block by block in one string that later calls append to. Section sets the
 * byte order, and the blocks after it are written in that order until the next Section. The packet
 * and interface methods put a body together from Field values and pass it to Block, which pads and
 * frames it; Raw appends its bytes unframed.
 */
#include "PcapngBuilder.h"

#include "capture/PcapngFormat.h"

std::string CPcapngBuilder::Field(std::uint64_t value, int bytes) const
{
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        // 0x0102 in 2 bytes: big-endian shifts by 8, then 0, giving 01 02; little-endian by 0,
        // then 8, giving 02 01.
        const int shift = 8 * (m_bBigEndian ? bytes - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return out;
}

CPcapngBuilder& CPcapngBuilder::Block(std::uint32_t type, const std::string& body)
{
    std::string padded = body;
    padded.resize(PcapngPadded(body.size()), '\0');
    // The length counts padding and framing as well as the body, and is repeated behind the body.
    const auto length = static_cast<std::uint32_t>(padded.size() + kPcapngBlockFrameBytes);
    m_strBytes += Field(type, 4) + Field(length, 4) + padded + Field(length, 4);
    return *this;
}

CPcapngBuilder& CPcapngBuilder::Section(bool bigEndian, std::uint16_t major, std::uint16_t minor)
{
    // Set before the fields are built, so that the section's own header is already in the new
    // order.
    m_bBigEndian = bigEndian;
    return Block(static_cast<std::uint32_t>(EPcapngBlock::kSectionHeader),
                 Field(kPcapngByteOrderMagic, 4) + Field(major, 2) + Field(minor, 2) +
                     Field(static_cast<std::uint64_t>(kPcapngSectionLengthUnknown), 8));
}

CPcapngBuilder& CPcapngBuilder::Interface(std::uint16_t linkType, std::uint32_t snapLength,
                                          std::optional<std::uint8_t> resolution, std::optional<std::int64_t> offset)
{
    std::string body = Field(linkType, 2) + Field(0, 2) + Field(snapLength, 4);
    // The option's length stays 1: the three zero bytes that fill its value to four are not
    // counted.
    if (resolution)
        body += Field(kPcapngOptionTimeResolution, 2) + Field(1, 2) + Field(*resolution, 1) + std::string(3, '\0');
    if (offset)
        body += Field(kPcapngOptionTimeOffset, 2) + Field(8, 2) + Field(static_cast<std::uint64_t>(*offset), 8);
    // The end marker follows options; without them the body stops after its 8 fixed bytes.
    if (resolution || offset)
        body += Field(kPcapngOptionEnd, 2) + Field(0, 2);
    return Block(static_cast<std::uint32_t>(EPcapngBlock::kInterfaceDescription), body);
}

CPcapngBuilder& CPcapngBuilder::Enhanced(std::uint32_t interface, std::uint64_t time, const ::Bytes& data,
                                         std::uint32_t original)
{
    const auto captured = static_cast<std::uint32_t>(data.size());
    // The upper half of the time goes first in both byte orders. The captured length is taken
    // before padding, so it tells data from filler.
    return Block(static_cast<std::uint32_t>(EPcapngBlock::kEnhancedPacket),
                 Field(interface, 4) + Field(time >> 32, 4) + Field(time & 0xFFFFFFFF, 4) + Field(captured, 4) +
                     Field(original != 0 ? original : captured, 4) + std::string(data.begin(), data.end()));
}

CPcapngBuilder& CPcapngBuilder::Obsolete(std::uint16_t interface, std::uint64_t time, const ::Bytes& data)
{
    const auto captured = static_cast<std::uint32_t>(data.size());
    // Both lengths are the captured one, so this block cannot state a truncated packet.
    return Block(static_cast<std::uint32_t>(EPcapngBlock::kPacket),
                 Field(interface, 2) + Field(0, 2) + Field(time >> 32, 4) + Field(time & 0xFFFFFFFF, 4) +
                     Field(captured, 4) + Field(captured, 4) + std::string(data.begin(), data.end()));
}

CPcapngBuilder& CPcapngBuilder::Simple(const ::Bytes& data, std::uint32_t original)
{
    // This block carries one length, the original, and no interface or time.
    return Block(static_cast<std::uint32_t>(EPcapngBlock::kSimplePacket),
                 Field(original != 0 ? original : data.size(), 4) + std::string(data.begin(), data.end()));
}

CPcapngBuilder& CPcapngBuilder::Raw(const std::string& bytes)
{
    m_strBytes += bytes;
    return *this;
}
