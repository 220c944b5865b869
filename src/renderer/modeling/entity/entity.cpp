/*
 * Implements what entities have in common: names, paths, signatures and default hooks, together
 * with a process-wide table of live entities. Once tracking is enabled, the constructor adds each
 * new entity to the table and the destructor takes it out, under a mutex. Other code can then ask
 * about a pointer without dereferencing it. The default begin hooks hand the entity and its parent
 * to a recorder, and the default end hooks do nothing.
 */
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitylifetimes.h"

#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"

#include "foundation/utility/siphash.h"

#include <OpenImageIO/ustring.h>

#include <atomic>
#include <cassert>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The entities constructed since tracking began, with their uids.
    struct LiveEntities
    {
        // Atomic because constructors and destructors read it without holding the mutex.
        std::atomic<bool>                                   m_enabled{false};
        std::mutex                                          m_mutex;
        // The uid is stored beside the address because a new entity may be allocated where a
        // destroyed one used to be.
        std::unordered_map<const Entity*, UniqueID>         m_uids;
    };

    LiveEntities& live_entities()
    {
        // A local static is built on first use, so it is ready even for an entity constructed
        // during static initialization.
        static LiveEntities live;
        return live;
    }
}

void enable_entity_lifetime_tracking()
{
    // Entities that already exist are not added, so the lookups below report them as not alive.
    live_entities().m_enabled = true;
}

bool is_entity_alive(const Entity* entity, const UniqueID uid)
{
    LiveEntities& live = live_entities();
    std::lock_guard<std::mutex> lock(live.m_mutex);
    const auto i = live.m_uids.find(entity);
    // Suppose an entity with uid 7 is destroyed and one with uid 12 takes its address: asking for
    // that address with uid 7 gives false, with uid 12 true.
    return i != live.m_uids.end() && i->second == uid;
}

bool is_live_entity(const Entity* entity)
{
    LiveEntities& live = live_entities();
    std::lock_guard<std::mutex> lock(live.m_mutex);
    // Matches the address alone, so it tells that some tracked entity lives there, not that it is
    // the one the caller once knew.
    return live.m_uids.count(entity) > 0;
}

struct Entity::Impl
{
    // The name is held twice, as a plain string and interned; set_name writes both so that they
    // agree.
    std::string         m_name;
    OIIO::ustring       m_name_as_ustring;
    EntityContainer*    m_container = nullptr;
};

Entity::Entity(const UniqueID class_uid)
  : Entity(class_uid, nullptr, ParamArray())
{
}

Entity::Entity(const UniqueID class_uid, Entity* parent)
  : Entity(class_uid, parent, ParamArray())
{
}

Entity::Entity(const UniqueID class_uid, const ParamArray& params)
  : Entity(class_uid, nullptr, params)
{
}

// The other constructors delegate to this one, which keeps the registration in a single place.
Entity::Entity(const UniqueID class_uid, Entity* parent, const ParamArray& params)
  : impl(new Impl())
  , m_class_uid(class_uid)
  , m_parent(parent)
  , m_params(params)
{
    LiveEntities& live = live_entities();
    if (live.m_enabled)
    {
        std::lock_guard<std::mutex> lock(live.m_mutex);
        live.m_uids[this] = get_uid();
    }
}

Entity::~Entity()
{
    LiveEntities& live = live_entities();
    if (live.m_enabled)
    {
        std::lock_guard<std::mutex> lock(live.m_mutex);
        // Done before the memory is freed, so the address cannot be reused while its old entry
        // remains. For an entity constructed before tracking began, there is no entry and erase
        // does nothing.
        live.m_uids.erase(this);
    }

    delete impl;
}

void Entity::set_name(const char* name)
{
    assert(name != nullptr);

    impl->m_name = name;
    impl->m_name_as_ustring = OIIO::ustring(name);
}

EntityContainer* Entity::get_container() const
{
    return impl->m_container;
}

void Entity::set_container(EntityContainer* container)
{
    impl->m_container = container;
}

const char* Entity::get_name() const
{
    return impl->m_name.c_str();
}

const OIIO::ustring& Entity::get_name_as_ustring() const
{
    return impl->m_name_as_ustring;
}

APIString Entity::get_path() const
{
    std::vector<const Entity*> lineage;
    // Collected from this entity outwards, then read backwards: "lamp" inside "room" inside
    // "scene" gives "/scene/room/lamp". An ancestor without a name adds only its slash.
    for (const Entity* entity = this; entity != nullptr; entity = entity->m_parent)
        lineage.push_back(entity);

    std::string path;
    for (auto i = lineage.rbegin(); i != lineage.rend(); ++i)
    {
        path += '/';
        path += (*i)->get_name();
    }

    return APIString(path.c_str());
}

std::uint64_t combine_signatures(const std::uint64_t first, const std::uint64_t second)
{
    const std::uint64_t values[2] = { first, second };
    unsigned char bytes[16];
    // Shifting fixes the byte order whatever the machine: byte 0 is the low byte of the first
    // value, and byte 9 is bits 8 to 15 of the second. The order of the arguments therefore
    // matters.
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(values[i / 8] >> (8 * (i % 8)));

    return siphash24(bytes, sizeof(bytes), 0, 0);
}

std::uint64_t Entity::compute_signature() const
{
    // The uid separates entities that share a version number, and the version separates successive
    // states of one entity.
    return combine_signatures(get_uid(), get_version_id());
}

void Entity::collect_asset_paths(StringArray& paths) const
{
}

void Entity::update_asset_paths(const StringDictionary& mappings)
{
}

bool Entity::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    // Only pointers are recorded, so the entity and its parent must both outlive the recorder's
    // end calls.
    recorder.record(this, parent);
    return true;
}

void Entity::on_render_end(
    const Project&          project,
    const BaseGroup*        parent)
{
}

bool Entity::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    recorder.record(this, parent);
    return true;
}

void Entity::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
}

}   // namespace renderer
