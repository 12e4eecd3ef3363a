// The README's table of output codes says what host/PacketDataCodes.h defines, row for row.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "PacketDataCodes.h"

namespace {

// Builds the table rows that the host's codes call for and compares them with the rows read from
// the README. Both sides are sets of whole lines, so row order and repeated rows make no
// difference, while a missing, extra or differently spelt row fails the test.
constexpr const char* kDirection = "`ATTR_ID_IP_DIR`";
constexpr const char* kIndication = "`ATTR_ID_APPLAY_SERV_SESS_PROT`, `ATTR_ID_INTERNET_PROT_INDICATION`";
constexpr const char* kSipMethod = "`ATTR_ID_SIP_REQUEST_METHOD_TYPE`";

std::string Row(const std::string& attribute, long long code, const std::string& meaning)
{
    return "| " + attribute + " | " + std::to_string(code) + " | " + meaning + " |";
}

// The rows between the table's markers.
std::set<std::string> ReadmeRows()
{
    // A README that cannot be opened yields no lines and so an empty set, which fails the
    // comparison with the expected rows.
    std::ifstream readme(README_PATH);
    std::set<std::string> rows;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "<!-- codes -->")
            inTable = true;
        else if (line == "<!-- /codes -->")
            break;
        else if (inTable && line.rfind("| `", 0) == 0)
            rows.insert(line);
    }
    return rows;
}

TEST(ReadmeCodes, TableMatchesTheHostsCodes)
{
    std::set<std::string> expected = {
        Row(kDirection, kDirectionDownlink, "downlink"),
        Row(kDirection, kDirectionUplink, "uplink"),
        Row(kDirection, kDirectionUndetermined, "undetermined"),
        Row(kIndication, kIndicationNone, "no application protocol"),
        Row(kIndication, kIndicationSip, "SIP"),
        Row(kIndication, kIndicationPttSignalling, "push-to-talk signalling"),
        Row(kIndication, kIndicationMedia, "media"),
        Row(kSipMethod, kSipMethodOther, "any other method"),
    };
    // These rows follow the host's own array, so a method added there needs its README row before
    // the test passes again.
    for (const CSipMethod& method : kSipMethods)
        expected.insert(Row(kSipMethod, method.m_code, std::string(method.m_name)));
    EXPECT_EQ(ReadmeRows(), expected);
}

} // namespace
