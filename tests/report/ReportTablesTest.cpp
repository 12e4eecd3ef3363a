// The report's live tables at their caps, through the session report itself
// (the caps are constants that no command line reaches).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "CKeptLines.h"
#include "CSessionReport.h"
#include "MessageBuilder.h"
#include "PacketDataCodes.h"

namespace {

using qeltest::CField;
using qeltest::Fill;

void Invite(CDataState& state, const char* callId)
{
    Fill(state, {CField{"ATTR_ID_SIP_CALL_ID", QelRetValAccess::MakeText(callId)},
                 CField{"ATTR_SIP_CSEQ", QelMakeU32(1)}, CField{"ATTR_ID_SIP_REQUEST_METHOD_TYPE", QelMakeU32(3)},
                 CField{"ATTR_ID_IP_DIR", QelMakeU8(kDirectionUplink)}});
}

TEST(ReportTables, AtTheCapTheLeastRecentlyActiveGivesWayAndIsCounted)
{
    CKeptLines lines;
    CReportSettings settings;
    settings.m_maxDialogues = 2;
    settings.m_maxQueued = 1;
    const std::string file = "timeless.jsonl";
    {
        CSessionReport report(GetSchema(), lines, settings);
        CDataState state;
        const char* callIds[] = {"a", "b", "c", "a2", "b2"};
        std::uint64_t line = 0;
        for (const char* callId : callIds) {
            Invite(state, callId);
            report.OnMessage(state, CMessagePlace{std::nullopt, 0, &file, ++line, 0});
        }
        // Without times only the caps bound the tables: three gave way as the later ones came, and
        // of those the queue of closed records holds one; the others were written at once.
        EXPECT_EQ(report.Counts().m_dialoguesGaveWay, 3U);
        EXPECT_EQ(report.Counts().m_writtenEarly, 2U);
        EXPECT_EQ(lines.Of(EReportFile::kDialogues).size(), 2U);
        report.EndAnalysis();
        EXPECT_EQ(report.Counts().m_dialogues, 5U);
    }
    const std::vector<std::string>& dialogues = lines.Of(EReportFile::kDialogues);
    ASSERT_EQ(dialogues.size(), 5U);
    for (std::size_t i = 0; i < dialogues.size(); ++i) {
        SCOPED_TRACE(dialogues[i]);
        // Given up while setting up: unanswered; the two left at the end stand as they were.
        const bool gaveWay = i < 3;
        EXPECT_NE(dialogues[i].find(gaveWay ? "\"state\": \"unanswered\"" : "\"state\": \"setup\""), std::string::npos);
        EXPECT_NE(dialogues[i].find("\"ts\": null"), std::string::npos);
    }
    EXPECT_NE(dialogues[0].find("\"call_id\": \"a\""), std::string::npos) << "the oldest gives way first";
}

} // namespace
