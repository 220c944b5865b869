#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/visibilityflags.h"

#include "foundation/math/aabb.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class StringDictionary; }
namespace renderer { class Material; }
namespace renderer { class Object; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// One material per material slot of an object, null where a slot has none; the array
// owns none of them.
//

class MaterialArray
  : public foundation::APIArray<const Material*>
{
  public:
    using foundation::APIArray<const Material*>::APIArray;
};

// Whether some material of the array emits light, uses alpha mapping (a transparent
// OSL surface or an alpha map that is not uniformly opaque), or holds a volume.
bool has_emitting_materials(const MaterialArray& materials);
bool uses_alpha_mapping(const MaterialArray& materials);
bool has_participating_media(const MaterialArray& materials);

// Whether the object has an alpha map that is not uniformly opaque.
bool uses_alpha_mapping(const Object& object);


//
// Places an object of its assembly or of an enclosing assembly (never of the scene)
// under one transform, and maps the object's material slots, by slot name, to
// materials for the front and the back side of its surfaces. It also carries the
// render controls read at every hit: visibility, medium priority, ray bias, flipped
// normals and the subsurface-scattering set.
//
// The object and the materials are named; the input binder resolves the names before
// each render, from the innermost assembly outwards, into the bound object and one
// material per slot and side. Edited and bound on one thread; during a frame rendering
// threads only read it.
//

class ObjectInstance
  : public Entity
{
  public:
    enum Side
    {
        FrontSide = 1,
        BackSide = 2        // any value other than FrontSide selects the back side
    };

    enum RayBiasMethod
    {
        RayBiasMethodNone = 0,
        RayBiasMethodNormal = 1,
        RayBiasMethodIncomingDirection = 2,
        RayBiasMethodOutgoingDirection = 3
    };

    static foundation::UniqueID get_class_uid();

    void release() override;

    // The signature of the instance and of its bound object.
    std::uint64_t compute_signature() const override;

    const char* get_object_name() const;
    const foundation::Transformd& get_transform() const;
    const foundation::StringDictionary& get_front_material_mappings() const;
    const foundation::StringDictionary& get_back_material_mappings() const;

    // Each edit increments the version.
    void assign_material(const char* slot_name, const Side side, const char* material_name);
    void unassign_material(const char* slot_name, const Side side);
    void clear_front_materials();
    void clear_back_materials();

    // The name of the material mapped to the slot on that side, or null. An object
    // without slots takes the mapping of the first slot name in ascending order.
    const char* get_material_name(const std::size_t slot_index, const Side side) const;

    // The object of that name in the closest enclosing assembly, or null.
    Object* find_object() const;

    // The named object's box carried into the assembly's space; the invalid box when
    // there is no such object.
    foundation::AABB3f compute_parent_bbox() const;

    // Binding, in this order: unbind, bind with each scope from the innermost assembly
    // outwards (what an inner scope bound stays), check, which throws
    // ExceptionUnknownEntity naming the first name that no scope resolved. The
    // material arrays get one entry per material slot, at least one, on each side.
    // The check of the materials also warns about assignments to slots the object
    // does not have and about slots without a material on either side.
    void unbind_object();
    void bind_object(const ObjectContainer& objects);
    void check_object() const;
    void unbind_materials();
    void bind_materials(const MaterialContainer& materials);
    void check_materials() const;

    // Meaningful once bound.
    bool uses_alpha_mapping() const;
    bool has_participating_media() const;

    // True for the instance itself and for instances of the same non-empty set.
    bool is_in_same_sss_set(const ObjectInstance& other) const;

    // Notes whether the transform mirrors space, and warns about alpha mapping with
    // different front and back materials. Never fails.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    // What the rendering kernel reads at every hit.
    VisibilityFlags::Type get_vis_flags() const;
    std::int8_t get_medium_priority() const;
    RayBiasMethod get_ray_bias_method() const;
    double get_ray_bias_distance() const;
    bool transform_swaps_handedness() const;
    bool transform_is_identity() const;
    bool must_flip_normals() const;

    // True from frame begin to frame end when neither the object nor a material has an
    // alpha map, so that every hit is opaque; false outside frames.
    bool has_no_alpha_map() const;
    Object* get_object() const;
    const MaterialArray& get_front_materials() const;
    const MaterialArray& get_back_materials() const;

    // The material of the slot on that side; null past the material arrays' end.
    const Material* get_material(const std::size_t slot_index, const Side side) const;

  private:
    friend class ObjectInstanceFactory;

    struct Impl;
    Impl* impl;

    VisibilityFlags::Type   m_vis_flags;
    std::int8_t             m_medium_priority;
    RayBiasMethod           m_ray_bias_method;
    double                  m_ray_bias_distance;
    bool                    m_transform_swaps_handedness;
    bool                    m_transform_is_identity;
    bool                    m_flip_normals;
    bool                    m_has_no_alpha_map;
    foundation::Transformd  m_transform;
    Object*                 m_object;
    MaterialArray           m_front_materials;
    MaterialArray           m_back_materials;

    // The arrays' elements, read in place; both arrays have the same size.
    std::size_t             m_material_slot_count;
    const Material* const*  m_front_material_slots;
    const Material* const*  m_back_material_slots;

    ObjectInstance(
        const char*                         name,
        const ParamArray&                   params,
        const char*                         object_name,
        const foundation::Transformd&       transform,
        const foundation::StringDictionary& front_material_mappings,
        const foundation::StringDictionary& back_material_mappings);

    ~ObjectInstance() override;
};


//
// Creates object instances.
//

class ObjectInstanceFactory
{
  public:
    // "medium_priority", "ray_bias_method", "ray_bias_distance" and "sss_set_id".
    static foundation::DictionaryArray get_input_metadata();

    static foundation::auto_release_ptr<ObjectInstance> create(
        const char*                         name,
        const ParamArray&                   params,
        const char*                         object_name,
        const foundation::Transformd&       transform,
        const foundation::StringDictionary& front_material_mappings,
        const foundation::StringDictionary& back_material_mappings);
};


//
// ObjectInstance class implementation.
//

inline VisibilityFlags::Type ObjectInstance::get_vis_flags() const
{
    return m_vis_flags;
}

inline std::int8_t ObjectInstance::get_medium_priority() const
{
    return m_medium_priority;
}

inline ObjectInstance::RayBiasMethod ObjectInstance::get_ray_bias_method() const
{
    return m_ray_bias_method;
}

inline double ObjectInstance::get_ray_bias_distance() const
{
    return m_ray_bias_distance;
}

inline bool ObjectInstance::transform_swaps_handedness() const
{
    return m_transform_swaps_handedness;
}

inline bool ObjectInstance::transform_is_identity() const
{
    return m_transform_is_identity;
}

inline bool ObjectInstance::must_flip_normals() const
{
    return m_flip_normals;
}

inline const foundation::Transformd& ObjectInstance::get_transform() const
{
    return m_transform;
}

inline bool ObjectInstance::has_no_alpha_map() const
{
    return m_has_no_alpha_map;
}

inline Object* ObjectInstance::get_object() const
{
    return m_object;
}

inline const MaterialArray& ObjectInstance::get_front_materials() const
{
    return m_front_materials;
}

inline const MaterialArray& ObjectInstance::get_back_materials() const
{
    return m_back_materials;
}

inline const Material* ObjectInstance::get_material(const std::size_t slot_index, const Side side) const
{
    if (slot_index >= m_material_slot_count)
        return nullptr;

    return side == FrontSide ? m_front_material_slots[slot_index] : m_back_material_slots[slot_index];
}

}   // namespace renderer
