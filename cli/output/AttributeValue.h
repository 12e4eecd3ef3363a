// An attribute's value in a line of output: element 0 as it stands, or, for an
// attribute shown as an array, every element in a JSON array. The writer's own
// `appendElement(out, record)` prints each element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CDataState.h"
#include "CTextBuffer.h"

template <typename AppendElement>
void AppendAttributeValue(CTextBuffer& out, const CDataState& state, std::int32_t id, bool asArray,
                          AppendElement&& appendElement)
{
    if (!asArray) {
        const QelRetVal* record = state.Find(id, 0);
        if (record != nullptr)
            appendElement(out, *record);
        else
            out.Append("null");
        return;
    }
    out.Push('[');
    std::size_t count = 0;
    const QelRetVal* const elements = state.Elements(id, count);
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            out.Append(", ");
        appendElement(out, elements[index]);
    }
    out.Push(']');
}
