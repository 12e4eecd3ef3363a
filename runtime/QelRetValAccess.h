// How the host's own code makes value records of every kind.
#pragma once

#include <cstdint>
#include <cstring>

#include "QelRetVal.h"

class QEL_HOST_API QelRetValAccess {
public:
    // A present record of the given kind; `bits` holds the value's bytes as a little-endian 64-bit pattern.
    // Inline: every value the host reads or a listener writes is made here.
    static QelRetVal MakeNumeric(std::uint32_t typeCode, std::uint64_t bits, std::int32_t status = kQelStatusOk)
    {
        QelRetVal record;
        std::memcpy(record.value, &bits, sizeof bits);
        record.typeCode = typeCode;
        record.status = status;
        return record;
    }
    // Makes `record` what MakeNumeric makes, in place (its text, if it held one, released):
    // the decoder and every listener write store this way, with no record to move.
    static void SetNumeric(QelRetVal& record, std::uint32_t typeCode, std::uint64_t bits,
                           std::int32_t status = kQelStatusOk) noexcept
    {
        record.ClearIfStr();
        std::memcpy(record.value, &bits, sizeof bits);
        record.status = status;
        record.auxSigned = -1;
        record.auxUnsigned = 0;
        record.typeCode = typeCode;
    }
    // Assigns a record that holds no text to one that holds none, as the copy rule does.
    static void CopyNumeric(QelRetVal& to, const QelRetVal& from) noexcept
    {
        std::memcpy(to.value, from.value, sizeof to.value);
        to.status = from.status;
        to.auxSigned = from.auxSigned;
        to.auxUnsigned = from.auxUnsigned;
        to.typeCode = from.typeCode;
    }
    // A copy of a record that holds no text, as CopyNumeric makes it. Every field is read before
    // the copy is made, so that the compiler need not fear they overlap and writes each once.
    static QelRetVal NumericCopy(const QelRetVal& from) noexcept
    {
        const std::uint64_t bits = Bits(from);
        const std::int32_t status = from.status;
        const std::int32_t auxSigned = from.auxSigned;
        const std::uint32_t auxUnsigned = from.auxUnsigned;
        const std::uint32_t typeCode = from.typeCode;
        QelRetVal copy;
        std::memcpy(copy.value, &bits, sizeof bits);
        copy.status = status;
        copy.auxSigned = auxSigned;
        copy.auxUnsigned = auxUnsigned;
        copy.typeCode = typeCode;
        return copy;
    }
    static QelRetVal MakeDouble(double value, std::int32_t status = kQelStatusOk);
    static QelRetVal MakeFloat(float value, std::int32_t status = kQelStatusOk);
    // A text record owning a copy of `text` (null gives a null pointer, a valid empty text).
    static QelRetVal MakeText(const char* text, std::int32_t status = kQelStatusOk);
    // Like MakeText, but copies exactly `length` characters (embedded NULs included).
    static QelRetVal MakeText(const char* text, std::size_t length, std::int32_t status = kQelStatusOk);
    // Makes `record` what MakeText(text, length, status) makes. A text it holds already is written
    // over when its block has room, so that a slot refilled message after message seldom allocates;
    // the record still owns one block of its own, as the copy rule needs.
    static void SetText(QelRetVal& record, const char* text, std::size_t length, std::int32_t status = kQelStatusOk);

    // The raw text pointer of a text record (null for an empty one), or null for other kinds.
    static const char* TextPointer(const QelRetVal& record);
    // The length in the header in front of a text, or 0 for a null or non-text record.
    static std::uint32_t TextLength(const QelRetVal& record);
    // The value's 8 bytes as a little-endian pattern; inline, as every value printed is read here.
    static std::uint64_t Bits(const QelRetVal& record) { return record.Load<std::uint64_t>(); }
    static double AsDouble(const QelRetVal& record);
    static float AsFloat(const QelRetVal& record);
};

// Convenience makers for the usual kinds.
inline QelRetVal QelMakeI64(std::int64_t v)
{
    return QelRetValAccess::MakeNumeric(kQelTypeInt64, static_cast<std::uint64_t>(v));
}
inline QelRetVal QelMakeU64(std::uint64_t v) { return QelRetValAccess::MakeNumeric(kQelTypeUInt64, v); }
inline QelRetVal QelMakeU32(std::uint32_t v) { return QelRetValAccess::MakeNumeric(kQelTypeUInt32, v); }
inline QelRetVal QelMakeI32(std::int32_t v)
{
    return QelRetValAccess::MakeNumeric(kQelTypeInt32, static_cast<std::uint32_t>(v));
}
inline QelRetVal QelMakeU16(std::uint16_t v) { return QelRetValAccess::MakeNumeric(kQelTypeUInt16, v); }
inline QelRetVal QelMakeI16(std::int16_t v)
{
    return QelRetValAccess::MakeNumeric(kQelTypeInt16, static_cast<std::uint16_t>(v));
}
inline QelRetVal QelMakeU8(std::uint8_t v) { return QelRetValAccess::MakeNumeric(kQelTypeUInt8, v); }
inline QelRetVal QelMakeI8(std::int8_t v)
{
    return QelRetValAccess::MakeNumeric(kQelTypeInt8, static_cast<std::uint8_t>(v));
}
