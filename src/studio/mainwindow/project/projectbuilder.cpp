/*
 * Builds project entities from form values and swaps them in for the old ones. An edit reads the
 * name, creates the new entity under a logged error check, carries over the state that the values
 * do not supply, renames the references if the name changed, then replaces the old entity and
 * signals the change. Steps that can refuse the input come before those that alter the project,
 * and that order must be kept. Name checks rest on name spaces, which are worked out again from
 * the scene at each request.
 */
#include "projectbuilder.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/loggedeventcounter.h"
#include "renderer/modeling/project/projecttracker.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

Dictionary get_multi_model_entity_values(const Entity& entity, const char* model)
{
    // Works on a copy, so the entity's own parameters never gain the reserved key. get_model and
    // get_parameters take the result apart again.
    Dictionary values = entity.get_parameters();
    values.strings().insert("__model", model);
    return values;
}

namespace project_builder_impl
{
    struct LoggedErrorCheck::Impl
    {
        // Must be declared before the logged event counter, which is constructed with a reference
        // to it; members are initialized in declaration order.
        EventCounters       m_event_counters;
        LoggedEventCounter  m_logged_events{ m_event_counters };
    };

    LoggedErrorCheck::LoggedErrorCheck()
      : impl(new Impl())
    {
    }

    // Defined here, where Impl is complete, because the unique_ptr needs the full type to destroy
    // it.
    LoggedErrorCheck::~LoggedErrorCheck() = default;

    void LoggedErrorCheck::check(const char* entity_name) const
    {
        // Brings the counters up to date before they are read. The check object has to be
        // constructed before the factory call and asked after it, or the factory's errors fall
        // outside its count.
        impl->m_logged_events.update();

        if (impl->m_event_counters.has_errors())
            throw Exception(format("Invalid parameter values for \"{0}\": the Log window names them.", entity_name).c_str());
    }

    ParamArray get_parameters(const Dictionary& values)
    {
        // The caller's values stay intact. For example, "__name" = "a", "__model" = "b" and "x" =
        // "1" leave only "x" = "1", so the reserved keys do not end up in the entity's parameters.
        Dictionary parameters = values;
        parameters.strings().remove("__name");
        parameters.strings().remove("__model");
        return ParamArray(parameters);
    }

    std::string get_model(const Dictionary& values)
    {
        if (!values.strings().exist("__model"))
            throw ExceptionDictionaryKeyNotFound("__model");
        return values.get<std::string>("__model");
    }

    // Colors are made by a single factory, so no model is looked up and "__model" need not be
    // present.
    auto_release_ptr<ColorEntity> Create<ColorEntity>::create(
        const Project&,
        const std::string&      name,
        const Dictionary&       values)
    {
        return ColorEntityFactory::create(name.c_str(), get_parameters(values));
    }

    // Only the name is used; the other values are ignored.
    auto_release_ptr<ShaderGroup> Create<ShaderGroup>::create(
        const Project&,
        const std::string&      name,
        const Dictionary&)
    {
        return ShaderGroupFactory::create(name.c_str());
    }

    auto_release_ptr<Texture> Create<Texture>::create(
        const Project&          project,
        const std::string&      name,
        const Dictionary&       values)
    {
        const std::string model = get_model(values);
        // Same steps as the general template, which cannot be used here because this factory also
        // takes the search paths.
        const ITextureFactory* factory = project.get_factory_registrar<Texture>().lookup(model.c_str());
        if (factory == nullptr)
            throw ExceptionUnknownEntity(model.c_str());
        return factory->create(name.c_str(), get_parameters(values), project.search_paths());
    }
}

ProjectBuilder::ProjectBuilder(Project& project)
  : m_project(project)
{
}

std::string ProjectBuilder::get_entity_name(const Dictionary& values)
{
    if (!values.strings().exist("__name"))
        throw ExceptionInvalidEntityName();

    // "  key light " becomes "key light", while a name of blanks alone becomes empty and is
    // refused below.
    const std::string name = trim_both(values.get<std::string>("__name"), Blanks);
    if (!is_valid_entity_name(name))
        throw ExceptionInvalidEntityName();

    return name;
}

bool ProjectBuilder::is_valid_entity_name(const std::string& name)
{
    // Only emptiness is tested here. Whether the name is taken depends on the container and is
    // left to check_name_is_free.
    return !name.empty();
}

// Specializes the general version, which copies nothing. A new light is built from the form values
// alone, so without this an edit would lose its placement.
template <>
void ProjectBuilder::copy_entity_state(const Light& old_entity, Light& new_entity)
{
    new_entity.set_transform(old_entity.get_transform());
}

namespace
{
    void copy_transform_sequence(const TransformSequence& source, TransformSequence& dest)
    {
        // Drops whatever the new entity started with, so that its keys are not mixed with those of
        // the source. An empty source leaves the destination empty.
        dest.clear();

        for (std::size_t i = 0; i < source.size(); ++i)
        {
            float time;
            Transformd transform;
            source.get_transform(i, time, transform);
            dest.set_transform(time, transform);
        }
    }
}

// Carries over the whole sequence, so an animated camera keeps its motion through an edit.
template <>
void ProjectBuilder::copy_entity_state(const Camera& old_entity, Camera& new_entity)
{
    copy_transform_sequence(old_entity.get_transform_sequence(), new_entity.get_transform_sequence());
}

template <>
void ProjectBuilder::copy_entity_state(const EnvironmentEDF& old_entity, EnvironmentEDF& new_entity)
{
    copy_transform_sequence(old_entity.get_transform_sequence(), new_entity.get_transform_sequence());
}

// Unlike the other overloads, this one changes the group in place and returns the same pointer, so
// pointers to the group stay valid.
ShaderGroup* ProjectBuilder::edit_entity(ShaderGroup* old_entity, BaseGroup& parent, const Dictionary& values)
{
    const std::string name = get_entity_name(values);

    // An unchanged name must skip the renaming: the group itself holds that name, so the check in
    // rename_references would find it taken and throw.
    if (name != old_entity->get_name())
        rename_references(*old_entity, &parent.shader_groups(), name);

    slot_notify_project_modification();

    return old_entity;
}

Environment* ProjectBuilder::edit_entity(Environment* old_entity, Scene& parent, const Dictionary& values)
{
    // Constructed before the factory runs, so that errors logged during creation are counted.
    const project_builder_impl::LoggedErrorCheck error_check;
    auto_release_ptr<Environment> new_entity =
        EnvironmentFactory::create(get_entity_name(values).c_str(), project_builder_impl::get_parameters(values));
    error_check.check(new_entity->get_name());
    Environment* new_entity_ptr = new_entity.get();

    // The environment sits in no container; null selects the scene's name space. The old entity is
    // the one renamed, since the references still lead to it.
    if (std::string(old_entity->get_name()) != new_entity->get_name())
        rename_references(*old_entity, nullptr, new_entity->get_name());

    // The old environment is released here, so old_entity must not be used from this point on.
    parent.set_environment(auto_release_ptr<Environment>());
    parent.set_environment(new_entity);

    slot_notify_project_modification();

    return new_entity_ptr;
}

ObjectInstance* ProjectBuilder::edit_entity(ObjectInstance* old_entity, Assembly& parent, const Dictionary& values)
{
    const project_builder_impl::LoggedErrorCheck error_check;
    // The object name, transform and mappings are read from the old instance, which therefore has
    // to stay alive until the new one is built.
    auto_release_ptr<ObjectInstance> new_entity =
        ObjectInstanceFactory::create(
            get_entity_name(values).c_str(),
            project_builder_impl::get_parameters(values),
            old_entity->get_object_name(),
            old_entity->get_transform(),
            old_entity->get_front_material_mappings(),
            old_entity->get_back_material_mappings());
    error_check.check(new_entity->get_name());
    ObjectInstance* new_entity_ptr = new_entity.get();

    if (std::string(old_entity->get_name()) != new_entity->get_name())
        rename_references(*old_entity, &parent.object_instances(), new_entity->get_name());

    // After a rename both instances bear the new name, so the old one leaves the container before
    // the new one enters.
    parent.object_instances().remove(old_entity);
    parent.object_instances().insert(new_entity);
    parent.bump_version_id();

    slot_notify_project_modification();

    return new_entity_ptr;
}

TextureInstance* ProjectBuilder::edit_entity(TextureInstance* old_entity, BaseGroup& parent, const Dictionary& values)
{
    const project_builder_impl::LoggedErrorCheck error_check;
    // The texture name and transform come from the old instance, not from the form values.
    auto_release_ptr<TextureInstance> new_entity =
        TextureInstanceFactory::create(
            get_entity_name(values).c_str(),
            project_builder_impl::get_parameters(values),
            old_entity->get_texture_name(),
            old_entity->get_transform());
    error_check.check(new_entity->get_name());
    TextureInstance* new_entity_ptr = new_entity.get();

    if (std::string(old_entity->get_name()) != new_entity->get_name())
        rename_references(*old_entity, &parent.texture_instances(), new_entity->get_name());

    // Done only once the new instance has passed its checks, since a throw after the removal would
    // leave the parent without either.
    parent.texture_instances().remove(old_entity);
    parent.texture_instances().insert(new_entity);

    slot_notify_project_modification();

    return new_entity_ptr;
}

Frame* ProjectBuilder::edit_frame(const Dictionary& values)
{
    const std::string name = get_entity_name(values);
    Dictionary parameters = values;
    parameters.strings().remove("__name");

    Frame* old_frame = m_project.get_frame();
    const CanvasProperties& old_props = old_frame->image().properties();
    // The size is noted now for the comparison further down, which decides whether the crop window
    // still fits.
    const std::size_t old_width = old_props.m_canvas_width;
    const std::size_t old_height = old_props.m_canvas_height;

    const project_builder_impl::LoggedErrorCheck error_check;
    // The current AOVs are handed to the factory, while the post-processing stages are swapped in
    // after the check.
    auto_release_ptr<Frame> new_frame =
        FrameFactory::create(name.c_str(), ParamArray(parameters), old_frame->aovs(), m_project.search_paths());
    error_check.check(new_frame->get_name());

    // Nothing has changed so far: a throw above keeps the current frame.
    new_frame->post_processing_stages().swap(old_frame->post_processing_stages());

    const CanvasProperties& new_props = new_frame->image().properties();
    // Going from 1280x720 to 1920x1080 resets the window; with an equal size, the one the new
    // frame was created with stands.
    if (new_props.m_canvas_width != old_width || new_props.m_canvas_height != old_height)
        new_frame->reset_crop_window();

    // The old frame is replaced here and pointers to it become stale. The result is read back from
    // the project because new_frame has given up its pointer.
    m_project.set_frame(new_frame);

    emit signal_project_modified();
    emit signal_frame_modified();

    return m_project.get_frame();
}

// Also serves callers that change the project themselves, such as ObjectItem after an
// instantiation or a deletion.
void ProjectBuilder::slot_notify_project_modification()
{
    emit signal_project_modified();
}

namespace
{
    // Object instances name their materials in mappings the tracker does not rewrite;
    // those of the material's assembly and of the assemblies it holds may name it.
    void rename_material_assignments(Assembly& assembly, const std::string& old_name, const std::string& new_name)
    {
        for (ObjectInstance& object_instance : assembly.object_instances())
        {
            const ObjectInstance::Side sides[] = { ObjectInstance::FrontSide, ObjectInstance::BackSide };
            for (const ObjectInstance::Side side : sides)
            {
                // A copy: assigning changes the mappings.
                const StringDictionary mappings =
                    side == ObjectInstance::FrontSide
                        ? object_instance.get_front_material_mappings()
                        : object_instance.get_back_material_mappings();

                for (const auto& mapping : mappings)
                {
                    // The slot and side stay and only the material changes: when "red" becomes
                    // "ruby", the mapping "default" = "red" turns into "default" = "ruby".
                    if (old_name == mapping.value())
                        object_instance.assign_material(mapping.key(), side, new_name.c_str());
                }
            }
        }

        for (Assembly& child : assembly.assemblies())
            rename_material_assignments(child, old_name, new_name);
    }
}

namespace
{
    // The entities whose names the project file reader requires to be unique: those of
    // the scene, or those of one assembly (its own assemblies and their instances apart).
    struct NameSpace
    {
        // Not owned. The pointers lead to the live containers, so a name space is meant to be used
        // at once and not kept.
        std::vector<const EntityContainer*>     m_containers;
        // Null for an assembly, and for a scene that has no environment.
        const Environment*                      m_environment = nullptr;
        std::string                             m_description;

        // The environment is kept apart because it is a single entity of the scene, not a member
        // of a container.
        explicit NameSpace(const Scene& scene)
          : m_containers({
                &scene.cameras(), &scene.colors(), &scene.textures(), &scene.texture_instances(),
                &scene.environment_edfs(), &scene.environment_shaders(), &scene.shader_groups(),
                &scene.assemblies(), &scene.assembly_instances() })
          , m_environment(scene.get_environment())
          , m_description("the scene")
        {
        }

        // Names are shared across these containers: a material "wood" also blocks a texture "wood"
        // in the same assembly, but not one in another assembly.
        explicit NameSpace(const Assembly& assembly)
          : m_containers({
                &assembly.colors(), &assembly.textures(), &assembly.texture_instances(), &assembly.bsdfs(),
                &assembly.bssrdfs(), &assembly.edfs(), &assembly.shader_groups(), &assembly.surface_shaders(),
                &assembly.materials(), &assembly.lights(), &assembly.objects(), &assembly.object_instances(),
                &assembly.volumes() })
          , m_description(format("assembly \"{0}\"", assembly.get_name()))
        {
        }

        bool includes(const EntityContainer* container) const
        {
            // Compares addresses, so the argument must be the container held by the scene or
            // assembly itself, not a copy or an equal one.
            return std::find(m_containers.begin(), m_containers.end(), container) != m_containers.end();
        }

        bool has(const std::string& name) const
        {
            if (m_environment != nullptr && name == m_environment->get_name())
                return true;

            return std::any_of(
                m_containers.begin(), m_containers.end(),
                [&name](const EntityContainer* container) { return container->get_by_name(name.c_str()) != nullptr; });
        }

        std::vector<std::string> names() const
        {
            std::vector<std::string> result;

            if (m_environment != nullptr)
                result.push_back(m_environment->get_name());

            for (const EntityContainer* container : m_containers)
            {
                const std::vector<std::string> container_names = collect_entity_names(*container);
                result.insert(result.end(), container_names.begin(), container_names.end());
            }

            return result;
        }
    };

    // The name space of the container among the assemblies and those they hold, or null.
    std::unique_ptr<NameSpace> find_name_space(const AssemblyContainer& assemblies, const EntityContainer* container)
    {
        for (const Assembly& assembly : assemblies)
        {
            // Depth first: an assembly is tried, then the assemblies inside it, then its next
            // sibling. The assemblies container of an assembly is in no list, so searching for it
            // ends in null.
            auto name_space = std::make_unique<NameSpace>(assembly);
            if (name_space->includes(container))
                return name_space;

            name_space = find_name_space(assembly.assemblies(), container);
            if (name_space != nullptr)
                return name_space;
        }

        return nullptr;
    }

    // The name space of the container (the scene's for null), or null.
    std::unique_ptr<NameSpace> find_name_space(const Scene& scene, const EntityContainer* container)
    {
        auto name_space = std::make_unique<NameSpace>(scene);
        // The scene's own name space is kept for null or for one of its containers; otherwise the
        // search result replaces it, and that may be null.
        if (container != nullptr && !name_space->includes(container))
            name_space = find_name_space(scene.assemblies(), container);

        return name_space;
    }
}

void ProjectBuilder::check_name_is_free(const EntityContainer* container, const std::string& name) const
{
    const std::unique_ptr<NameSpace> name_space = find_name_space(*m_project.get_scene(), container);

    // The holder of the name is not told apart, so an entity's own current name counts as taken.
    // Callers come here only with a new name.
    if (name_space != nullptr && name_space->has(name))
    {
        throw Exception(
            format("The name \"{0}\" is already used in {1}.", name, name_space->m_description).c_str());
    }
}

std::vector<std::string> ProjectBuilder::get_name_space_names(const EntityContainer& container) const
{
    const std::unique_ptr<NameSpace> name_space = find_name_space(*m_project.get_scene(), &container);
    return name_space != nullptr ? name_space->names() : collect_entity_names(container);
}

// Nothing is reserved: two calls without an insertion in between can return the same name, so
// insert each entity before asking for the next name.
std::string ProjectBuilder::make_free_name(const EntityContainer& container, const std::string& name) const
{
    const std::unique_ptr<NameSpace> name_space = find_name_space(*m_project.get_scene(), &container);

    // Look-ups alone when the name is free, as most are.
    if (name_space == nullptr)
        return container.get_by_name(name.c_str()) != nullptr ? make_unique_name(name, collect_entity_names(container)) : name;

    // The full list of names is built only when the name is taken.
    return name_space->has(name) ? make_unique_name(name, name_space->names()) : name;
}

void ProjectBuilder::rename_references(Entity& entity, const EntityContainer* container, const std::string& new_name)
{
    // Comes first because it can throw, and nothing has been rewritten yet.
    check_name_is_free(container, new_name);

    const std::string old_name = entity.get_name();

    // The frame names its camera by a parameter the tracker does not see.
    if (dynamic_cast<const Camera*>(&entity) != nullptr)
    {
        Frame* frame = m_project.get_frame();
        // Both the frame and its camera name may be null; comparing a string with a null pointer
        // would be undefined behavior.
        const char* active_camera_name = frame != nullptr ? frame->get_active_camera_name() : nullptr;
        if (active_camera_name != nullptr && old_name == active_camera_name)
            frame->get_parameters().strings().insert("camera", new_name.c_str());
    }

    if (dynamic_cast<const Material*>(&entity) != nullptr)
    {
        // The mappings are rewritten from the material's own assembly downwards. If the parent is
        // not an assembly, no mapping is touched.
        if (Assembly* assembly = dynamic_cast<Assembly*>(entity.get_parent()))
            rename_material_assignments(*assembly, old_name, new_name);
    }

    // The tracker handles the remaining references and the entity's own name. An edit that
    // replaces the entity then removes it under its new name.
    ProjectTracker tracker(m_project);
    tracker.rename(entity, new_name.c_str());
}

}   // namespace studio
}   // namespace lanterrow
