// qelhost's errors: one line on standard error naming the file, the line and
// what is wrong, a non-zero exit status, and every result before it kept.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "QelhostFixture.h"
#include "run/ModulePaths.h"

namespace {

constexpr const char* kGoodLine = "{\"TEST_IN\": 1}\n";
// The whole standard output for kGoodLine as the first message read from standard input, its
// newline included, so that tests can compare the output for equality.
constexpr const char* kGoodResult = R"({"n": 1, "TEST_OUT": 1, "TEST_COUNT": 1, "TEST_SEEN": 1, "TEST_OUT_SEEN": 1})"
                                    "\n";

// {"TEST_IN": [0, 0, ..., last]} with `zeros` zeros before `last`.
std::string LongArray(std::size_t zeros, const std::string& last)
{
    // With 65536 zeros the array has 65537 elements, as `last` is added to them: one more than the
    // limit named in the report.
    std::string line = R"({"TEST_IN": [)";
    for (std::size_t i = 0; i < zeros; ++i)
        line += "0, ";
    return line + last + "]}";
}

struct CBadLine {
    // Used as the test's name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char* m_name;
    // A std::string because one line holds a NUL: NulOutsideText passes its length, 17, where a
    // conversion from a plain literal would stop at the NUL and keep 15 characters.
    std::string m_line;
    // Compared as a prefix. The rows that end in "not valid JSON (" leave the detail after the
    // parenthesis open, so they do not depend on its wording.
    std::string m_what; // the report after "qelhost: <stdin>:2: "
};

// gtest finds this through the argument's namespace and prints the name; without it a failure
// would show the object as raw bytes.
void PrintTo(const CBadLine& bad, std::ostream* out) { *out << bad.m_name; }

// The range rows sit just outside their kind: 256 for u8, -129 for i8, 32768 for i16. Where the
// number itself cannot be read, the report changes: 9223372036854775808 is too big for i64 but
// fits in 64 unsigned bits and so gets a range report, while 18446744073709551616 fits in neither
// and is refused as JSON. Likewise 1e39 is a valid double beyond f32, and 1e400 is beyond a
// double.
const CBadLine kBadLines[] = {
    // Not JSON, or not an object.
    {"MissingValue", R"({"TEST_IN": })", "not valid JSON ("},
    {"TrailingComma", R"({"TEST_IN": 1,})", "not valid JSON ("},
    {"TwoObjects", R"({"TEST_IN": 1} {"B": 2})", "not valid JSON ("},
    {"BadLiteral", R"({"TEST_IN": tru})", "not valid JSON ("},
    {"InvalidUtf8", "{\"TEST_IN\": \"\xff\"}", "not valid JSON ("},
    {"RawTabInText", "{\"TEST_IN\": \"a\tb\"}", "not valid JSON ("},
    {"NulOutsideText", std::string("{\"TEST_IN\": 1, \0}", 17), "not valid JSON ("},
    {"Array", "[1, 2]", "not a JSON object"},
    {"Number", "42", "not a JSON object"},
    {"Text", R"("text")", "not a JSON object"},
    // Unknown kinds and malformed typed values.
    {"UnknownKind", R"({"TEST_IN": {"u128": 1}})", "attribute \"TEST_IN\": unknown kind \"u128\""},
    {"EmptyTypedValue", R"({"TEST_IN": {}})", "attribute \"TEST_IN\": a typed value needs a kind"},
    {"StatusWithoutKind", R"({"TEST_IN": {"status": 1}})", "attribute \"TEST_IN\": a typed value needs a kind"},
    {"TwoKinds", R"({"TEST_IN": {"u8": 1, "u16": 2}})", "attribute \"TEST_IN\": a typed value holds one kind"},
    {"FractionalStatus", R"({"TEST_IN": {"u8": 1, "status": 1.5}})",
     "attribute \"TEST_IN\": a status must be a 32-bit integer"},
    {"StatusBeyond32Bits", R"({"TEST_IN": {"u8": 1, "status": 2147483648}})",
     "attribute \"TEST_IN\": a status must be a 32-bit integer"},
    {"FractionForIntegerKind", R"({"TEST_IN": {"u16": 1.5}})", "attribute \"TEST_IN\": u16 needs an integer"},
    {"TextForIntegerKind", R"({"TEST_IN": {"i32": "7"}})", "attribute \"TEST_IN\": i32 needs an integer"},
    {"NumberForText", R"({"TEST_IN": {"text": 7}})", "attribute \"TEST_IN\": text needs a text"},
    {"TextForDouble", R"({"TEST_IN": {"f64": "1"}})", "attribute \"TEST_IN\": f64 needs a number"},
    {"NestedArray", R"({"TEST_IN": [[1]]})", "attribute \"TEST_IN\": an array cannot hold arrays"},
    {"ArrayTooLong", LongArray(65536, "0"), "attribute \"TEST_IN\": an array holds at most 65536 elements"},
    // The element past the most an array holds is read first: its own fault is named.
    {"BadElementPastTheLongestArray", LongArray(65536, R"({"u8": 256})"), "attribute \"TEST_IN\": out of range for u8"},
    {"RepeatedAttribute", R"({"TEST_IN": 1, "TEST_IN": 2})", "attribute \"TEST_IN\": given more than once"},
    {"EmptyName", R"({"": 1})", "attribute \"\": an attribute name cannot be empty"},
    {"NulInName", R"({"A\u0000B": 1})", "attribute \"A\\u0000B\": an attribute name cannot hold a NUL character"},
    {"NumericControl", R"({"@": 1})", "attribute \"@\": the kind of a control record must be a text"},
    {"ResetWithAttributes", R"({"@": "reset", "TEST_IN": 1})", "a reset record takes no attributes"},
    // Out-of-range values.
    {"U8Above", R"({"TEST_IN": {"u8": 256}})", "attribute \"TEST_IN\": out of range for u8"},
    {"U8xBelow", R"({"TEST_IN": {"u8x": -1}})", "attribute \"TEST_IN\": out of range for u8x"},
    {"I8Below", R"({"TEST_IN": {"i8": -129}})", "attribute \"TEST_IN\": out of range for i8"},
    {"I16Above", R"({"TEST_IN": {"i16": 32768}})", "attribute \"TEST_IN\": out of range for i16"},
    {"U16Above", R"({"TEST_IN": {"u16": 65536}})", "attribute \"TEST_IN\": out of range for u16"},
    {"I32Above", R"({"TEST_IN": {"i32": 2147483648}})", "attribute \"TEST_IN\": out of range for i32"},
    {"U32Below", R"({"TEST_IN": {"u32": -1}})", "attribute \"TEST_IN\": out of range for u32"},
    {"I64Above", R"({"TEST_IN": {"i64": 9223372036854775808}})", "attribute \"TEST_IN\": out of range for i64"},
    {"U64Below", R"({"TEST_IN": {"u64": -1}})", "attribute \"TEST_IN\": out of range for u64"},
    {"U64Above", R"({"TEST_IN": {"u64": 18446744073709551616}})", "not valid JSON ("},
    {"F32Above", R"({"TEST_IN": {"f32": 1e39}})", "attribute \"TEST_IN\": out of range for f32"},
    {"IntegerBeyond64Bits", R"({"TEST_IN": 18446744073709551616})", "not valid JSON ("},
    {"DoubleOverflow", R"({"TEST_IN": 1e400})", "not valid JSON ("},
    // A line that is not JSON is refused as such, whatever is wrong before its fault.
    {"BadJsonAfterABadValue", R"({"TEST_IN": {"ipv4": "1"}, "@": tru})", "not valid JSON ("},
    {"BadJsonAfterAGivenTwice", R"({"TEST_IN": 1, "TEST_IN": 2, "@": [1 2]})", "not valid JSON ("},
    // Values read from their text, and what follows them.
    {"TextFollowedByAColon", R"({"TEST_IN": "x": -7}, "@ts": 1.5})", "not valid JSON ("},
    {"TypedValueFollowedByAColon", R"({"TEST_IN": [{"u16": 1}, {"u16":2}: -7], "@ts": 1.5})", "not valid JSON ("},
    {"TypedValueFollowedByABrace", R"({"TEST_IN": [{"u16": 1}, {"u16":2}}, "@ts": 1.5})", "not valid JSON ("},
    // Bad addresses.
    {"AddressPartAbove255", R"({"TEST_IN": {"ipv4": "10.0.0.256"}})",
     "attribute \"TEST_IN\": bad IPv4 address \"10.0.0.256\""},
    {"AddressOfThreeParts", R"({"TEST_IN": {"ipv4": "10.0.0"}})", "attribute \"TEST_IN\": bad IPv4 address \"10.0.0\""},
    {"AddressOfFiveParts", R"({"TEST_IN": {"ipv4": "10.0.0.1.2"}})",
     "attribute \"TEST_IN\": bad IPv4 address \"10.0.0.1.2\""},
    {"AddressLeadingZero", R"({"TEST_IN": {"ipv4": "10.00.0.1"}})",
     "attribute \"TEST_IN\": bad IPv4 address \"10.00.0.1\""},
    {"AddressTrailingSpace", R"({"TEST_IN": {"ipv4": "10.0.0.1 "}})",
     "attribute \"TEST_IN\": bad IPv4 address \"10.0.0.1 \""},
    {"AddressNegative", R"({"TEST_IN": {"ipv4": "-1.0.0.1"}})", "attribute \"TEST_IN\": bad IPv4 address \"-1.0.0.1\""},
    {"AddressEmpty", R"({"TEST_IN": {"ipv4": ""}})", "attribute \"TEST_IN\": bad IPv4 address \"\""},
    {"AddressAsNumber", R"({"TEST_IN": {"ipv4": 167772161}})", "attribute \"TEST_IN\": ipv4 needs a text"},
    // Malformed times.
    {"TimeAsText", R"({"@ts": "1700000000.5"})", "\"@ts\" must be seconds since the epoch"},
    {"TimeWithExponent", R"({"@ts": 1.7e9})", "\"@ts\" must be seconds since the epoch"},
    {"TimeOfTenDecimals", R"({"@ts": 1.1234567890})", "\"@ts\" must be seconds since the epoch"},
    {"TimeWithLeadingZero", R"({"@ts": 01.5})", "not valid JSON ("},
    {"TimeWithoutDigitsAfterPoint", R"({"@ts": 1.})", "not valid JSON ("},
    {"TimeGivenTwice", R"({"@ts": 1.5, "@ts": 1.5})", "\"@ts\" given more than once"},
    {"TimeNameEscaped", R"({"\u0040ts": 1.5})", "\"@ts\" must be spelt without escapes"},
    {"TimeOnControlRecord", R"({"@": "reset", "@ts": 1.5})", "only a message takes \"@ts\""},
    // Bad bytes.
    {"BytesOddDigits", R"({"TEST_IN": {"bytes": "414"}})",
     "attribute \"TEST_IN\": bytes needs an even number of hexadecimal digits"},
    {"BytesNotHex", R"({"TEST_IN": {"bytes": "4g"}})",
     "attribute \"TEST_IN\": bytes needs an even number of hexadecimal digits"},
    {"BytesAsNumber", R"({"TEST_IN": {"bytes": 41}})", "attribute \"TEST_IN\": bytes needs a text"},
    // Unknown control records.
    {"UnknownControl", R"({"@": "flush"})", "unknown control record \"flush\""},
    {"ControlKindIsCaseSensitive", R"({"@": "Reset"})", "unknown control record \"Reset\""},
};

// Both tests below run for each row, so a new row must hold with and without --skip-bad.
class QelhostBadLineTest : public QelhostTest, public ::testing::WithParamInterface<CBadLine> {};

TEST_P(QelhostBadLineTest, StopsWithFileLineAndReasonKeepingEarlierResults)
{
    const CBadLine& bad = GetParam();
    const CProcessResult result = Run(kGoodLine + bad.m_line + "\n" + kGoodLine);
    // Equality over the whole output proves two things: the result before the bad line was kept,
    // and the good third line was never handled, as it would have added a second result.
    EXPECT_EQ(result.m_out, kGoodResult);
    const std::string prefix = "qelhost: <stdin>:2: " + bad.m_what;
    // Cutting the text to the prefix's length shows both strings side by side on failure; a
    // shorter report simply compares unequal.
    EXPECT_EQ(result.m_err.substr(0, prefix.size()), prefix) << result.m_err;
    // One newline means one report on one line, even for input that holds a tab, a NUL or invalid
    // UTF-8.
    EXPECT_EQ(std::count(result.m_err.begin(), result.m_err.end(), '\n'), 1) << result.m_err;
    EXPECT_EQ(result.m_status, 1);
}

TEST_P(QelhostBadLineTest, SkipBadReportsAndSkipsTheLine)
{
    const CBadLine& bad = GetParam();
    const CProcessResult result = Run(kGoodLine + bad.m_line + "\n" + kGoodLine, {"--skip-bad"});
    // The third input line gives message 2, not 3: a skipped line takes no message number, and
    // TEST_COUNT moves from 1 to 2 as if the line had not been there.
    EXPECT_EQ(result.m_out, std::string(kGoodResult) +
                                R"({"n": 2, "TEST_OUT": 1, "TEST_COUNT": 2, "TEST_SEEN": 1, "TEST_OUT_SEEN": 1})"
                                "\n");
    EXPECT_EQ(result.m_err.rfind("qelhost: <stdin>:2: " + bad.m_what, 0), 0u) << result.m_err;
    // Under --skip-bad a bad line is reported but does not make the run fail.
    EXPECT_EQ(result.m_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, QelhostBadLineTest, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.m_name); });

TEST_F(QelhostTest, SummaryCountsSkippedLines)
{
    // One good line and two bad ones of different sorts, text that is not JSON and valid JSON with
    // an unknown control record. Both must count as bad lines.
    const CProcessResult result = RunBare(std::string(kGoodLine) + "nonsense\n{\"@\": \"flush\"}\n",
                                          {"--module", TEST_MODULE_PATH, "--skip-bad"});
    EXPECT_EQ(result.m_status, 0);
    // The reports of the bad lines come first on standard error, so the summary is cut out from
    // its last match to the end. If there is no summary, substr gets npos and throws, and gtest
    // reports the exception as a failure.
    const std::string summary = result.m_err.substr(result.m_err.rfind("qelhost: 1 messages"));
    EXPECT_NE(summary.find(" writes, "), std::string::npos) << summary;
    // The closing newline is part of the match, so nothing may follow the count of skipped lines
    // on its line.
    EXPECT_NE(summary.find(" messages/s, 2 bad lines skipped\n"), std::string::npos) << summary;
}

TEST_F(QelhostTest, InputThatCannotBeOpenedIsNamed)
{
    const CProcessResult result = Run("", {"missing.jsonl"});
    EXPECT_EQ(result.m_err, "qelhost: missing.jsonl: cannot open: No such file or directory\n");
    EXPECT_EQ(result.m_status, 3);
}

TEST_F(QelhostTest, InputThatCannotBeReadIsNamed)
{
    // On Linux a directory can be opened for reading and fails only when it is read, so this
    // reaches a different report from the missing file above.
    const CProcessResult result = Run("", {"."});
    EXPECT_EQ(result.m_err, "qelhost: .: cannot read: Is a directory\n");
    EXPECT_EQ(result.m_status, 3);
}

TEST_F(QelhostTest, LaterInputThatCannotBeOpenedKeepsEarlierResults)
{
    m_folder.Write("good.jsonl", kGoodLine);
    // The inputs are taken in the order given, so the missing second file must not cost the
    // results of the first.
    const CProcessResult result = Run("", {"good.jsonl", "missing.jsonl"});
    // Unlike kGoodResult, this result names the file it came from, right after its number.
    EXPECT_EQ(result.m_out, R"({"n": 1, "file": "good.jsonl", "TEST_OUT": 1, "TEST_COUNT": 1, "TEST_SEEN": 1, )"
                            R"("TEST_OUT_SEEN": 1})"
                            "\n");
    EXPECT_EQ(result.m_err, "qelhost: missing.jsonl: cannot open: No such file or directory\n");
    EXPECT_EQ(result.m_status, 3);
}

TEST_F(QelhostTest, ErrorNamesTheFileAndItsLine)
{
    m_folder.Write("good.jsonl", kGoodLine);
    // Four lines: a comment, an empty line, a good message and the bad one. The report must say 4,
    // so lines that carry no message count too, and the numbering restarts with each file; a count
    // running on from good.jsonl would give 5.
    m_folder.Write("bad.jsonl", std::string("# header\n\n") + kGoodLine + "{\"TEST_IN\": {\"u8\": 256}}\n");
    const CProcessResult result = Run("", {"good.jsonl", "bad.jsonl"});
    EXPECT_EQ(result.m_err, "qelhost: bad.jsonl:4: attribute \"TEST_IN\": out of range for u8\n");
    EXPECT_EQ(result.m_status, 1);
}

TEST_F(QelhostTest, ModuleThatCannotBeLoadedIsNamed)
{
    // A file that exists but is no library, so that loading fails in a second way besides the file
    // being absent.
    m_folder.Write("not-a-library.so", "text");
    for (const char* module : {"missing.so", "not-a-library.so"}) {
        const CProcessResult result = RunBare(kGoodLine, {"--module", module});
        const std::string prefix = std::string("qelhost: module ") + module + ": ";
        // Only the prefix is fixed here, as the loader's own explanation differs between the two
        // modules.
        EXPECT_EQ(result.m_err.substr(0, prefix.size()), prefix) << result.m_err;
        // The input holds a good line, yet nothing is printed: without its module qelhost gives no
        // result.
        EXPECT_EQ(result.m_out, "");
        EXPECT_EQ(result.m_status, 4);
    }
}

TEST_F(QelhostTest, MissingDefaultModuleIsNamed)
{
    // A copy of qelhost in a folder of its own finds no module beside it nor in an installed tree's place.
    const std::filesystem::path copy = m_folder.Path() / "qelhost";
    // copy_file takes the permissions along with the contents, so the copy can be executed.
    std::filesystem::copy_file(QELHOST_PATH, copy);
    // No --module is given, which makes the copy look for its default library.
    const CProcessResult result = RunProcess(copy.string(), {}, kGoodLine, m_folder.Path());
    // The installed tree's module folder is the second place looked in.
    const std::filesystem::path installed =
        (m_folder.Path() / InstalledModuleFolder() / "libcdma_listeners.so").lexically_normal();
    // The report lists both places in the order they are tried, first the copy's own folder, then
    // the installed one. The second path is compared in its normalised form, with any dot and
    // dot-dot parts folded away.
    EXPECT_EQ(result.m_err, "qelhost: module " + (m_folder.Path() / "libcdma_listeners.so").string() +
                                ": not found, nor " + installed.string() +
                                " (build the cdma_listeners library or pass --module PATH)\n");
    EXPECT_EQ(result.m_status, 4);
}

TEST_F(QelhostTest, ListenerFailureIsReportedWithItsLine)
{
    // The first message succeeds and the second makes the test listener fail, so the output must
    // hold just the first result.
    const CProcessResult result = Run(std::string(kGoodLine) + "{\"TEST_THROW\": 1}\n");
    EXPECT_EQ(result.m_out, kGoodResult);
    // The report gives the listener, the callback and the text of the failure after the usual file
    // and line. Status 5 tells this apart from a line that could not be read, which gives 1.
    EXPECT_EQ(result.m_err, "qelhost: <stdin>:2: CListenerTestCopy OnMessage failed: TEST_THROW seen\n");
    EXPECT_EQ(result.m_status, 5);
}

TEST_F(QelhostTest, BadCommandLineIsAUsageError)
{
    // An option that does not exist, and a known one without the value it needs.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"--module"}}) {
        const CProcessResult result = RunBare("", arguments);
        // The wording is left open; only the presence of a message and status 2 are required.
        EXPECT_NE(result.m_err, "");
        EXPECT_EQ(result.m_status, 2);
    }
}

TEST_F(QelhostTest, OutputThatCannotBeOpenedIsNamed)
{
    // The report page's file is opened before the run too: nothing is read or written.
    for (const char* option : {"-o", "--html"}) {
        // The parent folder does not exist, so the file cannot be created, and both options must
        // give the same report.
        const CProcessResult result = Run(kGoodLine, {option, "no/such/folder/out.jsonl"});
        EXPECT_EQ(result.m_err,
                  "qelhost: no/such/folder/out.jsonl: cannot open for writing: No such file or directory\n");
        EXPECT_EQ(result.m_status, 3);
        EXPECT_EQ(result.m_out, "");
    }
}

TEST_F(QelhostTest, OutputThatCannotBeWrittenIsReported)
{
    // The device is specific to some systems, so the test is skipped where it is missing;
    // GTEST_SKIP also returns from the test.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const CProcessResult result = Run(kGoodLine, {"-o", "/dev/full"});
    // A failed write to the results is reported under the name "output", even though -o gave a
    // path; the report page below is named by its path.
    EXPECT_EQ(result.m_err, "qelhost: output: cannot write: No space left on device\n");
    EXPECT_EQ(result.m_status, 3);
    // The report page, written at the end, after the results.
    const CProcessResult page = Run(kGoodLine, {"--html", "/dev/full"});
    EXPECT_EQ(page.m_err, "qelhost: /dev/full: cannot write the report page: No space left on device\n");
    EXPECT_EQ(page.m_status, 3);
    EXPECT_NE(page.m_out, "") << "the results are written all the same";
}

// A report file on a full disk is named once its records are written out, after the run, and the run
// fails; the same whether the report ran inline or on a thread of its own, and for a file whose lines
// the pool's threads spell and write (messages.jsonl) as for one the report's thread writes.
TEST_F(QelhostTest, ReportFileThatCannotBeWrittenIsReported)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    for (const char* full : {"tunnels.jsonl", "messages.jsonl"}) {
        // Each of the two files gets a folder of its own, so in each folder just one file of the
        // report leads to the full device.
        const std::filesystem::path folder = m_folder.Path() / ("report-" + std::string(full));
        std::filesystem::create_directory(folder);
        // The link is made before the run and carries the name the report will write to, which
        // sends that one file to the full device and leaves its neighbours on the disk.
        std::filesystem::create_symlink("/dev/full", folder / full);
        // The text runs over the end of the error line into the summary, which fixes their order:
        // first the file that failed, with no other line between, then the count of messages.
        const std::string expected =
            "qelhost: " + (folder / full).string() + ": cannot write: No space left on device\nqelhost: 32 messages, ";
        // Both runs share the folder, so the second one, with 4 threads, writes over the files of
        // the first and through the same link.
        for (const char* threads : {"1", "4"}) {
            // The results go to /dev/null, where writes succeed, so status 3 can only stem from
            // the report.
            const CProcessResult result = RunBare("", {"--threads", threads, "-o", "/dev/null", "--report",
                                                       folder.string(), std::string(EXAMPLES_DIR) + "/calls.pcap"});
            EXPECT_EQ(result.m_err.rfind(expected, 0), 0u) << threads << " threads: " << result.m_err;
            // The report's totals are still printed although one of its files failed.
            EXPECT_NE(result.m_err.find("report: 3 tunnels, 5 SIP dialogues"), std::string::npos) << result.m_err;
            EXPECT_EQ(result.m_status, 3) << threads << " threads";
            EXPECT_FALSE(ReadFile(folder / "sip.jsonl").empty()) << "the other files are written all the same";
            // A report that wrote a temporary file and renamed it into place would replace the
            // link with a regular file. The second run also needs the link to be there still.
            EXPECT_TRUE(std::filesystem::is_symlink(folder / full)) << "written through, not replaced";
        }
    }
}

} // namespace
