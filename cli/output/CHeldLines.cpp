/*
 * Packs message lines into one byte stream and reads them back in the same order. A message is its
 * number, its place with the length in front, then its members: a key pointer, a word of count and
 * array bit, and the values. Nothing marks where a member's values end, so a reader must call
 * AppendValue exactly count times between two calls of NextMember.
 */
#include "output/CHeldLines.h"

#include "JsonText.h"
#include "QelRetValAccess.h"

void CHeldLines::AddMessage(std::uint64_t number, std::string_view place)
{
    m_vecStarts.push_back(m_bytes.Size());
    const auto length = static_cast<std::uint32_t>(place.size());
    m_bytes.AppendWritten(sizeof number + sizeof length + place.size(), [&](char* at) {
        at = Put(Put(at, number), length);
        CopyShort(at, place.data(), place.size());
        return at + place.size();
    });
}

void CHeldLines::AddTexts(const QelRetVal* elements, std::size_t index, std::size_t count)
{
    // Each round writes the text at index, then the fixed-width values after it; PutFixed moves
    // index on and stops at the next text or at count.
    while (index < count) {
        const QelRetVal& record = elements[index++];
        const char* text = QelRetValAccess::TextPointer(record);
        // A present text with a null pointer is held with length 0, and so reads back as an empty
        // string, not null.
        const std::uint32_t length = text != nullptr ? QelRetValAccess::TextLength(record) : 0;
        m_bytes.AppendWritten(1 + sizeof length + length, [&](char* at) {
            *at++ = static_cast<char>(kQelTypeText);
            at = Put(at, length);
            if (length != 0)
                std::memcpy(at, text, length);
            return at + length;
        });
        // Room for nine bytes a value is needed even for narrow kinds, as PutFixed copies all
        // eight value bytes before stepping on by the width.
        m_bytes.AppendWritten((count - index) * kMostValueBytes,
                              [&](char* at) { return PutFixed(at, elements, index, count); });
    }
}

// The reader and its place point into the held bytes, so these must not change while it is in use.
CHeldLines::CReader::CReader(const CHeldLines& held, std::size_t message)
    : m_pAt(held.m_bytes.View().data() + held.m_vecStarts[message]),
      m_pEnd(held.m_bytes.View().data() +
             (message + 1 < held.m_vecStarts.size() ? held.m_vecStarts[message + 1] : held.m_bytes.Size()))
{
    m_number = Take<std::uint64_t>();
    const auto length = Take<std::uint32_t>();
    m_place = std::string_view(m_pAt, length);
    m_pAt += length;
}

bool CHeldLines::CReader::NextMember(const std::string*& key, std::size_t& count, bool& asArray)
{
    if (m_pAt == m_pEnd)
        return false;
    key = Take<CKey>().m_pKey;
    const auto word = Take<std::uint32_t>();
    // An array of 3 is held as 0x80000003: count 3, asArray true.
    count = word & ~kArrayBit;
    asArray = (word & kArrayBit) != 0;
    return true;
}

void CHeldLines::CReader::AppendValue(CTextBuffer& out, bool int64AsString)
{
    const auto kind = static_cast<unsigned char>(*m_pAt++);
    if (kind == kNullKind) {
        out.Append("null");
        return;
    }
    if (kind == kQelTypeText) {
        const auto length = Take<std::uint32_t>();
        AppendJsonString(out, std::string_view(m_pAt, length));
        m_pAt += length;
        return;
    }
    // The integers of 32 bits and fewer, most values of most lines, written here as
    // AppendRecordValue writes them; other kinds by a record of the same kind and bits, which
    // owns no text.
    switch (kind) {
    case kQelTypeUInt8:
    case kQelTypeUInt8x:
        AppendJsonUnsigned(out, Take<std::uint8_t>());
        return;
    case kQelTypeUInt16:
        AppendJsonUnsigned(out, Take<std::uint16_t>());
        return;
    case kQelTypeUInt32:
        AppendJsonUnsigned(out, Take<std::uint32_t>());
        return;
    case kQelTypeInt8:
        AppendJsonInteger(out, Take<std::int8_t>());
        return;
    case kQelTypeInt16:
        AppendJsonInteger(out, Take<std::int16_t>());
        return;
    case kQelTypeInt32:
        AppendJsonInteger(out, Take<std::int32_t>());
        return;
    default:
        break;
    }
    QelRetVal record;
    record.typeCode = kind;
    record.status = kQelStatusOk;
    // This must be the width PutFixed stepped by, or the next kind byte would be read from the
    // wrong position.
    const std::size_t width = QelValueWidth(kind);
    std::memcpy(record.value, m_pAt, width);
    m_pAt += width;
    AppendRecordValue(out, record, int64AsString);
}
