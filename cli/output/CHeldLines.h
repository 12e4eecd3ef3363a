// What the message lines of a block need, held by the thread that runs the listeners so
// that other threads can format the lines: each message's number and time, and each of
// its members' key and values, copied out of the data state (texts into one flat text,
// the rest as bits). The lists keep their storage from block to block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CTextBuffer.h"
#include "QelRetVal.h"

class CHeldLines {
public:
    struct CValue {
        unsigned char m_value[8];
        std::int32_t m_status;
        std::uint32_t m_typeCode;
        std::size_t m_textOffset; // of a text's characters in the held text
        std::size_t m_textLength;
    };
    struct CMember {
        const std::string* m_pKey; // `, "NAME": `, which outlives the block
        std::size_t m_endValue;    // its values end here
        bool m_bArray;
    };
    struct CMessage {
        std::uint64_t m_number;
        std::size_t m_timeOffset; // of its time text in the held text
        std::size_t m_timeLength;
        std::size_t m_endMember; // its members end here; each begins where the one before ended
    };

    void Clear()
    {
        m_vecMessages.clear();
        m_vecMembers.clear();
        m_vecValues.clear();
        m_strText.clear();
    }
    std::size_t Messages() const { return m_vecMessages.size(); }

    // A message's line begins; its members follow.
    void AddMessage(std::uint64_t number, std::string_view time)
    {
        m_vecMessages.push_back(CMessage{number, m_strText.size(), time.size(), m_vecMembers.size()});
        m_strText.append(time);
    }
    // Members of the message added last.
    void AddMember(const std::string& key, const QelRetVal* elements, std::size_t count, bool asArray);

    std::uint64_t Number(std::size_t index) const { return m_vecMessages[index].m_number; }
    std::string_view Time(std::size_t index) const
    {
        const CMessage& message = m_vecMessages[index];
        return std::string_view(m_strText.data() + message.m_timeOffset, message.m_timeLength);
    }
    // Message `index`'s members one by one to `appendMember(key, values, count, asArray)`.
    template <typename AppendMember> void ForMembers(std::size_t index, AppendMember&& appendMember) const
    {
        std::size_t member = index == 0 ? 0 : m_vecMessages[index - 1].m_endMember;
        for (; member < m_vecMessages[index].m_endMember; ++member) {
            const CMember& held = m_vecMembers[member];
            const std::size_t first = member == 0 ? 0 : m_vecMembers[member - 1].m_endValue;
            appendMember(*held.m_pKey, m_vecValues.data() + first, held.m_endValue - first, held.m_bArray);
        }
    }
    // A held value as the writer prints a record: null when it holds none.
    void AppendValue(CTextBuffer& out, const CValue& value, bool int64AsString) const;

private:
    std::vector<CMessage> m_vecMessages;
    std::vector<CMember> m_vecMembers;
    std::vector<CValue> m_vecValues;
    std::string m_strText;
};
