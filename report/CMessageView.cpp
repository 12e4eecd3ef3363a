/*
 * Reads text and array attributes from either of a view's two sources, and spells IPv4 endpoints.
 * A set m_pCopy selects the block's copy, where a value holds its place in shared storage as a
 * span; otherwise records come from the data state by the attribute's id. Callers get the same
 * results from both, so a change to one branch needs its match in the other.
 */
#include "CMessageView.h"

#include <charconv>
#include <stdexcept>
#include <string>

std::optional<std::string_view> CMessageView::Text(EReportAttribute attribute) const
{
    if (m_pCopy != nullptr) {
        const CCopiedValue* value = Copied(attribute);
        if (value == nullptr || (value->Flags() & CCopiedValue::kPresent) == 0 || value->TypeCode() != kQelTypeText)
            return std::nullopt;
        // The span holds the start in its high 32 bits and the length in its low 32, so
        // 0x0000000500000003 means 3 bytes from byte 5.
        const std::uint64_t span = value->Bits();
        const char* const bytes =
            (value->Flags() & CCopiedValue::kDecoded) != 0 ? m_pCopy->m_pDecodedBytes : m_pCopy->m_pBytes;
        return std::string_view(bytes + CCopiedValue::SpanFirst(span), CCopiedValue::SpanCount(span));
    }
    const QelRetVal* record = Record(attribute);
    if (record == nullptr || record->typeCode != kQelTypeText)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(*record));
}

void CMessageView::Integers(EReportAttribute attribute, std::vector<std::int64_t>& values) const
{
    // Callers reuse the vector, so it is emptied before anything else; an absent attribute then
    // leaves it empty.
    values.clear();
    if (m_pCopy != nullptr) {
        const CCopiedValue* value = Copied(attribute);
        if (value != nullptr && (value->Flags() & CCopiedValue::kArray) != 0) {
            const std::uint64_t span = value->Tail().m_word;
            const std::int64_t* first = m_pCopy->m_pIntegers + CCopiedValue::SpanFirst(span);
            // An attribute without the kArray flag has no tail word, so its single value is read
            // through Get instead.
            values.assign(first, first + CCopiedValue::SpanCount(span));
        } else if (const std::optional<std::int64_t> only = Get<std::int64_t>(attribute))
            values.push_back(*only);
        return;
    }
    const std::int32_t id = (*m_pIds)[attribute];
    const auto count = static_cast<std::int32_t>(m_pState->ElementCount(id));
    // Absent elements are skipped, so a position in `values` need not be the element's index.
    for (std::int32_t index = 0; index < count; ++index) {
        const QelRetVal* record = m_pState->Find(id, index);
        if (record != nullptr && record->IsPresent())
            values.push_back(static_cast<std::int64_t>(*record));
    }
}

void CMessageView::ReadWithheld(EReportAttribute attribute)
{
    throw std::logic_error(std::string("session report: ") + ReportAttributeName(attribute) +
                           " is marked in the report's attribute table as read only with a Call-ID, but was read "
                           "from a message without one");
}

namespace {

// Dotted decimal into room for at least 15 bytes (an octet's digits written here, as to_chars's
// error path would let a '.' fall past the end for the compiler).
char* WriteIpv4(std::uint32_t address, char* at)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24)
            *at++ = '.';
        const std::uint32_t octet = (address >> shift) & 0xFFu;
        // Leading zeros are dropped but inner ones kept: 105 gives 1, then 105 / 10 % 10 = 0, then
        // 5, while 7 gives one digit.
        if (octet >= 100)
            *at++ = static_cast<char>('0' + octet / 100);
        if (octet >= 10)
            *at++ = static_cast<char>('0' + octet / 10 % 10);
        *at++ = static_cast<char>('0' + octet % 10);
    }
    return at;
}

} // namespace

std::string Ipv4Text(std::uint32_t address)
{
    char text[kEndpointTextBytes];
    return std::string(text, WriteIpv4(address, text));
}

std::string_view EndpointText(const CMessageView::CEndpoint& endpoint, char (&text)[kEndpointTextBytes])
{
    if (!endpoint.m_address)
        return {};
    char* const end = text + sizeof text;
    char* at = WriteIpv4(*endpoint.m_address, text);
    if (endpoint.m_port) {
        *at++ = ':';
        // At most 21 characters are written, so to_chars always has room; no terminating NUL is
        // added, the view carries the length.
        at = std::to_chars(at, end, *endpoint.m_port).ptr;
    }
    return std::string_view(text, static_cast<std::size_t>(at - text));
}
