// An attribute's value in a line of output: element 0 as it stands, or, for an
// attribute shown as an array, every element in a JSON array. The writer's own
// `appendElement(out, element)` prints each element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CDataState.h"
#include "CTextBuffer.h"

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
