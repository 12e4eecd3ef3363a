// The parse floor of recording replay: read a recording in blocks as qelhost
// does and parse its lines as one simdjson document stream per block, nothing else.
#include <fcntl.h>
#include <simdjson.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace dom = simdjson::dom;

namespace {

// Parses the lines in [start, end) as one stream, counting documents and their
// members; false for a line that is not a JSON object.
bool ParseLines(dom::parser& parser, const char* start, const char* end, std::uint64_t& documents,
                std::uint64_t& members)
{
    if (start == end)
        return true;
    const auto length = static_cast<std::size_t>(end - start);
    dom::document_stream stream;
    if (parser.parse_many(start, length, length).get(stream) != simdjson::SUCCESS)
        return false;
    for (auto document : stream) {
        dom::object object;
        if (document.get(object) != simdjson::SUCCESS)
            return false;
        ++documents;
        members += object.size();
    }
    return true;
}

// The complete lines of a block, each run of JSON lines as one stream; comment
// lines ("#" first) are skipped, as qelhost skips them.
bool ParseBlock(dom::parser& parser, const char* start, const char* end, std::uint64_t& documents,
                std::uint64_t& members)
{
    const char* run = start;
    for (const char* line = start; line < end;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        next = next == nullptr ? end : next + 1;
        if (*line == '#') {
            if (!ParseLines(parser, run, line, documents, members))
                return false;
            run = next;
        }
        line = next;
    }
    return ParseLines(parser, run, end, documents, members);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECORDING\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    constexpr std::size_t kBlock = std::size_t{1} << 20; // as qelhost's line reader
    const std::unique_ptr<char[]> buffer(new char[kBlock + simdjson::SIMDJSON_PADDING]);
    dom::parser parser;
#ifdef SIMDJSON_THREADS_ENABLED
    parser.threaded = false;
#endif
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t documents = 0;
    std::uint64_t members = 0;
    std::size_t pending = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get() + pending, kBlock - pending);
        if (got < 0) {
            std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        const std::size_t filled = pending + static_cast<std::size_t>(got);
        std::size_t complete = filled;
        while (got > 0 && complete > 0 && buffer[complete - 1] != '\n')
            --complete;
        if (complete == 0 && got > 0) {
            std::fprintf(stderr, "%s: a line longer than %zu bytes\n", argv[1], kBlock);
            return 1;
        }
        if (!ParseBlock(parser, buffer.get(), buffer.get() + complete, documents, members)) {
            std::fprintf(stderr, "%s: a line that is not a JSON object\n", argv[1]);
            return 1;
        }
        std::memmove(buffer.get(), buffer.get() + complete, filled - complete);
        pending = filled - complete;
        if (got == 0)
            break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    std::printf("{\"documents\": %llu, \"members\": %llu, \"seconds\": %.6f}\n",
                static_cast<unsigned long long>(documents), static_cast<unsigned long long>(members), seconds);
    return 0;
}
