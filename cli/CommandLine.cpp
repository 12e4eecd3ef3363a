#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include "common/Diagnostics.h"
#include "common/ExitStatus.h"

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
  {"u16": 5} (kinds f64 f32 i64 u64 u32 i32 u16 i16 u8 i8 u8x text ipv4, optionally with
  "status": N), or an array of these (an array attribute).
  {"@": "initialize", ...attributes...} initialises every listener with those attributes;
  {"@": "reset"} resets every listener. Each input file is one analysis.
  An input that begins like a pcap or pcapng file, plain or compressed with gzip, is a capture
  (told by content, not name): every frame is decoded by its own link type into messages
  (A11 registration, GRE-carried PPP and IPv4, UDP, SIP).

Output: one line per message, {"n": N, ...every attribute a listener wrote...};
  with --trace one line per write: {"n", "listener", "attr", "index", "type", "value"};
  a capture's lines carry "frame": F (1-based) after "n". With --show-input each message's own
  attributes as a recording (typed values), a capture's after a "# frame F" comment.

Exit status: 0 done; 1 malformed line, unknown control record or damaged capture; 2 bad command line;
  3 input not opened or read, or output not written; 4 module not loaded; 5 a listener failed;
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
    app.add_option("FILE", positional,
                   "Recordings or captures to replay, each one analysis; none or - reads standard input")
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitOk : kExitUsage;
    }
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
    if (options.m_vecInputs.empty())
        options.m_vecInputs.emplace_back("-");
    return -1;
}
