// qelhost's command line.
#pragma once

#include <string>
#include <vector>

#include "CFrameDecoder.h"
#include "CRecordLine.h"
#include "CSelection.h"
#include "PartitionKey.h"
#include "ReportSettings.h"

struct CHostOptions {
    std::vector<std::string> m_vecInputs;  // in reading order; "-" is standard input
    std::vector<std::string> m_vecModules; // empty: the default module
    std::string m_strOutput;               // empty or "-": standard output
    std::string m_strHtml;                 // --html: the session report page; empty for none
    std::string m_strCaptureOutput;        // -w: the picked messages' frames as a capture; empty for none
    CSelection m_selection;                // the messages whose lines (and frames) are kept; empty: all
    CDecoderOptions m_decoder;             // for captures
    bool m_bTrace = false;
    bool m_bList = false;
    bool m_bSkipBad = false;
    bool m_bQuiet = false;
    bool m_bShowInput = false;            // print the messages' input attributes; no listener runs
    bool m_bOneAnalysis = false;          // every input one analysis, in the order given
    bool m_bFlushEachMessage = false;     // -l
    unsigned m_threads = 1;               // --threads
    bool m_bInt64AsString = false;        // 64-bit integer values as JSON strings
    std::string m_strCaptureOptions;      // the options given that only captures use (--ppp-fcs, -w, ...), or empty
    std::vector<std::string> m_vecFields; // -e: input attributes added to each message line
    std::string m_strReportFolder;        // --report: empty for none
    EReportFormat m_reportFormat = EReportFormat::kJsonLines;
    CReportSettings m_report; // --idle-timeout
    bool m_bCalls = false;    // --calls: a table of the dialogues at the end, no message lines
    std::string m_strLadder;  // --ladder: the Call-ID whose ladder is drawn at the end, no message lines
    // The options given that shape the analysis (--module, --ppp-fcs, --indication, --idle-timeout,
    // --one-analysis), each one word (--option=VALUE): what the report page's extraction command repeats.
    std::vector<std::string> m_vecAnalysisArguments;
    CPartition m_partition; // --partition K/N: only the tunnels of part K; 0/1 (the default) is the whole run
    bool m_bPartitioned = false;
};

// qelhost merge PART_DIR... --report OUT_DIR: the report folders of a partitioned run's parts made one.
struct CMergeOptions {
    std::vector<std::string> m_vecParts;
    std::string m_strReportFolder;
    std::string m_strFormat; // --report-format; empty: the parts' own
    std::string m_strHtml;   // --html: the merged report's page; empty for none
};

// Fills `options` from the arguments. Returns -1 when the run goes on, else the
// exit status of a run that ends here (--help, or a usage error already reported):
// an output that is also an input, a selection value no message could match, or no
// input given while standard input is a terminal.
int ParseCommandLine(int argc, char** argv, CHostOptions& options);

// Whether the arguments ask for the merge (`qelhost merge ...`).
bool IsMergeCommand(int argc, char** argv);
// As ParseCommandLine, for `qelhost merge` (argv[1] is "merge").
int ParseMergeCommandLine(int argc, char** argv, CMergeOptions& options);
