// pcapng blocks as bytes, in either byte order, laid out by the reader's own
// format table, so that tests can state sections, interfaces and damage exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DecodeTestSupport.h"

class CPcapngBuilder {
public:
    explicit CPcapngBuilder(bool bigEndian = false) : m_bBigEndian(bigEndian) {}

    // A new section in `bigEndian` order: its interfaces start again from 0.
    CPcapngBuilder& Section(bool bigEndian, std::uint16_t major = 1, std::uint16_t minor = 0);
    CPcapngBuilder& Section() { return Section(m_bBigEndian); }
    // An interface; if_tsresol and if_tsoffset when given.
    CPcapngBuilder& Interface(std::uint16_t linkType, std::uint32_t snapLength = 0,
                              std::optional<std::uint8_t> resolution = std::nullopt,
                              std::optional<std::int64_t> offset = std::nullopt);
    // An enhanced packet block; `original` 0 for the captured length.
    CPcapngBuilder& Enhanced(std::uint32_t interface, std::uint64_t time, const Bytes& data,
                             std::uint32_t original = 0);
    // The obsolete packet block.
    CPcapngBuilder& Obsolete(std::uint16_t interface, std::uint64_t time, const Bytes& data);
    CPcapngBuilder& Simple(const Bytes& data, std::uint32_t original = 0);
    // Any block: its body, padded to the alignment.
    CPcapngBuilder& Block(std::uint32_t type, const std::string& body);
    // Raw bytes, for damage.
    CPcapngBuilder& Raw(const std::string& bytes);

    const std::string& Bytes() const { return m_strBytes; }
    std::string Field(std::uint64_t value, int bytes) const;

private:
    bool m_bBigEndian;
    std::string m_strBytes;
};
