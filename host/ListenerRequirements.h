// What a listener reads and writes, as attribute IDs. Made and destroyed only by
// the host's constructor and destructor; listeners insert into the sets.
#pragma once

#include <cstdint>
#include <set>

#include "QelExport.h"

struct QEL_HOST_API ListenerRequirements {
    ListenerRequirements();
    ~ListenerRequirements();
    ListenerRequirements(const ListenerRequirements&) = delete;
    ListenerRequirements& operator=(const ListenerRequirements&) = delete;

    std::set<std::int32_t> m_setInputs;          // read through GetValue or GetValueArray
    std::set<std::int32_t> m_setGetValue2Inputs; // read through GetValue2
    std::set<std::int32_t> m_setOutputs;         // written
};
