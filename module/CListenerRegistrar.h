// Registers one prototype of a listener class with the host's factory when constructed.
#pragma once

#include <cstdint>

#include "CListenerFactory.h"
#include "QelHostFunctions.h"

template <class TListener> class CListenerRegistrar {
public:
    CListenerRegistrar(const char* name, std::uint64_t flags, const char* buildDate, bool flag)
    {
        // The factory owns the prototype from here on; the module never deletes it.
        auto* prototype = new TListener();
        prototype->SetFactoryInfo(name, flags, kyQDCConvertCompileDateToDWord(buildDate), flag);
        GetListenerFactory().AddToFactory(prototype);
    }
};
