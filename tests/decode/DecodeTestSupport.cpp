/*
 * Turns captures and decoder states into plain values that tests can compare. DecodeCapture feeds
 * each frame of a file to one decoder and copies the state through Snapshot inside the decoder's
 * callback, then finishes the decoder and takes the counters and the reader's error. The other
 * helpers build bytes, paths and test names.
 */
#include "DecodeTestSupport.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>

#include "CSchema.h"
#include "QelRetValAccess.h"
#include "capture/CCaptureSource.h"

// Blanks go first and digits are then paired, so "4 5" also gives 0x45. An odd last digit is
// dropped: "45 0" gives one byte.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    for (const char c : text)
        if (c != ' ' && c != '\n')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string DataFile(const std::string& name) { return std::string(QEL_DECODE_TEST_DATA) + "/" + name; }
std::string ExampleFile(const std::string& name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }
std::string CapturesFile(const std::string& name) { return std::string(QEL_REAL_CAPTURES_DIR) + "/" + name; }

// A text value gives nullopt rather than its unused m_number of 0, so a wrong kind cannot pass for
// a zero.
std::optional<std::int64_t> CTestMessage::Number(const std::string& name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end() || found->second.m_typeCode == kQelTypeText)
        return std::nullopt;
    return found->second.m_number;
}

std::optional<std::string> CTestMessage::Text(const std::string& name) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end() || found->second.m_typeCode != kQelTypeText)
        return std::nullopt;
    return found->second.m_text;
}

// The map is sorted by name, so equal values give equal text and tests can compare two decodings
// by it. Type codes are not part of the text.
std::string CTestMessage::Describe() const
{
    std::ostringstream out;
    out << "frame " << m_frame << ":";
    for (const auto& entry : m_values) {
        out << " " << entry.first << "=";
        if (entry.second.m_typeCode == kQelTypeText)
            out << '"' << entry.second.m_text << '"';
        else
            out << entry.second.m_number;
    }
    return out.str();
}

namespace {

// Narrows the raw bits to the record's width before widening, so the sign comes from the type:
// 0xFFFF gives -1 as Int16 and 65535 as UInt16.
std::int64_t NumberOf(const QelRetVal& record)
{
    const std::uint64_t bits = QelRetValAccess::Bits(record);
    switch (record.typeCode) {
    case kQelTypeInt64:
        return static_cast<std::int64_t>(bits);
    case kQelTypeInt16:
        return static_cast<std::int16_t>(bits & 0xFFFF);
    case kQelTypeInt32:
        return static_cast<std::int32_t>(bits & 0xFFFFFFFF);
    case kQelTypeUInt32:
        return static_cast<std::int64_t>(bits & 0xFFFFFFFF);
    case kQelTypeUInt16:
        return static_cast<std::int64_t>(bits & 0xFFFF);
    case kQelTypeUInt8:
        return static_cast<std::int64_t>(bits & 0xFF);
    default:
        return static_cast<std::int64_t>(bits);
    }
}

} // namespace

// Text is copied into the message, which therefore stays usable once the decoder moves on. An
// attribute without a schema name is stored under its decimal id.
CTestMessage Snapshot(std::uint64_t frame, const CDataState& state)
{
    CTestMessage message;
    message.m_frame = frame;
    for (const std::int32_t id : state.PresentIds()) {
        const QelRetVal* record = state.Find(id, 0);
        const char* name = GetSchema().GetAttributeName(id);
        CTestValue value;
        value.m_typeCode = record->typeCode;
        if (record->typeCode == kQelTypeText) {
            const char* text = QelRetValAccess::TextPointer(*record);
            value.m_text = text != nullptr ? text : "";
        } else {
            value.m_number = NumberOf(*record);
        }
        message.m_values[name != nullptr ? name : std::to_string(id)] = value;
    }
    return message;
}

// The pointers lead into m_messages, so they hold only while this run exists and its list is
// unchanged.
std::vector<const CTestMessage*> CDecodeRun::OfFrame(std::uint64_t frame) const
{
    std::vector<const CTestMessage*> found;
    for (const CTestMessage& message : m_messages)
        if (message.m_frame == frame)
            found.push_back(&message);
    return found;
}

CDecodeRun DecodeCapture(const std::string& path, const CDecoderOptions& options)
{
    CDecodeRun run;
    CCaptureSource source;
    if (!source.Open(path)) {
        run.m_failed = true;
        run.m_error = source.Error();
        return run;
    }
    CFrameDecoder decoder(options);
    CCaptureFrame frame;
    while (source.Next(frame))
        decoder.Decode(frame, [&](CDataState& state) {
            run.m_messages.push_back(Snapshot(frame.m_number, state));
            const CSourceFrames& sources = decoder.MessageFrames();
            run.m_messages.back().m_sourceFrames.assign(sources.Data(), sources.Data() + sources.Size());
        });
    // Must come before the counters are taken: data still waiting for its remainder is counted as
    // incomplete here.
    decoder.Finish();
    run.m_counters = decoder.Counters();
    run.m_failed = source.Failed();
    run.m_error = source.Error();
    return run;
}

// Copies each frame's bytes, since the one CCaptureFrame is refilled by Next. A file that does not
// open gives an empty list.
std::vector<Bytes> ReadFrames(const std::string& path)
{
    std::vector<Bytes> frames;
    CCaptureSource source;
    CCaptureFrame frame;
    if (source.Open(path))
        while (source.Next(frame))
            frames.emplace_back(frame.m_bytes.m_data, frame.m_bytes.m_data + frame.m_bytes.m_size);
    return frames;
}

std::string CaptureTestName(const std::string& path)
{
    // The real captures' folders hold names the test data has too: their folder goes into the name.
    const std::string captures = CapturesFile("");
    // A file "a/b.pcap" below the captures folder becomes "a_b_pcap"; elsewhere only the part
    // after the last slash is used. GoogleTest names take letters, digits and underscores.
    std::string name = path.compare(0, captures.size(), captures) == 0 ? path.substr(captures.size())
                                                                       : path.substr(path.rfind('/') + 1);
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}
