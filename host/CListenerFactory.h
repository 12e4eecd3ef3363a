// The host's registry of listener prototypes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "QelExport.h"

class IQelDataStateListener;

class QEL_HOST_API CListenerFactory {
public:
    CListenerFactory();
    ~CListenerFactory();
    CListenerFactory(const CListenerFactory&) = delete;
    CListenerFactory& operator=(const CListenerFactory&) = delete;

    // Takes ownership of a prototype; prototypes are deleted when the process ends.
    void AddToFactory(IQelDataStateListener* prototype);

    // Prototypes in registration order.
    std::size_t GetCount() const;
    IQelDataStateListener* GetPrototype(std::size_t position) const;

private:
    std::vector<std::unique_ptr<IQelDataStateListener>> m_vecPrototypes;
};

// The one factory of the process.
QEL_HOST_API CListenerFactory& GetListenerFactory();
