// Reading a message's own attributes on the host's side (the selection, the partition filter): its
// records only, no carried values; a record stored with a non-zero status reads as absent, as
// listeners see it.
#pragma once

#include <cstdint>

#include "CDataState.h"

// The value of the message's present record of `id`, converted to T.
template <typename T> bool ReadPresent(const CDataState& state, std::int32_t id, T& value)
{
    const QelRetVal* record = state.Find(id, 0);
    if (record == nullptr || !record->IsPresent())
        return false;
    value = static_cast<T>(*record);
    return true;
}
