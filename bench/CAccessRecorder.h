// Records the data-state calls a listener makes, so a benchmark can replay the
// same calls without the listener's logic: the floor the logic is measured against.
#pragma once

#include <cstdint>
#include <vector>

#include "CDataState.h"

// Sits between a listener and a CDataState: each override appends one CAccess, then forwards the
// call unchanged, so the listener gets the results the state itself would give. Once the listener
// has run, Accesses() holds its calls in the order they were made. The b and r arguments are
// forwarded but not kept, so a replay has to supply its own.
enum class EAccess : std::uint8_t { SetI16, SetU8, SetU16, SetI64, Get, Get2, GetArray };

struct CAccess {
    EAccess m_kind;
    std::int32_t m_attributeId;
    std::int32_t m_index; // element index, or the capacity of an array read
    // The value written, widened so that one field serves all four setters; a replay narrows it
    // again according to m_kind. Reads store 0.
    std::int64_t m_value;
};

class CAccessRecorder final : public IQelDataState {
public:
    explicit CAccessRecorder(CDataState& inner) : m_inner(inner) {}

    void SetValueI16(std::int32_t a, std::int16_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_accesses.push_back({EAccess::SetI16, a, i, v});
        m_inner.SetValueI16(a, v, i, b, r);
    }
    void SetValueU8(std::int32_t a, std::uint8_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_accesses.push_back({EAccess::SetU8, a, i, v});
        m_inner.SetValueU8(a, v, i, b, r);
    }
    void SetValueU16(std::int32_t a, std::uint16_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_accesses.push_back({EAccess::SetU16, a, i, v});
        m_inner.SetValueU16(a, v, i, b, r);
    }
    void SetValueI64(std::int32_t a, std::int64_t v, std::int32_t i, std::int32_t b, std::int32_t r) override
    {
        m_accesses.push_back({EAccess::SetI64, a, i, v});
        m_inner.SetValueI64(a, v, i, b, r);
    }
    QelRetVal GetValue(std::int32_t a, std::int32_t i, std::int32_t b) override
    {
        m_accesses.push_back({EAccess::Get, a, i, 0});
        return m_inner.GetValue(a, i, b);
    }
    QelRetVal GetValue2(std::int32_t a, std::int32_t i, std::int32_t b) override
    {
        m_accesses.push_back({EAccess::Get2, a, i, 0});
        return m_inner.GetValue2(a, i, b);
    }
    void GetValueArray(std::int32_t a, QelRetVal* records, std::int32_t capacity, std::uint32_t& count,
                       std::int32_t b) override
    {
        // The records pointer is not kept, as the caller's buffer may be gone by the time of a
        // replay; only the capacity is.
        m_accesses.push_back({EAccess::GetArray, a, capacity, 0});
        m_inner.GetValueArray(a, records, capacity, count, b);
    }

    const std::vector<CAccess>& Accesses() const { return m_accesses; }

private:
    // Not owned, so the state must outlive the recorder.
    CDataState& m_inner;
    std::vector<CAccess> m_accesses;
};
