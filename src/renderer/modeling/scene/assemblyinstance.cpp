/*
 * Ties a named assembly to a place in its parent's space. The name given at construction is
 * resolved in two ways: on demand, by climbing the parents, or ahead of a render into m_assembly,
 * by the unbind, bind and check calls. Bounding takes the first way, so it works before anything
 * is bound. Transforms are prepared in place at frame begin or by the walk over a whole group,
 * while bounding an unprepared instance leaves its own sequence untouched.
 */
#include "renderer/modeling/scene/assemblyinstance.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

struct AssemblyInstance::Impl
{
    std::string m_assembly_name;
};

UniqueID AssemblyInstance::get_class_uid()
{
    return g_class_uid;
}

AssemblyInstance::AssemblyInstance(
    const char*         name,
    const ParamArray&   params,
    const char*         assembly_name)
  : Entity(g_class_uid, params)
  , impl(new Impl())
  , m_assembly(nullptr)
{
    // Must not be null, since a std::string is assigned from it. The name is not looked up here;
    // one that no scope holds surfaces in check_assembly().
    impl->m_assembly_name = assembly_name;

    set_name(name);

    const EntityDefMessageContext context("assembly instance", this);
    // The flags are parsed once, here: editing the "visibility" block of the parameters afterwards
    // does not change m_vis_flags.
    m_vis_flags = VisibilityFlags::parse(params.child("visibility"), context);
}

AssemblyInstance::~AssemblyInstance()
{
    delete impl;
}

void AssemblyInstance::release()
{
    delete this;
}

const char* AssemblyInstance::get_assembly_name() const
{
    return impl->m_assembly_name.c_str();
}

Assembly* AssemblyInstance::find_assembly() const
{
    // The climb starts at the parent and passes over entities that are not base groups. If the
    // scene and its assembly "b" both hold an assembly "a", an instance of "a" inside "b" gets the
    // one in "b"; without that one, the next step out finds the scene's.
    for (const Entity* scope = get_parent(); scope != nullptr; scope = scope->get_parent())
    {
        if (const BaseGroup* base_group = as_base_group(scope))
        {
            if (Assembly* assembly = base_group->assemblies().get_by_name(get_assembly_name()))
                return assembly;
        }
    }

    return nullptr;
}

AABB3f AssemblyInstance::compute_parent_bbox() const
{
    const Assembly* assembly = find_assembly();

    if (assembly == nullptr)
        return AABB3f::invalid();

    return compute_parent_bbox(assembly->compute_local_bbox());
}

AABB3f AssemblyInstance::compute_parent_bbox(const AABB3f& local_bbox) const
{
    if (m_transform_sequence.is_prepared())
        return m_transform_sequence.to_parent(local_bbox);

    // Bounding follows the keys in time order, which only preparation establishes.
    TransformSequence prepared_sequence(m_transform_sequence);
    // The result is not looked at: a box is returned even when a transform is invalid, and the
    // warning is left to prepare_transform_sequence().
    prepared_sequence.prepare();

    return prepared_sequence.to_parent(local_bbox);
}

void AssemblyInstance::unbind_assembly()
{
    m_assembly = nullptr;
}

void AssemblyInstance::bind_assembly(const AssemblyContainer& assemblies)
{
    // The null test is what lets the innermost scope win, as later calls for outer scopes change
    // nothing. It also makes unbind_assembly() necessary: without it the pointer of an earlier
    // render would be kept, even if that assembly had since been replaced.
    if (m_assembly == nullptr)
        m_assembly = assemblies.get_by_name(get_assembly_name());
}

void AssemblyInstance::check_assembly() const
{
    if (m_assembly == nullptr)
        throw ExceptionUnknownEntity(get_assembly_name(), this);
}

bool AssemblyInstance::prepare_transform_sequence()
{
    m_transform_sequence.optimize();

    if (m_transform_sequence.prepare())
        return true;

    LOG_WARNING(
        global_logger(),
        "assembly instance \"%s\" has one or more invalid transforms.",
        get_path().c_str());

    return false;
}

bool AssemblyInstance::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // An invalid transform is not fatal: rendering goes on with what was prepared.
    prepare_transform_sequence();

    return true;
}


void prepare_transform_sequences(const BaseGroup& group)
{
    for (AssemblyInstance& assembly_instance : group.assembly_instances())
    {
        // Sequences that are already prepared are skipped, so a second call on an unchanged group
        // does little more than walk it.
        if (!assembly_instance.transform_sequence().is_prepared())
            assembly_instance.prepare_transform_sequence();
    }

    // Descends through the assemblies, not through their instances: an assembly placed many times
    // is visited once, and one that nothing places is visited too. The calls nest as deep as the
    // assemblies do.
    for (const Assembly& assembly : group.assemblies())
        prepare_transform_sequences(assembly);
}


//
// AssemblyInstanceFactory class implementation.
//

auto_release_ptr<AssemblyInstance> AssemblyInstanceFactory::create(
    const char*         name,
    const ParamArray&   params,
    const char*         assembly_name)
{
    return auto_release_ptr<AssemblyInstance>(new AssemblyInstance(name, params, assembly_name));
}

DictionaryArray AssemblyInstanceFactory::get_input_metadata()
{
    DictionaryArray metadata;
    metadata.push_back(VisibilityFlags::make_input_metadata());
    return metadata;
}

}   // namespace renderer
