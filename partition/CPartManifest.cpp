/*
 * Writes and reads back the one-line JSON record that describes a part's run. WritePartManifest
 * puts the fields out through CJsonRecordLine; ReadPartManifest lets CJsonRecordReader push them
 * into CManifestFields, then looks up by name what the manifest needs and checks it. The two count
 * tables drive both directions, so a count added to a table is written and demanded together.
 * InputBytes measures the inputs in the form the manifest stores.
 */
#include "CPartManifest.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "CIgnoredFields.h"
#include "CJsonRecordLine.h"
#include "CJsonRecordReader.h"

namespace {

// Ties a field's JSON name to the member that holds it, as a pointer to member:
// `manifest.*field.m_member` reaches the same counter for writing and for reading.
struct CCountField {
    const char* m_name;
    std::uint64_t CPartManifest::*m_member;
};
constexpr CCountField kCountFields[] = {
    {"messages", &CPartManifest::m_messages},
    {"messages_left", &CPartManifest::m_messagesLeft},
    {"frames", &CPartManifest::m_frames},
    {"frames_left", &CPartManifest::m_framesLeft},
};

// The same pairing for the counts in the nested CReportCounts, which need `manifest.m_report` as
// the object on the left of `.*`.
struct CReportCountField {
    const char* m_name;
    std::uint64_t CReportCounts::*m_member;
};
constexpr CReportCountField kReportCountFields[] = {
    {"tunnels", &CReportCounts::m_tunnels},
    {"dialogues", &CReportCounts::m_dialogues},
    {"tasks", &CReportCounts::m_tasks},
    {"tunnels_gave_way", &CReportCounts::m_tunnelsGaveWay},
    {"dialogues_gave_way", &CReportCounts::m_dialoguesGaveWay},
    {"tasks_not_kept", &CReportCounts::m_tasksNotKept},
    {"written_early", &CReportCounts::m_writtenEarly},
};

// Gathers the manifest's fields as the reader gives them.
class CManifestFields final : public CIgnoredFields {
public:
    // The transparent std::less<> lets find() take a C string without building a std::string key
    // first.
    std::map<std::string, std::int64_t, std::less<>> m_mapIntegers;
    std::map<std::string, std::string, std::less<>> m_mapTexts;
    std::vector<std::string> m_vecInputs;
    std::vector<std::int64_t> m_vecInputBytes;
    std::vector<std::string> m_vecArguments;
    TTextCounts m_mapDecoder;

    // Assigning through operator[] means that a name occurring twice keeps its last value; names
    // that ReadPartManifest does not ask for are stored and stay unread.
    void Integer(std::string_view name, std::int64_t value) override { m_mapIntegers[std::string(name)] = value; }
    void Text(std::string_view name, std::string_view value) override
    {
        m_mapTexts[std::string(name)] = std::string(value);
    }
    void Texts(std::string_view name, const std::vector<std::string>& values) override
    {
        // Lists are kept for these two names and dropped for others, so an additional list in the
        // file is ignored.
        if (name == "inputs")
            m_vecInputs = values;
        else if (name == "arguments")
            m_vecArguments = values;
    }
    void Integers(std::string_view name, const std::vector<std::int64_t>& values) override
    {
        if (name == "input_bytes")
            m_vecInputBytes = values;
    }
    void TextCounts(std::string_view name, const TTextCounts& counts) override
    {
        if (name == "decoder")
            m_mapDecoder = counts;
    }
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts) override
    {
        // No decoder count is named by a number; an empty object reads as integer counts.
        if (name == "decoder" && counts.empty())
            m_mapDecoder.clear();
    }
};

std::string ManifestPath(const std::string& folder) { return folder + '/' + kPartManifestName; }

} // namespace

// Gives one size per input, in the same order, so that sizes[i] belongs to inputs[i];
// ReadPartManifest later insists on equal lengths. An input that cannot be measured still takes
// its place, as -1.
std::vector<std::int64_t> InputBytes(const std::vector<std::string>& inputs)
{
    std::vector<std::int64_t> sizes;
    for (const std::string& input : inputs) {
        struct stat status = {};
        // The test for "-" comes first so that standard input is not looked up as a file of that
        // name. A failed stat or a pipe also gives -1, since st_size is used for regular files
        // alone.
        const bool regular = input != "-" && ::stat(input.c_str(), &status) == 0 && S_ISREG(status.st_mode);
        sizes.push_back(regular ? static_cast<std::int64_t>(status.st_size) : -1);
    }
    return sizes;
}

bool WritePartManifest(const std::string& folder, const CPartManifest& manifest, std::string& error)
{
    CJsonRecordLine line;
    line.Begin();
    line.Integer("part", manifest.m_partition.m_part);
    line.Integer("parts", manifest.m_partition.m_parts);
    line.Texts("inputs", manifest.m_vecInputs);
    line.Integers("input_bytes", manifest.m_vecInputBytes);
    line.Texts("arguments", manifest.m_vecArguments);
    line.Integer("one_analysis", manifest.m_bOneAnalysis ? 1 : 0);
    line.Word("format", manifest.m_strFormat);
    for (const CCountField& field : kCountFields)
        line.Integer(field.m_name, static_cast<std::int64_t>(manifest.*field.m_member));
    line.TextCounts("decoder", manifest.m_mapDecoder);
    for (const CReportCountField& field : kReportCountFields)
        line.Integer(field.m_name, static_cast<std::int64_t>(manifest.m_report.*field.m_member));
    const std::string_view text = line.End();
    const std::string path = ManifestPath(folder);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = path + ": cannot open for writing: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its own result counts too, since buffered bytes may go out only at this point and fail
    // there.
    if (std::fclose(file) != 0 || !written) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    return true;
}

// On false `manifest` may already hold some of the new values, because members are filled while
// the checks go on; use it only after true. `unread` is settled right after the open, so a parse
// error leaves it false.
bool ReadPartManifest(const std::string& folder, CPartManifest& manifest, std::string& error, bool& unread)
{
    const std::string path = ManifestPath(folder);
    std::ifstream in(path, std::ios::binary);
    unread = !in;
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno) + " (not the report folder of a --partition run)";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CManifestFields fields;
    CJsonRecordReader reader;
    std::string what;
    if (!reader.Read(text, fields, what)) {
        error = path + ": line 1: " + what;
        return false;
    }
    // Looks a field up and reports a missing one and a negative one alike. Refusing negatives is
    // what lets the later casts to unsigned types keep the value.
    const auto integer = [&](const char* name, std::int64_t& value) {
        const auto found = fields.m_mapIntegers.find(name);
        if (found == fields.m_mapIntegers.end() || found->second < 0) {
            error = path + ": line 1: no field \"" + name + "\" of 0 or more";
            return false;
        }
        value = found->second;
        return true;
    };
    std::int64_t part = 0, parts = 0, oneAnalysis = 0;
    if (!integer("part", part) || !integer("parts", parts) || !integer("one_analysis", oneAnalysis))
        return false;
    // Parts count from 0: part 7 of 8 passes, part 8 of 8 does not. The upper limit keeps both
    // numbers within the 32-bit casts below, and CReportMerge::Open relies on part < parts when it
    // indexes its slots.
    if (parts == 0 || part >= parts || parts > INT32_MAX) {
        error = path + ": line 1: part " + std::to_string(part) + " of " + std::to_string(parts) + " is no part";
        return false;
    }
    manifest.m_partition = CPartition{static_cast<std::uint32_t>(part), static_cast<std::uint32_t>(parts)};
    manifest.m_bOneAnalysis = oneAnalysis != 0;
    for (const CCountField& field : kCountFields) {
        std::int64_t value = 0;
        if (!integer(field.m_name, value))
            return false;
        manifest.*field.m_member = static_cast<std::uint64_t>(value);
    }
    for (const CReportCountField& field : kReportCountFields) {
        std::int64_t value = 0;
        if (!integer(field.m_name, value))
            return false;
        manifest.m_report.*field.m_member = static_cast<std::uint64_t>(value);
    }
    const auto format = fields.m_mapTexts.find("format");
    if (format == fields.m_mapTexts.end()) {
        error = path + ": line 1: no field \"format\"";
        return false;
    }
    manifest.m_strFormat = format->second;
    manifest.m_vecInputs = fields.m_vecInputs;
    manifest.m_vecInputBytes = fields.m_vecInputBytes;
    manifest.m_vecArguments = fields.m_vecArguments;
    manifest.m_mapDecoder = fields.m_mapDecoder;
    // A list absent from the file is left empty here. That is accepted for the arguments and the
    // decoder's counts, but without inputs, or with one size for two inputs, the manifest is
    // refused.
    if (manifest.m_vecInputs.empty() || manifest.m_vecInputBytes.size() != manifest.m_vecInputs.size()) {
        error = path + ": line 1: \"inputs\" and \"input_bytes\" must name the same inputs";
        return false;
    }
    return true;
}
