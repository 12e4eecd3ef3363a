#include "CMessageView.h"

#include <charconv>
#include <string>

std::optional<std::string_view> CMessageView::Text(EReportAttribute attribute) const
{
    const QelRetVal* record = Record(attribute);
    if (record == nullptr || record->typeCode != kQelTypeText)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(*record));
}

void CMessageView::Integers(EReportAttribute attribute, std::vector<std::int64_t>& values) const
{
    values.clear();
    const std::int32_t id = m_ids[attribute];
    const auto count = static_cast<std::int32_t>(m_state.ElementCount(id));
    for (std::int32_t index = 0; index < count; ++index) {
        const QelRetVal* record = m_state.Find(id, index);
        if (record != nullptr && record->IsPresent())
            values.push_back(static_cast<std::int64_t>(*record));
    }
}

namespace {

char* WriteIpv4(std::uint32_t address, char* at, char* end)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24)
            *at++ = '.';
        at = std::to_chars(at, end, (address >> shift) & 0xFFu).ptr;
    }
    return at;
}

} // namespace

std::string Ipv4Text(std::uint32_t address)
{
    char text[kEndpointTextBytes];
    return std::string(text, WriteIpv4(address, text, text + sizeof text));
}

std::string_view EndpointText(const CMessageView::CEndpoint& endpoint, char (&text)[kEndpointTextBytes])
{
    if (!endpoint.m_address)
        return {};
    char* const end = text + sizeof text;
    char* at = WriteIpv4(*endpoint.m_address, text, end);
    if (endpoint.m_port) {
        *at++ = ':';
        at = std::to_chars(at, end, *endpoint.m_port).ptr;
    }
    return std::string_view(text, static_cast<std::size_t>(at - text));
}
