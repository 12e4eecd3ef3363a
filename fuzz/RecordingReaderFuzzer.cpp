// The recording reader as qelhost runs it, with bad lines skipped: the input
// is read as lines, each parsed into the data state, and every message goes
// through the carried values, both listeners and both result writers. Every
// line must parse as it does alone, every line taken must be a JSON object to
// simdjson's DOM parser too (the reader's parser validates as it reads), every line a writer prints must be one JSON
// object carrying the message's number, every error one line, and every value
// a record prints must read back as the same value.
#include <simdjson.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CCarriedValues.h"
#include "CDataState.h"
#include "CListenerFactory.h"
#include "CSchema.h"
#include "JsonText.h"
#include "QelRetValAccess.h"
#include "common/COutputSink.h"
#include "input/CLineReader.h"
#include "output/CMessageWriter.h"
#include "output/CTraceWriter.h"
#include "recording/CArrayAttributes.h"
#include "recording/CRecordParser.h"
#include "run/CAnalysis.h"

namespace dom = simdjson::dom;

namespace {

constexpr const char* kCallIdAttributeName = "ATTR_ID_SIP_CALL_ID";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Everything that lives as long as qelhost's run does.
struct CHost {
    CHost()
        : m_arrays(GetSchema()), m_aloneParser(GetSchema(), m_arrays),
          m_messageWriter(m_messageSink, GetSchema(), m_arrays, CWriterOptions()),
          m_traceWriter(m_traceSink, GetSchema(), false)
    {
        std::string error;
        Check(m_messageSink.Open("/dev/null", error) && m_traceSink.Open("/dev/null", error));
    }

    CArrayAttributes m_arrays;
    CRecordParser m_aloneParser; // each line alone
    CDataState m_state;
    CDataState m_aloneState;
    COutputSink m_messageSink;
    COutputSink m_traceSink;
    CMessageWriter m_messageWriter;
    CTraceWriter m_traceWriter;
    dom::parser m_checker;
};

CHost& Host()
{
    static CHost host;
    return host;
}

// A reader and qelhost's parser of its lines, given the reader. The reader starts
// small, so that its bytes move, and its lines parse, across many windows.
struct CReading {
    explicit CReading(std::size_t capacity) : m_reader(capacity), m_parser(GetSchema(), Host().m_arrays, &m_reader) {}

    CLineReader m_reader;
    CRecordParser m_parser;
};

// The lines a writer printed for one message: each a JSON object whose "n" is `number`.
std::size_t CheckLines(COutputSink& sink, std::uint64_t number)
{
    CHost& host = Host();
    std::string_view text = sink.Buffer().View();
    Check(text.empty() || text.back() == '\n');
    std::size_t lines = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        dom::object object;
        std::uint64_t printed = 0;
        const simdjson::error_code parsed =
            host.m_checker.parse(simdjson::padded_string(text.substr(0, end))).get(object);
        Check(parsed == simdjson::SUCCESS && object["n"].get(printed) == simdjson::SUCCESS && printed == number);
        text.remove_prefix(end + 1);
        ++lines;
    }
    sink.Flush();
    return lines;
}

// The text of a value that simdjson reads: that value.
dom::element Reread(std::string_view text)
{
    dom::element value;
    Check(Host().m_checker.parse(simdjson::padded_string(text)).get(value) == simdjson::SUCCESS);
    return value;
}

// A record printed as a JSON value reads back as the value it holds.
void CheckPrinted(const QelRetVal& record)
{
    CTextBuffer out;
    AppendRecordValue(out, record);
    if (!record.IsPresent()) {
        Check(Reread(out.View()).is_null());
        return;
    }
    switch (record.typeCode) {
    case kQelTypeDouble: {
        // A double reads back as a double (never as an integer), and as the same one.
        const double value = QelRetValAccess::AsDouble(record);
        const dom::element reread = Reread(out.View());
        Check(std::isfinite(value) ? reread.is_double() : reread.is_null());
        Check(!reread.is_double() || reread.get_double().value_unsafe() == value);
        break;
    }
    case kQelTypeFloat: {
        const float value = QelRetValAccess::AsFloat(record);
        const dom::element reread = Reread(out.View());
        Check(std::isfinite(value) ? reread.is_double() : reread.is_null());
        Check(!reread.is_double() || static_cast<float>(reread.get_double().value_unsafe()) == value);
        break;
    }
    case kQelTypeUInt64:
        Check(Reread(out.View()).get_uint64().value_unsafe() == QelRetValAccess::Bits(record));
        break;
    case kQelTypeInt64:
    case kQelTypeUInt32:
    case kQelTypeInt32:
    case kQelTypeUInt16:
    case kQelTypeInt16:
    case kQelTypeUInt8:
    case kQelTypeInt8:
    case kQelTypeUInt8x:
        Check(Reread(out.View()).get_int64().value_unsafe() == static_cast<std::int64_t>(record));
        break;
    case kQelTypeText: {
        const char* text = QelRetValAccess::TextPointer(record);
        const std::string_view held(text != nullptr ? text : "", QelRetValAccess::TextLength(record));
        const std::string_view reread = Reread(out.View()).get_string().value_unsafe();
        // Bytes that are not UTF-8 print as replacement characters, so only UTF-8 reads back unchanged.
        Check(!simdjson::validate_utf8(held.data(), held.size()) || reread == held);
        break;
    }
    default:
        Check(Reread(out.View()).is_null());
    }
}

bool SameRecord(const QelRetVal& left, const QelRetVal& right)
{
    if (left.typeCode != right.typeCode || left.status != right.status || left.auxSigned != right.auxSigned ||
        left.auxUnsigned != right.auxUnsigned)
        return false;
    if (left.typeCode != kQelTypeText)
        return QelRetValAccess::Bits(left) == QelRetValAccess::Bits(right);
    const auto text = [](const QelRetVal& record) {
        const char* characters = QelRetValAccess::TextPointer(record);
        return std::string_view(characters != nullptr ? characters : "", QelRetValAccess::TextLength(record));
    };
    return text(left) == text(right);
}

// The line parsed as qelhost parses it gives what it gives parsed alone.
void CheckParsedAlike(std::string_view line, bool parsed, ERecordKind kind, const std::string& error)
{
    CHost& host = Host();
    ERecordKind aloneKind = ERecordKind::kNone;
    std::string aloneError;
    Check(host.m_aloneParser.Parse(line, host.m_aloneState, aloneKind, aloneError) == parsed);
    if (!parsed) {
        Check(aloneError == error);
        return;
    }
    Check(aloneKind == kind && host.m_aloneState.PresentIds() == host.m_state.PresentIds());
    for (const std::int32_t id : host.m_state.PresentIds()) {
        Check(host.m_aloneState.ElementCount(id) == host.m_state.ElementCount(id));
        for (std::size_t index = 0; index < host.m_state.ElementCount(id); ++index) {
            const auto element = static_cast<std::int32_t>(index);
            Check(SameRecord(*host.m_aloneState.Find(id, element), *host.m_state.Find(id, element)));
        }
    }
}

void CheckMessageValues(const CDataState& state)
{
    for (const std::int32_t id : state.PresentIds())
        for (std::size_t index = 0; index < state.ElementCount(id); ++index)
            CheckPrinted(*state.Find(id, static_cast<std::int32_t>(index)));
}

// The input as a file the line reader can open.
class CMemoryFile {
public:
    CMemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(memfd_create("recording", 0))
    {
        Check(m_fd >= 0 && (size == 0 || write(m_fd, data, size) == static_cast<ssize_t>(size)));
    }
    ~CMemoryFile() { close(m_fd); }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CHost& host = Host();
    CSchema& schema = GetSchema();
    const CMemoryFile file(data, size);
    constexpr std::size_t kSmallestReader = 64;
    CReading reading(kSmallestReader << (size % 8));
    CLineReader& reader = reading.m_reader;
    std::string error;
    Check(reader.Open(file.Path(), error));

    CAnalysis analysis(GetListenerFactory());
    CCarriedValues carried(schema.GetAttributeId(kCallIdAttributeName), analysis.GetValue2Attributes());
    host.m_state.SetCarriedValues(&carried);
    std::vector<CListenerWrites> writes;
    std::uint64_t messages = 0;
    bool initialized = false;
    std::string_view line;
    for (CLineReader::EResult result; (result = reader.Next(line, error)) != CLineReader::EResult::kEnd;) {
        Check(result == CLineReader::EResult::kLine);
        ERecordKind kind = ERecordKind::kNone;
        const bool parsed = reading.m_parser.Parse(line, host.m_state, kind, error);
        CheckParsedAlike(line, parsed, kind, error);
        if (!parsed) {
            Check(!error.empty() && error.find('\n') == std::string::npos);
            continue;
        }
        if (kind == ERecordKind::kNone)
            continue;
        Check(host.m_checker.parse(simdjson::padded_string(line)).is_object());
        if (!initialized && kind != ERecordKind::kInitialize) {
            CDataState empty;
            analysis.Initialize(empty);
        }
        initialized = true;
        switch (kind) {
        case ERecordKind::kMessage:
            CheckMessageValues(host.m_state);
            carried.SelectFor(host.m_state);
            analysis.HandleMessage(host.m_state, writes);
            host.m_messageWriter.WriteMessage(++messages, host.m_state, writes);
            host.m_traceWriter.WriteMessage(messages, host.m_state, writes);
            carried.KeepFrom(host.m_state);
            Check(CheckLines(host.m_messageSink, messages) == 1);
            Check(CheckLines(host.m_traceSink, messages) == host.m_state.WriteLog().size());
            break;
        case ERecordKind::kInitialize:
            carried.Clear();
            analysis.Initialize(host.m_state);
            break;
        case ERecordKind::kReset:
            carried.Clear();
            analysis.Reset();
            break;
        case ERecordKind::kNone:
            break;
        }
    }
    reader.Close();
    host.m_state.SetCarriedValues(nullptr);
    return 0;
}
