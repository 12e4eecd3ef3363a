/*
 * Turns the words of the command line into the options of a run or of a merge, and refuses
 * combinations that cannot work before any input is replayed. CLI11 checks the form of single
 * options and which exclude each other; the code after its parse checks what depends on several
 * options, on the file system or on the terminal. Both parse functions return -1 when the work can
 * go on and an exit status when the program should end, which includes --help and --version.
 * Problems are reported on the way, so the caller has only to return the status.
 */
#include "CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "DialogueStates.h"
#include "common/Diagnostics.h"
#include "common/ExitStatus.h"
#include "common/SameFile.h"
#include "run/ModulePaths.h"
#include "version/VersionText.h"

namespace {

constexpr const char* kDescription =
    "Loads listener plug-in modules, makes working instances of every registered listener, and replays\n"
    "recorded messages (JSON Lines) or the frames of a packet capture (pcap, pcapng, gzip'd) through them,\n"
    "printing what the listeners write.";

constexpr const char* kReportJsonLines = "jsonl";
constexpr const char* kReportJson = "json"; // the same as jsonl
constexpr const char* kReportCsv = "csv";
constexpr const char* kMergeCommand = "merge";
constexpr const char* kPppFcs16 = "16";
constexpr const char* kPppFcsNone = "none";
// More threads than this would only wait on the one that runs the listeners.
constexpr unsigned kMostThreads = 64;
// Past four, the thread that runs the listeners bounds a recording's speed: more
// measured no faster, and only take cores from whatever else the machine runs.
constexpr unsigned kDefaultMostThreads = 4;

// hardware_concurrency may return 0 when it cannot tell, which counts as one core. Two cores give
// 2 threads, sixteen give 4.
unsigned DefaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : std::min(cores, kDefaultMostThreads);
}

// Nothing ties this text to the code: a change to the value kinds, the output members or the exit
// statuses has to be made here too.
constexpr const char* kFooter = R"(Input:
  One JSON object per line; blank lines and lines starting with # are skipped.
  A message maps attribute names to values: an integer (i32, else i64, else u64), a number with a
  fraction or exponent (f64), a string (text), true/false (u8 1/0), null (absent), a typed value
  {"u16": 5} (kinds f64 f32 i64 u64 u32 i32 u16 i16 u8 i8 u8x text ipv4, and bytes: a text as
  hexadecimal digits; optionally with "status": N), or an array of these (an array attribute).
  {"@": "initialize", ...attributes...} initialises every listener with those attributes;
  {"@": "reset"} resets every listener; "@ts": SECONDS on a message gives its time.
  Each input file is one analysis, unless --one-analysis.
  An input that begins like a pcap or pcapng file, plain or compressed with gzip, is a capture
  (told by content, not name): every frame is decoded by its own link type into messages
  (A11 registration, GRE-carried PPP and IPv4, IPv4 fragments reassembled, UDP, TCP, SIP).

Output:
  One line per message, {"n": N, ...every attribute a listener wrote..., ...-e attributes...};
  with --trace one line per write: {"n", "listener", "attr", "index", "type", "value"};
  after "n" come "file": NAME when there are several inputs, "frame": F (1-based) for a capture's
  message, "frames": [F1, F2, ...] for one put together from several frames, and "ts": SECONDS
  (the frame's capture time, or the message's "@ts"). With --show-input each message's own
  attributes as a recording (typed values, its time as "@ts"), a capture's after a "# frame F"
  comment (# frame F, "frames": [...] for one put together from several).
  With a selection only the lines of the messages it picks are printed ("n" still counts every
  message); -w writes their frames as they were captured, in input order, and an empty capture
  when the selection picks nothing (said on standard error).

Partitioned runs:
  qelhost --partition K/N --report PART_DIR [OPTION...] FILE... analyses part K (0 to N-1) of N: the
  tunnels whose PCF-PDSN address pair falls in it (32-bit FNV-1a of the two addresses, the smaller
  first, modulo N) and, in part 0, everything outside a tunnel; the other frames are counted and
  skipped unread. Frame numbers, files and times stay the whole capture's; PART_DIR also gets
  partition.json, what the merge reads of the part.
  qelhost merge PART_DIR... --report DIR [--report-format jsonl|csv] [--html FILE] makes the N
  parts' folders the report one run writes (qelhost merge --help); only dialogues whose Call-ID runs
  in several parts may differ, counted as cross-partition-call-id.

Exit status:
  0  done
  1  malformed line, unknown control record or damaged capture
  2  bad command line
  3  an input not opened or read (the others are still read), or output not written
  4  module not loaded
  5  a listener failed
  6  any other failure
)";

constexpr const char* kMergeDescription =
    "Merges the report folders that the parts of a partitioned run (qelhost --partition K/N --report PART_DIR)\n"
    "wrote into one report, as one run over the same inputs would have written it.";

constexpr const char* kMergeFooter =
    R"(Every part 0 to N-1 of one run must be given once. The records of each file are put in the
report's order (closing time, file, frame; messages and tasks in input order), the dialogues
numbered again as one run numbers them, and the counts made from the records. The summary on
standard error names, as cross-partition-call-id, the dialogues whose Call-ID appears in more
than one part: only they (and what GetValue2 carried between them) can differ from a single run.

Exit status:
  0  merged
  1  a part's file malformed or cut short, or parts of different runs
  2  bad command line
  3  a part's file not read, or the merged report not written
)";

// What --help and --version printed must have reached standard output, or the run fails.
int PrintedStatus()
{
    // Buffered text can fail as late as the flush, for instance on a full disk. The C++ stream is
    // emptied first, since it may pass its text to the C one; ferror then also catches a write
    // that failed earlier.
    std::cout.flush();
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::cout.good())
        return kExitOk;
    // The reason is only as good as errno, which the callers set to 0 before printing; if it is
    // still 0, a plain word stands in.
    ReportProblem("output", std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "error"));
    return kExitIo;
}

// Whether an output file is one of the inputs (reported): it is refused before anything is opened.
bool OverwritesInput(const char* option, const std::string& output, const std::vector<std::string>& inputs)
{
    // An empty name means the option was not given and "-" means standard output; neither names a
    // file that could be overwritten.
    if (output.empty() || output == "-")
        return false;
    for (const std::string& input : inputs) {
        if (input != "-" && IsSameFile(output, input)) {
            ReportProblem(std::string(option) + " " + output,
                          "is also an input (" + input + "): it would be overwritten");
            return true;
        }
    }
    return false;
}

// The report's state names, as --state takes them.
std::string StateNames()
{
    std::string names;
    // The separator goes before every name but the first, giving a list such as "a, b, c" for
    // messages and help.
    for (const char* name : kWrittenStateNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// Reading the inputs twice needs files it can open again: refuses standard input, pipes and -l.
bool ReadableTwice(const CHostOptions& options, const std::string& option)
{
    const std::string why = option + " reads the inputs twice (a first pass learns how each call ends)";
    // Results as they come and a first pass over everything exclude each other, whatever the
    // inputs are, so this is settled before looking at them.
    if (options.m_bFlushEachMessage) {
        ReportProblem(why + ", so it cannot give results as they come (-l)");
        return false;
    }
    for (const std::string& input : options.m_vecInputs) {
        // Declared in the loop, so each input starts with a zeroed status and nothing is left over
        // from the one before.
        struct stat status = {};
        if (input == "-") {
            ReportProblem(why + ": standard input cannot be read again; give the capture as a file");
            return false;
        }
        // A file that does not exist is reported when the run opens it.
        if (::stat(input.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            ReportProblem(input, why + ", and this is not a regular file that can be read again (a pipe?); "
                                       "give the capture as a file");
            return false;
        }
    }
    return true;
}

} // namespace

int ParseCommandLine(int argc, char** argv, CHostOptions& options)
{
    // CLI11 keeps references to the variables bound below and fills them during parse, so they all
    // have to live at least until then.
    CLI::App app{kDescription, "qelhost"};
    app.footer(kFooter);
    // Wide enough that every option's name stands apart from its description (the man page reads them so).
    app.get_formatter()->column_width(42);
    app.set_version_flag("--version", VersionText,
                         "Print the version, the libraries built with and the sanitizers, then exit");
    // FILE arguments and -r are gathered apart, because CLI11 does not tell in which order the two
    // were mixed; they are joined after the parse.
    std::vector<std::string> positional;
    std::vector<std::string> read;
    std::string pppFcs = kPppFcs16;
    std::vector<std::string> indications;
    app.add_option(
           "FILE", positional,
           "Recordings or captures to replay, each one analysis (unless --one-analysis); - reads standard input")
        ->type_name("FILE");
    // Without allow_extra_args(false) a repeatable option would swallow the words after it: in "-r
    // a b" the b would become a second -r value, not a FILE. The other repeatable options need it
    // for the same reason.
    app.add_option("-r,--read", read, "An input to replay (repeatable; read before the FILE arguments)")
        ->type_name("FILE")
        ->allow_extra_args(false);
    const std::string moduleHelp = std::string("Plug-in module to load (repeatable); by default the cdma_listeners "
                                               "library beside qelhost, else in ") +
                                   InstalledModuleFolder() + " from qelhost's folder";
    app.add_option("--module", options.m_vecModules, moduleHelp)->type_name("PATH")->allow_extra_args(false);
    app.add_option("-o,--output", options.m_strOutput, "Write results to FILE instead of standard output")
        ->type_name("FILE");
    app.add_option("--html", options.m_strHtml,
                   "Also write the session report as one self-contained HTML page to FILE (tunnels, dialogues "
                   "with their message ladders, timeline, setup times; README: The report page)")
        ->type_name("FILE");
    // The pointer is kept so that later options can name this one as excluded. CLI11 makes an
    // exclusion work both ways, so it is stated on one side only.
    CLI::Option* trace =
        app.add_flag("--trace", options.m_bTrace, "One line per listener write instead of one per message");
    CLI::Option* list = app.add_flag("--list", options.m_bList,
                                     "List the registered listeners with their flags and requirement sets, then exit");
    app.add_flag("--show-input", options.m_bShowInput,
                 "Print each message's own attributes as a recording instead of running the listeners")
        ->excludes(trace)
        ->excludes(list);
    // capture_default_str copies the variable's present value into the help, so the default has to
    // be assigned before this call.
    app.add_option("--ppp-fcs", pppFcs,
                   "Frame check sequence of HDLC-framed PPP in captures: 16 (checked and removed) or none")
        ->check(CLI::IsMember({kPppFcs16, kPppFcsNone}))
        ->capture_default_str();
    app.add_option("--indication", indications,
                   "Give UDP packets from or to PORT the application-protocol indication CODE, ahead of the SIP "
                   "test (e.g. 8 PTT signalling, 9 media; repeatable)")
        ->type_name("PORT=CODE")
        ->allow_extra_args(false);
    app.add_option("-w", options.m_strCaptureOutput,
                   "Write the frames of the messages the selection picks (every message without one) to FILE as a "
                   "capture: pcap, or pcapng for several link types; every frame of a reassembled message, and the "
                   "A11 registrations of their tunnels")
        ->type_name("FILE");
    // One list for each kind of selection, at the index of its row in kSelectionOptions and of its
    // ESelectionKind value. The three have to stay in the same order, since the index is cast to
    // the kind here and again after the parse.
    std::vector<std::string> selected[kSelectionKindCount];
    constexpr const char* kSelectionGroup =
        "Selection (repeated: any value; several kinds: all of them; lines, report and -w alike)";
    for (std::size_t kind = 0; kind < kSelectionKindCount; ++kind) {
        const CSelectionOption& row = kSelectionOptions[kind];
        // The states are the report's own names.
        const std::string values =
            static_cast<ESelectionKind>(kind) == ESelectionKind::kState ? "; STATE one of " + StateNames() : "";
        app.add_option(row.m_option, selected[kind], std::string(row.m_help) + values + " (repeatable)")
            ->type_name(row.m_valueName)
            ->allow_extra_args(false)
            ->group(kSelectionGroup);
    }
    bool withTunnel = false;
    app.add_flag("--with-tunnel", withTunnel,
                 "Widen each selected SIP call to its tunnel: the A11 registrations and deregistration of its key, "
                 "and every GRE packet of the key from the call's first to its last message, both included (reads "
                 "the inputs twice: files only)")
        ->group(kSelectionGroup);
    app.add_flag("--skip-bad", options.m_bSkipBad, "Report and skip malformed lines instead of stopping");
    app.add_flag("-q,--quiet", options.m_bQuiet, "No summary or progress on standard error");
    // Excluding by name looks the option up at once, and CLI11 throws if it is not there yet. An
    // option named this way, such as --show-input here or --calls for --ladder, has to be added
    // earlier.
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
    app.add_flag("-l", options.m_bFlushEachMessage,
                 "Write out every message's lines at once (for live use; with --threads, a recording's lines a "
                 "block at a time, and all of them before waiting for more input)");
    // The default stands in the option itself, which the parse overwrites only when --threads is
    // given.
    options.m_threads = DefaultThreads();
    app.add_option("--threads", options.m_threads,
                   "Threads that read an input (by default the cores, at most " + std::to_string(kDefaultMostThreads) +
                       "): the next block of lines or frames is parsed or decoded on them, and the message lines of "
                       "the block before formatted, while the listeners take the last one on one thread, in input "
                       "order, so every output is the same for any N; 1 reads line by line and frame by frame. A "
                       "capture from a pipe, or with -l, a selection or --partition, is decoded on one thread. "
                       "With more than 1, the session report (--report, --html, "
                       "--calls, --ladder) runs on a thread of its own, handed the messages in blocks")
        ->type_name("N")
        ->check(CLI::Range(1U, kMostThreads));
    app.add_flag("--int64-as-string", options.m_bInt64AsString,
                 "Print values of 64-bit integer kinds as JSON strings of their digits");
    std::string reportFormat = kReportJsonLines;
    // The upper limit of 2^32 seconds keeps the later change to microseconds within 64 bits: about
    // 4.3 * 10^15, where the type holds about 9.2 * 10^18.
    std::int64_t idleSeconds = kDefaultIdleSeconds;
    CLI::Option* report =
        app.add_option("--report", options.m_strReportFolder,
                       "Write a session report into DIR as the run goes: tunnels, sip, messages, tasks, traffic and "
                       "neighbours, one record per line (made when missing; its files are replaced)")
            ->type_name("DIR")
            ->excludes("--show-input");
    // needs() refuses a format given without --report. The default does not count as given, so a
    // run without either passes.
    app.add_option("--report-format", reportFormat, "The report files' form: jsonl (JSON Lines; also json) or csv")
        ->check(CLI::IsMember({kReportJsonLines, kReportJson, kReportCsv}))
        ->capture_default_str()
        ->needs(report);
    app.add_option("--idle-timeout", idleSeconds,
                   "Seconds of capture time after which a report record without activity is written as it stands "
                   "and dropped; the carried values of a dialogue that idle are forgotten after one to two of them")
        ->type_name("SECONDS")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 32))
        ->capture_default_str();
    app.add_flag("--calls", options.m_bCalls,
                 "Instead of message lines, print a table of the SIP dialogues and their statistics at the end")
        ->excludes(trace)
        ->excludes("--show-input");
    app.add_option("--ladder", options.m_strLadder,
                   "Instead of message lines, draw the SIP messages of the dialogues with this Call-ID as a ladder "
                   "between the mobile side and the far side, as wide as the terminal (100 columns when standard "
                   "output is not one); a Call-ID no dialogue has prints nothing, says so on standard error and "
                   "exits 0")
        ->type_name("CALL-ID")
        ->excludes(trace)
        ->excludes("--show-input")
        ->excludes("--calls");
    std::string partition;
    app.add_option("--partition", partition,
                   "Analyse only the tunnels in part K of N (0 to N-1), by a fixed hash of their PCF-PDSN address "
                   "pair, and in part 0 everything outside a tunnel; the other frames are skipped unread; the parts' "
                   "--report folders make one report with qelhost merge (README: Scale)")
        ->type_name("K/N");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help and --version, with exit code 0. Only other codes are
        // mistakes, reported in the host's own form and answered with its usage status instead of
        // CLI11's number.
        if (error.get_exit_code() != 0) {
            ReportProblem(std::string(error.what()) + " (qelhost --help lists the options)");
            return kExitUsage;
        }
        errno = 0; // what a failed write of the text sets is reported
        // app.exit prints the help or version text; whether that text got out then decides the
        // status.
        return app.exit(error) == 0 ? PrintedStatus() : kExitUsage;
    }
    // Asked by count and not by whether the text is empty, so that an empty K/N given by the user
    // is also judged by ParsePartition.
    if (app.count("--partition") != 0) {
        std::string error;
        if (!ParsePartition(partition, options.m_partition, error)) {
            ReportProblem("--partition " + partition, error);
            return kExitUsage;
        }
        options.m_bPartitioned = true;
    }
    for (const char* captureOnly : {"--ppp-fcs", "--indication", "-w", "-f"})
        if (app.count(captureOnly) != 0)
            options.m_strCaptureOptions += (options.m_strCaptureOptions.empty() ? "" : ", ") + std::string(captureOnly);
    for (std::size_t kind = 0; kind < kSelectionKindCount; ++kind) {
        for (const std::string& value : selected[kind]) {
            std::string error;
            EWrittenState state = EWrittenState::kSetup;
            // Only --state has a fixed set of values, checked here so that the message can list
            // them. The state found is not used; Add below takes the text itself.
            if (static_cast<ESelectionKind>(kind) == ESelectionKind::kState && !FindWrittenState(value, state)) {
                ReportProblem("--state " + value, "not a state of the session report; one of " + StateNames());
                return kExitUsage;
            }
            // Values of one kind widen the choice and different kinds narrow it, as the help says,
            // so each value is added together with its kind.
            if (!options.m_selection.Add(static_cast<ESelectionKind>(kind), value, error)) {
                ReportProblem(std::string(kSelectionOptions[kind].m_option) + " " + value, error);
                return kExitUsage;
            }
        }
    }
    // Comes after the loop above, because only then is it known whether anything was selected that
    // could be widened.
    if (withTunnel) {
        if (options.m_selection.Empty()) {
            ReportProblem("--with-tunnel widens the calls a selection picks: give one (--call, --state, ...)");
            return kExitUsage;
        }
        options.m_selection.WidenToTunnels();
    }
    // --show-input runs no listeners, so a selection by what only the tracker or report learns
    // could never be answered. The widening above has to be done by now, since the first-pass
    // question covers --with-tunnel too.
    if (options.m_bShowInput &&
        (options.m_selection.Has(ESelectionKind::kSession) || options.m_selection.Has(ESelectionKind::kTask) ||
         options.m_selection.NeedsFirstPass())) {
        ReportProblem("--session, --task, --state and --with-tunnel select by what the session tracker and report "
                      "learn, and --show-input runs no listener");
        return kExitUsage;
    }
    for (const std::string& mapping : indications) {
        // Each mapping goes straight into the decoder's options; the first one refused, malformed
        // or for a port that has a code already, ends the run.
        if (!options.m_decoder.m_indications.AddMapping(mapping)) {
            ReportProblem("--indication " + mapping,
                          "expected PORT=CODE (port 0 to 65535, code -32768 to 32767), one code per port");
            return kExitUsage;
        }
    }
    // As --option=VALUE words, so that a value beginning with '-' stays a value.
    std::vector<std::string>& analysis = options.m_vecAnalysisArguments;
    // Only options given on the command line are passed on, hence the counts: --ppp-fcs=16 is
    // listed when the user wrote it, not when it is merely the default. A new option that changes
    // the analysis needs its word here as well.
    for (const std::string& module : options.m_vecModules)
        analysis.push_back("--module=" + module);
    if (app.count("--ppp-fcs") != 0)
        analysis.push_back("--ppp-fcs=" + pppFcs);
    for (const std::string& mapping : indications)
        analysis.push_back("--indication=" + mapping);
    if (app.count("--idle-timeout") != 0)
        analysis.push_back("--idle-timeout=" + std::to_string(idleSeconds));
    if (options.m_bOneAnalysis)
        analysis.emplace_back("--one-analysis");
    // IsMember has let through only the known words, so whatever is not "none" is "16". In the
    // same way "json" falls under JSON Lines below, being anything but "csv".
    options.m_decoder.m_pppFcs = pppFcs == kPppFcsNone ? EPppFcs::kNone : EPppFcs::kFcs16;
    options.m_reportFormat = reportFormat == kReportCsv ? EReportFormat::kCsv : EReportFormat::kJsonLines;
    options.m_report.m_idleMicroseconds = idleSeconds * kMicrosecondsPerSecond;
    // Joins the two lists with -r first: "b -r a" reads a and then b. The list of -r values is
    // moved from and must not be used after this.
    options.m_vecInputs = std::move(read);
    options.m_vecInputs.insert(options.m_vecInputs.end(), positional.begin(), positional.end());
    if (options.m_vecInputs.empty()) {
        // Waiting silently on a terminal would look like a hang, so that case is refused. With
        // --list no input is needed, and with a pipe or file on standard input it is taken as "-".
        if (!options.m_bList && isatty(STDIN_FILENO) != 0) {
            ReportProblem("no input: give recordings or captures as FILE arguments, or pipe one into standard "
                          "input (qelhost --help)");
            return kExitUsage;
        }
        options.m_vecInputs.emplace_back("-");
    }
    // Needs the final list of inputs, with the "-" put in for an empty one, since standard input
    // cannot be read twice. --list replays nothing and is let through. When both options ask for a
    // first pass, the message names --state.
    if (options.m_selection.NeedsFirstPass() && !options.m_bList &&
        !ReadableTwice(options, options.m_selection.Has(ESelectionKind::kState) ? "--state" : "--with-tunnel"))
        return kExitUsage;
    // Opening an output empties it, so an input of the same name would be lost before it was read.
    // The three are tried in turn and the first clash ends the checks.
    if (OverwritesInput("-o", options.m_strOutput, options.m_vecInputs) ||
        OverwritesInput("-w", options.m_strCaptureOutput, options.m_vecInputs) ||
        OverwritesInput("--html", options.m_strHtml, options.m_vecInputs))
        return kExitUsage;
    // Binary capture data would mix with the result lines, which go to standard output by default.
    if (options.m_strCaptureOutput == "-") {
        ReportProblem("-w -", "the capture goes to a file, not to standard output (results may go there)");
        return kExitUsage;
    }
    // Two writers on one file would overwrite each other's data. An -o that is missing or "-" goes
    // to standard output and cannot clash.
    if (!options.m_strCaptureOutput.empty() && !options.m_strOutput.empty() && options.m_strOutput != "-" &&
        IsSameFile(options.m_strCaptureOutput, options.m_strOutput)) {
        ReportProblem("-w " + options.m_strCaptureOutput, "is also the output of -o");
        return kExitUsage;
    }
    // No exit status is negative, so -1 tells the caller to go on with the run.
    return -1;
}

// Only the first word counts: "qelhost -q merge" reads an input called merge. An input of that
// name in first place has to be written as ./merge or given with -r.
bool IsMergeCommand(int argc, char** argv) { return argc > 1 && std::strcmp(argv[1], kMergeCommand) == 0; }

// The merge has a CLI11 application of its own, so a run's options are unknown here and its help
// shows only what a merge takes. The parts and the report folder are required, and CLI11 reports
// their absence.
int ParseMergeCommandLine(int argc, char** argv, CMergeOptions& options)
{
    CLI::App app{kMergeDescription, "qelhost merge"};
    app.footer(kMergeFooter);
    app.get_formatter()->column_width(42);
    app.add_option("PART_DIR", options.m_vecParts, "The report folders of the parts, each written with --partition K/N")
        ->type_name("PART_DIR")
        ->required();
    app.add_option("--report", options.m_strReportFolder,
                   "Write the merged report into DIR (made when missing; its files are replaced)")
        ->type_name("DIR")
        ->required();
    app.add_option("--report-format", options.m_strFormat,
                   "The merged files' form: jsonl (JSON Lines; also json) or csv; by default the parts' own (CSV parts "
                   "make CSV only, without --html)")
        ->check(CLI::IsMember({kReportJsonLines, kReportJson, kReportCsv}));
    app.add_option("--html", options.m_strHtml,
                   "Also write the merged report as the self-contained HTML page --html of a run writes")
        ->type_name("FILE");
    try {
        // Moved on by one word, so that "merge" takes the place of the program name, which CLI11
        // skips; otherwise it would be read as a first PART_DIR.
        app.parse(argc - 1, argv + 1);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0) {
            ReportProblem(std::string(error.what()) + " (qelhost merge --help lists the options)");
            return kExitUsage;
        }
        // Cleared so that PrintedStatus does not report an error left from earlier.
        errno = 0;
        return app.exit(error) == 0 ? PrintedStatus() : kExitUsage;
    }
    // The two words mean the same, and after this only jsonl and csv remain to be told apart. An
    // option not given stays empty, which stands for the parts' own form.
    if (options.m_strFormat == kReportJson)
        options.m_strFormat = kReportJsonLines;
    // The report's files are replaced as they are written, so a folder cannot be a part and the
    // target at once. Each part is compared as a file, so a different spelling such as DIR/ or
    // ./DIR is meant to be caught too.
    for (const std::string& part : options.m_vecParts) {
        if (IsSameFile(part, options.m_strReportFolder)) {
            ReportProblem("--report " + options.m_strReportFolder,
                          "is also a part's folder (" + part + "): its files would be replaced while read");
            return kExitUsage;
        }
    }
    if (OverwritesInput("--html", options.m_strHtml, options.m_vecParts))
        return kExitUsage;
    return -1;
}
