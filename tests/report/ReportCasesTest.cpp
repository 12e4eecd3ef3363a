// Bad or partial input gives sound report records: recordings of SIP messages
// run through qelhost --report, their dialogues' records checked field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <simdjson.h>

#include "QelhostProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kInvite = 3;
constexpr std::uint32_t kAck = 4;
constexpr std::uint32_t kBye = 5;
constexpr std::uint32_t kInfo = 9;
// A request: Sip() then leaves the status attribute out of the line instead of writing a 0.
constexpr std::uint32_t kNoStatus = 0;
constexpr int kUplink = 2;
constexpr int kDownlink = 1;
// Any negative time works the same way: Sip() tests only for ts >= 0 and otherwise writes no "@ts"
// at all.
constexpr double kNoTime = -1;

// One SIP message of a tunnelled UDP flow as a recording line; `ts` < 0 for none.
std::string Sip(double ts, const std::string& callId, std::uint32_t cseq, std::uint32_t method, std::uint32_t status,
                int direction)
{
    // Fixed notation with six decimals keeps times to the microsecond: 10.1 is written as
    // 10.100000, and a large time would not turn into exponent form.
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(6);
    line << "{";
    if (ts >= 0)
        line << "\"@ts\": " << ts << ", ";
    // Flow, tunnel key and ports are the same in every line, so a case's messages differ only by
    // what Sip() is given. The Call-ID goes in unescaped, so it must hold no quote or backslash.
    line << R"("ATTR_ID_GPRS_IP_PROTOCOL": {"u8": 17}, "ATTR_ID_INTERNET_PROT_INDICATION": {"i16": 7}, )"
         << R"("ATTR_ID_GRE_KEY": {"u32": 77}, "ATTR_ID_GPRS_UDP_SESSION": {"i64": 4242}, )"
         << R"("ATTR_ID_GPRS_UDP_SOURCEPORT": {"u16": 5060}, "ATTR_ID_GPRS_UDP_DESTINATIONPORT": {"u16": 5061}, )"
         << "\"ATTR_ID_IP_DIR\": {\"u8\": " << direction << "}, \"ATTR_ID_SIP_CALL_ID\": \"" << callId << "\", "
         << "\"ATTR_SIP_CSEQ\": {\"u32\": " << cseq << "}, \"ATTR_ID_SIP_REQUEST_METHOD_TYPE\": {\"u32\": " << method
         << "}";
    if (status != kNoStatus)
        line << ", \"ATTR_ID_SIP_RESPONSE_STATUS_CODE\": {\"u32\": " << status << "}";
    line << "}\n";
    return line.str();
}

// A record's fields as their minified JSON texts (numbers as a double prints them: 10.1, 500.0).
using CRecord = std::map<std::string, std::string>;

// Reads a JSON Lines file into one map per line, in file order. Each value is kept as text, so
// null, strings with their quotes and nested objects all compare by plain string equality: a
// methods object becomes {"ACK":1,"INFO":1,"INVITE":1}.
std::vector<CRecord> ReadRecords(const fs::path& path)
{
    std::vector<CRecord> records;
    simdjson::dom::parser parser;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        CRecord record;
        // The parsed values live in the parser's own buffers, which the next parse reuses, so keys
        // and values are copied into strings here.
        for (const auto field : parser.parse(line).get_object())
            record[std::string(field.key)] = simdjson::minify(field.value);
        records.push_back(record);
    }
    return records;
}

// One run of qelhost and what it must report. The number of dialogue records must match exactly,
// but within a record only the fields listed are compared, so a case names just those it is about.
struct CReportCase {
    const char* m_name;
    std::string m_recording;
    std::vector<std::string> m_arguments;
    std::vector<CRecord> m_dialogues; // the fields checked of each sip.jsonl record, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const CReportCase& c, std::ostream* out) { *out << c.m_name; }

// Expected times follow from the recordings. In the out-of-order case setup_ms is 10.5 - 10.0, or
// 500.0. The unanswered call ends at its last message plus the timeout, 10.1 + 60 = 70.1, not at
// the 80.0 of the message that reveals it. With times running backwards, "b" was last heard at
// 50.0 and so ends at 110.0, while "a", still open, gets the recording's last time, 159.7. The
// frame is that of a dialogue's first message, hence 6 for the reused Call-ID.
const CReportCase kCases[] = {
    {"ResponseWithoutRequest",
     Sip(10.0, "r", 1, kInvite, 200, kUplink) + Sip(10.1, "r", 1, kAck, kNoStatus, kDownlink),
     {},
     {{{"state", "\"unknown-start\""}, {"status", "200"}, {"setup_ms", "null"}, {"first_method", "\"INVITE\""}}}},
    {"ByeWithoutInvite",
     Sip(10.0, "b", 2, kBye, kNoStatus, kDownlink) + Sip(10.1, "b", 2, kBye, 200, kUplink),
     {},
     {{{"state", "\"unknown-start\""}, {"status", "null"}, {"duration_s", "null"}, {"ts", "10.1"}}}},
    {"CSeqOutOfOrderStaysInItsDialogue",
     Sip(10.0, "o", 5, kInvite, kNoStatus, kDownlink) + Sip(10.5, "o", 5, kInvite, 200, kUplink) +
         Sip(10.6, "o", 3, kInfo, kNoStatus, kDownlink) + Sip(10.7, "o", 5, kAck, kNoStatus, kDownlink),
     {},
     {{{"state", "\"in-call\""}, {"setup_ms", "500.0"}, {"methods", R"({"ACK":1,"INFO":1,"INVITE":1})"}}}},
    {"CallIdReusedAfterTheDialogueEnded",
     Sip(10.0, "u", 1, kInvite, kNoStatus, kDownlink) + Sip(10.2, "u", 1, kInvite, 200, kUplink) +
         Sip(10.3, "u", 1, kAck, kNoStatus, kDownlink) + Sip(11.0, "u", 2, kBye, kNoStatus, kDownlink) +
         Sip(11.1, "u", 2, kBye, 200, kUplink) + Sip(12.0, "u", 3, kInvite, kNoStatus, kDownlink),
     {},
     {{{"state", "\"completed\""}, {"ts", "11.1"}, {"duration_s", "0.8"}, {"frame", "1"}},
      {{"state", "\"setup\""}, {"start_ts", "12.0"}, {"frame", "6"}}}},
    {"MessagesWithoutTimes",
     Sip(kNoTime, "t", 1, kInvite, kNoStatus, kDownlink) + Sip(kNoTime, "t", 1, kInvite, 486, kUplink),
     {},
     {{{"state", "\"rejected\""}, {"ts", "null"}, {"start_ts", "null"}, {"final_ts", "null"}, {"status", "486"}}}},
    // Idle past the timeout without a final response: given up as unanswered when the next message comes.
    {"UnansweredAfterTheIdleTimeout",
     Sip(10.0, "i", 1, kInvite, kNoStatus, kUplink) + Sip(10.1, "i", 1, kInvite, 180, kDownlink) +
         Sip(80.0, "other", 1, kInvite, kNoStatus, kUplink),
     {"--idle-timeout", "60"},
     {{{"state", "\"unanswered\""}, {"ts", "70.1"}, {"direction", "\"originated\""}},
      {{"state", "\"setup\""}, {"call_id", "\"other\""}}}},
    // Times that run backwards leave a dialogue idle behind one active later: it idles out as soon as
    // it comes to the front, and a message of its Call-ID in the same second begins another.
    {"IdleBehindALaterOneWhenTimesRunBackwards",
     Sip(100.0, "a", 1, kInvite, kNoStatus, kUplink) + Sip(50.0, "b", 1, kInvite, kNoStatus, kUplink) +
         Sip(159.5, "a", 1, kInvite, 180, kDownlink) + Sip(159.7, "b", 1, kInvite, 180, kDownlink),
     {"--idle-timeout", "60"},
     {{{"call_id", "\"b\""}, {"state", "\"unanswered\""}, {"ts", "110.0"}, {"frame", "2"}},
      {{"call_id", "\"a\""}, {"ts", "159.7"}, {"frame", "1"}},
      {{"call_id", "\"b\""}, {"state", "\"unknown-start\""}, {"ts", "159.7"}, {"frame", "4"}}}},
};

class ReportCasesTest : public testing::TestWithParam<CReportCase> {};

TEST_P(ReportCasesTest, DialogueRecords)
{
    const CReportCase& c = GetParam();
    const CScratchFolder scratch;
    const std::string input = scratch.Write("input.jsonl", c.m_recording);
    // The report folder is relative and is looked for under the scratch folder below, which is
    // handed to the process as its last argument. The case's own options must come before the
    // input, which closes the command line.
    std::vector<std::string> arguments = {"--module", CDMA_MODULE_PATH, "-q", "-o", "/dev/null", "--report", "report"};
    arguments.insert(arguments.end(), c.m_arguments.begin(), c.m_arguments.end());
    arguments.push_back(input);
    const CProcessResult result = RunProcess(QELHOST_PATH, arguments, "", scratch.Path());
    ASSERT_EQ(result.m_status, 0) << result.m_err;
    const std::vector<CRecord> dialogues = ReadRecords(scratch.Path() / "report" / "sip.jsonl");
    // Fatal, because the loop below indexes the case's list by the record's position.
    ASSERT_EQ(dialogues.size(), c.m_dialogues.size());
    for (std::size_t i = 0; i < dialogues.size(); ++i)
        for (const auto& [field, value] : c.m_dialogues[i]) {
            // Checked first so that a missing field fails with its name; at() would throw instead.
            ASSERT_EQ(dialogues[i].count(field), 1U) << field;
            EXPECT_EQ(dialogues[i].at(field), value) << "dialogue " << i << ", " << field;
        }
    // Every message is in messages.jsonl, naming a dialogue that was written.
    for (const CRecord& message : ReadRecords(scratch.Path() / "report" / "messages.jsonl")) {
        // Dialogue numbers are compared as their JSON texts, which both files must therefore write
        // alike.
        bool found = false;
        for (const CRecord& dialogue : dialogues)
            found = found || dialogue.at("dialogue") == message.at("dialogue");
        EXPECT_TRUE(found) << message.at("dialogue");
    }
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Inputs, ReportCasesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.m_name); });

// A tunnel whose registration the capture missed still has its ends, from its packets' directions.
TEST(ReportTunnels, RegistrationNeverSeen)
{
    const CScratchFolder scratch;
    std::string recording;
    for (const int direction : {kUplink, kDownlink})
        recording += R"({"@ts": 5.0, "ATTR_ID_GPRS_IP_PROTOCOL": {"u8": 17}, "ATTR_ID_GRE_KEY": {"u32": 9}, )"
                     R"("ATTR_ID_NW_SOURCE_ADDRESS": {"ipv4": ")" +
                     std::string(direction == kUplink ? "10.0.0.1" : "10.0.0.2") +
                     R"("}, "ATTR_ID_NW_DEST_ADDRESS": {"ipv4": ")" +
                     std::string(direction == kUplink ? "10.0.0.2" : "10.0.0.1") + R"("}, "ATTR_ID_IP_DIR": {"u8": )" +
                     std::to_string(direction) + R"(}, "ATTR_ID_GPRS_IP_TOTAL_LENGTH": {"u16": 100}})" + "\n";
    const std::string input = scratch.Write("input.jsonl", recording);
    const CProcessResult result =
        RunProcess(QELHOST_PATH, {"--module", CDMA_MODULE_PATH, "-q", "-o", "/dev/null", "--report", "report", input},
                   "", scratch.Path());
    ASSERT_EQ(result.m_status, 0) << result.m_err;
    const std::vector<CRecord> tunnels = ReadRecords(scratch.Path() / "report" / "tunnels.jsonl");
    ASSERT_EQ(tunnels.size(), 1U);
    EXPECT_EQ(tunnels[0].at("state"), "\"unregistered\"");
    EXPECT_EQ(tunnels[0].at("pcf"), "\"10.0.0.1\"");
    EXPECT_EQ(tunnels[0].at("pdsn"), "\"10.0.0.2\"");
    EXPECT_EQ(tunnels[0].at("subscriber"), "null");
    // The packets carry no protocol indication, and their bytes stand under "0": 100 for each
    // direction, from the one packet of that length.
    EXPECT_EQ(tunnels[0].at("bytes"), R"({"downlink":{"0":100},"uplink":{"0":100}})");
}

} // namespace

namespace {

// A report folder that cannot be made is named, before anything is read.
TEST(ReportFolder, OneThatCannotBeMadeIsNamed)
{
    const CScratchFolder scratch;
    const std::string input = scratch.Write("input.jsonl", "{}\n");
    // The parent folder "missing" is not created either, which is what makes the report folder
    // impossible to make.
    const std::string folder = (scratch.Path() / "missing" / "report").string();
    const CProcessResult result =
        RunProcess(QELHOST_PATH, {"--module", CDMA_MODULE_PATH, "-q", "--report", folder, input}, "", scratch.Path());
    EXPECT_EQ(result.m_status, 3);
    EXPECT_NE(result.m_err.find(folder + ": cannot make the report folder"), std::string::npos) << result.m_err;
    // This run has no "-o /dev/null", unlike the others, so output written to standard output
    // would show up here.
    EXPECT_EQ(result.m_out, "");
}

} // namespace
