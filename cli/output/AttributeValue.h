// An attribute's value in a line of output: element 0 as it stands, or, for an
// attribute shown as an array, every element in a JSON array. The writer's own
// `appendElement(out, element)` prints each element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CDataState.h"
#include "CTextBuffer.h"
#include "DecimalDigits.h"
#include "JsonText.h"

// The value of `count` elements, of whatever form the writer keeps them in: `appendElement(out,
// index)` prints element `index`, each in turn.
template <typename AppendElement>
void AppendElements(CTextBuffer& out, std::size_t count, bool asArray, AppendElement&& appendElement)
{
    if (!asArray) {
        if (count != 0)
            appendElement(out, std::size_t{0});
        else
            out.Append("null");
        return;
    }
    out.Push('[');
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            out.Append(", ");
        appendElement(out, index);
    }
    out.Push(']');
}

template <typename AppendElement>
void AppendAttributeValue(CTextBuffer& out, const CDataState& state, std::int32_t id, bool asArray,
                          AppendElement&& appendElement)
{
    std::size_t count = 0;
    const QelRetVal* const elements = state.Elements(id, count);
    AppendElements(out, count, asArray,
                   [&](CTextBuffer& to, std::size_t index) { appendElement(to, elements[index]); });
}

// Whether a present record of the kind is shown as a JSON integer, its text given by its kind
// and value bytes alone.
constexpr bool IsShownAsInteger(std::uint32_t kind, bool int64AsString)
{
    return (kind >= kQelTypeUInt32 && kind <= kQelTypeUInt8x) ||
           ((kind == kQelTypeInt64 || kind == kQelTypeUInt64) && !int64AsString);
}

// A record's value as AppendRecordValue writes it, with the integers, most values of most
// lines, written here in place; other kinds and absent records go to AppendRecordValue.
inline void AppendShownValue(CTextBuffer& out, const QelRetVal& record, bool int64AsString)
{
    if (record.IsPresent() && IsShownAsInteger(record.typeCode, int64AsString)) {
        const std::uint32_t kind = record.typeCode;
        if (kind != kQelTypeUInt64) {
            // Each of these kinds converts exactly to a signed 64-bit value.
            const auto value = static_cast<std::int64_t>(record);
            out.AppendWritten(kJsonIntegerBytes, [value](char* at) { return WriteJsonInteger(at, value); });
            return;
        }
        const std::uint64_t value = QelRetValAccess::Bits(record);
        out.AppendWritten(kJsonIntegerBytes, [value](char* at) { return WriteJsonUnsigned(at, value); });
        return;
    }
    AppendRecordValue(out, record, int64AsString);
}
