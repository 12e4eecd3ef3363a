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
#include "input/CLineReader.h"
#include "recording/CArrayAttributes.h"
#include "recording/CAttributeIdLookup.h"
#include "recording/ValueKinds.h"

// simdjson's on-demand parser: it finds a line's structure, and its values are
// read from the line's text as they are reached, with no tape of them in
// between, so a line costs its index of structural characters (4 bytes each)
// and the records kept of it. Refused lines are parsed once more by the DOM
// parser, so that what is wrong is named in its words, whichever part of the
// line it lies in.
namespace od = simdjson::ondemand;
namespace dom = simdjson::dom;

static_assert(CLineReader::kLinePadding >= simdjson::SIMDJSON_PADDING, "lines carry the parser's padding");

namespace {

constexpr std::string_view kControlMember = "@";
constexpr std::string_view kTimeMember = "@ts";
constexpr std::string_view kStatusMember = "status";
constexpr std::string_view kInitializeRecord = "initialize";
constexpr std::string_view kResetRecord = "reset";
constexpr std::size_t kInitialParserCapacity = std::size_t{64} << 10;
// A parser's buffers beyond this are given back once the lines are short again.
constexpr std::size_t kKeptParserCapacity = std::size_t{1} << 20;
// Arrays and objects inside one another, the line's object included, as deep as
// the DOM parser takes them (its default limit). The reader counts them itself;
// the on-demand parser, which counts the document as one more, is given room
// beyond (its checks in a debug build stop at its own limit).
constexpr std::size_t kMaxDepth = simdjson::DEFAULT_MAX_DEPTH;
constexpr std::size_t kParserDepth = kMaxDepth + 2;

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

// Whether the member name spelt from `raw` on (just after its opening quote) is
// `name`, spelt without escapes (a kind's name or "@ts", a few bytes): compared in
// line, which a call to memcmp would cost more than. A shorter name ends within the line, which
// is followed by its padding, so every byte compared can be read.
bool IsSpeltName(const char* raw, std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        if (raw[i] != name[i])
            return false;
    return raw[name.size()] == '"';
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

// Whether an integer lies in the range of an integer kind.
bool FitsKind(const CValueKind& kind, std::int64_t integer)
{
    return integer < 0 ? integer >= kind.m_min : static_cast<std::uint64_t>(integer) <= kind.m_max;
}

// The characters of the JSON text at `quote` (its opening quote) when it holds no
// escape, read in place, and what follows its closing quote; null for a text with
// escapes. The line's strings were checked whole before reading: it ends.
const char* SpeltText(const char* quote, std::string_view& characters)
{
    if (*quote != '"')
        return nullptr;
    const char* end = quote + 1;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end != '"')
        return nullptr;
    characters = std::string_view(quote + 1, static_cast<std::size_t>(end - quote - 1));
    return end + 1;
}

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
    std::string_view m_text; // in the line, the JSON parser or the reader, until the next line
    std::int32_t m_status = kQelStatusOk;
};

// The value an iteration step of simdjson gives, or what is wrong with it.
template <class T> simdjson::error_code Take(const simdjson::simdjson_result<T>& result, T& value)
{
    if (result.error() == simdjson::SUCCESS)
        value = result.value_unsafe();
    return result.error();
}

// The name of a member: as the line spells it when it holds no escape, which
// most names do, so that it need not be copied out unescaped.
simdjson::error_code NameOf(od::field& field, std::string_view& name)
{
    const char* const raw = field.key().raw();
    // The name's closing quote is the last quote before its value: only white
    // space and the colon lie between them.
    const char* quote = field.value().raw_json_token().data();
    while (*--quote != '"') {
    }
    const auto length = static_cast<std::size_t>(quote - raw);
    if (std::memchr(raw, '\\', length) == nullptr) {
        name = std::string_view(raw, length);
        return simdjson::SUCCESS;
    }
    return field.unescaped_key().get(name);
}

// Why reading a line stopped: what the line does wrong as a recording (the
// message is set), or what simdjson found wrong with its JSON.
struct CLineFault {
    simdjson::error_code m_json = simdjson::SUCCESS;
};

// Reads the attributes of one line into its data state. File-local, so that the
// compiler may fold the steps of every member's value into one another.
class CMemberReader {
public:
    // Arrays are marked in `marking`; without it (a follower's reader) only those `marked` already are read.
    CMemberReader(CDataState& state, CArrayAttributes* marking, const CArrayAttributes& marked, CKindHints& hints,
                  std::string& error, CLineFault& fault)
        : m_state(state), m_pMarking(marking), m_marked(marked), m_hints(hints), m_error(error), m_fault(fault)
    {
    }

    // A scalar, typed value or array of them for the attribute `id`, named `name` in the line.
    bool Read(std::string_view name, std::int32_t id, od::value value);
    // Reads a value of a name no listener reads to its end, checking its JSON only.
    // `depth` counts the arrays and objects around it.
    bool PassOver(od::value value, std::size_t depth);
    // Sets the error about the attribute named `name`.
    bool Fail(std::string_view name, std::string_view what);
    // Reads a null: a value that begins as one and is not one is JSON's fault.
    bool ReadNull(od::value value)
    {
        bool isNull = false;
        return Check(value.is_null().get(isNull)) && (isNull || Check(simdjson::N_ATOM_ERROR));
    }
    // Keeps what simdjson found wrong; false unless `code` is success.
    bool Check(simdjson::error_code code)
    {
        if (code == simdjson::SUCCESS)
            return true;
        m_fault.m_json = code;
        return false;
    }

private:
    bool Fail(std::string_view what) { return Fail(m_name, what); }
    // A scalar or typed value; a null leaves `value` absent.
    bool ReadElement(od::value element, CLineValue& value);
    bool ReadTyped(od::object object, CLineValue& value);
    // A typed value spelt exactly {"kind":INTEGER} or {"kind":"TEXT"} without escapes
    // or white space, of the hint's kind, read from its text at `text`; false for any
    // other, and for a value its kind refuses, which are read as JSON.
    bool ReadSpelt(const char* text, CLineValue& value);
    // The characters of a text kind's value, stored; false when the kind refuses them.
    bool StoreText(const CValueKind& kind, std::string_view text, CLineValue& value);
    bool ReadKindValue(const CValueKind& kind, od::value element, CLineValue& value);
    bool ReadInteger(const CValueKind& kind, od::value element, CLineValue& value);
    static void Assign(QelRetVal& element, const CLineValue& value);

    CDataState& m_state;
    CArrayAttributes* m_pMarking;
    const CArrayAttributes& m_marked;
    CKindHints& m_hints;
    const CValueKind** m_ppKind = nullptr; // the hint of the attribute being read
    std::string& m_error;
    CLineFault& m_fault;
    std::string_view m_name; // of the attribute being read
    std::string m_strBytes;  // a bytes value's characters, until it is stored
};

bool CMemberReader::Fail(std::string_view name, std::string_view what)
{
    m_error = "attribute " + JsonString(name) + ": ";
    m_error.append(what);
    return false;
}

bool CMemberReader::Read(std::string_view name, std::int32_t id, od::value value)
{
    m_name = name;
    m_ppKind = &m_hints.Of(id);
    if (m_state.ElementCount(id) != 0)
        return Fail("given more than once");
    od::json_type type{};
    if (!Check(value.type().get(type)))
        return false;
    if (type != od::json_type::array) {
        CLineValue element;
        if (!ReadElement(value, element))
            return false;
        // A null leaves the attribute out of the message.
        if (element.m_form != CLineValue::EForm::kAbsent)
            Assign(*m_state.PutElements(id, 1), element);
        return true;
    }
    if (m_pMarking != nullptr)
        m_pMarking->Mark(id);
    else if (!m_marked.IsMarked(id))
        return Fail("not known as an array yet");
    // The array's storage grows as its elements are read, by doubling, from room
    // for a typical array; it is the data state's, kept from message to message, so
    // growing seldom allocates. Elements past the most an array holds are still
    // read, so that whatever is wrong with one of them is what the error names.
    constexpr std::size_t kMostElements = static_cast<std::size_t>(kQelMaxElementIndex) + 1;
    constexpr std::size_t kFirstRoom = 32;
    od::array items;
    if (!Check(value.get_array().get(items)))
        return false;
    QelRetVal* elements = nullptr;
    std::size_t room = 0;
    std::size_t index = 0;
    for (auto item : items) {
        od::value itemValue;
        if (!Check(Take(item, itemValue)))
            return false;
        // A null element stays in its place as an absent record.
        CLineValue element;
        if (!ReadElement(itemValue, element))
            return false;
        if (index == kMostElements)
            return Fail("an array holds at most " + std::to_string(kMostElements) + " elements");
        if (index == room) {
            room = std::min(room == 0 ? kFirstRoom : 2 * room, kMostElements);
            elements = m_state.PutElements(id, room);
        }
        Assign(elements[index++], element);
    }
    // The elements read, without the room beyond them (an empty array holds none).
    if (index != 0)
        m_state.PutElements(id, index);
    return true;
}

bool CMemberReader::PassOver(od::value value, std::size_t depth)
{
    od::json_type type{};
    if (!Check(value.type().get(type)))
        return false;
    if ((type == od::json_type::array || type == od::json_type::object) && depth + 1 > kMaxDepth)
        return Check(simdjson::DEPTH_ERROR);
    switch (type) {
    case od::json_type::array: {
        od::array items;
        if (!Check(value.get_array().get(items)))
            return false;
        for (auto item : items) {
            od::value itemValue;
            if (!Check(Take(item, itemValue)) || !PassOver(itemValue, depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::object: {
        od::object object;
        if (!Check(value.get_object().get(object)))
            return false;
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (!Check(Take(member, field)) || !Check(NameOf(field, key)) || !PassOver(field.value(), depth + 1))
                return false;
        }
        return true;
    }
    case od::json_type::number: {
        od::number number;
        return Check(value.get_number().get(number));
    }
    case od::json_type::string: {
        std::string_view text;
        return Check(value.get_string().get(text));
    }
    case od::json_type::boolean: {
        bool flag = false;
        return Check(value.get_bool().get(flag));
    }
    case od::json_type::null:
        return ReadNull(value);
    }
    return Check(simdjson::TAPE_ERROR);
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

bool CMemberReader::ReadElement(od::value element, CLineValue& value)
{
    od::json_type type{};
    if (!Check(element.type().get(type)))
        return false;
    switch (type) {
    case od::json_type::number: {
        // get_number classifies a number as the DOM parser does: a signed 64-bit
        // integer when it fits, else unsigned, else a double.
        od::number number;
        if (!Check(element.get_number().get(number)))
            return false;
        switch (number.get_number_type()) {
        case od::number_type::signed_integer: {
            const std::int64_t integer = number.get_int64();
            if (integer >= INT32_MIN && integer <= INT32_MAX)
                value.SetNumeric(kQelTypeInt32, static_cast<std::uint32_t>(integer));
            else
                value.SetNumeric(kQelTypeInt64, static_cast<std::uint64_t>(integer));
            return true;
        }
        case od::number_type::unsigned_integer:
            value.SetNumeric(kQelTypeUInt64, number.get_uint64());
            return true;
        case od::number_type::floating_point_number:
            break;
        }
        value.SetDouble(number.get_double());
        return true;
    }
    case od::json_type::string: {
        // A text without escapes is read in place; taking it raw moves past it
        // without copying it out.
        std::string_view text;
        od::raw_json_string raw;
        if (SpeltText(element.raw_json_token().data(), text) != nullptr ? !Check(element.get_raw_json_string().get(raw))
                                                                        : !Check(element.get_string().get(text)))
            return false;
        value.SetText(text);
        return true;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (!Check(element.get_bool().get(flag)))
            return false;
        value.SetNumeric(kQelTypeUInt8, flag ? 1 : 0);
        return true;
    }
    case od::json_type::null:
        return ReadNull(element);
    case od::json_type::object: {
        // Left unread, a typed value read from its text is passed over by the
        // iteration it lies in.
        if (ReadSpelt(element.raw_json_token().data(), value))
            return true;
        od::object object;
        return Check(element.get_object().get(object)) && ReadTyped(object, value);
    }
    case od::json_type::array:
        break;
    }
    return Fail("an array cannot hold arrays");
}

bool CMemberReader::ReadSpelt(const char* text, CLineValue& value)
{
    // The text is valid JSON when it matches (the line's strings were checked whole
    // before reading), and a number matched is one as JSON spells it.
    const CValueKind* const kind = *m_ppKind;
    if (kind == nullptr || text[0] != '{' || text[1] != '"' || !IsSpeltName(text + 2, kind->m_name) ||
        text[kind->m_name.size() + 3] != ':')
        return false;
    const char* const spelt = text + kind->m_name.size() + 4;
    switch (kind->m_class) {
    case EValueClass::kInteger: {
        // At most 18 digits, which fit 64 bits; no leading zero, nothing after them.
        constexpr std::size_t kMostDigits = 18;
        const bool negative = *spelt == '-';
        const char* const digits = spelt + (negative ? 1 : 0);
        std::uint64_t magnitude = 0;
        std::size_t count = 0;
        for (; count <= kMostDigits && digits[count] >= '0' && digits[count] <= '9'; ++count)
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(digits[count] - '0');
        if (count == 0 || count > kMostDigits || (digits[0] == '0' && count > 1) || digits[count] != '}')
            return false;
        const std::int64_t integer =
            negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        if (!FitsKind(*kind, integer))
            return false;
        value.SetNumeric(kind->m_typeCode, static_cast<std::uint64_t>(integer) & KindMask(*kind));
        return true;
    }
    case EValueClass::kText:
    case EValueClass::kAddress:
    case EValueClass::kBytes: {
        std::string_view characters;
        const char* const end = SpeltText(spelt, characters);
        return end != nullptr && *end == '}' && StoreText(*kind, characters, value);
    }
    case EValueClass::kFloat:
        break;
    }
    return false;
}

bool CMemberReader::StoreText(const CValueKind& kind, std::string_view text, CLineValue& value)
{
    std::uint32_t address = 0;
    switch (kind.m_class) {
    case EValueClass::kText:
        value.SetText(text);
        return true;
    case EValueClass::kBytes:
        if (!ParseHex(text, m_strBytes))
            return false;
        value.SetText(m_strBytes);
        return true;
    case EValueClass::kAddress:
        if (!ParseIpv4(text, address))
            return false;
        value.SetNumeric(kind.m_typeCode, address);
        return true;
    case EValueClass::kInteger:
    case EValueClass::kFloat:
        break;
    }
    return false;
}

bool CMemberReader::ReadTyped(od::object object, CLineValue& value)
{
    // Most typed values are {"kind": value} with the kind the attribute's value
    // before named (every element of an array, and the attribute in the line
    // before, as a rule): that kind is taken without a lookup.
    const CValueKind* const hint = *m_ppKind;
    const CValueKind* kind = nullptr;
    std::int64_t status = kQelStatusOk;
    for (auto member : object) {
        od::field field;
        if (!Check(Take(member, field)))
            return false;
        const CValueKind* named = hint;
        if (hint == nullptr || !IsSpeltName(field.key().raw(), hint->m_name)) {
            std::string_view key;
            if (!Check(NameOf(field, key)))
                return false;
            if (key == kStatusMember) {
                if (field.value().get_int64().get(status) != simdjson::SUCCESS || status < INT32_MIN ||
                    status > INT32_MAX)
                    return Fail("a status must be a 32-bit integer");
                continue;
            }
            named = FindValueKind(key);
            if (named == nullptr)
                return Fail("unknown kind " + JsonString(key));
        }
        if (kind != nullptr)
            return Fail("a typed value holds one kind");
        kind = named;
        // Integers, the usual kind, are read straight away.
        if (!(kind->m_class == EValueClass::kInteger ? ReadInteger(*kind, field.value(), value)
                                                     : ReadKindValue(*kind, field.value(), value)))
            return false;
    }
    if (kind == nullptr)
        return Fail("a typed value needs a kind");
    *m_ppKind = kind;
    value.m_status = static_cast<std::int32_t>(status);
    return true;
}

bool CMemberReader::ReadKindValue(const CValueKind& kind, od::value element, CLineValue& value)
{
    switch (kind.m_class) {
    case EValueClass::kInteger:
        return ReadInteger(kind, element, value);
    case EValueClass::kFloat: {
        // Through get_number, so that an integer too large for 64 bits is refused,
        // as the DOM parser refuses it, not read as a double.
        od::number parsed;
        if (element.get_number().get(parsed) != simdjson::SUCCESS)
            return Fail(std::string(kind.m_name) + " needs a number");
        const double number = parsed.as_double();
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
    if (StoreText(kind, text, value))
        return true;
    return Fail(kind.m_class == EValueClass::kBytes ? "bytes needs an even number of hexadecimal digits"
                                                    : "bad IPv4 address " + JsonString(text));
}

bool CMemberReader::ReadInteger(const CValueKind& kind, od::value element, CLineValue& value)
{
    od::number number;
    if (element.get_number().get(number) != simdjson::SUCCESS)
        return Fail(std::string(kind.m_name) + " needs an integer");
    std::uint64_t bits = 0;
    bool inRange = false;
    switch (number.get_number_type()) {
    case od::number_type::signed_integer: {
        const std::int64_t integer = number.get_int64();
        inRange = FitsKind(kind, integer);
        bits = static_cast<std::uint64_t>(integer);
        break;
    }
    case od::number_type::unsigned_integer:
        bits = number.get_uint64();
        inRange = bits <= kind.m_max;
        break;
    case od::number_type::floating_point_number:
        return Fail(std::string(kind.m_name) + " needs an integer");
    }
    if (!inRange)
        return Fail(OutOfRange(kind));
    value.SetNumeric(kind.m_typeCode, bits & KindMask(kind));
    return true;
}

// The end of `text` without its JSON white space.
std::string_view WithoutTrailingSpace(std::string_view text)
{
    while (!text.empty() && IsJsonSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

struct CRecordParser::CImpl {
    CImpl(IQelSchemaAccessor2& schema, CArrayAttributes& arrays, INameFilter* filter)
        : m_pMarking(&arrays), m_marked(arrays), m_ids(schema, filter)
    {
    }
    // A follower's arrays are only read (see CMemberReader).
    CImpl(const CImpl& leader, const CArrayAttributes& arrays)
        : m_pMarking(nullptr), m_marked(arrays), m_ids(&leader.m_ids)
    {
    }

    bool Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error);
    std::string_view Time() const { return m_time; }

private:
    // Reads the line's members in order; false with the error or the fault.
    bool ReadLine(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error, CLineFault& fault);
    // The "@ts" member's number text, checked; `rawName` is its name as the line spells it.
    bool ReadTime(const char* rawName, od::value value, std::string& error, CLineFault& fault);
    // What is wrong with a line that reading stopped at. A line that is not valid
    // JSON as a whole is refused as such, whatever came before the fault (the
    // reading is lazy: a member's fault may precede the JSON fault after it), and
    // in the DOM parser's words.
    void NameFault(std::string_view line, const CLineFault& fault, std::string& error);

    // Grows the parser's buffers in large steps, not to each new longest line, and
    // gives back those a long line took once the lines are short again.
    simdjson::error_code Reserve(std::size_t length);

    CArrayAttributes* m_pMarking; // null for a follower
    const CArrayAttributes& m_marked;
    CAttributeIdLookup m_ids;
    CKindHints m_hints;
    od::parser m_parser;
    dom::parser m_checker;   // of refused lines
    std::string_view m_time; // of the last message, in its line
};

bool CRecordParser::CImpl::ReadTime(const char* rawName, od::value value, std::string& error, CLineFault& fault)
{
    if (!m_time.empty()) {
        error = "\"@ts\" given more than once";
        return false;
    }
    od::json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS)
        type = od::json_type::null;
    if (type == od::json_type::number) {
        if (!IsSpeltName(rawName, kTimeMember)) {
            error = "\"@ts\" must be spelt without escapes";
            return false;
        }
        // The token runs to the next structural character, white space included.
        const std::string_view text = value.raw_json_token();
        od::number number;
        const simdjson::error_code code = value.get_number().get(number);
        if (code != simdjson::SUCCESS) {
            fault.m_json = code;
            return false;
        }
        m_time = WithoutTrailingSpace(text);
    }
    if (!IsEpochTimeText(m_time)) {
        error = "\"@ts\" must be seconds since the epoch with at most 9 decimals, as 1700000000.123456";
        return false;
    }
    return true;
}

simdjson::error_code CRecordParser::CImpl::Reserve(std::size_t length)
{
    const std::size_t capacity = m_parser.capacity();
    if (length <= capacity && (capacity <= kKeptParserCapacity || length > kKeptParserCapacity))
        return simdjson::SUCCESS;
    if (length <= kKeptParserCapacity)
        return m_parser.allocate(std::max(length, kInitialParserCapacity), kParserDepth);
    return m_parser.allocate(std::max({length, 2 * capacity, kInitialParserCapacity}), kParserDepth);
}

void CRecordParser::CImpl::NameFault(std::string_view line, const CLineFault& fault, std::string& error)
{
    simdjson::error_code code = m_checker.parse(line.data(), line.size(), false).error();
    // Its buffers, grown to the line, are not kept after a long one.
    if (m_checker.capacity() > kKeptParserCapacity)
        m_checker = dom::parser();
    if (code == simdjson::SUCCESS)
        code = fault.m_json;
    if (code != simdjson::SUCCESS)
        error = std::string("not valid JSON (") + simdjson::error_message(code) + ")";
}

bool CRecordParser::CImpl::Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error)
{
    state.Clear();
    kind = ERecordKind::kNone;
    m_time = {};
    if (IsBlankOrComment(line))
        return true;
    CLineFault fault;
    if (ReadLine(line, state, kind, error, fault))
        return true;
    kind = ERecordKind::kNone;
    m_time = {};
    NameFault(line, fault, error);
    return false;
}

bool CRecordParser::CImpl::ReadLine(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error,
                                    CLineFault& fault)
{
    CMemberReader reader(state, m_pMarking, m_marked, m_hints, error, fault);
    od::document document;
    if (!reader.Check(Reserve(line.size())) ||
        !reader.Check(
            m_parser.iterate(line.data(), line.size(), line.size() + CLineReader::kLinePadding).get(document)))
        return false;
    od::object object;
    if (document.get_object().get(object) != simdjson::SUCCESS) {
        error = "not a JSON object";
        return false;
    }

    bool hasControl = false;
    bool hasAttributes = false;
    std::string_view control;
    m_ids.BeginLine();
    for (auto member : object) {
        od::field field;
        if (!reader.Check(Take(member, field)))
            return false;
        // The name as the line spells it, before it is unescaped.
        const char* const rawName = field.key().raw();
        std::string_view name;
        if (!reader.Check(NameOf(field, name)))
            return false;
        if (name == kControlMember) {
            if (hasControl)
                return reader.Fail(name, "given more than once");
            if (field.value().get_string().get(control) != simdjson::SUCCESS)
                return reader.Fail(name, "the kind of a control record must be a text");
            hasControl = true;
            continue;
        }
        if (name == kTimeMember) {
            if (!ReadTime(rawName, field.value(), error, fault))
                return false;
            continue;
        }
        std::int32_t id = 0;
        if (!m_ids.Lookup(name, id))
            return reader.Fail(name, name.empty() ? "an attribute name cannot be empty"
                                                  : "an attribute name cannot hold a NUL character");
        hasAttributes = true;
        // A name no listener reads: its value is checked as JSON only, and not stored.
        if (id == CAttributeIdLookup::kPassedOver) {
            if (!reader.PassOver(field.value(), 1))
                return false;
            continue;
        }
        if (!reader.Read(name, id, field.value()))
            return false;
    }
    // Nothing may follow the object: the document has no structural character left.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return reader.Check(simdjson::TRAILING_CONTENT);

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

CRecordParser::CRecordParser(IQelSchemaAccessor2& schema, CArrayAttributes& arrays, const CLineReader*,
                             INameFilter* filter)
    : m_pImpl(std::make_unique<CImpl>(schema, arrays, filter))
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
