// What the command line adds to the output lines beyond the listeners' writes.
#pragma once

#include <cstdint>
#include <vector>

struct CWriterOptions {
    std::vector<std::int32_t> m_vecFields; // input attributes added to each message line that holds them (-e)
    bool m_bInt64AsString = false;         // 64-bit integer values as JSON strings of their digits
};
