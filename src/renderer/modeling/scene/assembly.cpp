/*
 * Keeps an assembly's entities in typed containers behind a private Impl, and passes each
 * whole-assembly operation first to the base group, then to those containers in one fixed order.
 * Impl::all_of() carries that order: the begin steps stop at the first failure, while clearing and
 * asset path updates go through for_each(). on_frame_begin() builds flat tables of the object
 * instances, which on_frame_end() must drop before the next frame builds them again. Two free
 * functions measure how deep assemblies are nested, and the factory builds the generic model and
 * supplies metadata that other assembly factories share.
 */
#include "renderer/modeling/scene/assembly.h"

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/containerwalks.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarrayimpl.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <vector>

using namespace foundation;

namespace foundation
{
    // The member definitions come from apiarrayimpl.h, so this instantiation emits them here once.
    // The pair holds an object instance and its index in the container.
    template class APIArray<std::pair<const renderer::ObjectInstance*, std::size_t>>;
}

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* const Model = "generic_assembly";
}

// A container added here must also be added to all_of() and to swap_assembly_contents(), which
// lists the containers itself; the compiler reports neither omission.
struct Assembly::Impl
{
    // Created in this order and destroyed in the reverse one.
    BSDFContainer           m_bsdfs;
    BSSRDFContainer         m_bssrdfs;
    EDFContainer            m_edfs;
    SurfaceShaderContainer  m_surface_shaders;
    MaterialContainer       m_materials;
    LightContainer          m_lights;
    ObjectContainer         m_objects;
    ObjectInstanceContainer m_object_instances;
    VolumeContainer         m_volumes;

    // The object instances in container order, with the frame data.
    std::vector<const ObjectInstance*> m_object_instance_table;

    explicit Impl(Entity* owner)
      : m_bsdfs(owner)
      , m_bssrdfs(owner)
      , m_edfs(owner)
      , m_surface_shaders(owner)
      , m_materials(owner)
      , m_lights(owner)
      , m_objects(owner)
      , m_object_instances(owner)
      , m_volumes(owner)
    {
    }

    // Calls walk(container) on each container in order, stopping at the first false.
    template <typename Walk>
    bool all_of(const Walk& walk)
    {
        // If the walk of the materials returns false, the lights, objects, object instances and
        // volumes are not visited, and nothing is undone here for the four containers already
        // walked.
        return
            walk(m_bsdfs) &&
            walk(m_bssrdfs) &&
            walk(m_edfs) &&
            walk(m_surface_shaders) &&
            walk(m_materials) &&
            walk(m_lights) &&
            walk(m_objects) &&
            walk(m_object_instances) &&
            walk(m_volumes);
    }

    template <typename Visit>
    void for_each(const Visit& visit)
    {
        // The wrapper returns true whatever visit does, so no container is skipped. It takes auto&
        // because each container has its own type.
        all_of([&visit](auto& container) { visit(container); return true; });
    }
};

UniqueID Assembly::get_class_uid()
{
    return g_class_uid;
}

// The bases are built before impl, so the Entity part already exists when the containers receive
// this as their owner. The name is set only afterwards, in the body.
Assembly::Assembly(const char* name, const ParamArray& params)
  : Entity(g_class_uid, params)
  , BaseGroup(this)
  , impl(new Impl(this))
  , m_has_frame_data(false)
  , m_object_instance_table(nullptr)
{
    set_name(name);
}

Assembly::~Assembly()
{
    // Runs before the base destructors, so these containers go while the Entity and BaseGroup
    // parts of their owner are still alive.
    delete impl;
}

void Assembly::release()
{
    // Requires an assembly made with new, as the factory does; the caller must not use it
    // afterwards.
    delete this;
}

const char* Assembly::get_model() const
{
    return Model;
}

// A const assembly still hands out a container that can be changed, since constness stops at the
// impl pointer. The same holds for the accessors below.
BSDFContainer& Assembly::bsdfs() const
{
    return impl->m_bsdfs;
}

BSSRDFContainer& Assembly::bssrdfs() const
{
    return impl->m_bssrdfs;
}

EDFContainer& Assembly::edfs() const
{
    return impl->m_edfs;
}

SurfaceShaderContainer& Assembly::surface_shaders() const
{
    return impl->m_surface_shaders;
}

MaterialContainer& Assembly::materials() const
{
    return impl->m_materials;
}

LightContainer& Assembly::lights() const
{
    return impl->m_lights;
}

ObjectContainer& Assembly::objects() const
{
    return impl->m_objects;
}

ObjectInstanceContainer& Assembly::object_instances() const
{
    return impl->m_object_instances;
}

VolumeContainer& Assembly::volumes() const
{
    return impl->m_volumes;
}

// Leaves the frame tables alone. They hold raw pointers to object instances, so call this outside
// a frame, after on_frame_end().
void Assembly::clear()
{
    BaseGroup::clear();
    impl->for_each([](auto& container) { container.clear(); });
}

const ObjectInstance* Assembly::get_object_instance_from_container(const std::size_t index) const
{
    return impl->m_object_instances.get_by_index(index);
}

// Swaps container by container rather than exchanging the impl pointers, because each Impl was
// built with its own assembly as owner. Names, parameters and frame tables stay where they are.
void Assembly::swap_assembly_contents(Assembly& other)
{
    swap_base_group_contents(other);

    Impl& other_impl = *other.impl;
    impl->m_bsdfs.swap(other_impl.m_bsdfs);
    impl->m_bssrdfs.swap(other_impl.m_bssrdfs);
    impl->m_edfs.swap(other_impl.m_edfs);
    impl->m_surface_shaders.swap(other_impl.m_surface_shaders);
    impl->m_materials.swap(other_impl.m_materials);
    impl->m_lights.swap(other_impl.m_lights);
    impl->m_objects.swap(other_impl.m_objects);
    impl->m_object_instances.swap(other_impl.m_object_instances);
    impl->m_volumes.swap(other_impl.m_volumes);
}

// Starts from the box of the object instances, then grows it by the assembly instances, which
// compute_non_hierarchical_local_bbox() leaves out.
AABB3f Assembly::compute_local_bbox() const
{
    AABB3f bbox = compute_non_hierarchical_local_bbox();
    bbox.insert(compute_assembly_instances_bbox(assembly_instances()));
    return bbox;
}

// Walks breadth first, one nesting level per pass, without recursion. With A holding B holding C
// and a max_depth of 2, the passes see A, then B, and the third returns C. Gives null when no
// assembly lies deeper.
const Assembly* find_assembly_nested_deeper(const AssemblyContainer& assemblies, const std::size_t max_depth)
{
    std::vector<const Assembly*> level, next;
    for (const Assembly& assembly : assemblies)
        level.push_back(&assembly);

    for (std::size_t depth = 1; !level.empty(); ++depth)
    {
        // Tested before the children are gathered, so the walk never goes further than one level
        // past the limit.
        if (depth > max_depth)
            return level.front();

        next.clear();
        for (const Assembly* assembly : level)
        {
            for (const Assembly& child : assembly->assemblies())
                next.push_back(&child);
        }
        // Exchanges the buffers instead of copying; the finished level, now in next, is cleared on
        // the following pass.
        level.swap(next);
    }

    return nullptr;
}

// An empty string means that the nesting is within the limit.
std::string describe_excess_nesting(const AssemblyContainer& assemblies)
{
    const Assembly* deep = find_assembly_nested_deeper(assemblies, ProjectFileReader::MaxAssemblyDepth);
    if (deep == nullptr)
        return std::string();

    return
        format(
            "assembly \"{0}\" is nested more than {1} deep, which no project file can hold",
            deep->get_path().c_str(),
            ProjectFileReader::MaxAssemblyDepth);
}

AABB3f Assembly::compute_non_hierarchical_local_bbox() const
{
    return
        compute_parent_bbox<AABB3f>(
            impl->m_object_instances.begin(),
            impl->m_object_instances.end());
}

void Assembly::collect_asset_paths(StringArray& paths) const
{
    BaseGroup::collect_asset_paths(paths);
    impl->for_each([&paths](const auto& container) { invoke_collect_asset_paths(container, paths); });
}

// Mappings go from current path to new path. An entity may throw when its path has no key, as an
// archive assembly does, which ends the walk with earlier containers already updated.
void Assembly::update_asset_paths(const StringDictionary& mappings)
{
    BaseGroup::update_asset_paths(mappings);
    impl->for_each([&mappings](auto& container) { invoke_update_asset_paths(container, mappings); });
}

bool Assembly::on_render_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnRenderBeginRecorder&  recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    if (!BaseGroup::on_render_begin(project, parent, recorder, abort_switch))
        return false;

    return impl->all_of(
        [&](auto& container)
        {
            // The children get this assembly as their parent, not the parent passed in.
            return invoke_on_render_begin(container, project, this, recorder, abort_switch);
        });
}

bool Assembly::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    if (!BaseGroup::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // The tables are built only after every child has begun its frame.
    const bool success =
        impl->all_of(
            [&](auto& container)
            {
                return invoke_on_frame_begin(container, project, this, recorder, abort_switch);
            });

    if (!success)
        return false;

    const ObjectInstanceContainer& object_instances = impl->m_object_instances;
    impl->m_object_instance_table.resize(object_instances.size());

    for (std::size_t i = 0, e = object_instances.size(); i < e; ++i)
    {
        const ObjectInstance* object_instance = object_instances.get_by_index(i);
        impl->m_object_instance_table[i] = object_instance;

        // An instance whose object is null fails the cast and is left out. For a mesh, a
        // procedural object and a mesh, the table gets three entries and this list one, with index
        // 1.
        if (dynamic_cast<const ProceduralObject*>(object_instance->get_object()) != nullptr)
            m_procedural_object_instances.push_back(std::make_pair(object_instance, i));
    }

    // Taken after the resize, which may move the storage.
    m_object_instance_table = impl->m_object_instance_table.data();
    // Set last, so a frame that failed to begin leaves nothing for on_frame_end() to drop.
    m_has_frame_data = true;

    return true;
}

void Assembly::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    if (m_has_frame_data)
    {
        m_procedural_object_instances.clear();
        impl->m_object_instance_table.clear();
        // Reset together with the vector, whose elements it pointed to.
        m_object_instance_table = nullptr;
        m_has_frame_data = false;
    }

    Entity::on_frame_end(project, parent);
}


//
// AssemblyFactory class implementation.
//

void AssemblyFactory::release()
{
    delete this;
}

const char* AssemblyFactory::get_model() const
{
    return Model;
}

Dictionary AssemblyFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", get_model())
            .insert("label", "Generic Assembly");
}

// Appends without clearing, so a factory can put its own inputs first, as the archive assembly's
// does with "filename".
void IAssemblyFactory::add_common_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_parameter_set_metadata(
            "acceleration_structure",
            {
                "algorithm", "time", "save_temporary_memory", "max_leaf_size", "bin_count",
                "interior_node_traversal_cost", "triangle_intersection_cost"
            }));

    metadata.push_back(make_hidden_input_metadata("enable_intersection_filters"));
}

DictionaryArray AssemblyFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_input_metadata(metadata);
    return metadata;
}

auto_release_ptr<Assembly> AssemblyFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Assembly>(new Assembly(name, params));
}

}   // namespace renderer
