// How values of a recording reach the listeners.
#include "QelhostFixture.h"

namespace {

// Every input kind reaches the listener as a record of its type: TEST_OUT is
// the 64-bit conversion of TEST_IN, so each kind's width and sign show.
TEST_F(QelhostTest, InputValuesReachListenersWithTheirKinds)
{
    const struct {
        const char* m_value;
        const char* m_out; // null: the listener saw no present value
    } cases[] = {
        {"2147483647", "2147483647"},
        {"2147483648", "2147483648"},
        {"-2147483649", "-2147483649"},
        {"300.7", "300"},
        {"true", "1"},
        {"false", "0"},
        {R"("12")", "0"},
        {R"({"i8": -2})", "-2"},
        {R"({"u8": 255})", "255"},
        {R"({"u8x": 255})", "255"},
        {R"({"i16": -32768})", "-32768"},
        {R"({"u16": 65535})", "65535"},
        {R"({"i32": -1})", "-1"},
        {R"({"u32": 4294967295})", "4294967295"},
        {R"({"f32": -1.5})", "-1"},
        {R"({"f64": 2})", "2"},
        {R"({"text": "x"})", "0"},
        {R"({"bytes": "3132"})", "0"},
        {R"({"ipv4": "10.0.0.1"})", "167772161"},
        {R"({"ipv4": "255.255.255.255"})", "4294967295"},
        {R"({"status": 0, "u16": 7})", "7"},
        {R"({"u16": 7, "status": 3})", nullptr},
        {"null", nullptr},
    };
    for (const auto& c : cases) {
        const CProcessResult result = Run(std::string(R"({"TEST_IN": )") + c.m_value + "}\n");
        const std::string expected =
            c.m_out == nullptr ? std::string(R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1})")
                               : std::string(R"({"n": 1, "TEST_OUT": )") + c.m_out +
                                     R"(, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": )" + c.m_out + "}";
        EXPECT_EQ(result.m_out, expected + "\n") << c.m_value;
        EXPECT_EQ(result.m_status, 0) << c.m_value << result.m_err;
    }
}

TEST_F(QelhostTest, ArrayElementsKeepTheirIndexAndNullStaysAbsent)
{
    // The test listener converts every element it is given, absent ones to 0.
    const CProcessResult result = Run(R"({"TEST_PNS": [1, null, {"u16": 3, "status": 9}, 4]})"
                                      "\n");
    EXPECT_EQ(result.m_out,
              R"({"n": 1, "TEST_COUNT": 1, "ATTR_ID_ARRAY_CDMA_Unique_PN_List": [1, 0, 3, 4], "TEST_SEEN": 1})"
              "\n");
}

// Texts without escapes are read in place, others unescaped, typed or not, spelt
// with white space or without: each shows as the characters it holds.
TEST_F(QelhostTest, TextsHoldTheirCharactersHoweverSpelt)
{
    const std::string shown =
        R"({"T1": {"text": "plain"}, "T2": {"text": "aA\n\""}, "T3": {"text": "bB"}, "T4": {"text": "c"}, )"
        R"("T5": {"text": "A"}, "T6": {"text": ""}})"
        "\n";
    const CProcessResult result =
        Run(R"({"T1": "plain", "T2": "a\u0041\n\"", "T3": {"text": "b\u0042"}, "T4": {"text": "c"}, )"
            R"("T5": {"bytes": "41"}, "T6": ""})"
            "\n"
            R"({"T1":"plain","T2":"a\u0041\n\"","T3":{"text":"b\u0042"},"T4":{"text":"c"},"T5":{"bytes":"41"},"T6":""})"
            "\n",
            {"--show-input"});
    EXPECT_EQ(result.m_out, shown + shown);
    EXPECT_EQ(result.m_status, 0) << result.m_err;
}

} // namespace
