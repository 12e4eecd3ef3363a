// A set of 64-bit hashes standing for texts the owner need not keep: 8 bytes
// a slot, open addressing over a power-of-two table kept at most three
// quarters full. Two texts of one hash count as one (with a seeded 64-bit
// hash, about one chance in 10^7 among a million texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFingerprintSet {
public:
    CFingerprintSet() : m_vecSlots(kInitialSlots) {}

    // Adds a hash; false when the set held it already.
    bool Insert(std::uint64_t hash)
    {
        hash = Stored(hash);
        if (Contains(hash))
            return false;
        if (++m_count * 4 > m_vecSlots.size() * 3)
            Grow();
        Place(hash);
        return true;
    }

    bool Contains(std::uint64_t hash) const
    {
        hash = Stored(hash);
        const std::size_t mask = m_vecSlots.size() - 1;
        for (std::size_t slot = hash & mask; m_vecSlots[slot] != kEmpty; slot = (slot + 1) & mask)
            if (m_vecSlots[slot] == hash)
                return true;
        return false;
    }

    std::size_t Size() const { return m_count; }

private:
    static constexpr std::size_t kInitialSlots = 64;
    static constexpr std::uint64_t kEmpty = 0;

    // Zero marks an empty slot, so a hash of zero is kept as one.
    static std::uint64_t Stored(std::uint64_t hash) { return hash == kEmpty ? 1 : hash; }

    void Place(std::uint64_t hash)
    {
        const std::size_t mask = m_vecSlots.size() - 1;
        std::size_t slot = hash & mask;
        while (m_vecSlots[slot] != kEmpty)
            slot = (slot + 1) & mask;
        m_vecSlots[slot] = hash;
    }

    void Grow()
    {
        std::vector<std::uint64_t> old(m_vecSlots.size() * 2, kEmpty);
        old.swap(m_vecSlots);
        for (const std::uint64_t hash : old)
            if (hash != kEmpty)
                Place(hash);
    }

    std::vector<std::uint64_t> m_vecSlots;
    std::size_t m_count = 0;
};
