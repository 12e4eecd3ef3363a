/*
 * Builds messages as lists of named attributes, runs them through a tracker and turns the
 * resulting writes into texts that tests can compare. The message builders start from a UDP packet
 * and adjust it by name through With and Without. Load resolves the names to schema IDs and fills
 * the data state, Deliver then calls the tracker and describes the write log, and
 * RecordedDirection picks the direction out of that log. The fixture's tracker lives for a whole
 * test, so what one message teaches it is still there for the next, while the data state is
 * cleared before each load.
 */
#include "PttFixture.h"

#include <algorithm>

#include "CSchema.h"

namespace {

// Shared by the expected texts and by Describe, so both sides have the same form: U8(kIpDir, 2)
// gives "ATTR_ID_IP_DIR u8 2".
std::string Format(const std::string& name, const char* kind, std::int64_t value)
{
    return name + " " + kind + " " + std::to_string(value);
}

const char* KindName(std::uint32_t typeCode)
{
    switch (typeCode) {
    case kQelTypeInt16:
        return "i16";
    case kQelTypeUInt8:
        return "u8";
    case kQelTypeUInt16:
        return "u16";
    case kQelTypeInt64:
        return "i64";
    // No text helper produces "other", so a write of an unexpected type fails the comparison even
    // when its number is right.
    default:
        return "other";
    }
}

void Replace(CFields& fields, const CField& change)
{
    const auto same = [&](const CField& f) { return f.m_name == change.m_name; };
    // Removes each field of that name before appending, so exactly one remains. `change` must not
    // refer to an element of `fields`, because the erase would move or destroy it.
    fields.erase(std::remove_if(fields.begin(), fields.end(), same), fields.end());
    fields.push_back(change);
}

} // namespace

CFields With(CFields base, std::initializer_list<CField> changes)
{
    // Changes apply in order, so the last one wins when a name is given twice.
    for (const CField& change : changes)
        Replace(base, change);
    return base;
}

CFields Without(CFields base, std::initializer_list<const char*> names)
{
    // A name that `base` does not hold is passed over without complaint.
    for (const char* name : names)
        base.erase(std::remove_if(base.begin(), base.end(), [&](const CField& f) { return f.m_name == name; }),
                   base.end());
    return base;
}

std::int32_t AttributeId(const std::string& name)
{
    const std::int32_t id = GetSchema().FindAttributeId(name);
    // EXPECT rather than ASSERT, which needs a function returning void. The test is marked failed,
    // but the caller goes on with kQelNoAttribute.
    EXPECT_NE(id, kQelNoAttribute) << name << " is not resolved";
    return id;
}

std::string I16(const char* name, std::int16_t value) { return Format(name, "i16", value); }
// The value widens to 64 bits on the way into Format, so it prints as a number and not as a
// character.
std::string U8(const char* name, std::uint8_t value) { return Format(name, "u8", value); }
std::string U16(const char* name, std::uint16_t value) { return Format(name, "u16", value); }
std::string I64(const char* name, std::int64_t value) { return Format(name, "i64", value); }

std::vector<std::string> Describe(const std::vector<CWriteLogEntry>& log)
{
    std::vector<std::string> texts;
    for (const CWriteLogEntry& entry : log) {
        const char* name = GetSchema().GetAttributeName(entry.m_attributeId);
        // The type comes from the record and the value is read as 64 bits, so 7 written as i16 and
        // 7 written as u16 give different texts.
        std::string text = Format(name != nullptr ? name : "?", KindName(entry.m_record.typeCode),
                                  static_cast<std::int64_t>(entry.m_record));
        // Scalars only: an element index or a missing value shows in the text.
        if (entry.m_index != 0)
            text += " at " + std::to_string(entry.m_index);
        if (!entry.m_record.IsPresent())
            text += " absent";
        texts.push_back(text);
    }
    return texts;
}

CFields UdpPacket(std::uint32_t nwSource, std::uint32_t nwDest)
{
    return {{kIpProtocol, QelMakeU8(17)},
            {kNwSource, QelMakeU32(nwSource)},
            {kNwDest, QelMakeU32(nwDest)},
            {kSourcePort, QelMakeU16(kSourcePortValue)},
            {kDestPort, QelMakeU16(kDestPortValue)}};
}

CFields UplinkRegistration(std::uint32_t key, std::uint32_t source, std::uint32_t dest)
{
    // The network addresses repeat the tunnel ends, so the message matches the pair it teaches and
    // can resolve its own direction.
    return With(UdpPacket(source, dest), {{kA11Type, QelMakeU8(1)},
                                          {kPsi, QelMakeU32(key)},
                                          {kSourceUl, QelMakeU32(source)},
                                          {kDestUl, QelMakeU32(dest)}});
}

CFields GrePacket(std::uint32_t key, std::uint32_t nwSource, std::uint32_t nwDest)
{
    // The key travels as the GRE key here and as the PSI in UplinkRegistration; equal values tie a
    // packet to its registration.
    return With(UdpPacket(nwSource, nwDest), {{kIndication, QelMakeU16(9)}, {kGreKey, QelMakeU32(key)}});
}

CFields HeldSipSetup(std::int64_t sessionId, const QelRetVal& cseq)
{
    return {{kIpProtocol, QelMakeU8(17)},
            {kIndication, QelMakeU16(8)},
            {kSourcePort, QelMakeU16(kSourcePortValue)},
            {kDestPort, QelMakeU16(kDestPortValue)},
            {kIpDir, QelMakeU8(1)},
            {kMethod, QelMakeU32(3)},
            {kStatus, QelMakeU32(200)},
            {kSipSessionId, QelMakeI64(sessionId)},
            {kCseq, cseq}};
}

CCarriedFields::CCarriedFields(const CFields& fields)
{
    // When a name is repeated, the last record stays.
    for (const CField& field : fields)
        m_mapRecords[AttributeId(field.m_name)] = field.m_record;
}

const QelRetVal* CCarriedFields::FindCarried(std::int32_t attributeId, std::int32_t index) const
{
    const auto found = m_mapRecords.find(attributeId);
    // Only element 0 is ever answered. The pointer leads into the map, so it is good for as long
    // as this object lives.
    return index == 0 && found != m_mapRecords.end() ? &found->second : nullptr;
}

void CPttTest::Load(const CFields& fields)
{
    // Clearing also empties the write log, so it later holds the writes of this message alone.
    m_state.Clear();
    for (const CField& field : fields)
        ASSERT_TRUE(m_state.Put(AttributeId(field.m_name), 0, field.m_record)) << field.m_name;
}

std::vector<std::string> CPttTest::Deliver(const CFields& fields)
{
    Load(fields);
    m_tracker.OnMessage(&m_state);
    return Describe(m_state.WriteLog());
}

std::uint8_t CPttTest::RecordedDirection(const CFields& fields)
{
    // Any direction in the message is removed first, since the tracker records one only when the
    // message brings none.
    Load(Without(fields, {kIpDir}));
    m_tracker.OnMessage(&m_state);
    const std::int32_t ipDir = AttributeId(kIpDir);
    for (const CWriteLogEntry& entry : m_state.WriteLog())
        if (entry.m_attributeId == ipDir)
            return static_cast<std::uint8_t>(entry.m_record);
    return kDirectionUndetermined;
}
