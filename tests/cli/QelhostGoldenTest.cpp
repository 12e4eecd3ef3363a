// qelhost's output on small recordings, line for line.
#include "QelhostFixture.h"

namespace {

// Runs qelhost on short recordings held as strings and compares what it prints with exact expected
// text. A table of cases drives one parameterised test, which hands each case's input and
// arguments to the fixture's Run and then checks output, error output and exit status. Two further
// tests build their input in code: one sends a single value per run to show how each kind
// converts, the other sends an array with a gap. Expected text starts at message 1 with a count of
// 1 for each run, so the cases do not depend on each other's order.
struct CGoldenCase {
    // Becomes part of the gtest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* m_name;
    // Run puts these after the plug-in path and -q; an empty list tests the default output.
    std::vector<std::string> m_arguments;
    const char* m_input;
    // Compared byte for byte, final newline included, which is why the raw strings close on a line
    // of their own.
    const char* m_expected;
};

// Records with "@" take no number, and n runs on across them while TEST_COUNT restarts: after the
// reset that follows n 2, the next line has n 3 and TEST_COUNT 1. An attribute written twice keeps
// its first place but shows its last value, while --trace shows both writes. In the call id case,
// n 3 still sees the 7 sent with n 1, although call "b" came between; n 4 sees none, because n 3,
// by then the latest of call "a", carried no value itself.
const CGoldenCase kGoldenCases[] = {
    {"DefaultOutputShowsWritesInFirstWriteOrderWithExactIntegers",
     {},
     R"(# a comment, then a blank line

{"TEST_IN": 5}
{"TEST_IN": {"u64": 18446744073709551615}, "TEST_PNS": [10, 20, {"u16": 30}]}
{"TEST_IN": 9007199254740993}
{"TEST_IN": 1, "TEST_OVERWRITE": {"i64": -9223372036854775808}}
{}
)",
     R"({"n": 1, "TEST_OUT": 5, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": 5}
{"n": 2, "TEST_OUT": -1, "TEST_COUNT": 2, "ATTR_ID_ARRAY_CDMA_Unique_PN_List": [10, 20, 30], "TEST_SEEN": 1, "TEST_OUT_SEEN": -1}
{"n": 3, "TEST_OUT": 9007199254740993, "TEST_COUNT": 3, "TEST_SEEN": 1, "TEST_OUT_SEEN": 9007199254740993}
{"n": 4, "TEST_OUT": -9223372036854775808, "TEST_COUNT": 4, "TEST_SEEN": 1, "TEST_OUT_SEEN": -9223372036854775808}
{"n": 5, "TEST_COUNT": 5, "TEST_SEEN": 1}
)"},
    {"TraceShowsEveryWriteWithItsListener",
     {"--trace"},
     R"({"TEST_IN": 5}
{"TEST_PNS": [10, 20]}
{"TEST_IN": 3, "TEST_OVERWRITE": 4}
)",
     R"({"n": 1, "listener": "CListenerTestCopy", "attr": "TEST_OUT", "index": 0, "type": "i64", "value": 5}
{"n": 1, "listener": "CListenerTestCopy", "attr": "TEST_COUNT", "index": 0, "type": "u16", "value": 1}
{"n": 1, "listener": "CListenerTestGate", "attr": "TEST_SEEN", "index": 0, "type": "u8", "value": 1}
{"n": 1, "listener": "CListenerTestCarry", "attr": "TEST_OUT_SEEN", "index": 0, "type": "i64", "value": 5}
{"n": 2, "listener": "CListenerTestCopy", "attr": "TEST_COUNT", "index": 0, "type": "u16", "value": 2}
{"n": 2, "listener": "CListenerTestCopy", "attr": "ATTR_ID_ARRAY_CDMA_Unique_PN_List", "index": 0, "type": "u16", "value": 10}
{"n": 2, "listener": "CListenerTestCopy", "attr": "ATTR_ID_ARRAY_CDMA_Unique_PN_List", "index": 1, "type": "u16", "value": 20}
{"n": 2, "listener": "CListenerTestGate", "attr": "TEST_SEEN", "index": 0, "type": "u8", "value": 1}
{"n": 3, "listener": "CListenerTestCopy", "attr": "TEST_OUT", "index": 0, "type": "i64", "value": 3}
{"n": 3, "listener": "CListenerTestCopy", "attr": "TEST_COUNT", "index": 0, "type": "u16", "value": 3}
{"n": 3, "listener": "CListenerTestGate", "attr": "TEST_SEEN", "index": 0, "type": "u8", "value": 1}
{"n": 3, "listener": "CListenerTestGate", "attr": "TEST_OUT", "index": 0, "type": "i64", "value": 4}
{"n": 3, "listener": "CListenerTestCarry", "attr": "TEST_OUT_SEEN", "index": 0, "type": "i64", "value": 4}
)"},
    {"ListShowsListenersInFactoryOrderWithTheirRequirements",
     {"--list"},
     "",
     R"({"listener": "CListenerTestCopy", "flags": "0x1", "inputs": ["TEST_IN", "TEST_PNS", "TEST_THROW"], "getvalue2_inputs": [], "outputs": ["TEST_OUT", "TEST_COUNT", "ATTR_ID_ARRAY_CDMA_Unique_PN_List"]}
{"listener": "CListenerTestGate", "flags": "0x8000000000000002", "inputs": ["TEST_DECLINE", "TEST_OVERWRITE"], "getvalue2_inputs": [], "outputs": ["TEST_OUT", "TEST_SEEN"]}
{"listener": "CListenerTestCarry", "flags": "0x4", "inputs": ["ATTR_ID_SIP_CALL_ID"], "getvalue2_inputs": ["TEST_OUT", "TEST_CARRIED"], "outputs": ["TEST_CARRIED_SEEN", "TEST_OUT_SEEN"]}
)"},
    {"InitializeAndResetRecordsRestartTheListeners",
     {},
     R"({"@": "initialize"}
{}
{}
{"@": "reset"}
{}
{"@": "initialize"}
{}
)",
     R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1}
{"n": 2, "TEST_COUNT": 2, "TEST_SEEN": 1}
{"n": 3, "TEST_COUNT": 1, "TEST_SEEN": 1}
{"n": 4, "TEST_COUNT": 1, "TEST_SEEN": 1}
)"},
    {"DecliningListenerGetsNoMessagesUntilAnInitializeAcceptsIt",
     {},
     R"({}
{"@": "initialize", "TEST_DECLINE": 1}
{}
{"@": "reset"}
{}
{"@": "initialize", "TEST_DECLINE": 0}
{}
)",
     R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1}
{"n": 2, "TEST_COUNT": 1}
{"n": 3, "TEST_COUNT": 1}
{"n": 4, "TEST_COUNT": 1, "TEST_SEEN": 1}
)"},
    {"FirstInitializeRecordIsTheAnalysisInitialize",
     {},
     R"({"@": "initialize", "TEST_DECLINE": 1}
{}
)",
     R"({"n": 1, "TEST_COUNT": 1}
)"},
    {"GetValue2CarriesValuesOfTheLatestMessageOfTheSameCallId",
     {},
     R"({"ATTR_ID_SIP_CALL_ID": "a", "TEST_CARRIED": 7}
{"ATTR_ID_SIP_CALL_ID": "b"}
{"ATTR_ID_SIP_CALL_ID": "a"}
{"ATTR_ID_SIP_CALL_ID": "a"}
{"ATTR_ID_SIP_CALL_ID": "a", "TEST_IN": 42}
{"ATTR_ID_SIP_CALL_ID": "a"}
{"TEST_CARRIED": 8}
{"ATTR_ID_SIP_CALL_ID": 5, "TEST_CARRIED": 9}
{"ATTR_ID_SIP_CALL_ID": {"text": "a", "status": 1}, "TEST_CARRIED": 10}
{"ATTR_ID_SIP_CALL_ID": "a"}
{"ATTR_ID_SIP_CALL_ID": ""}
{"ATTR_ID_SIP_CALL_ID": "a", "TEST_CARRIED": 11}
{"@": "reset"}
{"ATTR_ID_SIP_CALL_ID": "a"}
{"ATTR_ID_SIP_CALL_ID": "a", "TEST_CARRIED": 12}
{"@": "initialize"}
{"ATTR_ID_SIP_CALL_ID": "a"}
)",
     R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 7}
{"n": 2, "TEST_COUNT": 2, "TEST_SEEN": 1}
{"n": 3, "TEST_COUNT": 3, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 7}
{"n": 4, "TEST_COUNT": 4, "TEST_SEEN": 1}
{"n": 5, "TEST_OUT": 42, "TEST_COUNT": 5, "TEST_SEEN": 1, "TEST_OUT_SEEN": 42}
{"n": 6, "TEST_COUNT": 6, "TEST_SEEN": 1, "TEST_OUT_SEEN": 42}
{"n": 7, "TEST_COUNT": 7, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 8}
{"n": 8, "TEST_COUNT": 8, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 9}
{"n": 9, "TEST_COUNT": 9, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 10}
{"n": 10, "TEST_COUNT": 10, "TEST_SEEN": 1}
{"n": 11, "TEST_COUNT": 11, "TEST_SEEN": 1}
{"n": 12, "TEST_COUNT": 12, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 11}
{"n": 13, "TEST_COUNT": 1, "TEST_SEEN": 1}
{"n": 14, "TEST_COUNT": 2, "TEST_SEEN": 1, "TEST_CARRIED_SEEN": 12}
{"n": 15, "TEST_COUNT": 1, "TEST_SEEN": 1}
)"},
    {"ShowInputPrintsEveryRecordAsReadWithTypedValues",
     {"--show-input"},
     R"({"@": "initialize", "TEST_DECLINE": 0}
# comments and blank lines are not records

{"A": 1, "B": 4294967296, "C": 18446744073709551615, "D": 0.5, "E": "x\u0000y", "F": true, "G": null}
{"A": {"ipv4": "10.0.0.1"}, "B": {"u8x": 7}, "C": {"f32": -1.5}, "D": {"u16": 7, "status": 3}, "E": [1, null, {"i8": -2}], "F": [5]}
{"@": "reset"}
{}
)",
     R"({"@": "initialize", "TEST_DECLINE": {"i32": 0}}
{"A": {"i32": 1}, "B": {"i64": 4294967296}, "C": {"u64": 18446744073709551615}, "D": {"f64": 0.5}, "E": {"text": "x\u0000y"}, "F": {"u8": 1}}
{"A": {"u32": 167772161}, "B": {"u8x": 7}, "C": {"f32": -1.5}, "D": {"u16": 7, "status": 3}, "E": [{"i32": 1}, {"i32": 0, "status": 6002}, {"i8": -2}], "F": [{"i32": 5}]}
{"@": "reset"}
{}
)"},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CGoldenCase.
// Without it, a failure would show the struct's raw bytes instead of the case name.
void PrintTo(const CGoldenCase& golden, std::ostream* out) { *out << golden.m_name; }

// QelhostTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QelhostGoldenTest : public QelhostTest, public ::testing::WithParamInterface<CGoldenCase> {};

TEST_P(QelhostGoldenTest, OutputMatches)
{
    const CGoldenCase& golden = GetParam();
    const CProcessResult result = Run(golden.m_input, golden.m_arguments);
    EXPECT_EQ(result.m_out, golden.m_expected);
    // EXPECT lets the test go on after a mismatch, so a failing run reports its output, error text
    // and status together.
    EXPECT_EQ(result.m_err, "");
    EXPECT_EQ(result.m_status, 0);
}

// The lambda names each instance after its case, so a filter can pick one by name and adding a row
// does not renumber the others.
INSTANTIATE_TEST_SUITE_P(Cases, QelhostGoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.m_name); });

// Every input kind reaches the listener as a record of its type: TEST_OUT is
// the 64-bit conversion of TEST_IN, so each kind's width and sign show.
TEST_F(QelhostTest, InputValuesReachListenersWithTheirKinds)
{
    const struct {
        // JSON pasted into the record as it stands, so a string value must bring its own quotes.
        const char* m_value;
        // "0" and null differ: with "0" the listener still writes TEST_OUT, with null the
        // attribute is missing from the line.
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
        {R"({"ipv4": "10.0.0.1"})", "167772161"},
        {R"({"ipv4": "255.255.255.255"})", "4294967295"},
        {R"({"status": 0, "u16": 7})", "7"},
        {R"({"u16": 7, "status": 3})", nullptr},
        {"null", nullptr},
    };
    for (const auto& c : cases) {
        const CProcessResult result = Run(std::string(R"({"TEST_IN": )") + c.m_value + "}\n");
        // A null m_out must be tested before it is appended, since building a string from a null
        // pointer is undefined. It drops both TEST_OUT and TEST_OUT_SEEN, as the second follows
        // the first.
        const std::string expected =
            c.m_out == nullptr ? std::string(R"({"n": 1, "TEST_COUNT": 1, "TEST_SEEN": 1})")
                               : std::string(R"({"n": 1, "TEST_OUT": )") + c.m_out +
                                     R"(, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": )" + c.m_out + "}";
        // The cases share one test, so the streamed value tells which of them failed.
        EXPECT_EQ(result.m_out, expected + "\n") << c.m_value;
        EXPECT_EQ(result.m_status, 0) << c.m_value << result.m_err;
    }
}

// The null at index 1 prints as 0 and holds its place, so 3 stays at index 2. The element with
// status 9 still prints its 3, unlike a single TEST_IN with a nonzero status, which writes
// nothing.
TEST_F(QelhostTest, ArrayElementsKeepTheirIndexAndNullStaysAbsent)
{
    // The test listener converts every element it is given, absent ones to 0.
    const CProcessResult result = Run(R"({"TEST_PNS": [1, null, {"u16": 3, "status": 9}, 4]})"
                                      "\n");
    EXPECT_EQ(result.m_out,
              R"({"n": 1, "TEST_COUNT": 1, "ATTR_ID_ARRAY_CDMA_Unique_PN_List": [1, 0, 3, 4], "TEST_SEEN": 1})"
              "\n");
}

} // namespace
