#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include "ExitStatus.h"

namespace {

constexpr const char* kDescription =
    "Loads listener plug-in modules, makes working instances of every registered listener, and replays\n"
    "recorded messages (JSON Lines) through them, printing what the listeners write.";

constexpr const char* kFooter = R"(Input: one JSON object per line; blank lines and lines starting with # are skipped.
  A message maps attribute names to values: an integer (i32, else i64, else u64), a number with a
  fraction or exponent (f64), a string (text), true/false (u8 1/0), null (absent), a typed value
  {"u16": 5} (kinds f64 f32 i64 u64 u32 i32 u16 i16 u8 i8 u8x text ipv4, optionally with
  "status": N), or an array of these (an array attribute).
  {"@": "initialize", ...attributes...} initialises every listener with those attributes;
  {"@": "reset"} resets every listener. Each input file is one analysis.

Output: one line per message, {"n": N, ...every attribute a listener wrote...};
  with --trace one line per write: {"n", "listener", "attr", "index", "type", "value"}.

Exit status: 0 done; 1 malformed line or unknown control record; 2 bad command line;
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
    app.add_option("FILE", positional, "Recordings to replay, each one analysis; none or - reads standard input")
        ->type_name("FILE");
    app.add_option("-r,--read", read, "A recording to replay (repeatable; read before the FILE arguments)")
        ->type_name("FILE")
        ->allow_extra_args(false);
    app.add_option("--module", options.m_vecModules,
                   "Plug-in module to load (repeatable); by default the cdma_listeners library beside qelhost")
        ->type_name("PATH")
        ->allow_extra_args(false);
    app.add_option("-o,--output", options.m_strOutput, "Write results to FILE instead of standard output")
        ->type_name("FILE");
    app.add_flag("--trace", options.m_bTrace, "One line per listener write instead of one per message");
    app.add_flag("--list", options.m_bList,
                 "List the registered listeners with their flags and requirement sets, then exit");
    app.add_flag("--skip-bad", options.m_bSkipBad, "Report and skip malformed lines instead of stopping");
    app.add_flag("-q,--quiet", options.m_bQuiet, "No summary or progress on standard error");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitOk : kExitUsage;
    }
    options.m_vecInputs = std::move(read);
    options.m_vecInputs.insert(options.m_vecInputs.end(), positional.begin(), positional.end());
    if (options.m_vecInputs.empty())
        options.m_vecInputs.emplace_back("-");
    return -1;
}
