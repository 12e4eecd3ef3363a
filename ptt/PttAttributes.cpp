#include "PttAttributes.h"

// Zero until the module's start-up resolves them.
CPttAttributeTable::CIds pttAttributeIds{};
