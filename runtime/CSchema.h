// The host's dynamic schema: the first lookup of a name assigns the next free ID
// (from 1 on); the same name always gets the same ID; a null or empty name gives -1.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "IQelSchemaAccessor2.h"
#include "SeededHash.h"

constexpr std::int32_t kQelNoAttribute = -1;

class QEL_HOST_API CSchema : public IQelSchemaAccessor2 {
public:
    CSchema();
    virtual ~CSchema();

    std::int32_t GetAttributeId(const char* name) override;

    // The ID of a name without assigning one: kQelNoAttribute when unknown.
    std::int32_t FindAttributeId(const std::string& name) const;
    // The first name that resolved to `id`, or null.
    const char* GetAttributeName(std::int32_t id) const;

    // Gives `name` the fixed ID `id` (it must not be known yet); later fresh IDs come after it.
    bool Seed(const std::string& name, std::int32_t id);
    // Makes `alias` resolve to the ID of `target` (assigning target one if needed).
    bool Alias(const std::string& alias, const std::string& target);

    // Whether values of the attribute are arrays (printed as lists by the host).
    void MarkArray(std::int32_t id);
    bool IsArray(std::int32_t id) const;

    // Forgets every name (tests only; IDs a module already holds become stale).
    void Clear();

private:
    std::int32_t Assign(const std::string& name, std::int32_t id);

    std::unordered_map<std::string, std::int32_t, CSeededHash> m_mapIds; // names come from the input
    std::unordered_map<std::int32_t, std::string> m_mapNames;
    std::unordered_set<std::int32_t> m_setArrays;
    std::int32_t m_nextId = 1;
};

// The process's schema, the same object GetSchemaDefsDynamic returns.
QEL_HOST_API CSchema& GetSchema();
