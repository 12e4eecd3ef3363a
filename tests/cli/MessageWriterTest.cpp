// The line writer keeps the text of a member's last 64-bit value for the next line: each line
// reads as a writer that saw no line before it writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CDataState.h"
#include "CSchema.h"
#include "QelRetValAccess.h"
#include "common/COutputSink.h"
#include "output/CMessageWriter.h"
#include "recording/CArrayAttributes.h"

namespace {

struct CShown {
    std::uint32_t m_kind;
    std::uint64_t m_bits;
    std::int32_t m_status;
};

// The line of one message whose member "WIDE" holds `shown`, the writer's lines in `sink`
// (never flushed, so that they stay in its buffer).
void WriteLine(CMessageWriter& writer, CDataState& state, std::int32_t id, std::uint64_t number, const CShown& shown)
{
    state.Clear();
    state.SetValueI64(id, 0, 0, kQelBoundAll, 0);
    state.PutNumeric(id, 0, shown.m_kind, shown.m_bits, shown.m_status);
    writer.WriteMessage(number, state, {});
}

} // namespace

TEST(MessageWriter, ARepeatedWideValueIsWrittenAsAFreshWriterWritesIt)
{
    constexpr std::uint64_t kAllOnes = UINT64_MAX;
    constexpr std::uint64_t kWide = std::uint64_t{1} << 40;
    // The same bits in either 64-bit kind, present and not, then a narrow kind and back.
    const CShown sequence[] = {
        {kQelTypeInt64, kWide, kQelStatusOk},     {kQelTypeInt64, kWide, kQelStatusOk},
        {kQelTypeInt64, kWide + 1, kQelStatusOk}, {kQelTypeInt64, kAllOnes, kQelStatusOk},
        {kQelTypeUInt64, kAllOnes, kQelStatusOk}, {kQelTypeUInt64, kAllOnes, 3},
        {kQelTypeUInt64, kAllOnes, kQelStatusOk}, {kQelTypeUInt32, 7, kQelStatusOk},
        {kQelTypeInt64, 7, kQelStatusOk},         {kQelTypeInt64, kAllOnes, kQelStatusAbsent},
        {kQelTypeInt64, kAllOnes, kQelStatusOk},
    };
    CSchema schema;
    const std::int32_t id = schema.GetAttributeId("WIDE");
    CArrayAttributes arrays(schema);
    COutputSink sink;
    CMessageWriter writer(sink, schema, arrays, CWriterOptions());
    CDataState state;
    std::string fresh;
    std::uint64_t number = 0;
    for (const CShown& shown : sequence) {
        WriteLine(writer, state, id, ++number, shown);
        COutputSink alone;
        CMessageWriter first(alone, schema, arrays, CWriterOptions());
        WriteLine(first, state, id, number, shown);
        fresh += alone.Buffer().View();
    }
    EXPECT_EQ(sink.Buffer().View(), fresh);
    EXPECT_NE(fresh.find("\"WIDE\": 18446744073709551615}\n"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("\"WIDE\": -1}\n"), std::string::npos) << fresh;
}
