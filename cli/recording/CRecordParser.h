// One line of a recording into the data state of a message or control record.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CArrayAttributes;
class CDataState;
class CLineReader;
class INameFilter;
class IQelSchemaAccessor2;

enum class ERecordKind {
    kNone,       // a blank or comment line
    kMessage,    // attributes of one message
    kInitialize, // {"@": "initialize", ...attributes...}
    kReset,      // {"@": "reset"}
};

class CRecordParser {
public:
    // Each line is parsed alone, as Parse is given it, so the reader the lines come
    // from is not needed; it may be given all the same. A filter is asked
    // about every distinct attribute name the first time a line holds it; the names it
    // does not keep are passed over.
    CRecordParser(IQelSchemaAccessor2& schema, CArrayAttributes& arrays, const CLineReader* reader = nullptr,
                  INameFilter* filter = nullptr);
    // A parser for another thread that follows `leader`: it takes attribute IDs only from the
    // names `leader` has met and arrays only of attributes already marked, and fails on any line
    // with others, which is then for `leader` to parse in input order, so that new names get
    // their IDs, the filter its questions and `arrays` its marks as they would from one parser.
    // Neither `leader` nor `arrays` may change while it parses.
    CRecordParser(const CRecordParser& leader, const CArrayAttributes& arrays);
    ~CRecordParser();
    CRecordParser(const CRecordParser&) = delete;
    CRecordParser& operator=(const CRecordParser&) = delete;

    // Clears `state` and fills it from `line`, which must be followed by
    // CLineReader::kLinePadding readable bytes. False with the reason for a
    // malformed line or an unknown control record.
    bool Parse(std::string_view line, CDataState& state, ERecordKind& kind, std::string& error);
    // The time the last message parsed gave in "@ts", as its number text; empty for none.
    // It lies in that line.
    std::string_view Time() const;

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};
