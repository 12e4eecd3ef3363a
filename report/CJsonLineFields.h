// One record's fields spelt as a JSON object straight into a line buffer:
// {"name": value, ...}. CJsonRecordLine writes every record through it behind
// IRecordFields; the hot writers (messages, tunnels, traffic) call it directly
// when the sink writes JSON Lines, so that a field costs no virtual call and its
// name's length is known where it is written. Both give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CTextBuffer.h"
#include "DecimalDigits.h"
#include "IReportSink.h"

class CJsonLineFields : public CDecimalFields<CJsonLineFields> {
public:
    // Records are spelt at the end of `line`, which outlives the fields.
    explicit CJsonLineFields(CTextBuffer& line) : m_pLine(&line) {}

    void Start()
    {
        m_pLine->Push('{');
        m_bFirst = true;
    }
    void Finish() { m_pLine->Append("}\n"); }

    void Null(std::string_view name)
    {
        constexpr std::string_view kNull = "null";
        Field(name, kNull.size(), [kNull](char* at) {
            std::memcpy(at, kNull.data(), kNull.size());
            return at + kNull.size();
        });
    }
    void Integer(std::string_view name, std::int64_t value)
    {
        Field(name, kJsonIntegerBytes, [value](char* at) { return WriteJsonInteger(at, value); });
    }
    // A text of the report's own making: nothing in it needs escaping.
    void Word(std::string_view name, std::string_view value)
    {
        Field(name, value.size() + 2, [value](char* at) { return WriteQuotedWord(at, value); });
    }
    // An integer as a JSON string of its digits, as IRecordFields gives an ID (a word of its digits).
    // Record after record gives the same session's ID: the latest one's spelling is kept.
    void QuotedInteger(std::string_view name, std::int64_t value)
    {
        if (m_quotedJson.Size() == 0 || value != m_quoted)
            SpellQuoted(value);
        Spelt(name, m_quotedJson.View());
    }
    void Decimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals)
    {
        constexpr std::int64_t kPerSecond = 1000000;
        if (decimals != kMicrosecondDecimals || scaled < 0) {
            OtherDecimal(name, scaled, decimals);
            return;
        }
        // Times: record after record in the same second, whose digits are written once.
        const std::int64_t second = scaled / kPerSecond;
        if (second != m_second || m_secondDigits.Size() == 0)
            SpellSecond(second);
        const std::string_view digits = m_secondDigits.View();
        Field(name, digits.size() + kMicrosecondDecimals, [&](char* at) {
            CopyShort(at, digits.data(), digits.size());
            return WriteFixedDigits(at + digits.size(), static_cast<std::uint32_t>(scaled % kPerSecond),
                                    kMicrosecondDecimals);
        });
    }
    void Text(std::string_view name, std::string_view value);
    // A text that record after record repeats (the input's name): its JSON spelling is kept.
    void RepeatedText(std::string_view name, std::string_view value)
    {
        if (m_repeatedJson.Size() == 0 || value != m_strRepeated)
            SpellRepeated(value);
        Spelt(name, m_repeatedJson.View());
    }
    void Texts(std::string_view name, const std::vector<std::string>& values);
    void Integers(std::string_view name, const std::vector<std::int64_t>& values);
    void TextCounts(std::string_view name, const TTextCounts& counts);
    void IntegerCounts(std::string_view name, const std::map<std::int64_t, std::uint64_t>& counts);
    void DirectionCounts(std::string_view name, const TDirectionCounts& counts);

private:
    // What a field's name adds to it: `, "` and `": `.
    static constexpr std::size_t kNameBytes = 6;

    static char* WriteQuotedWord(char* at, std::string_view word)
    {
        *at++ = '"';
        CopyShort(at, word.data(), word.size());
        at += word.size();
        *at++ = '"';
        return at;
    }
    // `, "name": ` (no comma before the first field) at `at`; where it ends. Field names are
    // the report's own plain words: nothing in them needs escaping.
    char* WriteName(char* at, std::string_view name)
    {
        if (!m_bFirst) {
            *at++ = ',';
            *at++ = ' ';
        }
        m_bFirst = false;
        at = WriteQuotedWord(at, name);
        *at++ = ':';
        *at++ = ' ';
        return at;
    }
    // The field's name and then what `value` writes, at most `most` bytes, in one reservation.
    template <typename Value> void Field(std::string_view name, std::size_t most, Value&& value)
    {
        m_pLine->AppendWritten(name.size() + kNameBytes + most, [&](char* at) { return value(WriteName(at, name)); });
    }
    // A field whose value is spelt already.
    void Spelt(std::string_view name, std::string_view json)
    {
        Field(name, json.size(), [json](char* at) {
            CopyShort(at, json.data(), json.size());
            return at + json.size();
        });
    }
    void Name(std::string_view name)
    {
        Field(name, 0, [](char* at) { return at; });
    }
    void SpellRepeated(std::string_view value);
    void SpellSecond(std::int64_t second);
    void SpellQuoted(std::int64_t value);
    // A decimal other than a time's: any sign, any number of decimals.
    void OtherDecimal(std::string_view name, std::int64_t scaled, std::uint8_t decimals);
    void AppendTextCounts(const TTextCounts& counts);

    CTextBuffer* m_pLine;
    bool m_bFirst = true;
    std::int64_t m_second = 0;  // the second of the latest time,
    CTextBuffer m_secondDigits; // and its digits and point
    std::string m_strRepeated;  // the latest repeated text,
    CTextBuffer m_repeatedJson; // and its JSON spelling
    std::int64_t m_quoted = 0;  // the latest quoted integer,
    CTextBuffer m_quotedJson;   // and its JSON spelling
};
