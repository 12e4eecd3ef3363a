// The host's view of the current message, as listeners see it. Operations are
// listed in slot order; that order is part of the binary contract.
//
// Common arguments: `attributeId` comes from the schema accessor; `index`
// selects an element of an array attribute (0 for a scalar); `bound` and
// `reserved` are passed as 0x7fffffff and 0 by listeners and carry no meaning
// for the data state. No operation fails loudly: a read of an absent attribute
// returns a record whose status is non-zero.
#pragma once

#include <cstdint>

#include "QelRetVal.h"

// The bound every listener read and write passes.
constexpr std::int32_t kQelBoundAll = 0x7fffffff;

class IQelDataState {
public:
    // Write a record of the setter's kind (I16: type 7, U8: 8, U16: 6, I64: 2)
    // with status 0 at `index`; later reads of the same message see it.
    virtual void SetValueI16(std::int32_t attributeId, std::int16_t value, std::int32_t index, std::int32_t bound,
                             std::int32_t reserved) = 0;
    virtual void SetValueU8(std::int32_t attributeId, std::uint8_t value, std::int32_t index, std::int32_t bound,
                            std::int32_t reserved) = 0;
    virtual void SetValueU16(std::int32_t attributeId, std::uint16_t value, std::int32_t index, std::int32_t bound,
                             std::int32_t reserved) = 0;
    virtual void SetValueI64(std::int32_t attributeId, std::int64_t value, std::int32_t index, std::int32_t bound,
                             std::int32_t reserved) = 0;

    // The record at `index` of the current message, or an absent record.
    virtual QelRetVal GetValue(std::int32_t attributeId, std::int32_t index, std::int32_t bound) = 0;

    // Like GetValue, but when the current message holds no record for the
    // attribute the host may answer with a value carried over from an earlier
    // message of the same application session (the same SIP Call-ID): the value
    // the latest earlier message held, absent when it held none; for the session
    // ID, a property of the whole dialogue, the latest value any earlier message
    // held. An array is carried as at most its first 64 elements; a dialogue idle
    // for long, or pushed out by very many newer ones, is forgotten.
    virtual QelRetVal GetValue2(std::int32_t attributeId, std::int32_t index, std::int32_t bound) = 0;

    // Fills at most `capacity` records of `records` from element 0 on and sets
    // `count` to the number filled; each filled record carries its own status.
    virtual void GetValueArray(std::int32_t attributeId, QelRetVal* records, std::int32_t capacity,
                               std::uint32_t& count, std::int32_t bound) = 0;

protected:
    // Data states belong to the host; listeners never delete one.
    ~IQelDataState() = default;
};
