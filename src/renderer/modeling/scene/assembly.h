#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/iassemblyfactory.h"

#include "foundation/math/aabb.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <string>
#include <utility>

namespace foundation { class Dictionary; }
namespace foundation { class IAbortSwitch; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Object instances, each with its index in its assembly's object instances; the
// array owns none of them.
//

class IndexedObjectInstanceArray
  : public foundation::APIArray<std::pair<const ObjectInstance*, std::size_t>>
{
  public:
    using foundation::APIArray<std::pair<const ObjectInstance*, std::size_t>>::APIArray;
};


//
// The reusable unit of scene content: objects and the object instances that place
// them, the BSDFs, BSSRDFs, EDFs, surface shaders, materials and volumes that dress
// them, lights, and, as in the scene, colours, textures, texture instances, shader
// groups and nested assemblies with their instances. Assembly instances place it in
// the scene or in another assembly; it is never rendered by itself.
//
// An assembly is owned by the assemblies of the scene or of a parent assembly, and is
// the parent of everything it holds. It is edited and prepared on one thread; between
// on_frame_begin and on_frame_end, rendering threads read its containers and its frame
// data (the instances of procedural objects, which address object_instances() as it
// was at frame begin).
//

class Assembly
  : public Entity
  , public BaseGroup
{
  public:
    static foundation::UniqueID get_class_uid();

    Assembly(const char* name, const ParamArray& params);

    void release() override;

    // "generic_assembly".
    virtual const char* get_model() const;

    // Mutable containers, also of a constant assembly.
    BSDFContainer& bsdfs() const;
    BSSRDFContainer& bssrdfs() const;
    EDFContainer& edfs() const;
    SurfaceShaderContainer& surface_shaders() const;
    MaterialContainer& materials() const;
    LightContainer& lights() const;
    ObjectContainer& objects() const;
    ObjectInstanceContainer& object_instances() const;
    VolumeContainer& volumes() const;

    // Releases every contained entity; called outside frames.
    void clear();

    // In the assembly's space: the box of its object instances and of its own assembly
    // instances (and through them of nested assemblies, each bounded once), and the box
    // of its object instances alone. The invalid box when there is nothing to bound.
    foundation::AABB3f compute_local_bbox() const;
    foundation::AABB3f compute_non_hierarchical_local_bbox() const;

    void collect_asset_paths(foundation::StringArray& paths) const override;
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    // The base group's containers, then bsdfs, bssrdfs, edfs, surface shaders,
    // materials, lights, objects, object instances and volumes, each entity with this
    // assembly as parent. Nothing is logged; false at the first failure or on abort.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // The same walk, then the frame data. The contained entities are ended by the
    // recorder, not by on_frame_end.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    // True from a successful on_frame_begin to on_frame_end.
    bool has_frame_data() const;

    // The object instances whose bound object is procedural; valid with the frame data.
    const IndexedObjectInstanceArray& get_procedural_object_instances() const;

    // The object instance at that index of object_instances(), below its size: read
    // from a table made at frame begin, from the container outside frames.
    const ObjectInstance* get_object_instance(const std::size_t index) const;

  protected:
    ~Assembly() override;

    // Exchanges the contents of every container with the other assembly's.
    void swap_assembly_contents(Assembly& other);

  private:
    struct Impl;
    Impl* impl;

    bool                        m_has_frame_data;
    IndexedObjectInstanceArray  m_procedural_object_instances;
    const ObjectInstance* const* m_object_instance_table;   // with the frame data

    const ObjectInstance* get_object_instance_from_container(const std::size_t index) const;
};


// The first assembly nested more than max_depth deep among the assemblies, which are
// 1 deep, found level by level rather than by recursion; null when there is none.
const Assembly* find_assembly_nested_deeper(const AssemblyContainer& assemblies, const std::size_t max_depth);

// "assembly "/scene/a/.../z" is nested more than 254 deep, which no project file can
// hold" for the first assembly nested deeper than ProjectFileReader::MaxAssemblyDepth
// among the assemblies; empty when there is none.
std::string describe_excess_nesting(const AssemblyContainer& assemblies);


//
// Creates generic assemblies.
//

class AssemblyFactory
  : public IAssemblyFactory
{
  public:
    void release() override;

    // "generic_assembly".
    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    // Empty: the generic assembly has no inputs.
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Assembly> create(
        const char*         name,
        const ParamArray&   params) const override;
};


//
// Assembly class implementation.
//

inline bool Assembly::has_frame_data() const
{
    return m_has_frame_data;
}

inline const IndexedObjectInstanceArray& Assembly::get_procedural_object_instances() const
{
    return m_procedural_object_instances;
}

inline const ObjectInstance* Assembly::get_object_instance(const std::size_t index) const
{
    return m_has_frame_data ? m_object_instance_table[index] : get_object_instance_from_container(index);
}

}   // namespace renderer
