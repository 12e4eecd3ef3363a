// The values of the two keys looked up last, most recent first: a decoder's lookups come in runs
// of one or two keys taking turns (a tunnel's two directions, a call's signalling and media), and
// these are found again without hashing the key.
#pragma once

#include <array>
#include <utility>

template <typename Key, typename Value> class CRecentTwo {
public:
    // The value kept for `key`, which becomes the most recent; null when neither holds it.
    Value* Find(const Key& key)
    {
        if (m_entries[1].Is(key))
            std::swap(m_entries[0], m_entries[1]);
        return m_entries[0].Is(key) ? &m_entries[0].m_value : nullptr;
    }
    // Keeps `value` for `key` as the most recent; the most recent before it becomes the other.
    void Keep(const Key& key, const Value& value)
    {
        m_entries[1] = m_entries[0];
        m_entries[0] = CEntry{key, value, true};
    }
    // Forgets both, for when what they point at may be gone.
    void Forget() { m_entries.fill(CEntry()); }

private:
    struct CEntry {
        Key m_key{};
        Value m_value{};
        bool m_bKnown = false;

        bool Is(const Key& key) const { return m_bKnown && m_key == key; }
    };
    std::array<CEntry, 2> m_entries;
};
