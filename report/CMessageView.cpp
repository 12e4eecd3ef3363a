#include "CMessageView.h"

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

std::optional<std::string> CMessageView::Endpoint(EReportAttribute address, EReportAttribute port) const
{
    const std::optional<std::uint32_t> ip = Get<std::uint32_t>(address);
    if (!ip)
        return std::nullopt;
    std::string text = Ipv4Text(*ip);
    if (const std::optional<std::uint16_t> number = Get<std::uint16_t>(port)) {
        text.push_back(':');
        text += std::to_string(*number);
    }
    return text;
}

std::string PlaceKey(const CMessagePlace& place)
{
    std::string key = *place.m_pFile + '#' + std::to_string(place.m_frame);
    if (place.m_inFrame > 0)
        key += '.' + std::to_string(place.m_inFrame + 1);
    return key;
}

std::string Ipv4Text(std::uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24)
            text.push_back('.');
        text += std::to_string((address >> shift) & 0xFFu);
    }
    return text;
}
