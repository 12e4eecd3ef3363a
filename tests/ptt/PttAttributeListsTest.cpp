// The tracker's input-ID, output-ID and GetValue2 lists, read back from its attribute table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PttAttributes.h"

namespace {

// Count is deduced from the argument, so one helper serves the lists of 20, 5 and 6 names. Copying
// into std::string makes the comparison go by characters; comparing the const char* entries
// directly would compare addresses.
template <std::size_t Count> std::vector<std::string> Names(const std::array<const char*, Count>& names)
{
    // Each entry must point to a terminated string, since building a std::string from a null
    // pointer is undefined.
    return {names.begin(), names.end()};
}

} // namespace

// Compares vectors, so position and repetition count, unlike the ID sets checked in
// LifecycleTest.cpp. That matters most for the GetValue2 list, where the method and the CSeq each
// occur twice: a set would hide a missing second read. The names are written out in full here and
// do not depend on the shortened constants of PttFixture.h, so a wrong constant there cannot make
// this test pass.
TEST(PttAttributeLists, InListOrder)
{
    // The 20 inputs stand in alphabetical order, so a new name belongs at its sorted place both
    // here and in the table. Adding one also changes the input set and the count expected in
    // LifecycleTest.cpp.
    EXPECT_EQ(Names(CPttAttributeTable::kInputNames), (std::vector<std::string>{"ATTR_ID_A11_MESSAGE_TYPE",
                                                                                "ATTR_ID_A11_PSI",
                                                                                "ATTR_ID_GPRS_IP_DEST_ADDRESS",
                                                                                "ATTR_ID_GPRS_IP_DEST_ADDRESS_DL",
                                                                                "ATTR_ID_GPRS_IP_DEST_ADDRESS_UL",
                                                                                "ATTR_ID_GPRS_IP_PROTOCOL",
                                                                                "ATTR_ID_GPRS_IP_SOURCE_ADDRESS",
                                                                                "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_DL",
                                                                                "ATTR_ID_GPRS_IP_SOURCE_ADDRESS_UL",
                                                                                "ATTR_ID_GPRS_UDP_DESTINATIONPORT",
                                                                                "ATTR_ID_GPRS_UDP_SESSION",
                                                                                "ATTR_ID_GPRS_UDP_SOURCEPORT",
                                                                                "ATTR_ID_GRE_KEY",
                                                                                "ATTR_ID_INTERNET_PROT_INDICATION",
                                                                                "ATTR_ID_IP_DIR",
                                                                                "ATTR_ID_NW_DEST_ADDRESS",
                                                                                "ATTR_ID_NW_SOURCE_ADDRESS",
                                                                                "ATTR_ID_SIP_CALL_ID",
                                                                                "ATTR_ID_SIP_REQUEST_METHOD_TYPE",
                                                                                "ATTR_ID_SIP_RESPONSE_STATUS_CODE"}));
    // The five outputs are alphabetical too. ATTR_ID_IP_DIR is absent although the tracker writes
    // it; it is listed among the inputs above.
    EXPECT_EQ(Names(CPttAttributeTable::kOutputNames),
              (std::vector<std::string>{"ATTR_ID_APPLAY_SERV_SESS_ID", "ATTR_ID_APPLAY_SERV_SESS_PROT",
                                        "ATTR_ID_CDMA_PTT_NEW_TASK_SESSION_ID", "ATTR_ID_INTERNET_APPLICATION",
                                        "ATTR_ID_SIP_SESSION_ID"}));
    // The six GetValue2 reads, in the order they are made.
    EXPECT_EQ(
        Names(CPttAttributeTable::kGetValue2Names),
        (std::vector<std::string>{"ATTR_ID_SIP_REQUEST_METHOD_TYPE", "ATTR_SIP_CSEQ", "ATTR_ID_SIP_REQUEST_METHOD_TYPE",
                                  "ATTR_ID_SIP_RESPONSE_STATUS_CODE", "ATTR_ID_SIP_SESSION_ID", "ATTR_SIP_CSEQ"}));
}
