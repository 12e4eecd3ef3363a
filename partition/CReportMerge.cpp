/*
 * Joins the reports that the parts of one run wrote into a single report. Open must succeed first:
 * it checks that the manifests belong together, puts the parts in order and sums their counts.
 * MergeAll then numbers the dialogues across all parts and merges the report's files one kind
 * after another, taking the earliest record among the parts' streams at each step. Records go
 * either field by field to a sink (Merge) or as copied text to a directory (MergeLines). The
 * dialogue numbers kept with each part link the two phases, and the record counts gathered in the
 * second complete the run's manifest.
 */
#include "CReportMerge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "CCsvRecordReader.h"
#include "CIgnoredFields.h"
#include "CJsonRecordReader.h"
#include "SeededHash.h"

namespace {

constexpr const char* kStandardInputName = "<stdin>"; // how a run's records name standard input
constexpr std::uint8_t kTimeDecimals = 6;
constexpr std::size_t kPlaceFields = 3; // every record begins with ts, file and frame
constexpr const char* kDialogueField = "dialogue";
constexpr const char* kTunnelKeyField = "key"; // of tunnels.jsonl

// Files written as their messages are read, in input order (the others as their records close).
bool InInputOrder(EReportFile file) { return file == EReportFile::kMessages || file == EReportFile::kTasks; }
// Files whose records name a dialogue by its number.
bool NamesDialogues(EReportFile file)
{
    return file == EReportFile::kDialogues || file == EReportFile::kMessages || file == EReportFile::kTasks;
}

// The fields of a record that order it and tie it to its dialogue.
class CKeyFields final : public CIgnoredFields {
public:
    // m_bTs says that the record has a "ts" field, m_bTsKnown that it holds a time. A null time
    // sets the first alone, so the record is accepted but ordered as one without a time.
    bool m_bTs = false, m_bTsKnown = false, m_bFile = false, m_bFrame = false, m_bDialogue = false;
    std::int64_t m_ts = 0;
    std::string m_strFile;
    std::int64_t m_frame = 0;
    std::int64_t m_dialogue = 0;
    std::string m_strCallId;
    bool m_bTunnelKey = false;
    std::int64_t m_tunnelKey = 0; // a tunnel record's key

    // Keeps the texts' room for the next record.
    void Clear()
    {
        // The callbacks below only ever set flags, so without this reset a record lacking a field
        // would pass with the value of the record before it.
        m_bTs = m_bTsKnown = m_bFile = m_bFrame = m_bDialogue = m_bTunnelKey = false;
        m_ts = m_frame = m_dialogue = m_tunnelKey = 0;
        m_strFile.clear();
        m_strCallId.clear();
    }

    void Null(std::string_view name) override
    {
        if (name == "ts")
            m_bTs = true;
    }
    void Integer(std::string_view name, std::int64_t value) override
    {
        if (name == "frame") {
            m_bFrame = true;
            m_frame = value;
        } else if (name == kDialogueField) {
            m_bDialogue = true;
            m_dialogue = value;
        } else if (name == kTunnelKeyField) {
            m_bTunnelKey = true;
            m_tunnelKey = value;
        }
    }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override
    {
        // The scaled integers are comparable only at one precision, so "1.500000" is taken as
        // 1500000 while "1.5" leaves m_bTs unset, and CStream::Next then refuses the record.
        if (name == "ts" && decimals == kTimeDecimals) {
            m_bTs = m_bTsKnown = true;
            m_ts = scaled;
        }
    }
    void Text(std::string_view name, std::string_view value) override
    {
        if (name == "file") {
            m_bFile = true;
            m_strFile.assign(value);
        } else if (name == "call_id") {
            m_strCallId.assign(value);
        } else if (name == "ts" || name == "frame" || name == kDialogueField || name == kTunnelKeyField) {
            // A CSV cell: the number it spells.
            std::int64_t scaled = 0;
            std::uint8_t decimals = 0;
            // The parsed number goes back through Integer or Decimal, so a CSV cell meets the same
            // rules as a JSON value: "42" under "frame" comes out with decimals 255 and goes to
            // Integer. Text that is no number leaves the field's flag unset.
            if (!CJsonRecordReader::ParseNumber(value, scaled, decimals))
                return;
            if (decimals == std::numeric_limits<std::uint8_t>::max())
                Integer(name, scaled);
            else
                Decimal(name, scaled, decimals);
        }
    }
};

// Hands a record's fields on, its dialogue number replaced by the merged one.
class CRenumberedFields final : public IRecordFields {
public:
    // Not owned, and called without a null check: MergeFile sets it anew for each record before
    // any field arrives.
    IRecordFields* m_pTarget = nullptr;
    const std::vector<std::uint64_t>* m_pNumbers = nullptr; // null: nothing to replace
    std::int64_t m_unknown = 0;                             // a number the part's dialogues lack, else 0

    void Null(std::string_view name) override { m_pTarget->Null(name); }
    void Integer(std::string_view name, std::int64_t value) override
    {
        // Part numbers start at 1 and index the table from 0. With numbers {7, 0, 3}, dialogue 1
        // becomes 7 and dialogue 3 stays 3, while 2 (an empty entry) and 4 (past the end) are put
        // in m_unknown and handed on unchanged, for MergeFile to report.
        if (m_pNumbers != nullptr && name == kDialogueField) {
            const std::vector<std::uint64_t>& numbers = *m_pNumbers;
            if (value < 1 || static_cast<std::uint64_t>(value) > numbers.size() ||
                numbers[static_cast<std::size_t>(value - 1)] == 0)
                m_unknown = value;
            else
                value = static_cast<std::int64_t>(numbers[static_cast<std::size_t>(value - 1)]);
        }
        m_pTarget->Integer(name, value);
    }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override
    {
        m_pTarget->Decimal(name, scaled, decimals);
    }
    void Text(std::string_view name, std::string_view value) override { m_pTarget->Text(name, value); }
    void Word(std::string_view name, std::string_view value) override { m_pTarget->Word(name, value); }
    void Texts(std::string_view name, const std::vector<std::string>& values) override
    {
        m_pTarget->Texts(name, values);
    }
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override
    {
        m_pTarget->Integers(name, values);
    }
    void TextCounts(std::string_view name, const TTextCounts& counts) override { m_pTarget->TextCounts(name, counts); }
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override
    {
        m_pTarget->IntegerCounts(name, counts);
    }
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts) override
    {
        m_pTarget->DirectionCounts(name, counts);
    }
};

} // namespace

// One part's file of one kind, read record by record with each record's place in the merged order.
class CReportMerge::CStream {
public:
    static constexpr const char* kCsvExtension = "csv";
    using TOrder = std::tuple<std::uint32_t, bool, std::int64_t, std::uint32_t, std::int64_t>;

    CStream(const CReportMerge& merge, const std::string& folder, EReportFile file)
        : m_merge(merge), m_file(file), m_bCsv(merge.m_run.m_strFormat == kCsvExtension),
          m_strPath(folder + '/' + kReportFileStems[static_cast<std::size_t>(file)] + '.' + merge.m_run.m_strFormat)
    {
        // A CSV reader needs the header row to know its columns, so for CSV the reader is made in
        // Open, once that row has been read.
        if (!m_bCsv)
            m_pReader = std::make_unique<CJsonRecordReader>();
    }

    // Opens the file; a CSV file's header row is read now (none in a file without records).
    bool Open(std::string& error)
    {
        m_in.open(m_strPath, std::ios::binary);
        if (!m_in) {
            m_merge.m_bUnread = true;
            error = m_strPath + ": cannot open: " + std::strerror(errno);
            return false;
        }
        if (m_bCsv) {
            // At the end of an empty file this returns true with m_pReader still null. That holds
            // because m_bEnd is then set, and Next checks it before it touches the reader.
            if (!ReadLine(error))
                return m_bEnd; // a file without records has no header either
            // Copied, since the next ReadLine overwrites m_strLine.
            m_strHeader = m_strLine;
            m_pReader = std::make_unique<CCsvRecordReader>(m_strHeader);
        }
        m_pReader->MarkValueOf(kDialogueField);
        return true;
    }

    // A CSV file's header row (without its line end), empty when the file has none.
    const std::string& Header() const { return m_strHeader; }
    // What ends a record's line.
    const char* LineEnd() const { return m_bCsv ? "\r\n" : "\n"; }

    // Reads the next record (its first `keyFields` fields, or up to its dialogue's number when `toDialogue`);
    // false at the end (m_bEnd) or with `error` naming the line.
    bool Next(std::string& error, std::size_t keyFields = kPlaceFields, bool toDialogue = false)
    {
        // False has two meanings, so callers must ask AtEnd() to tell the end of the file from an
        // error. The key, the order and the line all describe the same record and are replaced
        // together by the next call.
        if (m_bEnd || !ReadLine(error))
            return false;
        m_key.Clear();
        std::string what;
        if (!m_pReader->ReadFirst(m_strLine, keyFields, m_key, what, toDialogue)) {
            error = Place() + ": " + what;
            return false;
        }
        std::uint32_t index = 0;
        if (!m_key.m_bTs || !m_key.m_bFile || !m_key.m_bFrame) {
            error = Place() + ": a record begins with \"ts\", \"file\" and \"frame\"";
            return false;
        }
        if (!m_merge.FileIndex(m_key.m_strFile, index)) {
            error = Place() + ": file " + m_key.m_strFile + " is none of the run's inputs";
            return false;
        }
        // The tuple compares analysis, known time, time, input, frame. With one analysis a record
        // at 1.000000 in input 1 precedes one at 2.000000 in input 0; with separate analyses input
        // 0 comes first whatever the times. A record without a time sorts before the timed ones of
        // its analysis, as false is less than true. Files in input order get a constant in the
        // time slots, which leaves input and frame to decide.
        const std::uint32_t analysis = m_merge.m_run.m_bOneAnalysis ? 0 : index;
        m_order = InInputOrder(m_file) ? TOrder(analysis, false, 0, index, m_key.m_frame)
                                       : TOrder(analysis, m_key.m_bTsKnown, m_key.m_ts, index, m_key.m_frame);
        return true;
    }

    bool AtEnd() const { return m_bEnd; }
    const std::string& Line() const { return m_strLine; }
    // Where the record read last holds its dialogue's number.
    bool DialogueValue(std::size_t& begin, std::size_t& end) const { return m_pReader->MarkedValue(begin, end); }
    const TOrder& Order() const { return m_order; }
    const CKeyFields& Key() const { return m_key; }
    // Names the line on which the record starts, which in CSV may lie several lines before the
    // last one read, as a quoted cell can hold line breaks.
    std::string Place() const { return m_strPath + ": line " + std::to_string(m_firstLine); }

    // Gives the record read last (of JSON Lines) to `fields`.
    bool Replay(IRecordFields& fields, std::string& error)
    {
        std::string what;
        // Next may have parsed no more than the first three fields, so the whole line is parsed
        // again here. The cast is valid because the reader is a CJsonRecordReader unless the
        // report is CSV, and Merge turns CSV away before any stream exists.
        if (static_cast<CJsonRecordReader&>(*m_pReader).Read(m_strLine, fields, what))
            return true;
        error = Place() + ": " + what;
        return false;
    }

private:
    // The next record's text into m_strLine, without its line end: a line, or in CSV the lines up to
    // one that ends outside quotes. False at the end (m_bEnd) or with `error`.
    bool ReadLine(std::string& error)
    {
        m_strLine.clear();
        m_firstLine = m_line + 1;
        for (;;) {
            if (!std::getline(m_in, m_strPart)) {
                // A read failure is told apart from the end first. At the end, an empty m_strLine
                // means that the last record was complete; text already gathered means that a CSV
                // quote was still open.
                if (m_in.bad()) {
                    m_merge.m_bUnread = true;
                    error = m_strPath + ": cannot read: " + std::strerror(errno);
                    return false;
                }
                if (m_strLine.empty()) {
                    m_bEnd = true;
                    return false;
                }
                error = Place() + ": cut short: the record has no end (did the part's run finish?)";
                return false;
            }
            ++m_line;
            m_strLine += m_strPart;
            // getline succeeded yet met the end of the file, so the last line has no newline. It
            // is refused even if it would parse, because a number cut from 1234 to 12 would
            // otherwise go unnoticed.
            if (m_in.eof()) {
                error = Place() + ": cut short: the line has no end (did the part's run finish?)";
                return false;
            }
            // The test runs on all the text gathered so far, not on the last line alone, since a
            // quote may have opened lines earlier.
            if (!m_bCsv || !CCsvRecordReader::InsideQuotes(m_strLine))
                break;
            // getline dropped this newline, but inside quotes it is part of the cell's value.
            m_strLine.push_back('\n');
        }
        // Removes the carriage return of the record's own line end; LineEnd() gives it back on
        // output. Those inside quoted cells stay.
        if (m_bCsv && !m_strLine.empty() && m_strLine.back() == '\r')
            m_strLine.pop_back();
        return true;
    }

    // Held by reference, so the merge must outlive its streams. They read the run's format and
    // inputs from it and record a failed open or read in its m_bUnread.
    const CReportMerge& m_merge;
    EReportFile m_file;
    bool m_bCsv;
    std::string m_strPath;
    std::ifstream m_in;
    std::string m_strLine, m_strPart, m_strHeader;
    std::uint64_t m_line = 0;      // lines read
    std::uint64_t m_firstLine = 0; // the first line of the record read last
    bool m_bEnd = false;
    std::unique_ptr<IRecordReader> m_pReader;
    CKeyFields m_key;
    TOrder m_order;
};

bool CReportMerge::Open(const std::vector<std::string>& folders, std::string& error)
{
    std::vector<CPart> given;
    for (const std::string& folder : folders) {
        CPart part;
        part.m_folder = folder;
        if (!ReadPartManifest(folder, part.m_manifest, error, m_bUnread))
            return false;
        given.push_back(std::move(part));
    }
    // Takes at least one folder for granted, as front() of an empty vector is undefined. The first
    // part given, not part 0, is the one the others are measured against.
    const CPart& first = given.front();
    const CPartManifest& run = first.m_manifest;
    for (const CPart& part : given) {
        const CPartManifest& manifest = part.m_manifest;
        if (manifest.m_strFormat != run.m_strFormat) {
            error = part.m_folder + ": its report is " + manifest.m_strFormat + ", " + first.m_folder + "'s " +
                    run.m_strFormat + ": the parts of a merge share one form";
            return false;
        }
        // The format becomes the file extension in CStream's path and selects the reader, so any
        // other text has to stop here.
        if (manifest.m_strFormat != "jsonl" && manifest.m_strFormat != CStream::kCsvExtension) {
            error = part.m_folder + ": its report's form " + manifest.m_strFormat + " is neither jsonl nor csv";
            return false;
        }
        // Names the first difference in this order and stays null when there is none. The frames
        // must agree because each part counts every frame of the captures, including those it left
        // to others.
        const char* differs = manifest.m_partition.m_parts != run.m_partition.m_parts ? "the number of parts"
                              : manifest.m_vecInputs != run.m_vecInputs               ? "the inputs"
                              : manifest.m_vecInputBytes != run.m_vecInputBytes       ? "the inputs' sizes"
                              : manifest.m_bOneAnalysis != run.m_bOneAnalysis         ? "--one-analysis"
                              : manifest.m_vecArguments != run.m_vecArguments         ? "the analysis options"
                              : manifest.m_frames != run.m_frames                     ? "the frames read"
                                                                                      : nullptr;
        if (differs != nullptr) {
            error = part.m_folder + ": part of another run than " + first.m_folder + " (" + differs + " differ)";
            return false;
        }
    }
    // Copied out because the loop below moves the manifests away, after which `first` and `run`
    // must not be read.
    const std::uint32_t parts = run.m_partition.m_parts;
    m_vecParts.assign(parts, CPart());
    for (CPart& part : given) {
        // The index is in range: ReadPartManifest refused part >= parts, and the check above made
        // `parts` equal in all manifests. Folders given as parts 2, 0, 1 thus end up as 0, 1, 2,
        // and a slot whose folder is already filled reveals a part given twice.
        CPart& slot = m_vecParts[part.m_manifest.m_partition.m_part];
        if (!slot.m_folder.empty()) {
            error = part.m_folder + ": part " + part.m_manifest.m_partition.Text() + " is also " + slot.m_folder;
            return false;
        }
        slot = std::move(part);
    }
    // With parts 1 and 3 of 4 absent the text becomes "1, 3", so one message names them all.
    std::string missing;
    for (std::uint32_t k = 0; k < parts; ++k)
        if (m_vecParts[k].m_folder.empty())
            missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) {
        error = "parts " + missing + " of " + std::to_string(parts) + " are missing: every part of the run is needed";
        return false;
    }
    // Starts from part 0's manifest for what the parts share and clears what is summed or no
    // longer applies. m_frames is kept and not added up: eight parts that each read the same 9000
    // frames make 9000, not 72000. The numbers of tunnels, dialogues and tasks stay 0 until
    // MergeAll sets them from the records merged.
    m_run = m_vecParts.front().m_manifest;
    m_run.m_partition = CPartition{0, 1};
    m_run.m_messages = 0;
    m_run.m_messagesLeft = 0;
    m_run.m_framesLeft = 0;
    m_run.m_mapDecoder.clear();
    m_run.m_report = CReportCounts();
    for (const CPart& part : m_vecParts) {
        const CPartManifest& manifest = part.m_manifest;
        m_run.m_messages += manifest.m_messages;
        for (const auto& [name, count] : manifest.m_mapDecoder)
            m_run.m_mapDecoder[name] += count;
        m_run.m_report.m_tunnelsGaveWay += manifest.m_report.m_tunnelsGaveWay;
        m_run.m_report.m_dialoguesGaveWay += manifest.m_report.m_dialoguesGaveWay;
        m_run.m_report.m_tasksNotKept += manifest.m_report.m_tasksNotKept;
        m_run.m_report.m_writtenEarly += manifest.m_report.m_writtenEarly;
    }
    // Keeps the order of m_vecInputs, so a position found here is the input's index in the run.
    m_vecInputNames.clear();
    for (const std::string& input : m_run.m_vecInputs)
        m_vecInputNames.push_back(input == "-" ? kStandardInputName : input);
    return true;
}

// Gives the position of the first equal name, so an input listed twice maps to its first place.
// False leaves `index` unchanged.
bool CReportMerge::FileIndex(const std::string& name, std::uint32_t& index) const
{
    const auto found = std::find(m_vecInputNames.begin(), m_vecInputNames.end(), name);
    if (found == m_vecInputNames.end())
        return false;
    index = static_cast<std::uint32_t>(found - m_vecInputNames.begin());
    return true;
}

// Collects the start of every dialogue, sorts them and hands out 1, 2, 3 in that order, stored per
// part under the part's own number. If part 0 has dialogues starting at frames 5 and 40 and part 1
// has one at frame 12, part 0 gets {1, 3} and part 1 gets {2}. It also counts the dialogues whose
// call ID turns up in more than one part.
bool CReportMerge::NumberDialogues(std::string& error)
{
    // A dialogue's number is its place among all dialogues by first message; a part numbered its own
    // in the same order, and one frame's dialogues are all in one part.
    struct CStart {
        std::uint32_t m_file;
        std::int64_t m_frame;
        std::uint32_t m_part;
        std::int64_t m_local;
        bool operator<(const CStart& other) const
        {
            return std::tie(m_file, m_frame, m_part, m_local) <
                   std::tie(other.m_file, other.m_frame, other.m_part, other.m_local);
        }
    };
    // What is known of one call ID: the part that showed it first, whether another part showed it
    // too, and its dialogues in all parts together.
    struct CCallParts {
        std::uint32_t m_firstPart;
        bool m_bSeveral;
        std::uint64_t m_dialogues;
    };
    std::vector<CStart> starts;
    std::unordered_map<std::string, CCallParts, CSeededHash> calls;
    for (std::uint32_t k = 0; k < m_vecParts.size(); ++k) {
        CStream stream(*this, m_vecParts[k].m_folder, EReportFile::kDialogues);
        if (!stream.Open(error))
            return false;
        // Reads whole records, as the dialogue's number and call ID may stand anywhere after the
        // first three fields.
        while (stream.Next(error, std::numeric_limits<std::size_t>::max())) {
            const CKeyFields& key = stream.Key();
            std::uint32_t file = 0;
            // The result can be ignored: Next has already refused records whose file is not among
            // the inputs.
            FileIndex(key.m_strFile, file);
            if (!key.m_bDialogue || key.m_dialogue < 1) {
                error = stream.Place() + ": a dialogue record without its number";
                return false;
            }
            starts.push_back(CStart{file, key.m_frame, k, key.m_dialogue});
            // emplace leaves an existing entry alone, so m_firstPart keeps the first part seen. A
            // call ID with two dialogues in part 0 and one in part 2 ends with m_bSeveral true and
            // adds 3 to the count below.
            const auto [call, added] = calls.emplace(key.m_strCallId, CCallParts{k, false, 0});
            call->second.m_bSeveral = call->second.m_bSeveral || (!added && call->second.m_firstPart != k);
            ++call->second.m_dialogues;
        }
        if (!stream.AtEnd())
            return false;
    }
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::vector<std::uint64_t>& numbers = m_vecParts[starts[i].m_part].m_vecDialogues;
        const auto local = static_cast<std::size_t>(starts[i].m_local);
        // Starts come in order of input and frame, so a part's numbers need not arrive in sequence
        // or without gaps. New places are filled with 0, which marks a number without a record, as
        // merged numbers begin at 1.
        if (numbers.size() < local)
            numbers.resize(local, 0);
        numbers[local - 1] = i + 1;
    }
    for (const auto& entry : calls)
        if (entry.second.m_bSeveral)
            m_counts.m_crossPartitionCallIds += entry.second.m_dialogues;
    return true;
}

// Merges one kind of file from all parts. Exactly one of `sink` and `files` is set: the sink gets
// parsed fields, the directory gets lines of text. It relies on each part's file being already in
// TOrder order, since only the current record of each stream is compared.
bool CReportMerge::MergeFile(EReportFile file, IReportSink* sink, CReportDirectory* files, std::string& error)
{
    // Lines copied as they are need the place of their dialogue's number, which may lie past the record's place.
    const bool toDialogue = files != nullptr && NamesDialogues(file);
    // A tunnel's key is read too: a key that more than one part holds is counted.
    const bool tunnels = file == EReportFile::kTunnels;
    // For dialogue numbers the limit is lifted but reading stops at the marked field; for tunnels
    // the whole record is read. The other cases need the record's place alone and skip parsing the
    // rest.
    const std::size_t keyFields = toDialogue || tunnels ? std::numeric_limits<std::size_t>::max() : kPlaceFields;
    std::unordered_map<std::int64_t, std::pair<std::size_t, bool>, CSeededHash> tunnelParts; // first part, several
    std::vector<std::unique_ptr<CStream>> streams;
    for (const CPart& part : m_vecParts) {
        streams.push_back(std::make_unique<CStream>(*this, part.m_folder, file));
        if (!streams.back()->Open(error))
            return false;
        // Loads the stream's first record, so that the loop below can compare heads at once. A
        // file without records is no error; its stream simply starts at its end.
        if (!streams.back()->Next(error, keyFields, toDialogue) && !streams.back()->AtEnd())
            return false;
    }
    std::string line;
    // A CSV file's header: each part's the same, written once before the first record.
    const std::string* header = nullptr;
    for (const auto& stream : streams) {
        // Empty for JSON Lines, and for a CSV part without records, which therefore cannot
        // disagree with the others.
        if (stream->Header().empty())
            continue;
        if (header != nullptr && stream->Header() != *header) {
            error = stream->Place() + ": its header row differs from the other parts'";
            return false;
        }
        header = &stream->Header();
    }
    if (files != nullptr && header != nullptr)
        files->WriteLine(file, *header + "\r\n");
    CRenumberedFields renumbered;
    std::uint64_t& records = m_counts.m_records[static_cast<std::size_t>(file)];
    for (;;) {
        // The parts are few: the earliest head is found by looking at each; a tie goes to the lower part.
        CStream* earliest = nullptr;
        std::size_t earliestPart = 0;
        for (std::size_t k = 0; k < streams.size(); ++k) {
            CStream* stream = streams[k].get();
            if (!stream->AtEnd() && (earliest == nullptr || stream->Order() < earliest->Order())) {
                earliest = stream;
                earliestPart = k;
            }
        }
        // All streams are used up. The shared tunnel keys are counted now, when it is known for
        // each key whether a second part held it.
        if (earliest == nullptr) {
            for (const auto& entry : tunnelParts)
                m_counts.m_crossPartitionTunnelKeys += entry.second.second ? 1 : 0;
            return true;
        }
        // Key 7 twice in part 0 and once in part 3 goes from {0, false} to {0, true} and counts
        // once; a repeat within one part alone leaves the flag false.
        if (tunnels && earliest->Key().m_bTunnelKey) {
            const auto [found, added] =
                tunnelParts.emplace(earliest->Key().m_tunnelKey, std::make_pair(earliestPart, false));
            found->second.second = found->second.second || (!added && found->second.first != earliestPart);
        }
        const std::vector<std::uint64_t>* numbers =
            NamesDialogues(file) ? &m_vecParts[earliestPart].m_vecDialogues : nullptr;
        std::int64_t unknown = 0;
        if (files == nullptr) {
            // The sink is asked for its fields anew with each record, and m_unknown is reset so
            // that one record's result does not carry over to the next.
            renumbered.m_pTarget = &sink->BeginRecord(file);
            renumbered.m_pNumbers = numbers;
            renumbered.m_unknown = 0;
            if (!earliest->Replay(renumbered, error))
                return false;
            sink->EndRecord();
            unknown = renumbered.m_unknown;
        } else if (numbers == nullptr) {
            line.assign(earliest->Line()).append(earliest->LineEnd());
            files->WriteLine(file, line);
        } else {
            std::size_t begin = 0, end = 0;
            const std::int64_t local = earliest->Key().m_dialogue;
            // The operands' order matters: DialogueValue fills `begin` and `end` for the splice
            // below, and the range checks come before the table is indexed with local - 1.
            const bool known = earliest->Key().m_bDialogue && earliest->DialogueValue(begin, end) && local >= 1 &&
                               static_cast<std::uint64_t>(local) <= numbers->size() &&
                               (*numbers)[static_cast<std::size_t>(local - 1)] != 0;
            unknown = known ? 0 : local;
            if (known) {
                const std::string& text = earliest->Line();
                // Replaces just the characters from `begin` up to, not including, `end`: with 3
                // mapped to 17, `"dialogue": 3` becomes `"dialogue": 17` and the rest of the line
                // stays as the part wrote it.
                line.assign(text, 0, begin);
                line += std::to_string((*numbers)[static_cast<std::size_t>(local - 1)]);
                line.append(text, end, std::string::npos).append(earliest->LineEnd());
                files->WriteLine(file, line);
            }
        }
        if (unknown != 0) {
            error =
                earliest->Place() + ": dialogue " + std::to_string(unknown) + " has no record in the part's sip.jsonl";
            return false;
        }
        ++records;
        // Advances the stream just used and no other. This comes last because it overwrites the
        // line and key that the steps above refer to.
        if (!earliest->Next(error, keyFields, toDialogue) && !earliest->AtEnd())
            return false;
    }
}

// Replaying fields needs the JSON reader that CStream::Replay casts to, hence the refusal of CSV
// before anything is written.
bool CReportMerge::Merge(IReportSink& sink, std::string& error)
{
    if (m_run.m_strFormat == CStream::kCsvExtension) {
        error = m_vecParts.front().m_folder + ": a CSV report merges into CSV alone (for JSON Lines or the page, " +
                "run the parts with --report-format jsonl)";
        return false;
    }
    return MergeAll(&sink, nullptr, error);
}

// Works for both forms, as lines are copied as text and at most the dialogue's number is
// rewritten.
bool CReportMerge::MergeLines(CReportDirectory& files, std::string& error) { return MergeAll(nullptr, &files, error); }

// Numbering comes first because three kinds of file need the finished tables to rewrite their
// records. The counts are reset before it, as it adds to them. On failure the output may already
// hold part of the report, and the totals below are not set.
bool CReportMerge::MergeAll(IReportSink* sink, CReportDirectory* files, std::string& error)
{
    m_counts = CMergeCounts();
    if (!NumberDialogues(error))
        return false;
    for (std::size_t file = 0; file < kReportFileCount; ++file)
        if (!MergeFile(static_cast<EReportFile>(file), sink, files, error))
            return false;
    // Taken from the records merged and not from the manifests, so the totals match what was
    // handed on.
    m_run.m_report.m_tunnels = m_counts.m_records[static_cast<std::size_t>(EReportFile::kTunnels)];
    m_run.m_report.m_dialogues = m_counts.m_records[static_cast<std::size_t>(EReportFile::kDialogues)];
    m_run.m_report.m_tasks = m_counts.m_records[static_cast<std::size_t>(EReportFile::kTasks)];
    return true;
}
