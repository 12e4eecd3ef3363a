/*
 * Turns one line of a recording into the attributes of a data state and tells which kind of record
 * it was. Parse has simdjson read the whole line, then walks the members: ParseMember stores them,
 * using ParseElement for plain values and ParseTyped for those that name a kind. A helper that
 * fails sets the error through Fail and returns false, which its caller passes straight on, so a
 * refused line can leave the state partly filled. The simdjson parser is reused, and text views
 * taken from it hold only until the next line is parsed.
 */
#include "CRecordParser.h"

#include <simdjson.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CArrayAttributes.h"
#include "CAttributeIds.h"
#include "CDataState.h"
#include "CLineReader.h"
#include "JsonText.h"
#include "QelRetValAccess.h"
#include "ValueKinds.h"

// simdjson's DOM parser, not its on-demand one: a recording line is read whole,
// and the DOM parser validates it in one pass and then hands out its values from
// a tape, which measured markedly faster here for many short documents.
namespace dom = simdjson::dom;

// simdjson may read this many bytes past the end of its input. Parse does not let it make a padded
// copy, so every line passed in needs that much readable memory behind it.
static_assert(CLineReader::kLinePadding >= simdjson::SIMDJSON_PADDING, "lines carry the parser's padding");

namespace {

constexpr std::string_view kControlMember = "@";
constexpr std::string_view kStatusMember = "status";
constexpr std::string_view kInitializeRecord = "initialize";
constexpr std::string_view kResetRecord = "reset";
constexpr std::size_t kInitialParserCapacity = std::size_t{64} << 10;

bool IsBlankOrComment(std::string_view line)
{
    for (const char c : line) {
        // The first character that is not a blank decides: "  # note" is a comment, while a #
        // further on is left to the JSON parser.
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        return c == '#';
    }
    return true;
}

std::string OutOfRange(const CValueKind& kind) { return "out of range for " + std::string(kind.m_name); }

// Dotted-quad text, each part 0 to 255 without leading zeros; the first part is most significant.
bool ParseIpv4(std::string_view text, std::uint32_t& address)
{
    constexpr int kParts = 4;
    // Built up part by part, so after a failure it holds only the parts read so far; callers use
    // it only when the result is true.
    address = 0;
    std::size_t position = 0;
    for (int part = 0; part < kParts; ++part) {
        if (part > 0 && (position >= text.size() || text[position++] != '.'))
            return false;
        const std::size_t start = position;
        std::uint32_t value = 0;
        // At most three digits are taken, so the value cannot exceed 999. A fourth digit then
        // stands where a dot or the end must be, and the text is refused there.
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && position - start < 3)
            value = value * 10 + static_cast<std::uint32_t>(text[position++] - '0');
        const std::size_t digits = position - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0'))
            return false;
        address = (address << 8) | value;
    }
    return position == text.size();
}

// The bits a value of an integer kind occupies.
std::uint64_t KindMask(const CValueKind& kind) { return kind.m_min < 0 ? (kind.m_max << 1) | 1 : kind.m_max; }

} // namespace

struct CRecordParser::CImpl {
    CImpl(IQelSchemaAccessor2& schema, CArrayAttributes& arrays) : m_arrays(arrays), m_ids(schema) {}

    bool Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error);

private:
    // Grows the parser's buffers in large steps, not to each new longest line.
    simdjson::error_code Reserve(std::size_t length);
    // Sets the error about the attribute being parsed.
    bool Fail(std::string_view what);

    bool ParseMember(std::int32_t id, dom::element value);
    // A scalar or typed value; `present` is false for null.
    bool ParseElement(dom::element value, QelRetVal& record, bool& present);
    bool ParseTyped(dom::object object, QelRetVal& record);
    bool ParseKindValue(const CValueKind& kind, dom::element value, QelRetVal& record);
    bool ParseInteger(const CValueKind& kind, dom::element value, QelRetVal& record);

    CArrayAttributes& m_arrays;
    CAttributeIds m_ids;
    dom::parser m_parser;
    // This pointer and the error's are set anew by Parse and point at its caller's objects, so the
    // helpers may use them only while Parse runs.
    CDataState* m_pState = nullptr;
    std::string* m_pError = nullptr;
    std::string_view m_attribute; // the member being parsed
};

simdjson::error_code CRecordParser::CImpl::Reserve(std::size_t length)
{
    if (length <= m_parser.capacity())
        return simdjson::SUCCESS;
    // The largest of the three wins: a first line of 200 bytes reserves 65536, and a later one of
    // 70000 bytes doubles that to 131072.
    return m_parser.allocate(std::max({length, 2 * m_parser.capacity(), kInitialParserCapacity}));
}

bool CRecordParser::CImpl::Fail(std::string_view what)
{
    *m_pError = "attribute " + JsonString(m_attribute) + ": ";
    m_pError->append(what);
    return false;
}

bool CRecordParser::CImpl::Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error)
{
    // Cleared before anything can fail, so neither a comment nor a bad line leaves the previous
    // record's attributes behind.
    state.Clear();
    kind = ERecordKind::kNone;
    if (IsBlankOrComment(line))
        return true;
    m_pState = &state;
    m_pError = &error;

    dom::element document;
    dom::object object;
    simdjson::error_code code = Reserve(line.size());
    if (code == simdjson::SUCCESS)
        code = m_parser.parse(line.data(), line.size(), false).get(document);
    if (code != simdjson::SUCCESS) {
        error = std::string("not valid JSON (") + simdjson::error_message(code) + ")";
        return false;
    }
    if (document.get_object().get(object) != simdjson::SUCCESS) {
        error = "not a JSON object";
        return false;
    }

    // The control member may stand anywhere in the object, so its meaning is settled only after
    // the loop, when it is also known whether there were attributes.
    bool hasControl = false;
    bool hasAttributes = false;
    std::string_view control;
    m_ids.BeginLine();
    for (const dom::key_value_pair member : object) {
        m_attribute = member.key;
        if (member.key == kControlMember) {
            if (hasControl)
                return Fail("given more than once");
            if (member.value.get_string().get(control) != simdjson::SUCCESS)
                return Fail("the kind of a control record must be a text");
            hasControl = true;
            continue;
        }
        std::int32_t id = 0;
        if (!m_ids.Lookup(member.key, id))
            return Fail(member.key.empty() ? "an attribute name cannot be empty"
                                           : "an attribute name cannot hold a NUL character");
        hasAttributes = true;
        if (!ParseMember(id, member.value))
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

bool CRecordParser::CImpl::ParseMember(std::int32_t id, dom::element value)
{
    // simdjson hands out repeated keys one by one, so a second value for an attribute is noticed
    // by the elements already stored for it.
    if (m_pState->ElementCount(id) != 0)
        return Fail("given more than once");
    QelRetVal record;
    bool present = false;
    if (!value.is_array()) {
        if (!ParseElement(value, record, present))
            return false;
        // A null leaves the attribute out of the message.
        if (present)
            m_pState->Put(id, 0, std::move(record));
        return true;
    }
    // Marked before its elements are read, so that an array of one element or none is also known
    // as an array; the element count alone could not tell.
    m_arrays.Mark(id);
    std::int32_t index = 0;
    for (const dom::element element : dom::array(value)) {
        // A null element stays in its place as an absent record.
        if (!ParseElement(element, record, present))
            return false;
        if (!m_pState->Put(id, index, std::move(record)))
            return Fail("an array holds at most " + std::to_string(kQelMaxElementIndex + 1) + " elements");
        // Put was given the record by move, and ParseElement leaves the record alone for a null.
        // Without a fresh one, the null in [5, null] would store whatever the move left behind.
        record = QelRetVal();
        ++index;
    }
    return true;
}

bool CRecordParser::CImpl::ParseElement(dom::element value, QelRetVal& record, bool& present)
{
    present = true;
    switch (value.type()) {
    case dom::element_type::INT64: {
        // The smallest signed kind that fits is chosen, down to 32 bits: 5 becomes i32 and
        // 3000000000 becomes i64.
        const std::int64_t integer = value.get_int64().value_unsafe();
        if (integer >= INT32_MIN && integer <= INT32_MAX)
            record = QelMakeI32(static_cast<std::int32_t>(integer));
        else
            record = QelMakeI64(integer);
        return true;
    }
    // simdjson uses this type only for integers above the signed 64-bit range, from
    // 9223372036854775808 on.
    case dom::element_type::UINT64:
        record = QelMakeU64(value.get_uint64().value_unsafe());
        return true;
    case dom::element_type::DOUBLE:
        record = QelRetValAccess::MakeDouble(value.get_double().value_unsafe());
        return true;
    case dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        record = QelRetValAccess::MakeText(text.data(), text.size());
        return true;
    }
    case dom::element_type::BOOL:
        record = QelMakeU8(value.get_bool().value_unsafe() ? 1 : 0);
        return true;
    case dom::element_type::NULL_VALUE:
        present = false;
        return true;
    case dom::element_type::OBJECT:
        return ParseTyped(value.get_object().value_unsafe(), record);
    case dom::element_type::ARRAY:
        break;
    }
    // Only an array inside an array gets here, since ParseMember takes the outer one apart itself.
    return Fail("an array cannot hold arrays");
}

bool CRecordParser::CImpl::ParseTyped(dom::object object, QelRetVal& record)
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
        // Status is handled before this, so any second member is a second kind: {"u8": 1, "u16":
        // 1} is refused, even when both name the same one.
        if (kind != nullptr)
            return Fail("a typed value holds one kind");
        kind = named;
        if (!ParseKindValue(*kind, member.value, record))
            return false;
    }
    if (kind == nullptr)
        return Fail("a typed value needs a kind");
    // Set last, because the status may stand before the kind and ParseKindValue replaces the whole
    // record.
    record.status = static_cast<std::int32_t>(status);
    return true;
}

bool CRecordParser::CImpl::ParseKindValue(const CValueKind& kind, dom::element value, QelRetVal& record)
{
    switch (kind.m_class) {
    case EValueClass::kInteger:
        return ParseInteger(kind, value, record);
    case EValueClass::kFloat: {
        double number = 0;
        // get_double takes JSON integers too, so {"f64": 5} is accepted as well as 5.0.
        if (value.get_double().get(number) != simdjson::SUCCESS)
            return Fail(std::string(kind.m_name) + " needs a number");
        if (kind.m_typeCode == kQelTypeDouble) {
            record = QelRetValAccess::MakeDouble(number);
        } else {
            // Converting a double beyond the range of float is undefined in C++, so 1e39 is
            // refused before the cast. A value within the range may still lose precision.
            if (std::fabs(number) > FLT_MAX)
                return Fail(OutOfRange(kind));
            record = QelRetValAccess::MakeFloat(static_cast<float>(number));
        }
        return true;
    }
    case EValueClass::kText:
    case EValueClass::kAddress:
        break;
    }
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return Fail(std::string(kind.m_name) + " needs a text");
    if (kind.m_class == EValueClass::kText) {
        record = QelRetValAccess::MakeText(text.data(), text.size());
        return true;
    }
    std::uint32_t address = 0;
    if (!ParseIpv4(text, address))
        return Fail("bad IPv4 address " + JsonString(text));
    record = QelRetValAccess::MakeNumeric(kind.m_typeCode, address);
    return true;
}

bool CRecordParser::CImpl::ParseInteger(const CValueKind& kind, dom::element value, QelRetVal& record)
{
    std::uint64_t bits = 0;
    bool inRange = false;
    switch (value.type()) {
    case dom::element_type::INT64: {
        const std::int64_t integer = value.get_int64().value_unsafe();
        // The sign picks the limit, since a negative integer turned unsigned would look huge. For
        // u8, -1 fails against the minimum 0 and 256 against the maximum 255.
        inRange = integer < 0 ? integer >= kind.m_min : static_cast<std::uint64_t>(integer) <= kind.m_max;
        bits = static_cast<std::uint64_t>(integer);
        break;
    }
    case dom::element_type::UINT64:
        bits = value.get_uint64().value_unsafe();
        inRange = bits <= kind.m_max;
        break;
    default:
        // A number with a fraction or exponent ends here even when it is whole: {"u8": 5.0} is
        // refused, and so is the text "5".
        return Fail(std::string(kind.m_name) + " needs an integer");
    }
    if (!inRange)
        return Fail(OutOfRange(kind));
    // A negative integer was widened to 64 bits, and the mask cuts the sign bits above the kind's
    // width. For i16 the mask is 32767 * 2 + 1 = 65535, so -2 is kept as 0xFFFE.
    record = QelRetValAccess::MakeNumeric(kind.m_typeCode, bits & KindMask(kind));
    return true;
}

CRecordParser::CRecordParser(IQelSchemaAccessor2& schema, CArrayAttributes& arrays)
    : m_pImpl(std::make_unique<CImpl>(schema, arrays))
{
}

// Defined here, where CImpl is complete, because unique_ptr needs the full type to delete it.
CRecordParser::~CRecordParser() = default;

bool CRecordParser::Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error)
{
    return m_pImpl->Parse(line, state, kind, error);
}
