// Builds messages for listener tests from attribute names and records.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CDataState.h"
#include "CSchema.h"
#include "QelRetValAccess.h"

namespace qeltest {

inline std::int32_t Id(const char* name) { return GetSchema().GetAttributeId(name); }

struct CField {
    const char* m_name;
    QelRetVal m_record;
};

// Clears the data state and stores every field as element 0 of its attribute.
inline void Fill(CDataState& state, std::initializer_list<CField> fields)
{
    state.Clear();
    for (const CField& field : fields)
        state.Put(Id(field.m_name), 0, field.m_record);
}

// Stores a PN array, one present unsigned 16-bit element per value.
inline void PutArray(CDataState& state, const char* name, const std::vector<std::uint16_t>& values)
{
    std::int32_t index = 0;
    for (const std::uint16_t v : values)
        state.Put(Id(name), index++, QelMakeU16(v));
}

// One write as (attribute name, index, value as 64 bits, type code).
struct CWrite {
    std::string m_name;
    std::int32_t m_index;
    std::int64_t m_value;
    std::uint32_t m_typeCode;
    bool operator==(const CWrite& o) const
    {
        return m_name == o.m_name && m_index == o.m_index && m_value == o.m_value && m_typeCode == o.m_typeCode;
    }
};

inline std::vector<CWrite> Writes(const CDataState& state)
{
    std::vector<CWrite> writes;
    for (const CWriteLogEntry& e : state.WriteLog()) {
        const char* name = GetSchema().GetAttributeName(e.m_attributeId);
        writes.push_back(CWrite{name != nullptr ? name : "?", e.m_index, static_cast<std::int64_t>(e.m_record),
                                e.m_record.typeCode});
    }
    return writes;
}

// The values written to one attribute, in write order.
inline std::vector<std::int64_t> WrittenValues(const CDataState& state, const char* name)
{
    std::vector<std::int64_t> values;
    for (const CWriteLogEntry& e : state.WriteLog())
        if (e.m_attributeId == Id(name))
            values.push_back(static_cast<std::int64_t>(e.m_record));
    return values;
}

// gtest prints unmatched writes readably.
inline std::ostream& operator<<(std::ostream& os, const CWrite& w)
{
    return os << "{" << w.m_name << "[" << w.m_index << "]=" << w.m_value << " type " << w.m_typeCode << "}";
}

} // namespace qeltest
