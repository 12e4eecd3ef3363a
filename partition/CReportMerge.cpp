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

#include "CJsonRecordReader.h"
#include "SeededHash.h"

namespace {

constexpr const char* kStandardInputName = "<stdin>"; // how a run's records name standard input
constexpr std::uint8_t kTimeDecimals = 6;
constexpr std::size_t kPlaceFields = 3; // every record begins with ts, file and frame

// Files written as their messages are read, in input order (the others as their records close).
bool InInputOrder(EReportFile file) { return file == EReportFile::kMessages || file == EReportFile::kTasks; }
// Files whose records name a dialogue by its number.
bool NamesDialogues(EReportFile file)
{
    return file == EReportFile::kDialogues || file == EReportFile::kMessages || file == EReportFile::kTasks;
}

// The fields of a record that order it and tie it to its dialogue.
class CKeyFields final : public IRecordFields {
public:
    bool m_bTs = false, m_bTsKnown = false, m_bFile = false, m_bFrame = false, m_bDialogue = false;
    std::int64_t m_ts = 0;
    std::string m_strFile;
    std::int64_t m_frame = 0;
    std::int64_t m_dialogue = 0;
    std::string m_strCallId;

    void Clear() { *this = CKeyFields(); }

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
        } else if (name == "dialogue") {
            m_bDialogue = true;
            m_dialogue = value;
        }
    }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals) override
    {
        if (name == "ts" && decimals == kTimeDecimals) {
            m_bTs = m_bTsKnown = true;
            m_ts = scaled;
        }
    }
    void Text(std::string_view name, std::string_view value) override
    {
        if (name == "file") {
            m_bFile = true;
            m_strFile = std::string(value);
        } else if (name == "call_id") {
            m_strCallId = std::string(value);
        }
    }
    void Word(std::string_view name, std::string_view value) override { Text(name, value); }
    void Texts(std::string_view /*name*/, const std::vector<std::string>& /*values*/) override {}
    void Integers(std::string_view /*name*/, const std::vector<std::int64_t>& /*values*/) override {}
    void TextCounts(std::string_view /*name*/, const TTextCounts& /*counts*/) override {}
    void IntegerCounts(std::string_view /*name*/, const std::map<std::int64_t, std::uint64_t>& /*counts*/) override {}
    void DirectionCounts(std::string_view /*name*/, const TDirectionCounts& /*counts*/) override {}
};

// Hands a record's fields on, its dialogue number replaced by the merged one.
class CRenumberedFields final : public IRecordFields {
public:
    IRecordFields* m_pTarget = nullptr;
    const std::vector<std::uint64_t>* m_pNumbers = nullptr; // null: nothing to replace
    std::int64_t m_unknown = 0;                             // a number the part's dialogues lack, else 0

    void Null(std::string_view name) override { m_pTarget->Null(name); }
    void Integer(std::string_view name, std::int64_t value) override
    {
        if (m_pNumbers != nullptr && name == "dialogue") {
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
    using TOrder = std::tuple<std::uint32_t, bool, std::int64_t, std::uint32_t, std::int64_t>;

    CStream(const CReportMerge& merge, const std::string& folder, EReportFile file)
        : m_merge(merge), m_file(file),
          m_strPath(folder + '/' + kReportFileStems[static_cast<std::size_t>(file)] + ".jsonl")
    {
    }

    bool Open(std::string& error)
    {
        m_in.open(m_strPath, std::ios::binary);
        if (!m_in) {
            m_merge.m_bUnread = true;
            error = m_strPath + ": cannot open: " + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Reads the next record (its fields up to `keyFields`, for its order); false at the end (m_bEnd) or with
    // `error` naming the line.
    bool Next(std::string& error, std::size_t keyFields = kPlaceFields)
    {
        if (!std::getline(m_in, m_strLine)) {
            if (m_in.bad()) {
                m_merge.m_bUnread = true;
                error = m_strPath + ": cannot read: " + std::strerror(errno);
                return false;
            }
            m_bEnd = true;
            return false;
        }
        ++m_line;
        if (m_in.eof()) {
            error = Place() + ": cut short: the line has no end (did the part's run finish?)";
            return false;
        }
        m_key.Clear();
        std::string what;
        if (!m_reader.ReadFirst(m_strLine, keyFields, m_key, what)) {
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
        const std::uint32_t analysis = m_merge.m_run.m_bOneAnalysis ? 0 : index;
        m_order = InInputOrder(m_file) ? TOrder(analysis, false, 0, index, m_key.m_frame)
                                       : TOrder(analysis, m_key.m_bTsKnown, m_key.m_ts, index, m_key.m_frame);
        return true;
    }

    bool AtEnd() const { return m_bEnd; }
    const TOrder& Order() const { return m_order; }
    const CKeyFields& Key() const { return m_key; }
    std::string Place() const { return m_strPath + ": line " + std::to_string(m_line); }

    // Gives the record read last to `fields`.
    bool Replay(IRecordFields& fields, std::string& error)
    {
        std::string what;
        if (m_reader.Read(m_strLine, fields, what))
            return true;
        error = Place() + ": " + what;
        return false;
    }

private:
    const CReportMerge& m_merge;
    EReportFile m_file;
    std::string m_strPath;
    std::ifstream m_in;
    std::string m_strLine;
    std::uint64_t m_line = 0;
    bool m_bEnd = false;
    CJsonRecordReader m_reader;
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
    const CPart& first = given.front();
    const CPartManifest& run = first.m_manifest;
    for (const CPart& part : given) {
        const CPartManifest& manifest = part.m_manifest;
        if (manifest.m_strFormat != run.m_strFormat) {
            error = part.m_folder + ": its report is " + manifest.m_strFormat + ", " + first.m_folder + "'s " +
                    run.m_strFormat + ": the parts of a merge share one form";
            return false;
        }
        if (manifest.m_strFormat != "jsonl") {
            error = part.m_folder + ": its report is " + manifest.m_strFormat +
                    ": the merge reads JSON Lines (run the parts with --report-format jsonl; the merge can write "
                    "CSV)";
            return false;
        }
        const char* differs = manifest.m_partition.m_parts != run.m_partition.m_parts ? "the number of parts"
                              : manifest.m_vecInputs != run.m_vecInputs               ? "the inputs"
                              : manifest.m_vecInputBytes != run.m_vecInputBytes       ? "the inputs' sizes"
                              : manifest.m_bOneAnalysis != run.m_bOneAnalysis         ? "--one-analysis"
                              : manifest.m_frames != run.m_frames                     ? "the frames read"
                                                                                      : nullptr;
        if (differs != nullptr) {
            error = part.m_folder + ": part of another run than " + first.m_folder + " (" + differs + " differ)";
            return false;
        }
    }
    const std::uint32_t parts = run.m_partition.m_parts;
    m_vecParts.assign(parts, CPart());
    for (CPart& part : given) {
        CPart& slot = m_vecParts[part.m_manifest.m_partition.m_part];
        if (!slot.m_folder.empty()) {
            error = part.m_folder + ": part " + part.m_manifest.m_partition.Text() + " is also " + slot.m_folder;
            return false;
        }
        slot = std::move(part);
    }
    std::string missing;
    for (std::uint32_t k = 0; k < parts; ++k)
        if (m_vecParts[k].m_folder.empty())
            missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) {
        error = "parts " + missing + " of " + std::to_string(parts) + " are missing: every part of the run is needed";
        return false;
    }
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
    m_vecInputNames.clear();
    for (const std::string& input : m_run.m_vecInputs)
        m_vecInputNames.push_back(input == "-" ? kStandardInputName : input);
    return true;
}

bool CReportMerge::FileIndex(const std::string& name, std::uint32_t& index) const
{
    const auto found = std::find(m_vecInputNames.begin(), m_vecInputNames.end(), name);
    if (found == m_vecInputNames.end())
        return false;
    index = static_cast<std::uint32_t>(found - m_vecInputNames.begin());
    return true;
}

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
        while (stream.Next(error, std::numeric_limits<std::size_t>::max())) {
            const CKeyFields& key = stream.Key();
            std::uint32_t file = 0;
            FileIndex(key.m_strFile, file);
            if (!key.m_bDialogue || key.m_dialogue < 1) {
                error = stream.Place() + ": a dialogue record without its number";
                return false;
            }
            starts.push_back(CStart{file, key.m_frame, k, key.m_dialogue});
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
        if (numbers.size() < local)
            numbers.resize(local, 0);
        numbers[local - 1] = i + 1;
    }
    for (const auto& entry : calls)
        if (entry.second.m_bSeveral)
            m_counts.m_crossPartitionCallIds += entry.second.m_dialogues;
    return true;
}

bool CReportMerge::MergeFile(EReportFile file, IReportSink& sink, std::string& error)
{
    std::vector<std::unique_ptr<CStream>> streams;
    for (const CPart& part : m_vecParts) {
        streams.push_back(std::make_unique<CStream>(*this, part.m_folder, file));
        if (!streams.back()->Open(error))
            return false;
        if (!streams.back()->Next(error) && !streams.back()->AtEnd())
            return false;
    }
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
        if (earliest == nullptr)
            return true;
        renumbered.m_pTarget = &sink.BeginRecord(file);
        renumbered.m_pNumbers = NamesDialogues(file) ? &m_vecParts[earliestPart].m_vecDialogues : nullptr;
        renumbered.m_unknown = 0;
        if (!earliest->Replay(renumbered, error))
            return false;
        sink.EndRecord();
        if (renumbered.m_unknown != 0) {
            error = earliest->Place() + ": dialogue " + std::to_string(renumbered.m_unknown) +
                    " has no record in the part's sip.jsonl";
            return false;
        }
        ++records;
        if (!earliest->Next(error) && !earliest->AtEnd())
            return false;
    }
}

bool CReportMerge::Merge(IReportSink& sink, std::string& error)
{
    m_counts = CMergeCounts();
    if (!NumberDialogues(error))
        return false;
    for (std::size_t file = 0; file < kReportFileCount; ++file)
        if (!MergeFile(static_cast<EReportFile>(file), sink, error))
            return false;
    m_run.m_report.m_tunnels = m_counts.m_records[static_cast<std::size_t>(EReportFile::kTunnels)];
    m_run.m_report.m_dialogues = m_counts.m_records[static_cast<std::size_t>(EReportFile::kDialogues)];
    m_run.m_report.m_tasks = m_counts.m_records[static_cast<std::size_t>(EReportFile::kTasks)];
    return true;
}
