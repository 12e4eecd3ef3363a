// A growable text buffer whose appends are inline: output is built from many
// small pieces, and std::string's append is an out-of-line call.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "ShortCopy.h"

class CTextBuffer {
public:
    explicit CTextBuffer(std::size_t capacity = kInitialCapacity);

    void Append(const char* data, std::size_t size)
    {
        if (size > m_capacity - m_size)
            Grow(size);
        std::memcpy(m_pData.get() + m_size, data, size);
        m_size += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    // Append for a piece that is usually short (a key, a number's digits), copied by CopyShort.
    void AppendShort(std::string_view text)
    {
        if (text.size() > m_capacity - m_size)
            Grow(text.size());
        CopyShort(m_pData.get() + m_size, text.data(), text.size());
        m_size += text.size();
    }
    void Push(char c)
    {
        if (m_size == m_capacity)
            Grow(1);
        m_pData[m_size++] = c;
    }
    // Appends what `write` puts at the end, at most `most` bytes: it is given where to
    // start and returns where it stopped. Numbers are printed in place this way.
    template <typename Write> void AppendWritten(std::size_t most, Write&& write)
    {
        if (most > m_capacity - m_size)
            Grow(most);
        char* const start = m_pData.get() + m_size;
        m_size += static_cast<std::size_t>(write(start) - start);
    }

    // Room for `capacity` bytes in all, so that appends up to it never allocate.
    void Reserve(std::size_t capacity)
    {
        if (capacity > m_capacity)
            Grow(capacity - m_size);
    }

    std::string_view View() const { return {m_pData.get(), m_size}; }
    std::size_t Size() const { return m_size; }
    void Clear() { m_size = 0; }

private:
    static constexpr std::size_t kInitialCapacity = 256;

    // Makes room for `needed` more bytes.
    void Grow(std::size_t needed);

    std::unique_ptr<char[]> m_pData;
    std::size_t m_capacity;
    std::size_t m_size = 0;
};
