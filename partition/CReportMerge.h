// qelhost merge: the report folders of a partitioned run's parts made the one
// report a whole run writes. Each part's records are in the report's order
// already, and a record's first message lies in one part, so the merge takes
// each file's records from the parts in that order: closing time, then file and
// frame of the first message (messages and tasks in input order, as they are
// written), records of one analysis before the next's. Dialogues are numbered
// again in order of their first messages, as one run numbers them; messages and
// tasks follow their dialogue's new number.
//
//     CReportMerge merge;
//     if (!merge.Open(folders, error)) { report error }     // manifests: one run's parts, each once
//     CReportDirectory files(format);  files.Open(out, error);
//     if (!merge.Merge(files, error)) { report error }      // names the file and line
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CPartManifest.h"
#include "CReportDirectory.h"
#include "IReportSink.h"

struct CMergeCounts {
    std::array<std::uint64_t, kReportFileCount> m_records{};
    // Dialogues whose Call-ID appears in more than one part: only they can differ from a whole run.
    std::uint64_t m_crossPartitionCallIds = 0;
    // Tunnel keys (PSI and GRE key) that records of more than one part hold: two PCF-PDSN pairs using one
    // key, which a whole run reports as one tunnel.
    std::uint64_t m_crossPartitionTunnelKeys = 0;
};

class CReportMerge {
public:
    // Reads every folder's manifest and checks that they are the parts 0 to N-1 of one run, each once,
    // over the same inputs, with files of one form; false with `error` naming the folder.
    bool Open(const std::vector<std::string>& folders, std::string& error);
    // The run as the parts together saw it: inputs, messages and decoder counts summed, frames, caps.
    const CPartManifest& Run() const { return m_run; }
    // Writes the merged records of JSON Lines parts to `sink`, file by file; false with `error` naming the
    // part's file and line.
    bool Merge(IReportSink& sink, std::string& error);
    // The same into a folder of the parts' own form: each record's line as the part wrote it, but for its
    // dialogue's number, which is what writing it again gives, without reading every field.
    bool MergeLines(CReportDirectory& files, std::string& error);
    const CMergeCounts& Counts() const { return m_counts; }
    // Whether the last failure was a file not opened or read (else a malformed or mismatched part).
    bool Unread() const { return m_bUnread; }

private:
    struct CPart {
        std::string m_folder;
        CPartManifest m_manifest;
        std::vector<std::uint64_t> m_vecDialogues; // by the part's own dialogue number - 1: the merged number
    };
    class CStream;

    bool NumberDialogues(std::string& error);
    // Into `sink`, or as lines into `files` when given.
    bool MergeAll(IReportSink* sink, CReportDirectory* files, std::string& error);
    bool MergeFile(EReportFile file, IReportSink* sink, CReportDirectory* files, std::string& error);
    // The input's place in the run, from a record's file name; false when it is none of the inputs.
    bool FileIndex(const std::string& name, std::uint32_t& index) const;

    std::vector<CPart> m_vecParts;            // by part number
    std::vector<std::string> m_vecInputNames; // as records name them
    CPartManifest m_run;
    CMergeCounts m_counts;
    mutable bool m_bUnread = false;
};
