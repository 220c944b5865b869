#pragma once

#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/uid.h"
#include "foundation/utility/versionable.h"

// Only the version macros, for the forward declaration of ustring.
#include <OpenImageIO/oiioversion.h>

#include <cstdint>

OIIO_NAMESPACE_BEGIN
class ustring;
OIIO_NAMESPACE_END

namespace foundation { class IAbortSwitch; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class BaseGroup; }
namespace renderer { class EntityContainer; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class Project; }

namespace renderer
{

//
// Base of every object of a scene description. An entity has a process-unique id,
// the class uid of its concrete class, a name, a version counter, a parameter set
// and a pointer to the entity whose container holds it (not owned).
//
// Entities are created by their factories, handed around in auto_release_ptr, owned
// by the entity containers and destroyed only through release(). An entity in a
// container is renamed through the container's rename(), which keeps its name index
// right; get_container() tells which container holds it. No locks: entities are edited
// by one thread at a time and only read while rendering.
//
// Begin hooks: an overriding on_render_begin or on_frame_begin calls this class's
// version first, which records the entity so that it gets its end call even when its
// own work then fails; it returns false to stop the preparation.
//

class Entity
  : public foundation::Identifiable
  , public foundation::Versionable
  , public foundation::IUnknown
{
  public:
    explicit Entity(const foundation::UniqueID class_uid);
    Entity(const foundation::UniqueID class_uid, Entity* parent);
    Entity(const foundation::UniqueID class_uid, const ParamArray& params);
    Entity(const foundation::UniqueID class_uid, Entity* parent, const ParamArray& params);

    foundation::UniqueID get_class_uid() const;

    // The name must not be null.
    void set_name(const char* name);

    // Never null; empty until set_name is called.
    const char* get_name() const;

    // The interned name, for code that compares names by pointer.
    const OIIO::ustring& get_name_as_ustring() const;

    // "/" followed by the names from the outermost ancestor down to this entity.
    foundation::APIString get_path() const;

    void set_parent(Entity* parent);
    Entity* get_parent() const;

    // The container that holds the entity; null for none.
    EntityContainer* get_container() const;

    ParamArray& get_parameters();
    const ParamArray& get_parameters() const;

    // Changes whenever the entity's identity or version changes.
    virtual std::uint64_t compute_signature() const;

    // Appends the paths of the asset files the entity depends on.
    virtual void collect_asset_paths(foundation::StringArray& paths) const;

    // Replaces each asset path by the new path the mappings give for it.
    virtual void update_asset_paths(const foundation::StringDictionary& mappings);

    virtual bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    virtual void on_render_end(
        const Project&              project,
        const BaseGroup*            parent);

    virtual bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    virtual void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent);

  protected:
    ~Entity() override;

  private:
    friend class EntityContainer;

    struct Impl;
    Impl*                       impl;

    void set_container(EntityContainer* container);

    const foundation::UniqueID  m_class_uid;
    Entity*                     m_parent;
    ParamArray                  m_params;
};


// The SipHash-2-4, under the zero key, of the two values as 16 little-endian bytes:
// the signature of something made of two signed parts.
std::uint64_t combine_signatures(const std::uint64_t first, const std::uint64_t second);


//
// Entity class implementation.
//

inline foundation::UniqueID Entity::get_class_uid() const
{
    return m_class_uid;
}

inline void Entity::set_parent(Entity* parent)
{
    m_parent = parent;
}

inline Entity* Entity::get_parent() const
{
    return m_parent;
}

inline ParamArray& Entity::get_parameters()
{
    return m_params;
}

inline const ParamArray& Entity::get_parameters() const
{
    return m_params;
}

}   // namespace renderer
