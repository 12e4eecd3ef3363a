// The report on its own thread reads compact copies of the messages (CReportBlock): every
// reading of every report attribute through a copy must be the one the data state itself
// gives, whatever kind, status or shape of record the message holds.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CDataState.h"
#include "CDecodeAhead.h"
#include "CReportBlock.h"
#include "CSchema.h"
#include "DecodeAttributes.h"
#include "QelRetValAccess.h"

namespace {

template <typename T> std::string Reading(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : "-";
}

// Every reading the report can make of every attribute, as one text. A message without a Call-ID
// has its kWithCallId attributes withheld from the copy: the report never reads them there.
std::string ReadAll(const CMessageView& view)
{
    std::string text;
    std::vector<std::int64_t> integers;
    const bool withheld = !view.Text(EReportAttribute::kSipCallId);
    for (std::size_t index = 0; index < kReportAttributeCount; ++index) {
        const auto attribute = static_cast<EReportAttribute>(index);
        if (withheld && ReportReadingOf(attribute) == EReportReading::kWithCallId) {
            text += std::to_string(index) + " withheld\n";
            continue;
        }
        text += std::to_string(index) + (view.Has(attribute) ? " has" : " no");
        text += " u8 " + Reading(view.Get<std::uint8_t>(attribute));
        text += " u16 " + Reading(view.Get<std::uint16_t>(attribute));
        text += " i16 " + Reading(view.Get<std::int16_t>(attribute));
        text += " u32 " + Reading(view.Get<std::uint32_t>(attribute));
        text += " i32 " + Reading(view.Get<std::int32_t>(attribute));
        text += " i64 " + Reading(view.Get<std::int64_t>(attribute));
        const std::optional<std::string_view> words = view.Text(attribute);
        text += " text " + (words ? "[" + std::string(*words) + "]" : std::string("-"));
        view.Integers(attribute, integers);
        text += " ints";
        for (const std::int64_t value : integers)
            text += " " + std::to_string(value);
        text += "\n";
    }
    return text;
}

std::string PlaceText(const CMessagePlace& place)
{
    return "input " + std::to_string(place.m_fileIndex) + " " + (place.m_pFile ? *place.m_pFile : "-") + " time " +
           Reading(place.m_time) + " frame " + std::to_string(place.m_frame) + "." + std::to_string(place.m_inFrame) +
           " n " + std::to_string(place.m_number) + "\n";
}

// Takes what a block feeds as a report would, as text.
struct CReadings {
    void OnMessage(const CMessageView& view, const CMessagePlace& place)
    {
        m_vecRead.push_back(PlaceText(place) + ReadAll(view));
    }
    void PassTime(const TReportTime& time) { m_vecRead.push_back("time " + Reading(time)); }
    void EndAnalysis() { m_vecRead.emplace_back("end"); }
    std::vector<std::string> m_vecRead;
};

QelRetVal Absent(QelRetVal record)
{
    record.status = kQelStatusAbsent;
    return record;
}

QelRetVal OfKind(QelRetVal record, std::uint32_t typeCode)
{
    record.typeCode = typeCode;
    return record;
}

using TElements = std::vector<QelRetVal>;
struct CCopyCase {
    const char* m_name;
    std::vector<std::pair<EReportAttribute, TElements>> m_values;
};

const std::vector<CCopyCase>& Cases()
{
    static const std::vector<CCopyCase> kCases = {
        {"nothing", {}},
        {"scalars of their own kind and of others",
         {{EReportAttribute::kGreKey, {QelMakeU32(0xFFFFFFF0u)}},
          {EReportAttribute::kIpDir, {QelMakeI64(-3)}},
          {EReportAttribute::kIndication, {QelMakeI16(-7)}},
          {EReportAttribute::kIpLength, {QelRetValAccess::MakeDouble(1e10)}},
          {EReportAttribute::kA11Lifetime, {QelRetValAccess::MakeFloat(-2.5F)}},
          {EReportAttribute::kNewTaskId, {QelMakeU64(~0ULL)}},
          {EReportAttribute::kApplicationSessionId, {QelMakeI64(77)}}}},
        {"texts: to the first NUL, empty, read as numbers",
         {{EReportAttribute::kSipCallId, {QelRetValAccess::MakeText("call\0tail", 9)}},
          {EReportAttribute::kSipFrom, {QelRetValAccess::MakeText(nullptr)}},
          {EReportAttribute::kSipTo, {QelRetValAccess::MakeText("<sip:b@example.com>")}},
          {EReportAttribute::kSipMethod, {QelRetValAccess::MakeText("12")}}}},
        {"a number where a text is read, records not present",
         {{EReportAttribute::kA11Subscriber, {QelMakeU32(5)}},
          {EReportAttribute::kSipReason, {Absent(QelRetValAccess::MakeText("gone"))}},
          {EReportAttribute::kGreKey, {Absent(QelMakeU32(9))}}}},
        {"arrays: whole, with gaps, without element 0, of one element",
         {{EReportAttribute::kCdmaUniquePns, {QelMakeU16(3), Absent(QelMakeU16(4)), QelMakeI64(-1), QelMakeU8(7)}},
          {EReportAttribute::kEvdoUniquePns, {Absent(QelMakeU16(1)), QelMakeU16(2)}},
          {EReportAttribute::kSipCSeq, {QelMakeU32(8), QelRetValAccess::MakeText("x")}},
          {EReportAttribute::kUdpSourcePort, {QelMakeU16(5060)}},
          {EReportAttribute::kSipSessionId, {QelMakeI64(-5), QelMakeU64(1ULL << 40), QelMakeU8(1)}}}},
        {"a Call-ID that is no text: what only a dialogue reads is withheld",
         {{EReportAttribute::kSipCallId, {QelMakeU32(4)}},
          {EReportAttribute::kSipMethod, {QelMakeU32(1)}},
          {EReportAttribute::kUdpDestPort, {QelMakeU16(5060)}},
          {EReportAttribute::kIpDir, {QelMakeU8(1)}}}},
        {"a Call-ID not present",
         {{EReportAttribute::kSipCallId, {Absent(QelRetValAccess::MakeText("x"))}},
          {EReportAttribute::kSipCSeq, {QelMakeU32(2)}},
          {EReportAttribute::kGreKey, {QelMakeU32(3)}}}},
        {"values just within and beyond 32 bits, a kind beyond a byte",
         {{EReportAttribute::kA11Psi, {QelMakeU64(0xFFFFFFFFu)}},
          {EReportAttribute::kA11ReplyCode, {QelMakeU64(0x100000000u)}},
          {EReportAttribute::kIpDir, {OfKind(QelMakeU32(6), 0x108)}},
          {EReportAttribute::kIpSourceAddress, {QelMakeI32(-1)}}}},
    };
    return kCases;
}

// Fills the state with a case, in reverse of the table's order so that the message's order is not the
// report's; `callId`, a Call-ID first, so that the case's SIP attributes are read.
void Fill(CDataState& state, const CReportAttributeIds& ids, std::int32_t unread, const CCopyCase& copyCase,
          bool callId)
{
    state.Clear();
    if (callId)
        state.Put(ids[EReportAttribute::kSipCallId], 0, QelRetValAccess::MakeText("c@h"));
    for (auto value = copyCase.m_values.rbegin(); value != copyCase.m_values.rend(); ++value)
        for (std::size_t index = 0; index < value->second.size(); ++index)
            state.Put(ids[value->first], static_cast<std::int32_t>(index), value->second[index]);
    // An attribute the report does not read, among those it does.
    state.Put(unread, 0, QelMakeU32(1));
}

// A message's place in a block: two inputs taking turns, each twice, some without times.
CMessagePlace PlaceOf(std::uint64_t frame)
{
    static const std::string kInputs[2] = {"a.pcap", "b.jsonl"};
    CMessagePlace place;
    place.m_fileIndex = static_cast<std::uint32_t>(frame / 2 % 2);
    place.m_pFile = &kInputs[place.m_fileIndex];
    if (frame % 3 != 0)
        place.m_time = static_cast<std::int64_t>(frame) * -1000003;
    place.m_frame = frame;
    place.m_inFrame = static_cast<std::uint32_t>(frame % 2);
    place.m_number = frame * 7;
    return place;
}

// Every case's readings through a block's copies equal the state's own, with the clock and the end
// in their turn; a second round through the same block, cleared, its first message of the input
// the first round ended in, reads as its own.
void ExpectCopiesReadAsTheState(CSchema& schema)
{
    const CReportAttributeIds ids(schema);
    const std::int32_t unread = schema.GetAttributeId("NOT_READ_BY_THE_REPORT");
    CDataState state;
    CReportBlock block(ids);
    std::uint64_t frame = 0;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> expected;
        for (const CCopyCase& copyCase : Cases())
            for (const bool callId : {false, true}) {
                Fill(state, ids, unread, copyCase, callId);
                const CMessagePlace place = PlaceOf(++frame);
                expected.push_back(PlaceText(place) + ReadAll(CMessageView(state, ids)));
                block.AddMessage(state, place);
                const TReportTime passing =
                    frame % 2 == 0 ? TReportTime(static_cast<std::int64_t>(frame) * 1000) : std::nullopt;
                block.AddPassTime(passing);
                expected.push_back("time " + Reading(passing));
            }
        block.AddEndAnalysis();
        expected.emplace_back("end");
        CReadings readings;
        block.FeedTo(readings);
        ASSERT_EQ(readings.m_vecRead.size(), expected.size());
        for (std::size_t index = 0; index < expected.size(); ++index)
            EXPECT_EQ(readings.m_vecRead[index], expected[index]) << "round " << round << ", entry " << index;
        block.Clear();
        EXPECT_TRUE(block.Empty());
        // The next round begins in the input this one ended in.
        ASSERT_EQ(PlaceOf(frame).m_pFile, PlaceOf(frame + 1).m_pFile);
    }
}

TEST(ReportCopy, EveryReadingOfACopyIsTheStates)
{
    CSchema schema;
    ExpectCopiesReadAsTheState(schema);
}

// Two of the report's names a schema made one attribute: the copy answers for both, and keeps an ID
// that one of its names has read always (here the GRE key, which the IP protocol shares).
TEST(ReportCopy, NamesOfOneIdAreBothRead)
{
    CSchema schema;
    ASSERT_TRUE(schema.Alias("ATTR_ID_APPLAY_SERV_SESS_ID", "ATTR_ID_SIP_SESSION_ID"));
    ASSERT_TRUE(schema.Alias(DecodeAttributeName(EDecodeAttribute::kUdpDestPort),
                             DecodeAttributeName(EDecodeAttribute::kUdpSourcePort)));
    ASSERT_TRUE(schema.Alias(DecodeAttributeName(EDecodeAttribute::kIpProtocol),
                             DecodeAttributeName(EDecodeAttribute::kGreKey)));
    ExpectCopiesReadAsTheState(schema);
}

// IDs beyond the data state's dense table, a scalar's and an array's, are copied as the others, among
// dense ones.
TEST(ReportCopy, SparseIdsAreRead)
{
    CSchema schema;
    for (std::size_t index = 0; index < 5; ++index)
        ASSERT_LT(schema.GetAttributeId(ReportAttributeName(static_cast<EReportAttribute>(index))),
                  kQelDenseAttributeIdLimit);
    ASSERT_TRUE(schema.Seed(DecodeAttributeName(EDecodeAttribute::kGreKey), kQelDenseAttributeIdLimit + 3));
    ASSERT_TRUE(schema.Seed("ATTR_ID_ARRAY_CDMA_Unique_PN_List", 70000));
    ExpectCopiesReadAsTheState(schema);
}

// Reading what the copy withheld is the report's table being wrong: an error naming the attribute,
// not a reading as absent.
TEST(ReportCopy, ReadingAWithheldAttributeIsAnError)
{
    CSchema schema;
    const CReportAttributeIds ids(schema);
    CDataState state;
    state.Put(ids[EReportAttribute::kSipMethod], 0, QelMakeU32(1));
    state.Put(ids[EReportAttribute::kGreKey], 0, QelMakeU32(2));
    CReportBlock block(ids);
    block.AddMessage(state, CMessagePlace{});
    struct CWithheldReading {
        void OnMessage(const CMessageView& view, const CMessagePlace&)
        {
            EXPECT_EQ(view.Get<std::uint32_t>(EReportAttribute::kGreKey), 2u);
            try {
                view.Has(EReportAttribute::kSipMethod);
                ADD_FAILURE() << "a withheld attribute was read";
            } catch (const std::logic_error& error) {
                EXPECT_NE(std::string(error.what()).find(DecodeAttributeName(EDecodeAttribute::kSipMethod)),
                          std::string::npos)
                    << error.what();
            }
            ++m_messages;
        }
        void PassTime(const TReportTime&) {}
        void EndAnalysis() {}
        int m_messages = 0;
    } reading;
    block.FeedTo(reading);
    EXPECT_EQ(reading.m_messages, 1);
}

// A capture decoded on the pool: each message's decoder stores as its decoding thread copied them
// (CDecodeAhead::CopyFor), then the listeners' writes from the data state, read as the data state
// reads; a listener's write beyond element 0 of what the report reads falls back on the data state.
TEST(ReportCopy, DecodingThreadsCopiesReadAsTheState)
{
    CSchema schema;
    const CReportAttributeIds ids(schema);
    const CDecodeAttributeIds decoderIds(schema);
    CReportBlock block(ids);
    std::array<std::uint64_t, kDecodeAttributeCount> marks{};
    block.MarksOfRows(decoderIds, marks.data());
    CDecodeAhead ahead;
    ahead.CopyFor(marks.data());
    CDataState state;
    struct CStore {
        EDecodeAttribute m_attribute;
        std::uint64_t m_bits;
        std::string m_text;
    };
    struct CWrite {
        EReportAttribute m_attribute;
        std::int32_t m_index;
        std::uint16_t m_value;
    };
    struct CDecodedCase {
        const char* m_name;
        std::vector<CStore> m_stores;
        std::vector<CWrite> m_writes;
    };
    const std::vector<CDecodedCase> cases = {
        {"a packet and its direction",
         {{EDecodeAttribute::kNwSourceAddress, 0xC0A80A02u, {}},
          {EDecodeAttribute::kGreKey, 7, {}},
          {EDecodeAttribute::kUdpSession, 99, {}},
          {EDecodeAttribute::kIndication, 9, {}}},
         {{EReportAttribute::kIpDir, 0, 1}}},
        {"SIP texts, one cut at a NUL, and the decoder's store rewritten by a listener",
         {{EDecodeAttribute::kSipCallId, 0, std::string("c@h\0tail", 8)},
          {EDecodeAttribute::kSipFrom, 0, "<sip:a@example.com>"},
          {EDecodeAttribute::kSipTo, 0, ""},
          {EDecodeAttribute::kSipCSeq, 2, {}},
          {EDecodeAttribute::kIndication, 7, {}}},
         {{EReportAttribute::kIndication, 0, 8}, {EReportAttribute::kIpDir, 0, 2}}},
        {"a listener's write beyond element 0",
         {{EDecodeAttribute::kGreKey, 5, {}}},
         {{EReportAttribute::kCdmaUniquePns, 0, 3}, {EReportAttribute::kCdmaUniquePns, 1, 4}}},
        {"nothing", {}, {}},
    };
    std::vector<std::string> expected;
    std::uint64_t frame = 0;
    for (const CDecodedCase& decodedCase : cases) {
        SCOPED_TRACE(decodedCase.m_name);
        ahead.BeginFrame();
        state.Clear();
        for (const CStore& store : decodedCase.m_stores) {
            const std::uint32_t typeCode = DecodeAttributeRow(store.m_attribute).m_typeCode;
            if (typeCode == kQelTypeText) {
                ahead.AddText(store.m_attribute, store.m_text.data(), store.m_text.size());
                state.PutText(decoderIds[store.m_attribute], 0, store.m_text.data(), store.m_text.size());
            } else {
                ahead.AddNumeric(store.m_attribute, QelValueWidth(typeCode), store.m_bits);
                state.PutNumeric(decoderIds[store.m_attribute], 0, typeCode, store.m_bits);
            }
        }
        ahead.EndMessage();
        for (const CWrite& write : decodedCase.m_writes)
            state.SetValueU16(ids[write.m_attribute], write.m_value, write.m_index, 0, 0);
        const CMessagePlace place = PlaceOf(++frame);
        expected.push_back(PlaceText(place) + ReadAll(CMessageView(state, ids)));
        block.AddMessage(state, place, ahead.CopyOf(ahead.Frame(ahead.Frames() - 1), 0));
    }
    CReadings readings;
    block.FeedTo(readings);
    ASSERT_EQ(readings.m_vecRead, expected);
}

} // namespace
