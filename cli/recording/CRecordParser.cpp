#include "recording/CRecordParser.h"

#include <simdjson.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "AttributeIdRange.h"
#include "CDataState.h"
#include "JsonText.h"
#include "QelRetValAccess.h"
#include "common/EpochTime.h"
#include "input/CDocumentStream.h"
#include "input/CLineReader.h"
#include "recording/CArrayAttributes.h"
#include "recording/CAttributeIdLookup.h"
#include "recording/ValueKinds.h"

// simdjson's DOM parser, not its on-demand one: a recording line is read whole,
// and the DOM parser validates it in one pass and then hands out its values from
// a tape, which measured markedly faster here for many short documents.
namespace dom = simdjson::dom;

static_assert(CLineReader::kLinePadding >= simdjson::SIMDJSON_PADDING, "lines carry the parser's padding");

namespace {

constexpr std::string_view kControlMember = "@";
constexpr std::string_view kTimeMember = "@ts";
constexpr std::string_view kQuotedTimeMember = "\"@ts\"";
constexpr std::string_view kStatusMember = "status";
constexpr std::string_view kInitializeRecord = "initialize";
constexpr std::string_view kResetRecord = "reset";
constexpr std::size_t kInitialParserCapacity = std::size_t{64} << 10;

bool IsBlankOrComment(std::string_view line)
{
    for (const char c : line) {
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        return c == '#';
    }
    return true;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text of the number given to the member `quotedName` (spelt without escapes) of
// an object in `line`, or empty. A match counts only after '{' or ',': inside a JSON
// text every quote is escaped, so the name found is a member's name.
std::string_view MemberNumberText(std::string_view line, std::string_view quotedName)
{
    for (std::size_t found = line.find(quotedName); found != std::string_view::npos;
         found = line.find(quotedName, found + 1)) {
        std::size_t before = found;
        while (before > 0 && IsJsonSpace(line[before - 1]))
            --before;
        if (before == 0 || (line[before - 1] != '{' && line[before - 1] != ','))
            continue;
        std::size_t position = found + quotedName.size();
        while (position < line.size() && IsJsonSpace(line[position]))
            ++position;
        if (position == line.size() || line[position] != ':')
            continue;
        ++position;
        while (position < line.size() && IsJsonSpace(line[position]))
            ++position;
        const std::size_t start = position;
        while (position < line.size() && std::strchr("-+.0123456789eE", line[position]) != nullptr &&
               line[position] != '\0')
            ++position;
        return line.substr(start, position - start);
    }
    return {};
}

std::string OutOfRange(const CValueKind& kind) { return "out of range for " + std::string(kind.m_name); }

// Dotted-quad text, each part 0 to 255 without leading zeros; the first part is most significant.
bool ParseIpv4(std::string_view text, std::uint32_t& address)
{
    constexpr int kParts = 4;
    address = 0;
    std::size_t position = 0;
    for (int part = 0; part < kParts; ++part) {
        if (part > 0 && (position >= text.size() || text[position++] != '.'))
            return false;
        const std::size_t start = position;
        std::uint32_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && position - start < 3)
            value = value * 10 + static_cast<std::uint32_t>(text[position++] - '0');
        const std::size_t digits = position - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return false;
        address = (address << 8) | value;
    }
    return position == text.size();
}

// Pairs of hexadecimal digits (either case) to the bytes they give.
bool ParseHex(std::string_view digits, std::string& bytes)
{
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (digits.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = nibble(digits[i]);
        const int low = nibble(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

// Whether `key` is `name`, a kind's name of a few bytes: compared in line, which a
// call to memcmp would cost more than.
bool IsShortName(std::string_view key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (key[i] != name[i])
            return false;
    return true;
}

// The kind each attribute's latest typed value named, kept from line to line.
class CKindHints {
public:
    CKindHints() : m_vecDense(kQelDenseAttributeIdLimit) {}
    // Every attribute beyond the dense range shares one hint.
    const CValueKind*& Of(std::int32_t attributeId)
    {
        return IsDenseAttributeId(attributeId) ? m_vecDense[static_cast<std::size_t>(attributeId)] : m_pOther;
    }

private:
    std::vector<const CValueKind*> m_vecDense;
    const CValueKind* m_pOther = nullptr;
};

// The bits a value of an integer kind occupies.
std::uint64_t KindMask(const CValueKind& kind) { return kind.m_min < 0 ? (kind.m_max << 1) | 1 : kind.m_max; }

// A value as read from a line, before it is stored: records are made in place
// in the data state, not built and moved.
struct CLineValue {
    enum class EForm { kAbsent, kNumeric, kText };

    void SetNumeric(std::uint32_t typeCode, std::uint64_t bits)
    {
        m_form = EForm::kNumeric;
        m_typeCode = typeCode;
        m_bits = bits;
    }
    void SetDouble(double number)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        SetNumeric(kQelTypeDouble, bits);
    }
    void SetText(std::string_view text)
    {
        m_form = EForm::kText;
        m_text = text;
    }

    EForm m_form = EForm::kAbsent;
    std::uint32_t m_typeCode = 0;
    std::uint64_t m_bits = 0;
    std::string_view m_text; // lives in the JSON parser until the next line
    std::int32_t m_status = kQelStatusOk;
};

// Reads the attributes of one line into its data state. File-local, so that the
// compiler may fold the steps of every member's value into one another.
class CMemberReader {
public:
    // Arrays are marked in `marking`; without it (a follower's reader) only those `marked` already are read.
    CMemberReader(CDataState& state, CArrayAttributes* marking, const CArrayAttributes& marked, CKindHints& hints,
                  std::string& error)
        : m_state(state), m_pMarking(marking), m_marked(marked), m_hints(hints), m_error(error)
    {
    }

    // A scalar, typed value or array of them for the attribute `id`, named `name` in the line.
    bool Read(std::string_view name, std::int32_t id, dom::element element);
    // Sets the error about the attribute named `name`.
    bool Fail(std::string_view name, std::string_view what);

private:
    bool Fail(std::string_view what) { return Fail(m_name, what); }
    // A scalar or typed value; a null leaves `value` absent.
    bool ReadElement(dom::element element, CLineValue& value);
    bool ReadTyped(dom::object object, CLineValue& value);
    bool ReadKindValue(const CValueKind& kind, dom::element element, CLineValue& value);
    bool ReadInteger(const CValueKind& kind, dom::element element, CLineValue& value);
    static void Assign(QelRetVal& element, const CLineValue& value);

    CDataState& m_state;
    CArrayAttributes* m_pMarking;
    const CArrayAttributes& m_marked;
    CKindHints& m_hints;
    const CValueKind** m_ppKind = nullptr; // the hint of the attribute being read
    std::string& m_error;
    std::string_view m_name; // of the attribute being read
    std::string m_strBytes;  // a bytes value's characters, until it is stored
};

bool CMemberReader::Fail(std::string_view name, std::string_view what)
{
    m_error = "attribute " + JsonString(name) + ": ";
    m_error.append(what);
    return false;
}

bool CMemberReader::Read(std::string_view name, std::int32_t id, dom::element element)
{
    m_name = name;
    m_ppKind = &m_hints.Of(id);
    if (m_state.ElementCount(id) != 0)
        return Fail("given more than once");
    if (!element.is_array()) {
        CLineValue value;
        if (!ReadElement(element, value))
            return false;
        // A null leaves the attribute out of the message.
        if (value.m_form != CLineValue::EForm::kAbsent)
            Assign(*m_state.PutElements(id, 1), value);
        return true;
    }
    if (m_pMarking != nullptr)
        m_pMarking->Mark(id);
    else if (!m_marked.IsMarked(id))
        return Fail("not known as an array yet");
    // The array's length is known before its elements are read, so its storage is
    // found once; elements past the most an array holds are still read, so that
    // whatever is wrong with one of them is what the error names.
    constexpr std::size_t kMostElements = static_cast<std::size_t>(kQelMaxElementIndex) + 1;
    const dom::array items(element);
    const std::size_t stored = std::min(items.size(), kMostElements);
    QelRetVal* const elements = m_state.PutElements(id, stored);
    std::size_t index = 0;
    for (const dom::element item : items) {
        // A null element stays in its place as an absent record.
        CLineValue value;
        if (!ReadElement(item, value))
            return false;
        if (index == stored)
            return Fail("an array holds at most " + std::to_string(kMostElements) + " elements");
        Assign(elements[index++], value);
    }
    return true;
}

void CMemberReader::Assign(QelRetVal& element, const CLineValue& value)
{
    switch (value.m_form) {
    case CLineValue::EForm::kNumeric:
        element = QelRetValAccess::MakeNumeric(value.m_typeCode, value.m_bits, value.m_status);
        return;
    case CLineValue::EForm::kText:
        element = QelRetValAccess::MakeText(value.m_text.data(), value.m_text.size(), value.m_status);
        return;
    case CLineValue::EForm::kAbsent:
        break;
    }
    element = QelRetVal();
}

bool CMemberReader::ReadElement(dom::element element, CLineValue& value)
{
    switch (element.type()) {
    case dom::element_type::INT64: {
        const std::int64_t integer = element.get_int64().value_unsafe();
        if (integer >= INT32_MIN && integer <= INT32_MAX)
            value.SetNumeric(kQelTypeInt32, static_cast<std::uint32_t>(integer));
        else
            value.SetNumeric(kQelTypeInt64, static_cast<std::uint64_t>(integer));
        return true;
    }
    case dom::element_type::UINT64:
        value.SetNumeric(kQelTypeUInt64, element.get_uint64().value_unsafe());
        return true;
    case dom::element_type::DOUBLE:
        value.SetDouble(element.get_double().value_unsafe());
        return true;
    case dom::element_type::STRING:
        value.SetText(element.get_string().value_unsafe());
        return true;
    case dom::element_type::BOOL:
        value.SetNumeric(kQelTypeUInt8, element.get_bool().value_unsafe() ? 1 : 0);
        return true;
    case dom::element_type::NULL_VALUE:
        return true;
    case dom::element_type::OBJECT: {
        // Most typed values are {"kind": value} with the kind the attribute's value
        // before named (every element of an array, and the attribute in the line
        // before, as a rule): that kind is taken without a lookup.
        const dom::object object = element.get_object().value_unsafe();
        const CValueKind* hint = *m_ppKind;
        if (hint != nullptr && object.size() == 1) {
            const dom::key_value_pair member = *object.begin();
            // Integers, the usual kind, are read straight away.
            if (IsShortName(member.key, hint->m_name))
                return hint->m_class == EValueClass::kInteger ? ReadInteger(*hint, member.value, value)
                                                              : ReadKindValue(*hint, member.value, value);
        }
        return ReadTyped(object, value);
    }
    case dom::element_type::ARRAY:
        break;
    }
    return Fail("an array cannot hold arrays");
}

bool CMemberReader::ReadTyped(dom::object object, CLineValue& value)
{
    const CValueKind* kind = nullptr;
    std::int64_t status = kQelStatusOk;
    for (const dom::key_value_pair member : object) {
        if (member.key == kStatusMember) {
            if (member.value.get_int64().get(status) != simdjson::SUCCESS || status < INT32_MIN || status > INT32_MAX)
                return Fail("a status must be a 32-bit integer");
            continue;
        }
        const CValueKind* named = FindValueKind(member.key);
        if (named == nullptr)
            return Fail("unknown kind " + JsonString(member.key));
        if (kind != nullptr)
            return Fail("a typed value holds one kind");
        kind = named;
        if (!ReadKindValue(*kind, member.value, value))
            return false;
    }
    if (kind == nullptr)
        return Fail("a typed value needs a kind");
    *m_ppKind = kind;
    value.m_status = static_cast<std::int32_t>(status);
    return true;
}

bool CMemberReader::ReadKindValue(const CValueKind& kind, dom::element element, CLineValue& value)
{
    switch (kind.m_class) {
    case EValueClass::kInteger:
        return ReadInteger(kind, element, value);
    case EValueClass::kFloat: {
        double number = 0;
        if (element.get_double().get(number) != simdjson::SUCCESS)
            return Fail(std::string(kind.m_name) + " needs a number");
        if (kind.m_typeCode == kQelTypeDouble) {
            value.SetDouble(number);
        } else {
            if (std::fabs(number) > FLT_MAX)
                return Fail(OutOfRange(kind));
            const auto single = static_cast<float>(number);
            std::uint32_t bits;
            std::memcpy(&bits, &single, sizeof bits);
            value.SetNumeric(kQelTypeFloat, bits);
        }
        return true;
    }
    case EValueClass::kText:
    case EValueClass::kAddress:
    case EValueClass::kBytes:
        break;
    }
    std::string_view text;
    if (element.get_string().get(text) != simdjson::SUCCESS)
        return Fail(std::string(kind.m_name) + " needs a text");
    if (kind.m_class == EValueClass::kText) {
        value.SetText(text);
        return true;
    }
    if (kind.m_class == EValueClass::kBytes) {
        if (!ParseHex(text, m_strBytes))
            return Fail("bytes needs an even number of hexadecimal digits");
        value.SetText(m_strBytes);
        return true;
    }
    std::uint32_t address = 0;
    if (!ParseIpv4(text, address))
        return Fail("bad IPv4 address " + JsonString(text));
    value.SetNumeric(kind.m_typeCode, address);
    return true;
}

bool CMemberReader::ReadInteger(const CValueKind& kind, dom::element element, CLineValue& value)
{
    std::uint64_t bits = 0;
    bool inRange = false;
    switch (element.type()) {
    case dom::element_type::INT64: {
        const std::int64_t integer = element.get_int64().value_unsafe();
        inRange = integer < 0 ? integer >= kind.m_min : static_cast<std::uint64_t>(integer) <= kind.m_max;
        bits = static_cast<std::uint64_t>(integer);
        break;
    }
    case dom::element_type::UINT64:
        bits = element.get_uint64().value_unsafe();
        inRange = bits <= kind.m_max;
        break;
    default:
        return Fail(std::string(kind.m_name) + " needs an integer");
    }
    if (!inRange)
        return Fail(OutOfRange(kind));
    value.SetNumeric(kind.m_typeCode, bits & KindMask(kind));
    return true;
}

} // namespace

struct CRecordParser::CImpl {
    CImpl(IQelSchemaAccessor2& schema, CArrayAttributes& arrays, const CLineReader* reader, INameFilter* filter)
        : m_pMarking(&arrays), m_marked(arrays), m_ids(schema, filter)
    {
        if (reader != nullptr)
            m_pStream = std::make_unique<CDocumentStream>(*reader);
    }
    // A follower's arrays are only read (see CMemberReader).
    CImpl(const CImpl& leader, const CArrayAttributes& arrays)
        : m_pMarking(nullptr), m_marked(arrays), m_ids(&leader.m_ids)
    {
    }

    bool Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error);
    std::string_view Time() const { return m_time; }

private:
    // The "@ts" member's number text, checked.
    bool ReadTime(std::string_view line, dom::element value, std::string& error);

    // Grows the parser's buffers in large steps, not to each new longest line.
    simdjson::error_code Reserve(std::size_t length);

    CArrayAttributes* m_pMarking; // null for a follower
    const CArrayAttributes& m_marked;
    CAttributeIdLookup m_ids;
    CKindHints m_hints;
    std::unique_ptr<CDocumentStream> m_pStream;
    dom::parser m_parser;    // for lines parsed alone
    std::string_view m_time; // of the last message, in its line
};

bool CRecordParser::CImpl::ReadTime(std::string_view line, dom::element value, std::string& error)
{
    if (!m_time.empty()) {
        error = "\"@ts\" given more than once";
        return false;
    }
    if (value.is_number())
        m_time = MemberNumberText(line, kQuotedTimeMember);
    if (m_time.empty() && value.is_number()) {
        error = "\"@ts\" must be spelt without escapes";
        return false;
    }
    if (!IsEpochTimeText(m_time)) {
        error = "\"@ts\" must be seconds since the epoch with at most 9 decimals, as 1700000000.123456";
        return false;
    }
    return true;
}

simdjson::error_code CRecordParser::CImpl::Reserve(std::size_t length)
{
    if (length <= m_parser.capacity())
        return simdjson::SUCCESS;
    return m_parser.allocate(std::max({length, 2 * m_parser.capacity(), kInitialParserCapacity}));
}

bool CRecordParser::CImpl::Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error)
{
    state.Clear();
    kind = ERecordKind::kNone;
    m_time = {};
    if (IsBlankOrComment(line))
        return true;

    dom::element document;
    if (m_pStream == nullptr || !m_pStream->Next(line, document)) {
        simdjson::error_code code = Reserve(line.size());
        if (code == simdjson::SUCCESS)
            code = m_parser.parse(line.data(), line.size(), false).get(document);
        if (code != simdjson::SUCCESS) {
            error = std::string("not valid JSON (") + simdjson::error_message(code) + ")";
            return false;
        }
    }
    dom::object object;
    if (document.get_object().get(object) != simdjson::SUCCESS) {
        error = "not a JSON object";
        return false;
    }

    CMemberReader reader(state, m_pMarking, m_marked, m_hints, error);
    bool hasControl = false;
    bool hasAttributes = false;
    std::string_view control;
    m_ids.BeginLine();
    for (const dom::key_value_pair member : object) {
        if (member.key == kControlMember) {
            if (hasControl)
                return reader.Fail(member.key, "given more than once");
            if (member.value.get_string().get(control) != simdjson::SUCCESS)
                return reader.Fail(member.key, "the kind of a control record must be a text");
            hasControl = true;
            continue;
        }
        if (member.key == kTimeMember) {
            if (!ReadTime(line, member.value, error))
                return false;
            continue;
        }
        std::int32_t id = 0;
        if (!m_ids.Lookup(member.key, id))
            return reader.Fail(member.key, member.key.empty() ? "an attribute name cannot be empty"
                                                              : "an attribute name cannot hold a NUL character");
        hasAttributes = true;
        // A name no listener reads: its value is neither checked nor stored.
        if (id == CAttributeIdLookup::kPassedOver)
            continue;
        if (!reader.Read(member.key, id, member.value))
            return false;
    }

    if (hasControl && !m_time.empty()) {
        error = "only a message takes \"@ts\"";
        return false;
    }
    if (!hasControl) {
        kind = ERecordKind::kMessage;
    } else if (control == kInitializeRecord) {
        kind = ERecordKind::kInitialize;
    } else if (control == kResetRecord) {
        if (hasAttributes) {
            error = "a reset record takes no attributes";
            return false;
        }
        kind = ERecordKind::kReset;
    } else {
        error = "unknown control record " + JsonString(control);
        return false;
    }
    return true;
}

CRecordParser::CRecordParser(IQelSchemaAccessor2& schema, CArrayAttributes& arrays, const CLineReader* reader,
                             INameFilter* filter)
    : m_pImpl(std::make_unique<CImpl>(schema, arrays, reader, filter))
{
}

CRecordParser::CRecordParser(const CRecordParser& leader, const CArrayAttributes& arrays)
    : m_pImpl(std::make_unique<CImpl>(*leader.m_pImpl, arrays))
{
}

CRecordParser::~CRecordParser() = default;

bool CRecordParser::Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error)
{
    return m_pImpl->Parse(line, state, kind, error);
}

std::string_view CRecordParser::Time() const { return m_pImpl->Time(); }
