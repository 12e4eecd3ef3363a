// Attribute IDs to their names as JSON strings, ready to print. A name the
// schema does not know prints as "#ID".
#pragma once

#include <cstdint>
#include <string>

#include "CAttributeTable.h"

class CSchema;

class CAttributeKeys
{
public:
    explicit CAttributeKeys(const CSchema& schema);

    // The quoted, escaped name of `id`; valid until the next call.
    const std::string& Quoted(std::int32_t id);

private:
    const CSchema& m_schema;
    CAttributeTable<std::string> m_quoted; // empty until first asked
    std::string m_strUnknown;
};
