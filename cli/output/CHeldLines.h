// What the message lines of a block need, held by the thread that runs the listeners so
// that other threads can format the lines: each message's number and the text of its place,
// and each of its members' key and values, copied out of the data state into one stream of bytes,
// each value as its kind and as many bytes as the kind has (a 16-bit value takes three),
// so that little more moves between the cores than the lines themselves would. The
// storage is kept from block to block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CTextBuffer.h"
#include "QelRetVal.h"

class CHeldLines {
public:
    void Clear()
    {
        m_bytes.Clear();
        m_vecStarts.clear();
    }
    std::size_t Messages() const { return m_vecStarts.size(); }

    // A message's line begins, `place` the text after its number (IResultWriter::AppendPlace); the
    // members of its line follow, each with its values: element 0 alone of an attribute not shown as
    // an array. `key` is `, "NAME": `, and outlives the block.
    void AddMessage(std::uint64_t number, std::string_view place);
    void AddMember(const std::string& key, const QelRetVal* elements, std::size_t count, bool asArray)
    {
        const std::size_t shown = asArray || count == 0 ? count : 1;
        const std::uint32_t word = static_cast<std::uint32_t>(shown) | (asArray ? kArrayBit : 0);
        const CKey pointer{&key};
        std::size_t index = 0;
        m_bytes.AppendWritten(sizeof pointer + sizeof word + shown * kMostValueBytes,
                              [&](char* at) { return PutFixed(Put(Put(at, pointer), word), elements, index, shown); });
        if (index < shown)
            AddTexts(elements, index, shown);
    }

    // Reads a held message back.
    class CReader {
    public:
        CReader(const CHeldLines& held, std::size_t message);
        std::uint64_t Number() const { return m_number; }
        std::string_view Place() const { return m_place; }
        // Reads the next member, false after the last.
        bool NextMember(const std::string*& key, std::size_t& count, bool& asArray);
        // Appends the member's next value as the writer prints a record.
        void AppendValue(CTextBuffer& out, bool int64AsString);

    private:
        template <typename T> T Take()
        {
            T value;
            std::memcpy(&value, m_pAt, sizeof value);
            m_pAt += sizeof value;
            return value;
        }

        const char* m_pAt;
        const char* m_pEnd;
        std::uint64_t m_number;
        std::string_view m_place;
    };

private:
    // A member's key as the stream holds it.
    struct CKey {
        const std::string* m_pKey;
    };
    // The kind byte of a value: its type code for a present value of a known kind, else this,
    // which prints as null as the record would.
    static constexpr unsigned char kNullKind = 0xff;
    // An array's element count and whether it is shown as an array, in one word.
    static constexpr std::uint32_t kArrayBit = std::uint32_t{1} << 31;
    // The most bytes a value other than a text takes.
    static constexpr std::size_t kMostValueBytes = 1 + 8;

    template <typename T> static char* Put(char* at, const T& value)
    {
        std::memcpy(at, &value, sizeof value);
        return at + sizeof value;
    }
    // Values of fixed width from `index` on, up to the first text: each copies all eight bytes
    // of its value, and the next one begins after as many as its kind has.
    static char* PutFixed(char* at, const QelRetVal* elements, std::size_t& index, std::size_t count)
    {
        for (; index < count; ++index) {
            const QelRetVal& record = elements[index];
            if (record.typeCode == kQelTypeText && record.IsPresent())
                break;
            const std::size_t width = QelValueWidth(record.typeCode);
            const bool shows = record.IsPresent() && width != 0;
            *at++ = static_cast<char>(shows ? static_cast<unsigned char>(record.typeCode) : kNullKind);
            std::memcpy(at, record.value, sizeof record.value);
            at += shows ? width : 0;
        }
        return at;
    }
    // The values from `index`, a text, on.
    void AddTexts(const QelRetVal* elements, std::size_t index, std::size_t count);

    CTextBuffer m_bytes;
    std::vector<std::size_t> m_vecStarts; // where each message begins in m_bytes
};
