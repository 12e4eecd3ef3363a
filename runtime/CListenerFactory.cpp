/*
 * Keeps listener prototypes in the order they were added and owns them, so an added pointer must
 * not be deleted elsewhere; null pointers are dropped and positions past the end give null.
 */
#include "CListenerFactory.h"

#include "IQelDataStateListener.h"

CListenerFactory::CListenerFactory() = default;
CListenerFactory::~CListenerFactory() = default;

void CListenerFactory::AddToFactory(IQelDataStateListener* prototype)
{
    if (prototype != nullptr)
        m_vecPrototypes.emplace_back(prototype);
}

std::size_t CListenerFactory::GetCount() const { return m_vecPrototypes.size(); }

IQelDataStateListener* CListenerFactory::GetPrototype(std::size_t position) const
{
    return position < m_vecPrototypes.size() ? m_vecPrototypes[position].get() : nullptr;
}

CListenerFactory& GetListenerFactory()
{
    // Built on the first call, so code running during static initialisation can already use it.
    static CListenerFactory factory;
    return factory;
}
