#include "recording/ValueKinds.h"

#include <array>
#include <iterator>
#include <limits>

#include "QelRetVal.h"

namespace {

template <typename T> constexpr CValueKind IntegerKind(std::string_view name, std::uint32_t typeCode)
{
    return {name, typeCode, EValueClass::kInteger, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
            static_cast<std::uint64_t>(std::numeric_limits<T>::max())};
}

// In type-code order; the address and bytes kinds come last, so each code's own name is found first.
constexpr CValueKind kKinds[] = {
    {"f64", kQelTypeDouble, EValueClass::kFloat, 0, 0},    {"f32", kQelTypeFloat, EValueClass::kFloat, 0, 0},
    IntegerKind<std::int64_t>("i64", kQelTypeInt64),       IntegerKind<std::uint64_t>("u64", kQelTypeUInt64),
    IntegerKind<std::uint32_t>("u32", kQelTypeUInt32),     IntegerKind<std::int32_t>("i32", kQelTypeInt32),
    IntegerKind<std::uint16_t>("u16", kQelTypeUInt16),     IntegerKind<std::int16_t>("i16", kQelTypeInt16),
    IntegerKind<std::uint8_t>("u8", kQelTypeUInt8),        IntegerKind<std::int8_t>("i8", kQelTypeInt8),
    IntegerKind<std::uint8_t>("u8x", kQelTypeUInt8x),      {"text", kQelTypeText, EValueClass::kText, 0, 0},
    {"ipv4", kQelTypeUInt32, EValueClass::kAddress, 0, 0}, {"bytes", kQelTypeText, EValueClass::kBytes, 0, 0},
};

// A name of one to five characters as a number: its length, then its bytes, each
// place past its end zero (the length keeps NULs apart); 0 for any other name.
// Always five places, so that the loop unrolls.
constexpr std::uint64_t Packed(std::string_view name)
{
    constexpr std::size_t kLongestName = 5;
    if (name.empty() || name.size() > kLongestName)
        return 0;
    std::uint64_t packed = name.size();
    for (std::size_t place = 0; place < kLongestName; ++place)
        packed = (packed << 8) | (place < name.size() ? static_cast<unsigned char>(name[place]) : 0U);
    return packed;
}

// Every typed value names its kind, so the packed names sit in a small
// open-addressed table built at compile time.
constexpr int kSlotBits = 5;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
constexpr std::uint8_t kEmptySlot = 0xFF;
static_assert(std::size(kKinds) * 2 <= kSlots, "the kind table stays at most half full");

constexpr std::size_t HomeSlot(std::uint64_t packed)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>((packed * kMultiplier) >> (64 - kSlotBits));
}

struct CKindSlot {
    std::uint64_t m_packed = 0;
    std::uint8_t m_kind = kEmptySlot;
};

constexpr auto kKindSlots = [] {
    std::array<CKindSlot, kSlots> slots{};
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        const std::uint64_t packed = Packed(kKinds[kind].m_name);
        std::size_t slot = HomeSlot(packed);
        while (slots[slot].m_kind != kEmptySlot)
            slot = (slot + 1) % kSlots;
        slots[slot] = CKindSlot{packed, static_cast<std::uint8_t>(kind)};
    }
    return slots;
}();

} // namespace

const CValueKind* FindValueKind(std::string_view name)
{
    const std::uint64_t packed = Packed(name);
    if (packed == 0)
        return nullptr;
    for (std::size_t slot = HomeSlot(packed); kKindSlots[slot].m_kind != kEmptySlot; slot = (slot + 1) % kSlots)
        if (kKindSlots[slot].m_packed == packed)
            return &kKinds[kKindSlots[slot].m_kind];
    return nullptr;
}

std::string_view TypeCodeName(std::uint32_t typeCode)
{
    for (const CValueKind& kind : kKinds)
        if (kind.m_typeCode == typeCode)
            return kind.m_name;
    return {};
}
