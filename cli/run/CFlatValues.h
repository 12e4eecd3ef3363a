// The values of many messages, moved out of their data states into two flat lists,
// for a thread to hand messages to another: the data state that receives one is
// refilled from memory read in order, not from the scattered storage of a state
// another core wrote. The lists keep their storage from block to block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QelRetVal.h"

class CDataState;

class CFlatValues {
public:
    // Where one message's values lie.
    struct CPlace {
        std::size_t m_firstAttribute = 0;
        std::size_t m_attributes = 0;
    };

    void Clear()
    {
        m_vecAttributes.clear();
        m_vecRecords.clear();
    }
    // Moves the values of `state` (which is then done with) to the end of the lists.
    CPlace Keep(CDataState& state);
    // Clears `state` and gives it the values kept at `place`, moved out of the lists.
    void Give(const CPlace& place, CDataState& state);

private:
    struct CAttribute {
        std::int32_t m_id;
        std::size_t m_count;
        std::size_t m_firstRecord;
    };

    std::vector<CAttribute> m_vecAttributes;
    std::vector<QelRetVal> m_vecRecords;
};
