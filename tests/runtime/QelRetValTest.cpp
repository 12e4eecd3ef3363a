/*
 * Pins the value rules of QelRetVal: how records of different kinds convert to integers and to
 * text, and which record owns a text block after a copy, a move or an overwrite. Records are made
 * with the QelMake functions and QelRetValAccess, whose TextPointer lets a test tell a duplicated
 * block from one handed over. Copying duplicates the text, moving passes the block on and empties
 * the source, and a conversion to text yields an empty string where there is none, not null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "QelRetVal.h"
#include "QelRetValAccess.h"

namespace {

struct Widths {
    std::uint8_t u8;
    std::uint16_t u16;
    std::uint32_t u32;
    std::int64_t i64;
};

Widths Convert(const QelRetVal& r)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint16_t>(r), static_cast<std::uint32_t>(r),
            static_cast<std::int64_t>(r)};
}

// One row of the conversion table; the name goes into the failure message through SCOPED_TRACE.
struct ConversionCase {
    const char* name;
    QelRetVal record;
    Widths expected;
};

} // namespace

TEST(QelRetVal, FreshRecordIsAbsentSigned32Zero)
{
    QelRetVal r;
    // The numbers are written out, so a change to the value of a named constant would be noticed
    // here.
    EXPECT_EQ(r.status, 6002);
    EXPECT_EQ(r.auxSigned, -1);
    EXPECT_EQ(r.auxUnsigned, 0u);
    EXPECT_EQ(r.typeCode, 5u);
    const Widths w = Convert(r);
    EXPECT_EQ(w.u8, 0);
    EXPECT_EQ(w.u16, 0);
    EXPECT_EQ(w.u32, 0u);
    EXPECT_EQ(w.i64, 0);
    EXPECT_STREQ(static_cast<const char*>(r), "");
}

// Integers keep their low bits in a narrower read and are sign-extended in a wider one if their
// kind is signed: int8 -2 reads as 0xFFFE in 16 bits, while uint8 200 stays 200. A uint64 with its
// top bit set turns negative as int64. A text is not parsed, so "123" gives 0, and so does a
// record with an unknown type code, whatever its bits.
TEST(QelRetVal, ConversionsByKind)
{
    // The floating-point rows behave as if cut to a 64-bit integer first and narrowed afterwards:
    // 300.7 becomes 300, whose low byte is 300 - 256 = 44. Values out of range stop at the nearest
    // limit, so 1e30 gives INT64_MAX with all low bits set, and -1e30 gives INT64_MIN with all low
    // bits clear. NaN gives 0.
    const ConversionCase cases[] = {
        {"double 300.7", QelRetValAccess::MakeDouble(300.7), {44, 300, 300, 300}},
        {"double -1.5", QelRetValAccess::MakeDouble(-1.5), {0xFF, 0xFFFF, 0xFFFFFFFFu, -1}},
        {"float 65537.9", QelRetValAccess::MakeFloat(65537.9f), {1, 1, 65537, 65537}},
        {"NaN", QelRetValAccess::MakeDouble(std::nan("")), {0, 0, 0, 0}},
        {"double above int64", QelRetValAccess::MakeDouble(1e30), {0xFF, 0xFFFF, 0xFFFFFFFFu, INT64_MAX}},
        {"double 2^63 saturates",
         QelRetValAccess::MakeDouble(9223372036854775808.0),
         {0xFF, 0xFFFF, 0xFFFFFFFFu, INT64_MAX}},
        {"double -2^63 is in range", QelRetValAccess::MakeDouble(-9223372036854775808.0), {0, 0, 0, INT64_MIN}},
        {"double below int64", QelRetValAccess::MakeDouble(-1e30), {0, 0, 0, INT64_MIN}},
        {"int8 -2", QelMakeI8(-2), {0xFE, 0xFFFE, 0xFFFFFFFEu, -2}},
        {"uint8 200", QelMakeU8(200), {200, 200, 200, 200}},
        {"uint8x 200", QelRetValAccess::MakeNumeric(kQelTypeUInt8x, 200), {200, 200, 200, 200}},
        {"int16 -3", QelMakeI16(-3), {0xFD, 0xFFFD, 0xFFFFFFFDu, -3}},
        {"uint16 0xFFFF", QelMakeU16(0xFFFF), {0xFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"uint32 max", QelMakeU32(0xFFFFFFFFu), {0xFF, 0xFFFF, 0xFFFFFFFFu, 4294967295LL}},
        {"int32 -1", QelMakeI32(-1), {0xFF, 0xFFFF, 0xFFFFFFFFu, -1}},
        {"int64 0x100000011", QelMakeI64(0x100000011LL), {0x11, 0x11, 17, 0x100000011LL}},
        {"uint64 top bit", QelMakeU64(0x8000000000000001ULL), {1, 1, 1, INT64_MIN + 1}},
        {"text", QelRetValAccess::MakeText("123"), {0, 0, 0, 0}},
        {"unknown code 12", QelRetValAccess::MakeNumeric(12, 0x1234), {0, 0, 0, 0}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Widths w = Convert(c.record);
        EXPECT_EQ(w.u8, c.expected.u8);
        EXPECT_EQ(w.u16, c.expected.u16);
        EXPECT_EQ(w.u32, c.expected.u32);
        EXPECT_EQ(w.i64, c.expected.i64);
    }
}

TEST(QelRetVal, SignedReadsOfSixteenAndThirtyTwoBits)
{
    // The same bits read as signed: 0xFFFE is 65534, and 65534 - 65536 is -2.
    EXPECT_EQ(static_cast<std::int16_t>(QelMakeU16(0xFFFE)), -2);
    EXPECT_EQ(static_cast<std::int32_t>(QelMakeU32(0xFFFFFFFFu)), -1);
}

TEST(QelRetVal, TextConversionYieldsCharactersOrEmptyNeverNull)
{
    const QelRetVal text = QelRetValAccess::MakeText("call-1@host");
    EXPECT_STREQ(static_cast<const char*>(text), "call-1@host");
    const QelRetVal nullText = QelRetValAccess::MakeText(nullptr);
    EXPECT_EQ(nullText.typeCode, kQelTypeText);
    // This compares addresses, not characters: the conversion has to return emptyString itself.
    EXPECT_EQ(static_cast<const char*>(nullText), emptyString);
    EXPECT_EQ(static_cast<const char*>(QelMakeU32(7)), emptyString);
    EXPECT_EQ(QelRetValAccess::TextLength(text), 11u);
}

TEST(QelRetVal, CopyDuplicatesTextSoSourceMayDie)
{
    QelRetVal destination;
    {
        const QelRetVal source = QelRetValAccess::MakeText("abc");
        destination = source;
        // The source is destroyed at the end of this block, so a shared pointer would dangle when
        // the text is read below.
        EXPECT_NE(QelRetValAccess::TextPointer(destination), QelRetValAccess::TextPointer(source));
    }
    EXPECT_STREQ(static_cast<const char*>(destination), "abc");
    EXPECT_EQ(destination.typeCode, kQelTypeText);
    EXPECT_EQ(destination.status, 0);

    const QelRetVal constructed(destination);
    EXPECT_NE(QelRetValAccess::TextPointer(constructed), QelRetValAccess::TextPointer(destination));
    EXPECT_STREQ(static_cast<const char*>(constructed), "abc");
}

TEST(QelRetVal, OverwritesReleaseOrReplaceText)
{
    QelRetVal r = QelRetValAccess::MakeText("first");
    r = QelRetValAccess::MakeText("second, longer");
    EXPECT_STREQ(static_cast<const char*>(r), "second, longer");
    r = QelMakeU16(9);
    EXPECT_EQ(r.typeCode, kQelTypeUInt16);
    EXPECT_EQ(static_cast<std::uint16_t>(r), 9);
    // A null text stays null inside the record; only the conversion turns it into an empty string.
    r = QelRetValAccess::MakeText(nullptr);
    EXPECT_EQ(QelRetValAccess::TextPointer(r), nullptr);
    EXPECT_STREQ(static_cast<const char*>(r), "");
}

// A text written over a record of any earlier kind or length reads back as MakeText's would, with
// its own length and status; a block is kept only where the new text fits it.
TEST(QelRetVal, SetTextMatchesMakeTextOverAnyEarlierRecord)
{
    const std::string longText(40, 'x');
    const std::string embedded("a\0b", 3);
    struct CCase {
        std::string_view text;
        bool sameBlock; // over the record the case before left
    };
    // Each case writes over what the one before left. The first finds a number and needs a block;
    // the next two fit its 11 characters. Forty characters need a new block, into which the empty
    // and the three-byte text fit. The null text gives the block up, so the last case needs a new
    // one.
    const CCase cases[] = {
        {"call-1@host", false}, {"call-9@host", true},       {"c", true},           {longText, false}, {"", true},
        {embedded, true},       {std::string_view(), false}, {"after none", false},
    };
    QelRetVal record = QelMakeU16(7);
    // A leftover word that SetText has to reset, as the comparison with a fresh MakeText record
    // shows.
    record.auxSigned = 3;
    for (const CCase& c : cases) {
        const char* const before = QelRetValAccess::TextPointer(record);
        // Only the one-character text gets status 5, so the case after it also shows that the
        // status does not stick.
        QelRetValAccess::SetText(record, c.text.data(), c.text.size(), c.text.size() == 1 ? 5 : kQelStatusOk);
        const QelRetVal made = QelRetValAccess::MakeText(c.text.data(), c.text.size(), c.text.size() == 1 ? 5 : 0);
        EXPECT_EQ(record.typeCode, kQelTypeText) << c.text;
        EXPECT_EQ(record.status, made.status) << c.text;
        EXPECT_EQ(record.auxSigned, made.auxSigned) << c.text;
        EXPECT_EQ(record.auxUnsigned, made.auxUnsigned) << c.text;
        EXPECT_EQ(QelRetValAccess::TextLength(record), c.text.size()) << c.text;
        const char* const after = QelRetValAccess::TextPointer(record);
        EXPECT_EQ(after == nullptr, c.text.data() == nullptr) << c.text;
        if (after != nullptr) {
            // Compared by length, because a C string comparison would stop at the NUL inside the
            // three-byte text.
            EXPECT_EQ(std::string_view(after, c.text.size()), c.text);
            EXPECT_EQ(after[c.text.size()], '\0') << c.text;
        }
        EXPECT_EQ(after == before && after != nullptr, c.sameBlock) << c.text;
    }
    // The copy rule still gives a block of its own.
    const QelRetVal copy(record);
    EXPECT_NE(QelRetValAccess::TextPointer(copy), QelRetValAccess::TextPointer(record));
    EXPECT_STREQ(static_cast<const char*>(copy), "after none");
}

TEST(QelRetVal, SelfAssignmentChangesNothing)
{
    QelRetVal r = QelRetValAccess::MakeText("same");
    const char* before = QelRetValAccess::TextPointer(r);
    QelRetVal& alias = r;
    // An assignment that released the old text before copying would read freed memory here.
    r = alias;
    EXPECT_EQ(QelRetValAccess::TextPointer(r), before);
    EXPECT_STREQ(static_cast<const char*>(r), "same");
    r = std::move(alias);
    EXPECT_STREQ(static_cast<const char*>(r), "same");
}

TEST(QelRetVal, StatusAndAuxiliaryWordsTravel)
{
    QelRetVal source = QelMakeU32(5);
    source.status = 77;
    source.auxSigned = 3;
    source.auxUnsigned = 4;
    QelRetVal destination = QelMakeU8(1);
    destination = source;
    EXPECT_EQ(destination.status, 77);
    EXPECT_EQ(destination.auxSigned, 3);
    EXPECT_EQ(destination.auxUnsigned, 4u);
    // IsPresent is false for status 77, and below for kQelStatusAbsent too, although the value
    // stays readable in both records.
    EXPECT_FALSE(destination.IsPresent());

    QelRetVal absentText = QelRetValAccess::MakeText("x", kQelStatusAbsent);
    destination = absentText;
    EXPECT_FALSE(destination.IsPresent());
    EXPECT_STREQ(static_cast<const char*>(destination), "x");
}

TEST(QelRetVal, MoveHandsTheBlockOver)
{
    QelRetVal source = QelRetValAccess::MakeText("moved");
    const char* block = QelRetValAccess::TextPointer(source);
    QelRetVal destination(std::move(source));
    EXPECT_EQ(QelRetValAccess::TextPointer(destination), block);
    // The source must let go of the block, or both destructors would free it.
    EXPECT_EQ(QelRetValAccess::TextPointer(source), nullptr); // NOLINT(bugprone-use-after-move)
    QelRetVal other = QelRetValAccess::MakeText("old");
    other = std::move(destination);
    EXPECT_EQ(QelRetValAccess::TextPointer(other), block);
}

TEST(QelRetVal, TextBlockCarriesLengthHeaderAndKeepsEmbeddedNul)
{
    const char bytes[] = {'a', '\0', 'b'};
    const QelRetVal r = QelRetValAccess::MakeText(bytes, sizeof bytes);
    EXPECT_EQ(QelRetValAccess::TextLength(r), 3u);
    EXPECT_EQ(std::memcmp(QelRetValAccess::TextPointer(r), bytes, 3), 0);
    // The copy rule copies up to the NUL, as the host's CopyStr does.
    QelRetVal copy;
    // The source holds three bytes, but the copy ends at the NUL after the first one.
    copy = r;
    EXPECT_STREQ(static_cast<const char*>(copy), "a");
}

TEST(QelRetVal, TextPointerSitsAtTheStartOfValue)
{
    const QelRetVal r = QelRetValAccess::MakeText("p");
    const char* stored;
    // The first bytes of value are the pointer itself; memcpy reads them without assuming
    // alignment or type.
    std::memcpy(&stored, r.value, sizeof stored);
    EXPECT_EQ(stored, QelRetValAccess::TextPointer(r));
    EXPECT_EQ(*stored, 'p');
}
