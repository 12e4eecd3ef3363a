// Counts by indication, in ascending order of indication. A tunnel's direction sees
// two or three, and a tunnel keeps six lists (packets and bytes by direction): the
// first two entries are held in place, so that most lists take no block of their own
// to make, grow and free.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

class CIndicationCounts {
public:
    using value_type = std::pair<std::int64_t, std::uint64_t>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    CIndicationCounts() = default;
    ~CIndicationCounts() = default;
    CIndicationCounts(const CIndicationCounts& other) { *this = other; }
    CIndicationCounts(CIndicationCounts&& other) noexcept { *this = std::move(other); }
    CIndicationCounts& operator=(const CIndicationCounts& other)
    {
        if (this != &other) {
            m_size = 0;
            if (other.m_size > m_capacity)
                Grow(other.m_size);
            std::copy(other.begin(), other.end(), Data());
            m_size = other.m_size;
        }
        return *this;
    }
    CIndicationCounts& operator=(CIndicationCounts&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (other.m_pHeap) {
            m_pHeap = std::move(other.m_pHeap);
            m_capacity = other.m_capacity;
        } else {
            m_pHeap.reset();
            m_capacity = kInPlace;
            std::copy(other.begin(), other.end(), m_inPlace.begin());
        }
        m_size = other.m_size;
        other.m_size = 0;
        other.m_capacity = kInPlace;
        return *this;
    }

    iterator begin() { return Data(); }
    iterator end() { return Data() + m_size; }
    const_iterator begin() const { return Data(); }
    const_iterator end() const { return Data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // No counts; a block made keeps its room.
    void clear() { m_size = 0; }

    // Puts `value` before `at`; returns where it is.
    iterator insert(const_iterator at, const value_type& value)
    {
        const auto index = static_cast<std::size_t>(at - Data());
        if (m_size == m_capacity)
            Grow(2 * m_capacity);
        value_type* const data = Data();
        std::move_backward(data + index, data + m_size, data + m_size + 1);
        data[index] = value;
        ++m_size;
        return data + index;
    }

private:
    static constexpr std::uint32_t kInPlace = 2;

    value_type* Data() { return m_pHeap ? m_pHeap.get() : m_inPlace.data(); }
    const value_type* Data() const { return m_pHeap ? m_pHeap.get() : m_inPlace.data(); }

    // Room for `capacity` entries, the ones held kept.
    void Grow(std::size_t capacity)
    {
        auto grown = std::make_unique<value_type[]>(capacity);
        std::copy(begin(), end(), grown.get());
        m_pHeap = std::move(grown);
        m_capacity = static_cast<std::uint32_t>(capacity);
    }

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInPlace;
    std::array<value_type, kInPlace> m_inPlace{};
    std::unique_ptr<value_type[]> m_pHeap; // when more than kInPlace
};
