// How the tracker reads and writes its attributes in the current data state:
// always element 0 of a scalar attribute, the full bound, reserved 0.
#pragma once

#include <cstdint>
#include <optional>

#include "IQelDataState.h"
#include "PttAttributes.h"

constexpr std::int32_t kScalarIndex = 0;
constexpr std::int32_t kNoReserved = 0;

// GetValue or GetValue2: the tracker names the access for each read it makes.
using QelReadAccess = QelRetVal (IQelDataState::*)(std::int32_t, std::int32_t, std::int32_t);

// The record of one read, held only for the length of the read's use.
inline QelRetVal ReadRecord(IQelDataState& state, EPttAttribute attribute,
                            QelReadAccess access = &IQelDataState::GetValue)
{
    return (state.*access)(PttId(attribute), kScalarIndex, kQelBoundAll);
}

// The attribute's value by the conversion to `T`, or nothing when the attribute is absent.
template <typename T>
std::optional<T> ReadAs(IQelDataState& state, EPttAttribute attribute, QelReadAccess access = &IQelDataState::GetValue)
{
    const QelRetVal record = ReadRecord(state, attribute, access);
    if (!record.IsPresent())
        return std::nullopt;
    return static_cast<T>(record);
}

inline void WriteI16(IQelDataState& state, EPttAttribute attribute, std::int16_t value)
{
    state.SetValueI16(PttId(attribute), value, kScalarIndex, kQelBoundAll, kNoReserved);
}

inline void WriteU8(IQelDataState& state, EPttAttribute attribute, std::uint8_t value)
{
    state.SetValueU8(PttId(attribute), value, kScalarIndex, kQelBoundAll, kNoReserved);
}

inline void WriteU16(IQelDataState& state, EPttAttribute attribute, std::uint16_t value)
{
    state.SetValueU16(PttId(attribute), value, kScalarIndex, kQelBoundAll, kNoReserved);
}

inline void WriteI64(IQelDataState& state, EPttAttribute attribute, std::int64_t value)
{
    state.SetValueI64(PttId(attribute), value, kScalarIndex, kQelBoundAll, kNoReserved);
}
