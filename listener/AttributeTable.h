// A listener unit's attribute table and what follows from it. A unit lists
// every attribute it uses once, one row each, in the order its IDs are
// resolved at load; a row also gives the attribute's place in the listener's
// input-ID and output-ID lists and among the inserts into its GetValue2 set.
// The lists, their lengths and the requirement record are derived from the rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct ListenerRequirements;

// Positions are 1-based; 0 where the attribute does not take part.
struct CAttributeRow {
    const char* m_name;
    std::uint8_t m_inputPosition;
    std::uint8_t m_outputPosition;
    std::uint8_t m_getValue2Inserts[2]; // an attribute may be inserted twice
};

enum class EAttributeList { kInputs, kOutputs, kGetValue2Inserts };

// The positions a row holds in a list (a second one only among the GetValue2 inserts).
constexpr std::array<std::uint8_t, 2> PositionsIn(const CAttributeRow& row, EAttributeList list)
{
    switch (list) {
    case EAttributeList::kInputs:
        return {row.m_inputPosition, 0};
    case EAttributeList::kOutputs:
        return {row.m_outputPosition, 0};
    case EAttributeList::kGetValue2Inserts:
        break;
    }
    return {row.m_getValue2Inserts[0], row.m_getValue2Inserts[1]};
}

template <std::size_t N> constexpr std::size_t ListLength(const CAttributeRow (&rows)[N], EAttributeList list)
{
    std::size_t length = 0;
    for (const CAttributeRow& row : rows)
        for (const std::uint8_t position : PositionsIn(row, list))
            length += position != 0;
    return length;
}

// Stops compilation where a list's positions do not run 1, 2, ... without gaps or repeats.
inline void ListPositionsMustRunFromOne() {}

// The row index of each list position, in list order.
template <std::size_t Length, std::size_t N>
constexpr std::array<std::size_t, Length> ListOrder(const CAttributeRow (&rows)[N], EAttributeList list)
{
    std::array<std::size_t, Length> order{};
    std::array<bool, Length> taken{};
    for (std::size_t i = 0; i < N; ++i)
        for (const std::uint8_t position : PositionsIn(rows[i], list)) {
            if (position == 0)
                continue;
            if (position > Length || taken[position - 1])
                ListPositionsMustRunFromOne(); // not constexpr: an error when the table is wrong
            taken[position - 1] = true;
            order[position - 1] = i;
        }
    return order;
}

// The names of the rows in a list's order.
template <std::size_t Count, std::size_t N>
constexpr std::array<const char*, Count> NamesInOrder(const CAttributeRow (&rows)[N],
                                                      const std::array<std::size_t, Count>& order)
{
    std::array<const char*, Count> names{};
    for (std::size_t i = 0; i < Count; ++i)
        names[i] = rows[order[i]].m_name;
    return names;
}

template <std::size_t N> constexpr std::array<const char*, N> NamesInRowOrder(const CAttributeRow (&rows)[N])
{
    std::array<const char*, N> names{};
    for (std::size_t i = 0; i < N; ++i)
        names[i] = rows[i].m_name;
    return names;
}

// Resolves `count` names in order, asking the host for its schema accessor afresh for each one.
// Whatever the schema answers is stored unchecked.
void ResolveAttributeIds(const char* const* names, std::int32_t* ids, std::size_t count);

// Fills an empty record's sets from the lists; false, changing nothing, when its inputs were already filled.
bool FillRequirementRecord(ListenerRequirements& requirements, const std::int32_t* inputs, std::size_t inputCount,
                           const std::int32_t* outputs, std::size_t outputCount, const std::int32_t* getValue2,
                           std::size_t getValue2Count);

// A unit's table (an inline constexpr array of rows) with its derived lists and its module-wide ID variables.
template <std::size_t N, const CAttributeRow (&Rows)[N]> struct CAttributeTable {
    static constexpr std::size_t kInputCount = ListLength(Rows, EAttributeList::kInputs);
    static constexpr std::size_t kOutputCount = ListLength(Rows, EAttributeList::kOutputs);
    static constexpr std::size_t kGetValue2InsertCount = ListLength(Rows, EAttributeList::kGetValue2Inserts);
    static constexpr auto kInputOrder = ListOrder<kInputCount>(Rows, EAttributeList::kInputs);
    static constexpr auto kOutputOrder = ListOrder<kOutputCount>(Rows, EAttributeList::kOutputs);
    static constexpr auto kGetValue2Order = ListOrder<kGetValue2InsertCount>(Rows, EAttributeList::kGetValue2Inserts);

    // The names in row order, and those of each list in its order.
    static constexpr auto kNames = NamesInRowOrder(Rows);
    static constexpr auto kInputNames = NamesInOrder(Rows, kInputOrder);
    static constexpr auto kOutputNames = NamesInOrder(Rows, kOutputOrder);
    static constexpr auto kGetValue2Names = NamesInOrder(Rows, kGetValue2Order);

    // Zero until the module's start-up resolves them.
    struct CIds {
        std::array<std::int32_t, N> m_attributes;
        std::array<std::int32_t, kInputCount> m_inputs;
        std::array<std::int32_t, kOutputCount> m_outputs;
    };

    // The attribute IDs in row order; then the input list and the output list, each entry by a lookup of its own.
    static void Resolve(CIds& ids)
    {
        ResolveAttributeIds(kNames.data(), ids.m_attributes.data(), N);
        ResolveAttributeIds(kInputNames.data(), ids.m_inputs.data(), kInputCount);
        ResolveAttributeIds(kOutputNames.data(), ids.m_outputs.data(), kOutputCount);
    }

    // The inputs, the outputs, then the GetValue2 inserts in their order, taken from the attribute IDs.
    static bool FillRequirements(const CIds& ids, ListenerRequirements& requirements)
    {
        std::array<std::int32_t, kGetValue2InsertCount> getValue2{};
        for (std::size_t i = 0; i < kGetValue2InsertCount; ++i)
            getValue2[i] = ids.m_attributes[kGetValue2Order[i]];
        return FillRequirementRecord(requirements, ids.m_inputs.data(), kInputCount, ids.m_outputs.data(), kOutputCount,
                                     getValue2.data(), kGetValue2InsertCount);
    }
};

// One row of a unit's X-macro table: X(enumerator, name, input, output, first GetValue2 insert, second).
#define QEL_ATTRIBUTE_ROW(enumerator, name, input, output, insert1, insert2) {name, input, output, {insert1, insert2}},
