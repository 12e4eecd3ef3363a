#include "input/CDocumentStream.h"

#include <simdjson.h>

#include <cstdint>

#include "input/CLineReader.h"

namespace dom = simdjson::dom;

static_assert(CLineReader::kLinePadding >= simdjson::SIMDJSON_PADDING, "lines carry the parser's padding");

namespace {

constexpr std::uintptr_t kLongestEndOfLine = 2; // "\r\n"

bool IsJsonSpace(std::string_view text)
{
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

} // namespace

struct CDocumentStream::CImpl {
    explicit CImpl(const CLineReader& reader) : m_reader(reader)
    {
#ifdef SIMDJSON_THREADS_ENABLED
        // One core: no second thread finding the next batch's structure.
        m_parser.threaded = false;
#endif
    }

    bool Next(std::string_view line, dom::element& document);

private:
    enum class EState {
        kIdle,    // no stream yet over the reader's bytes
        kActive,  // the stream's current document was handed out last
        kBlocked, // a line was not its document: lines are parsed alone until the bytes move
    };

    // Starts a stream at `line` over the lines ahead of it.
    bool Start(std::string_view line);
    // Whether the stream's current document is exactly the JSON text of `line`, with
    // nothing but white space between it and the document before (a comment line
    // between them, say, is text the stream parsed as JSON).
    bool IsLine(std::string_view line) const;

    const CLineReader& m_reader;
    dom::parser m_parser;
    dom::document_stream m_stream;
    dom::document_stream::iterator m_current;
    const char* m_pStart = nullptr;     // of the stream's bytes
    const char* m_pLastEnd = nullptr;   // of the document handed out last, or the stream's start
    std::uint64_t m_moves = UINT64_MAX; // the reader's, when the stream started
    EState m_state = EState::kIdle;
};

bool CDocumentStream::CImpl::Start(std::string_view line)
{
    // The lines ahead follow `line` and its end of line in the reader's buffer.
    const std::string_view ahead = m_reader.LinesAhead();
    const auto lineEnd = reinterpret_cast<std::uintptr_t>(line.data() + line.size());
    const auto aheadStart = reinterpret_cast<std::uintptr_t>(ahead.data());
    if (ahead.empty() || aheadStart < lineEnd || aheadStart - lineEnd > kLongestEndOfLine)
        return false;
    // This simdjson takes the byte just past a stream, and the first byte of each
    // batch after the first, for a token of the document before them, so that an
    // invalid document may parse. The stream therefore stops short of its last
    // newline, and is one batch.
    m_pStart = m_pLastEnd = line.data();
    const auto length = static_cast<std::size_t>(ahead.data() + ahead.size() - 1 - m_pStart);
    if (m_parser.parse_many(m_pStart, length, length).get(m_stream) != simdjson::SUCCESS)
        return false;
    m_current = m_stream.begin();
    return true;
}

bool CDocumentStream::CImpl::IsLine(std::string_view line) const
{
    const char* start = m_pStart + m_current.current_index();
    if (start < line.data())
        return false;
    const std::size_t length = m_current.source().size();
    const auto before = static_cast<std::size_t>(start - line.data());
    if (before + length > line.size())
        return false;
    const std::string_view gap(m_pLastEnd, static_cast<std::size_t>(start - m_pLastEnd));
    return IsJsonSpace(gap) && IsJsonSpace(line.substr(before + length));
}

bool CDocumentStream::CImpl::Next(std::string_view line, dom::element& document)
{
    if (m_reader.Moves() != m_moves) {
        m_moves = m_reader.Moves();
        m_state = EState::kIdle;
    }
    switch (m_state) {
    case EState::kBlocked:
        return false;
    case EState::kActive:
        ++m_current;
        // A stream that ran out ends; the next line may start another.
        if (m_current != m_stream.end())
            break;
        m_state = EState::kIdle;
        [[fallthrough]];
    case EState::kIdle:
        if (!Start(line)) {
            m_state = EState::kBlocked;
            return false;
        }
        m_state = EState::kActive;
        break;
    }
    if (m_current != m_stream.end() && (*m_current).get(document) == simdjson::SUCCESS && document.is_object() &&
        IsLine(line)) {
        m_pLastEnd = m_pStart + m_current.current_index() + m_current.source().size();
        return true;
    }
    m_state = EState::kBlocked;
    return false;
}

CDocumentStream::CDocumentStream(const CLineReader& reader) : m_pImpl(std::make_unique<CImpl>(reader)) {}

CDocumentStream::~CDocumentStream() = default;

bool CDocumentStream::Next(std::string_view line, dom::element& document) { return m_pImpl->Next(line, document); }
