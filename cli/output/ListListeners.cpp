/*
 * Prints what each listener prototype of the factory declares, one JSON line apiece. The
 * requirements are fetched through CallListener, then the name, flags and three ID sets are
 * appended to the sink's buffer and the line is closed with LineDone. One CAttributeKeys serves
 * all the listeners.
 */
#include "output/ListListeners.h"

#include <charconv>
#include <cstdint>
#include <set>

#include "CListenerFactory.h"
#include "IQelDataStateListener.h"
#include "JsonText.h"
#include "ListenerRequirements.h"
#include "common/COutputSink.h"
#include "output/CAttributeKeys.h"
#include "run/ListenerCall.h"

namespace {

constexpr int kHexBase = 16;

void AppendHex(CTextBuffer& out, std::uint64_t value)
{
    // 64 bits take at most 16 hexadecimal digits, so the result always fits; to_chars writes no
    // terminating NUL, hence the length below.
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, kHexBase);
    // A JSON string, as JSON has no hexadecimal numbers: 255 becomes "0xff".
    out.Append("\"0x");
    out.Append(digits, static_cast<std::size_t>(result.ptr - digits));
    out.Push('"');
}

// Null `ids` print as an empty array, as an empty set does, so the key is there either way. Names
// come in ascending order of ID.
void AppendNames(CTextBuffer& out, const char* key, const std::set<std::int32_t>* ids, CAttributeKeys& keys)
{
    out.Append(", \"");
    out.Append(key);
    out.Append("\": [");
    if (ids != nullptr) {
        const char* separator = "";
        for (const std::int32_t id : *ids) {
            out.Append(separator);
            out.Append(keys.Quoted(id));
            separator = ", ";
        }
    }
    out.Push(']');
}

} // namespace

void ListListeners(const CListenerFactory& factory, const CSchema& schema, COutputSink& sink)
{
    CAttributeKeys keys(schema);
    for (std::size_t position = 0; position < factory.GetCount(); ++position) {
        IQelDataStateListener& prototype = *factory.GetPrototype(position);
        const QelFactoryInfo& info = prototype.GetFactoryInfo();
        // Stays null if the listener gives no requirements; all three arrays are then empty.
        const ListenerRequirements* requirements = nullptr;
        CallListener(prototype, "GetRequirements",
                     [&] { requirements = prototype.GetRequirements(kUnusedListenerArgument); });
        CTextBuffer& out = sink.Buffer();
        out.Append("{\"listener\": ");
        AppendJsonString(out, info.m_strName);
        out.Append(", \"flags\": ");
        AppendHex(out, info.m_flags);
        AppendNames(out, "inputs", requirements ? &requirements->m_setInputs : nullptr, keys);
        AppendNames(out, "getvalue2_inputs", requirements ? &requirements->m_setGetValue2Inputs : nullptr, keys);
        AppendNames(out, "outputs", requirements ? &requirements->m_setOutputs : nullptr, keys);
        out.Append("}\n");
        sink.LineDone();
    }
}
