// The records still open at the end of the input close together, ordered by one
// sort among those already closed and queued: every record is written once, in
// order of closing time, then file and frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CKeptLines.h"
#include "CSessionReport.h"
#include "MessageBuilder.h"
#include "PacketDataCodes.h"

namespace {

using qeltest::CField;
using qeltest::Fill;

constexpr std::int64_t kSecond = 1000000;

// Tunnels begun over ten seconds, their keys not in the order they begin. Every fifth is deregistered
// half a second later on a grid of 0.1 s (several close at the same time); the others idle out (5 s)
// and wait in the queue of closed records; every third is active again at 20 s, open at the end.
void Feed(CSessionReport& report, std::size_t tunnels)
{
    static const std::string kFile = "end.pcap";
    CDataState state;
    std::uint64_t frame = 0;
    auto message = [&](std::int64_t time, std::initializer_list<CField> fields) {
        Fill(state, fields);
        report.OnMessage(state, CMessagePlace{time, 0, &kFile, ++frame, 0, frame});
    };
    auto key = [](std::size_t i) { return static_cast<std::uint32_t>((i * 7919) % 100003 + 1); };
    auto packet = [&](std::int64_t time, std::size_t i) {
        message(time, {CField{"ATTR_ID_GRE_KEY", QelMakeU32(key(i))},
                       CField{"ATTR_ID_IP_DIR", QelMakeU8(i % 2 != 0 ? kDirectionUplink : kDirectionDownlink)},
                       CField{"ATTR_ID_INTERNET_PROT_INDICATION", QelMakeI16(static_cast<std::int16_t>(i % 4))}});
    };
    for (std::size_t i = 0; i < tunnels; ++i) {
        const std::int64_t begun = kSecond + static_cast<std::int64_t>(i) * 2000;
        packet(begun, i);
        if (i % 5 == 0)
            message((begun + kSecond / 2) / (kSecond / 10) * (kSecond / 10),
                    {CField{"ATTR_ID_A11_MESSAGE_TYPE", QelMakeU8(kA11RegistrationRequest)},
                     CField{"ATTR_ID_A11_PSI", QelMakeU32(key(i))}, CField{"ATTR_ID_A11_LIFETIME", QelMakeU16(0)}});
    }
    for (std::size_t i = 0; i < tunnels; i += 3)
        packet(20 * kSecond, i);
    report.EndAnalysis();
}

// The number after `"name": ` in a line.
double Number(const std::string& line, const std::string& name)
{
    return std::stod(line.substr(line.find("\"" + name + "\": ") + name.size() + 4));
}

TEST(ReportEnd, RecordsClosedTogetherAreWrittenOnceInOrder)
{
    for (const std::size_t tunnels : {std::size_t{700}, std::size_t{9000}}) {
        SCOPED_TRACE(tunnels);
        CKeptLines kept;
        CReportSettings settings;
        settings.m_idleMicroseconds = 5 * kSecond;
        CSessionReport report(GetSchema(), kept, settings);
        Feed(report, tunnels);
        const std::vector<std::string>& lines = kept.Of(EReportFile::kTunnels);
        // A tunnel that idled out and is active again begins a record of its own.
        ASSERT_GT(report.Counts().m_tunnels, tunnels);
        ASSERT_EQ(lines.size(), report.Counts().m_tunnels);
        std::size_t deregistered = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            deregistered += lines[i].find("\"state\": \"deregistered\"") != std::string::npos ? 1 : 0;
            if (i == 0)
                continue;
            const double ts = Number(lines[i], "ts"), before = Number(lines[i - 1], "ts");
            ASSERT_TRUE(ts > before || (ts == before && Number(lines[i], "frame") > Number(lines[i - 1], "frame")))
                << lines[i - 1] << lines[i];
        }
        EXPECT_EQ(deregistered, (tunnels + 4) / 5);
        // Idled out, queued, and open at the end: closing times from all three among the lines.
        EXPECT_EQ(Number(lines.back(), "ts"), 20.0);
        EXPECT_NE(lines.front().find("\"state\": \"deregistered\""), std::string::npos) << lines.front();
    }
}

} // namespace
