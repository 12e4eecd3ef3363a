// The JSON documents of the lines a reader holds, parsed as one stream: simdjson
// finds the structure of many short documents faster in one pass than one by
// one. A document is handed out only when it is exactly the JSON text of the
// line asked about; for any other line, and for every line after it until the
// reader moves its bytes, the caller parses the line alone, so that whatever is
// wrong is found and named for its own line.
#pragma once

#include <memory>
#include <string_view>

namespace simdjson::dom {
class element;
}

class CLineReader;

class CDocumentStream {
public:
    explicit CDocumentStream(const CLineReader& reader);
    ~CDocumentStream();
    CDocumentStream(const CDocumentStream&) = delete;
    CDocumentStream& operator=(const CDocumentStream&) = delete;

    // The object that `line`, the line the reader handed out last, holds; false
    // when the line is to be parsed alone. The document lasts until the next call.
    bool Next(std::string_view line, simdjson::dom::element& document);

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};
