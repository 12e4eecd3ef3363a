// The host's schema: attribute names to attribute IDs.
#pragma once

#include <cstdint>

#include "QelExport.h"

class IQelSchemaAccessor2 {
public:
    // The ID of a NUL-terminated attribute name. What an unknown name gives is
    // the host's choice; callers store the result unchecked.
    virtual std::int32_t GetAttributeId(const char* name) = 0;

protected:
    ~IQelSchemaAccessor2() = default;
};

// The host's one schema accessor; valid for the life of the process.
QEL_HOST_API IQelSchemaAccessor2* GetSchemaDefsDynamic();
