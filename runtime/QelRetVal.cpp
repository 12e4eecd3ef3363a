#include "QelRetVal.h"

#include <new>

#include "QelRetValAccess.h"

extern "C" const char emptyString[] = "";

namespace {

// Text blocks: a 4-byte length header, the characters, a NUL. The record points past the header.
constexpr std::size_t kTextHeaderSize = 4;
// Blocks are allocated in whole units, so that a block's room follows from the length in its
// header: a text that needs no more units can be written over it (QelRetValAccess::SetText).
constexpr std::size_t kTextBlockUnit = 16;

constexpr std::size_t TextBlockBytes(std::size_t length)
{
    return (kTextHeaderSize + length + 1 + kTextBlockUnit - 1) & ~(kTextBlockUnit - 1);
}

// Writes the header, the characters and the NUL into a block of room enough; returns the text.
char* FillText(char* block, const char* source, std::size_t length)
{
    const auto header = static_cast<std::uint32_t>(length);
    std::memcpy(block, &header, kTextHeaderSize);
    if (length != 0)
        std::memmove(block + kTextHeaderSize, source, length);
    block[kTextHeaderSize + length] = '\0';
    return block + kTextHeaderSize;
}

char* AllocateText(const char* source, std::size_t length)
{
    auto* block = static_cast<char*>(std::malloc(TextBlockBytes(length)));
    if (block == nullptr)
        throw std::bad_alloc();
    return FillText(block, source, length);
}

} // namespace

void QelRetVal::CopyStr(const char* source)
{
    char* copy = source != nullptr ? AllocateText(source, std::strlen(source)) : nullptr;
    ClearIfStr();
    SetTextPointer(copy);
}

QelRetVal QelRetValAccess::MakeDouble(double value, std::int32_t status)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return MakeNumeric(kQelTypeDouble, bits, status);
}

QelRetVal QelRetValAccess::MakeFloat(float value, std::int32_t status)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return MakeNumeric(kQelTypeFloat, bits, status);
}

QelRetVal QelRetValAccess::MakeText(const char* text, std::int32_t status)
{
    return MakeText(text, text != nullptr ? std::strlen(text) : 0, status);
}

QelRetVal QelRetValAccess::MakeText(const char* text, std::size_t length, std::int32_t status)
{
    QelRetVal record;
    SetText(record, text, length, status);
    return record;
}

void QelRetValAccess::SetText(QelRetVal& record, const char* text, std::size_t length, std::int32_t status)
{
    char* const held = record.typeCode == kQelTypeText ? record.TextPointer() : nullptr;
    if (held != nullptr && text != nullptr && TextBlockBytes(length) <= TextBlockBytes(TextLength(record))) {
        FillText(held - kTextHeaderSize, text, length);
    } else {
        // Copied before the old block goes, as `text` may lie in it.
        char* const copy = text != nullptr ? AllocateText(text, length) : nullptr;
        record.ClearIfStr();
        record.SetTextPointer(copy);
    }
    record.status = status;
    record.auxSigned = -1;
    record.auxUnsigned = 0;
    record.typeCode = kQelTypeText;
}

const char* QelRetValAccess::TextPointer(const QelRetVal& record)
{
    return record.typeCode == kQelTypeText ? record.TextPointer() : nullptr;
}

std::uint32_t QelRetValAccess::TextLength(const QelRetVal& record)
{
    const char* text = TextPointer(record);
    if (text == nullptr)
        return 0;
    std::uint32_t length;
    std::memcpy(&length, text - kTextHeaderSize, sizeof length);
    return length;
}

double QelRetValAccess::AsDouble(const QelRetVal& record) { return record.Load<double>(); }
float QelRetValAccess::AsFloat(const QelRetVal& record) { return record.Load<float>(); }
