#include "QelRetVal.h"

#include <new>

#include "QelRetValAccess.h"

extern "C" const char emptyString[] = "";

namespace {

// Text blocks: a 4-byte length header, the characters, a NUL. The record points past the header.
constexpr std::size_t kTextHeaderSize = 4;

char* AllocateText(const char* source, std::size_t length)
{
    auto* block = static_cast<char*>(std::malloc(kTextHeaderSize + length + 1));
    if (block == nullptr)
        throw std::bad_alloc();
    const auto header = static_cast<std::uint32_t>(length);
    std::memcpy(block, &header, kTextHeaderSize);
    if (length != 0)
        std::memcpy(block + kTextHeaderSize, source, length);
    block[kTextHeaderSize + length] = '\0';
    return block + kTextHeaderSize;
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
    record.typeCode = kQelTypeText;
    record.status = status;
    record.SetTextPointer(text != nullptr ? AllocateText(text, length) : nullptr);
    return record;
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
