#include "CommandLine.h"

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "common/SameFile.h"

namespace {

constexpr const char* kDescription =
    "Loads listener plug-in modules, makes working instances of every registered listener, and replays\n"
    "recorded messages (JSON Lines) or the frames of a packet capture (pcap, pcapng, gzip'd) through them,\n"
    "printing what the listeners write.";

constexpr const char* kPppFcs16 = "16";
constexpr const char* kPppFcsNone = "none";

constexpr const char* kFooter = R"(Input: one JSON object per line; blank lines and lines starting with # are skipped.
  A message maps attribute names to values: an integer (i32, else i64, else u64), a number with a
  fraction or exponent (f64), a string (text), true/false (u8 1/0), null (absent), a typed value
  {"u16": 5} (kinds f64 f32 i64 u64 u32 i32 u16 i16 u8 i8 u8x text ipv4, and bytes: a text as
  hexadecimal digits; optionally with "status": N), or an array of these (an array attribute).
  {"@": "initialize", ...attributes...} initialises every listener with those attributes;
  {"@": "reset"} resets every listener; "@ts": SECONDS on a message gives its time.
  Each input file is one analysis, unless --one-analysis.
  An input that begins like a pcap or pcapng file, plain or compressed with gzip, is a capture
  (told by content, not name): every frame is decoded by its own link type into messages
  (A11 registration, GRE-carried PPP and IPv4, UDP, SIP).

Output: one line per message, {"n": N, ...every attribute a listener wrote..., ...-e attributes...};
  with --trace one line per write: {"n", "listener", "attr", "index", "type", "value"};
  after "n" come "file": NAME when there are several inputs, "frame": F (1-based) for a capture's
  message and "ts": SECONDS (the frame's capture time, or the message's "@ts"). With --show-input
  each message's own attributes as a recording (typed values, its time as "@ts"), a capture's
  after a "# frame F" comment.

Exit status: 0 done; 1 malformed line, unknown control record or damaged capture; 2 bad command line;
  3 an input not opened or read (the others are still read), or output not written; 4 module not loaded; 5 a listener failed;
  6 any other failure.
)";

} // namespace

int ParseCommandLine(int argc, char** argv, CHostOptions& options)
{
    CLI::App app{kDescription, "qelhost"};
    app.footer(kFooter);
    std::vector<std::string> positional;
    std::vector<std::string> read;
    std::string pppFcs = kPppFcs16;
    std::vector<std::string> indications;
    app.add_option(
           "FILE", positional,
           "Recordings or captures to replay, each one analysis (unless --one-analysis); - reads standard input")
        ->type_name("FILE");
    app.add_option("-r,--read", read, "An input to replay (repeatable; read before the FILE arguments)")
        ->type_name("FILE")
        ->allow_extra_args(false);
    app.add_option("--module", options.m_vecModules,
                   "Plug-in module to load (repeatable); by default the cdma_listeners library beside qelhost")
        ->type_name("PATH")
        ->allow_extra_args(false);
    app.add_option("-o,--output", options.m_strOutput, "Write results to FILE instead of standard output")
        ->type_name("FILE");
    CLI::Option* trace =
        app.add_flag("--trace", options.m_bTrace, "One line per listener write instead of one per message");
    CLI::Option* list = app.add_flag("--list", options.m_bList,
                                     "List the registered listeners with their flags and requirement sets, then exit");
    app.add_flag("--show-input", options.m_bShowInput,
                 "Print each message's own attributes as a recording instead of running the listeners")
        ->excludes(trace)
        ->excludes(list);
    app.add_option("--ppp-fcs", pppFcs,
                   "Frame check sequence of HDLC-framed PPP in captures: 16 (checked and removed) or none")
        ->check(CLI::IsMember({kPppFcs16, kPppFcsNone}))
        ->capture_default_str();
    app.add_option("--indication", indications,
                   "Give UDP packets from or to PORT the application-protocol indication CODE, ahead of the SIP "
                   "test (e.g. 8 PTT signalling, 9 media; repeatable)")
        ->type_name("PORT=CODE")
        ->allow_extra_args(false);
    app.add_flag("--skip-bad", options.m_bSkipBad, "Report and skip malformed lines instead of stopping");
    app.add_flag("-q,--quiet", options.m_bQuiet, "No summary or progress on standard error");
    app.add_option("-e", options.m_vecFields,
                   "Add the input attribute NAME to each message line that holds it, after the listeners' writes "
                   "(repeatable)")
        ->type_name("NAME")
        ->allow_extra_args(false)
        ->excludes(trace)
        ->excludes("--show-input");
    app.add_flag("--one-analysis", options.m_bOneAnalysis,
                 "Make all inputs one analysis, in the order given (listeners and decoder keep what they learnt, "
                 "as for rotated captures)");
    app.add_flag("-l", options.m_bFlushEachMessage, "Write out every message's lines at once (for live use)");
    app.add_flag("--int64-as-string", options.m_bInt64AsString,
                 "Print values of 64-bit integer kinds as JSON strings of their digits");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error) == 0 ? kExitOk : kExitUsage;
        ReportProblem(std::string(error.what()) + " (qelhost --help lists the options)");
        return kExitUsage;
    }
    options.m_bCaptureOptionGiven = app.count("--ppp-fcs") + app.count("--indication") != 0;
    for (const std::string& mapping : indications) {
        if (!options.m_decoder.m_indications.AddMapping(mapping)) {
            ReportProblem("--indication " + mapping,
                          "expected PORT=CODE (port 0 to 65535, code -32768 to 32767), one code per port");
            return kExitUsage;
        }
    }
    options.m_decoder.m_pppFcs = pppFcs == kPppFcsNone ? EPppFcs::kNone : EPppFcs::kFcs16;
    options.m_vecInputs = std::move(read);
    options.m_vecInputs.insert(options.m_vecInputs.end(), positional.begin(), positional.end());
    if (options.m_vecInputs.empty()) {
        if (!options.m_bList && isatty(STDIN_FILENO) != 0) {
            ReportProblem("no input: give recordings or captures as FILE arguments, or pipe one into standard "
                          "input (qelhost --help)");
            return kExitUsage;
        }
        options.m_vecInputs.emplace_back("-");
    }
    if (!options.m_strOutput.empty() && options.m_strOutput != "-") {
        for (const std::string& input : options.m_vecInputs) {
            if (input != "-" && IsSameFile(options.m_strOutput, input)) {
                ReportProblem("-o " + options.m_strOutput, "is also an input (" + input + "): it would be overwritten");
                return kExitUsage;
            }
        }
    }
    return -1;
}
