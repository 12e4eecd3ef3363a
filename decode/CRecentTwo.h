// The values of the two keys looked up last, most recent first: a decoder's lookups come in runs
// of one or two keys taking turns (a tunnel's two directions, a call's signalling and media), and
// these are found again without hashing the key.
#pragma once

#include <array>

template <typename Key, typename Value> class CRecentTwo {
public:
    // The value kept for `key`, which becomes the most recent; null when neither holds it. Which one
    // is the most recent is an index: the entries stay where they are, as a copy of one, read back
    // at once, would wait on its own stores.
    Value* Find(const Key& key)
    {
        if (m_entries[m_newest].Is(key))
            return &m_entries[m_newest].m_value;
        const unsigned other = m_newest ^ 1U;
        if (!m_entries[other].Is(key))
            return nullptr;
        m_newest = other;
        return &m_entries[other].m_value;
    }
    // Keeps `value` for `key` as the most recent, in place of the older one.
    void Keep(const Key& key, const Value& value)
    {
        m_newest ^= 1U;
        m_entries[m_newest] = CEntry{key, value, true};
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
    unsigned m_newest = 0;
};
