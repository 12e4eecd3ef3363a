/*
 * Keeps attribute names and IDs in two maps, plus a set of the IDs whose values are arrays. Fresh
 * names and seeded ones both go through Assign, which fills both maps and moves the next free ID
 * on. An alias is added to the name map alone, so several names can share an ID while the ID keeps
 * its first name.
 */
#include "CSchema.h"

namespace {

// Attributes whose values the host knows as arrays.
const char* const kArrayAttributeNames[] = {
    "ATTR_ID_ARRAY_NGHBRPNLIST",
    "ATTR_ID_ARRAY_CDMA_Unique_PN_List",
    "ATTR_ID_ARRAY_EVDO_Unique_PN_List",
    "ATTR_ID_EVDO_ROUTEUPDATE_NEIGHBORLIST_PILOT_PN",
    "ATTR_ID_EVDO_OVERHEAD_SECTORPARAMETERS_PILOT_PN",
};

bool IsArrayName(const std::string& name)
{
    for (const char* arrayName : kArrayAttributeNames)
        if (name == arrayName)
            return true;
    return false;
}

} // namespace

CSchema::CSchema() = default;
CSchema::~CSchema() = default;

std::int32_t CSchema::Assign(const std::string& name, std::int32_t id)
{
    m_mapIds.emplace(name, id);
    m_mapNames.emplace(id, name);
    if (IsArrayName(name))
        m_setArrays.insert(id);
    // Seeding ID 500 makes the next fresh ID 501; seeding 20 after that changes nothing here.
    if (id >= m_nextId)
        m_nextId = id + 1;
    return id;
}

std::int32_t CSchema::GetAttributeId(const char* name)
{
    if (name == nullptr || *name == '\0')
        return kQelNoAttribute;
    const std::string key(name);
    const auto found = m_mapIds.find(key);
    if (found != m_mapIds.end())
        return found->second;
    while (m_mapNames.count(m_nextId) != 0)
        ++m_nextId;
    return Assign(key, m_nextId);
}

std::int32_t CSchema::FindAttributeId(const std::string& name) const
{
    const auto found = m_mapIds.find(name);
    return found != m_mapIds.end() ? found->second : kQelNoAttribute;
}

const char* CSchema::GetAttributeName(std::int32_t id) const
{
    const auto found = m_mapNames.find(id);
    // The pointer holds until Clear: growing an unordered_map does not move its elements.
    return found != m_mapNames.end() ? found->second.c_str() : nullptr;
}

bool CSchema::Seed(const std::string& name, std::int32_t id)
{
    // Both directions must be free, as emplace in Assign would silently keep an old entry and
    // leave the maps disagreeing.
    if (name.empty() || id <= 0 || m_mapIds.count(name) != 0 || m_mapNames.count(id) != 0)
        return false;
    Assign(name, id);
    return true;
}

bool CSchema::Alias(const std::string& alias, const std::string& target)
{
    if (alias.empty() || target.empty() || m_mapIds.count(alias) != 0)
        return false;
    // Comes after the checks, so a refused alias assigns no ID to its target.
    const std::int32_t id = GetAttributeId(target.c_str());
    m_mapIds.emplace(alias, id);
    // The array mark belongs to the ID, so an alias with an array name marks its target too.
    if (IsArrayName(alias))
        m_setArrays.insert(id);
    return true;
}

void CSchema::MarkArray(std::int32_t id) { m_setArrays.insert(id); }

bool CSchema::IsArray(std::int32_t id) const { return m_setArrays.count(id) != 0; }

void CSchema::Clear()
{
    m_mapIds.clear();
    m_mapNames.clear();
    m_setArrays.clear();
    m_nextId = 1;
}

CSchema& GetSchema()
{
    static CSchema schema;
    return schema;
}

IQelSchemaAccessor2* GetSchemaDefsDynamic() { return &GetSchema(); }
