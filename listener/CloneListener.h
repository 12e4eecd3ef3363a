// Clone, the same for every listener: a freshly constructed instance that carries the source's factory information.
#pragma once

#include "IQelDataStateListener.h"

template <class TListener> IQelDataStateListener* CloneListener(const TListener& source)
{
    auto* clone = new TListener();
    clone->SetFactoryInfo(&source);
    return clone;
}
