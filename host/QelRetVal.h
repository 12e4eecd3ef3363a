// The host's record for one attribute value. Host and module both work on its
// fields directly, so the layout below is part of the binary contract: 24 bytes,
// `value` at 0, `status` at 8, `auxSigned` at 12, `auxUnsigned` at 16,
// `typeCode` at 20, on 32-bit and 64-bit builds alike.
//
// Ownership: a text record (typeCode 11) owns its characters exclusively. The
// block comes from the run-time heap shared with the host: a 4-byte header,
// then the characters and their NUL; the record points at the first character.
// Releasing frees the pointer minus 4. A null pointer is a valid empty text.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "QelExport.h"

enum QelTypeCode : std::uint32_t {
    kQelTypeDouble = 0,
    kQelTypeFloat = 1,
    kQelTypeInt64 = 2,  // signed 64-bit
    kQelTypeUInt64 = 3, // unsigned 64-bit
    kQelTypeUInt32 = 4,
    kQelTypeInt32 = 5,
    kQelTypeUInt16 = 6,
    kQelTypeInt16 = 7,
    kQelTypeUInt8 = 8,
    kQelTypeInt8 = 9,
    kQelTypeUInt8x = 10, // second unsigned 8-bit kind, converted exactly like 8
    kQelTypeText = 11,
};

// Bytes of `value` a kind uses; 0 for text, whose pointer is no value of its own.
constexpr std::size_t QelValueWidth(std::uint32_t typeCode)
{
    switch (typeCode) {
    case kQelTypeDouble:
    case kQelTypeInt64:
    case kQelTypeUInt64:
        return 8;
    case kQelTypeFloat:
    case kQelTypeUInt32:
    case kQelTypeInt32:
        return 4;
    case kQelTypeUInt16:
    case kQelTypeInt16:
        return 2;
    case kQelTypeUInt8:
    case kQelTypeInt8:
    case kQelTypeUInt8x:
        return 1;
    default:
        return 0;
    }
}

// Status of a record that holds a value; any other status means absent.
constexpr std::int32_t kQelStatusOk = 0;
// Status of a freshly constructed record, and of every read of an absent attribute.
constexpr std::int32_t kQelStatusAbsent = 6002;

// The host's static empty text, yielded by the text conversion of a record that holds none.
extern "C" QEL_HOST_API const char emptyString[];

class QelRetValAccess;

class QEL_HOST_API QelRetVal {
public:
    alignas(8) unsigned char value[8];
    std::int32_t status;
    std::int32_t auxSigned;
    std::uint32_t auxUnsigned;
    std::uint32_t typeCode;

    QelRetVal() noexcept : status(kQelStatusAbsent), auxSigned(-1), auxUnsigned(0), typeCode(kQelTypeInt32)
    {
        std::memset(value, 0, sizeof value);
    }

    // Copy construction duplicates text just like assignment: two records never share a block.
    QelRetVal(const QelRetVal& other)
        : status(other.status), auxSigned(other.auxSigned), auxUnsigned(other.auxUnsigned), typeCode(other.typeCode)
    {
        if (typeCode == kQelTypeText) {
            std::memset(value, 0, sizeof value);
            CopyStr(other.TextPointer());
        } else {
            std::memcpy(value, other.value, sizeof value);
        }
    }

    // Moving hands the block over; the source is left holding no text.
    QelRetVal(QelRetVal&& other) noexcept
        : status(other.status), auxSigned(other.auxSigned), auxUnsigned(other.auxUnsigned), typeCode(other.typeCode)
    {
        std::memcpy(value, other.value, sizeof value);
        other.DetachText();
    }

    ~QelRetVal() { ClearIfStr(); }

    // The copy rule.
    QelRetVal& operator=(const QelRetVal& src)
    {
        if (&src == this)
            return *this;
        if (src.typeCode == kQelTypeText) {
            if (typeCode != kQelTypeText) {
                typeCode = kQelTypeText;
                SetTextPointer(nullptr);
            }
            CopyStr(src.TextPointer());
        } else {
            ClearIfStr();
            std::memcpy(value, src.value, sizeof value);
        }
        typeCode = src.typeCode;
        status = src.status;
        auxSigned = src.auxSigned;
        auxUnsigned = src.auxUnsigned;
        return *this;
    }

    QelRetVal& operator=(QelRetVal&& src) noexcept
    {
        if (&src == this)
            return *this;
        ClearIfStr();
        std::memcpy(value, src.value, sizeof value);
        typeCode = src.typeCode;
        status = src.status;
        auxSigned = src.auxSigned;
        auxUnsigned = src.auxUnsigned;
        src.DetachText();
        return *this;
    }

    // The 8-bit conversion.
    explicit operator std::uint8_t() const noexcept { return static_cast<std::uint8_t>(Widened()); }
    // The 16-bit conversion; callers read the bits as signed or unsigned.
    explicit operator std::uint16_t() const noexcept { return static_cast<std::uint16_t>(Widened()); }
    explicit operator std::int16_t() const noexcept
    {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(Widened()));
    }
    // The 32-bit conversion, exactly 32 bits on every platform.
    explicit operator std::uint32_t() const noexcept { return static_cast<std::uint32_t>(Widened()); }
    explicit operator std::int32_t() const noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Widened()));
    }
    // The 64-bit conversion.
    explicit operator std::int64_t() const noexcept { return static_cast<std::int64_t>(Widened()); }
    // The text conversion: never null; borrowed from the record.
    explicit operator const char*() const noexcept
    {
        const char* text = typeCode == kQelTypeText ? TextPointer() : nullptr;
        return text != nullptr ? text : emptyString;
    }

    bool IsPresent() const noexcept { return status == kQelStatusOk; }

private:
    friend class QelRetValAccess;

    // Replaces the text of a record whose typeCode is already 11 by a copy of
    // `source` (null gives a null pointer), releasing the block held before.
    void CopyStr(const char* source);

    // Releases the text of a text record; every field but the pointer stays.
    void ClearIfStr() noexcept
    {
        char* text = TextPointer();
        if (typeCode == kQelTypeText && text != nullptr) {
            std::free(text - 4);
            SetTextPointer(nullptr);
        }
    }

    void DetachText() noexcept
    {
        if (typeCode == kQelTypeText)
            SetTextPointer(nullptr);
    }

    char* TextPointer() const noexcept
    {
        char* text;
        std::memcpy(&text, value, sizeof text);
        return text;
    }
    void SetTextPointer(char* text) noexcept { std::memcpy(value, &text, sizeof text); }

    template <typename T> T Load() const noexcept
    {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }

    // Truncates toward zero; NaN gives 0 and values beyond the signed 64-bit range saturate.
    static std::uint64_t Truncated(double d) noexcept
    {
        if (std::isnan(d))
            return 0;
        if (d >= 9223372036854775808.0)
            return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (d < -9223372036854775808.0)
            return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min());
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
    }

    // The value as 64 bits, extended by its kind; every conversion takes the low bits it needs.
    std::uint64_t Widened() const noexcept
    {
        switch (typeCode) {
        case kQelTypeDouble:
            return Truncated(Load<double>());
        case kQelTypeFloat:
            return Truncated(static_cast<double>(Load<float>()));
        case kQelTypeInt64:
        case kQelTypeUInt64:
            return Load<std::uint64_t>();
        case kQelTypeUInt32:
            return Load<std::uint32_t>();
        case kQelTypeInt32:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int32_t>()));
        case kQelTypeUInt16:
            return Load<std::uint16_t>();
        case kQelTypeInt16:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int16_t>()));
        case kQelTypeUInt8:
        case kQelTypeUInt8x:
            return Load<std::uint8_t>();
        case kQelTypeInt8:
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(Load<std::int8_t>()));
        default:
            return 0;
        }
    }
};

static_assert(sizeof(QelRetVal) == 24, "QelRetVal is 24 bytes on every platform");
static_assert(offsetof(QelRetVal, value) == 0, "value at 0");
static_assert(offsetof(QelRetVal, status) == 8, "status at 8");
static_assert(offsetof(QelRetVal, auxSigned) == 12, "auxSigned at 12");
static_assert(offsetof(QelRetVal, auxUnsigned) == 16, "auxUnsigned at 16");
static_assert(offsetof(QelRetVal, typeCode) == 20, "typeCode at 20");
