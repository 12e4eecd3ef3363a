/*
 * Supplies hook bodies that do nothing, and the factory details a listener carries. These are
 * either set field by field or copied whole from a prototype.
 */
#include "IQelDataStateListener.h"

#include "ListenerRequirements.h"

IQelDataStateListener::IQelDataStateListener() = default;
IQelDataStateListener::~IQelDataStateListener() = default;

void IQelDataStateListener::OnAfterLastMessage(IQelDataState*) {}
void IQelDataStateListener::OnActivate(IQelDataState*) {}
void IQelDataStateListener::OnDeactivate(IQelDataState*) {}
void IQelDataStateListener::GetLoadPerfInfoToXML(IXMLDOMElementPtr&) {}

void IQelDataStateListener::SetFactoryInfo(const char* name, std::uint64_t flags, std::uint32_t buildDate, bool flag)
{
    // A null name is stored as an empty one.
    m_factoryInfo.m_strName = name != nullptr ? name : "";
    m_factoryInfo.m_flags = flags;
    m_factoryInfo.m_buildDate = buildDate;
    m_factoryInfo.m_bFlag = flag;
}

void IQelDataStateListener::SetFactoryInfo(const IQelDataStateListener* prototype)
{
    // Without a prototype, or given itself, the listener keeps the details it has.
    if (prototype != nullptr && prototype != this)
        m_factoryInfo = prototype->m_factoryInfo;
}

ListenerRequirements::ListenerRequirements() = default;
ListenerRequirements::~ListenerRequirements() = default;
