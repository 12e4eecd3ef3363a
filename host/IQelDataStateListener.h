// The host's base class of every listener. Virtual operations are in slot order.
//
// Life of a listener: the module registers one prototype per class with the
// factory at load. For an analysis the host makes working instances with
// Clone, asks GetRequirements, calls Initialize (an instance that returns false
// takes no part), passes every message to OnMessage, and may call Reset to drop
// what was learned. All calls into listeners are made one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "QelExport.h"

class IQelDataState;
struct ListenerRequirements;

// The platform's XML element; it only appears in GetLoadPerfInfoToXML's signature.
struct IXMLDOMElement;

// A counted pointer to an XML element, as the host passes it.
struct IXMLDOMElementPtr {
    IXMLDOMElement* m_pElement = nullptr;
};

// What SetFactoryInfo records about a listener; the host reads it back, the module never does.
struct QelFactoryInfo {
    std::string m_strName;
    std::uint64_t m_flags = 0;
    std::uint32_t m_buildDate = 0;
    bool m_bFlag = false;
};

class QEL_HOST_API IQelDataStateListener {
public:
    IQelDataStateListener();

    // A new instance of the same class, freshly constructed, carrying this one's factory information.
    virtual IQelDataStateListener* Clone() = 0;
    virtual ~IQelDataStateListener();
    // True to take part in the analysis.
    virtual bool Initialize(IQelDataState* state) = 0;
    virtual void OnMessage(IQelDataState* state) = 0;
    // Drops accumulated state; the argument carries nothing for listeners.
    virtual void Reset(std::int32_t reason) = 0;
    // The class's one requirement record, the same on every call and instance; the argument is unused.
    virtual ListenerRequirements* GetRequirements(std::int32_t reserved) = 0;
    // The host's own versions do nothing.
    virtual void OnAfterLastMessage(IQelDataState* state);
    virtual void OnActivate(IQelDataState* state);
    virtual void OnDeactivate(IQelDataState* state);
    virtual void GetLoadPerfInfoToXML(IXMLDOMElementPtr& element);

    // Called once on each prototype, before it is added to the factory.
    void SetFactoryInfo(const char* name, std::uint64_t flags, std::uint32_t buildDate, bool flag);
    // Called on each clone: copies the prototype's factory information.
    void SetFactoryInfo(const IQelDataStateListener* prototype);

    const QelFactoryInfo& GetFactoryInfo() const { return m_factoryInfo; }

    IQelDataStateListener(const IQelDataStateListener&) = delete;
    IQelDataStateListener& operator=(const IQelDataStateListener&) = delete;

private:
    QelFactoryInfo m_factoryInfo;
};
