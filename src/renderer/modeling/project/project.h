#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitytraits.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class IAbortSwitch; }
namespace foundation { class SearchPaths; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class BaseGroup; }
namespace renderer { class Camera; }
namespace renderer { class Display; }
namespace renderer { class Frame; }
namespace renderer { class LightPathRecorder; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class PluginStore; }
namespace renderer { class Scene; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// The root of one scene description. A project owns its scene, frame and display (each
// optional), its render configurations, the search paths through which relative file
// names resolve, one factory registrar per model-based entity kind, the plug-in store
// whose plug-ins may add models to those registrars, and the light-path recorder.
//
// The members are built in that order, the plug-in store first, and destroyed in the
// reverse order: what the scene holds is released before the registrars, and the
// registrars before the store unloads the plug-ins, so every factory and entity made
// by a plug-in is released while its library is still loaded.
//
// Edited by one thread at a time (the one that loads or builds it, later the one that
// drives rendering); rendering threads only read it. The plug-in store, the light-path
// recorder and the claims of renders and writes govern their own sharing. No operation
// reports an error.
//

class Project
  : public Entity
{
  public:
    // The revision of the project file format that new projects have.
    static constexpr std::size_t CurrentFormatRevision = 31;

    static foundation::UniqueID get_class_uid();

    void release() override;

    void set_format_revision(const std::size_t format_revision);
    std::size_t get_format_revision() const;

    // The file path of the project file; empty until set.
    bool has_path() const;
    void set_path(const char* path);
    const char* get_path() const;

    // The directories of "LANTERROW_SEARCHPATH" at construction; modifiable also
    // through a constant project.
    foundation::SearchPaths& search_paths() const;

    // The setters take ownership and release the object held unless it is the same.
    void set_scene(foundation::auto_release_ptr<Scene> scene);
    Scene* get_scene() const;

    void set_frame(foundation::auto_release_ptr<Frame> frame);
    Frame* get_frame() const;

    void set_display(foundation::auto_release_ptr<Display> display);
    Display* get_display() const;

    // "base_final" and "base_interactive" from construction on.
    ConfigurationContainer& configurations() const;

    // Adds "final" over "base_final", then "interactive" over "base_interactive".
    void add_default_configurations();

    // Adds an empty configuration over the named one, or without a base when the
    // configurations hold no such name.
    void add_default_configuration(const char* name, const char* base_name);

    // The registrar of the factories of an entity kind; see EntityTraits.
    template <typename EntityType>
    const typename EntityTraits<EntityType>::FactoryRegistrarType& get_factory_registrar() const;

    // Handlers are registered for the entry points "lanterrow_create_<kind>_factory" of
    // every kind but post-processing stages; modifiable through a constant project.
    PluginStore& get_plugin_store() const;

    // Modifiable through a constant project.
    LightPathRecorder& get_light_path_recorder() const;

    // The ray tracing context of the scene, created on the first request, which needs
    // the scene, and kept with the project.
    bool has_trace_context() const;
    const TraceContext& get_trace_context() const;

    // Update the trace context after scene edits and switch its back end; nothing
    // happens before it exists.
    void update_trace_context();
    void set_use_embree(const bool use_embree);
    void set_build_thread_count(const std::size_t thread_count);

    // A render claims the project for its duration: false when another render or a
    // write holds it, since a render prepares and frees the scene's and frame's data
    // that they read. Any thread.
    bool begin_rendering() const;
    void end_rendering() const;

    // A write claims the project for its duration (see ProjectWriteClaim): false when
    // another write holds it, since a write rebases the asset paths and search paths as
    // it goes. A render may hold it: the host that writes during its own render decides.
    // Any thread.
    bool begin_writing() const;
    void end_writing() const;

    // Whether a render, or a write or a hold (see ProjectHold), claims the project. Any thread.
    bool is_rendering() const;
    bool is_being_written() const;

    // The project that a render claims and whose scene, frame or display the entity is,
    // or null: tells a host that reaches entities without their project (the Python
    // module) whether a render reads them. Any thread; the entity is only compared.
    static const Project* find_rendering_project(const Entity& entity);

    // The scene's camera that the frame's "camera" parameter names, looked up at each
    // call; null without scene, frame, name or such a camera.
    Camera* get_uncached_active_camera() const;

    // The scene's, then the frame's, then every configuration's.
    void collect_asset_paths(foundation::StringArray& paths) const override;
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    // Begins the project itself, then the scene, then the frame, both of which must
    // exist, with a null parent; false at the first failure.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

  private:
    friend class ProjectFactory;
    friend class ProjectHold;

    struct Impl;
    Impl* impl;

    explicit Project(const char* name);

    ~Project() override;
};

template <> const AOVFactoryRegistrar& Project::get_factory_registrar<AOV>() const;
template <> const AssemblyFactoryRegistrar& Project::get_factory_registrar<Assembly>() const;
template <> const BSDFFactoryRegistrar& Project::get_factory_registrar<BSDF>() const;
template <> const BSSRDFFactoryRegistrar& Project::get_factory_registrar<BSSRDF>() const;
template <> const CameraFactoryRegistrar& Project::get_factory_registrar<Camera>() const;
template <> const EDFFactoryRegistrar& Project::get_factory_registrar<EDF>() const;
template <> const EnvironmentEDFFactoryRegistrar& Project::get_factory_registrar<EnvironmentEDF>() const;
template <> const EnvironmentShaderFactoryRegistrar& Project::get_factory_registrar<EnvironmentShader>() const;
template <> const LightFactoryRegistrar& Project::get_factory_registrar<Light>() const;
template <> const MaterialFactoryRegistrar& Project::get_factory_registrar<Material>() const;
template <> const ObjectFactoryRegistrar& Project::get_factory_registrar<Object>() const;
template <> const PostProcessingStageFactoryRegistrar& Project::get_factory_registrar<PostProcessingStage>() const;
template <> const SurfaceShaderFactoryRegistrar& Project::get_factory_registrar<SurfaceShader>() const;
template <> const TextureFactoryRegistrar& Project::get_factory_registrar<Texture>() const;
template <> const VolumeFactoryRegistrar& Project::get_factory_registrar<Volume>() const;


//
// Holds a write's claim on a project (Project::begin_writing()) for its lifetime, when
// no other write held the project. Hosts whose other threads read the claim (the studio
// waits for a script's write before it frees the project) take it around the write.
//

class ProjectWriteClaim
{
  public:
    explicit ProjectWriteClaim(const Project& project);
    ~ProjectWriteClaim();

    ProjectWriteClaim(const ProjectWriteClaim&) = delete;
    ProjectWriteClaim& operator=(const ProjectWriteClaim&) = delete;

    // False when another write held the project: this one must not write it.
    bool is_held() const;

  private:
    const Project&  m_project;
    const bool      m_held;
};


//
// Holds, for its lifetime, the live project that an entity belongs to (the project itself,
// or an entity of its scene, frame or display), as a write does: is_being_written() answers
// true meanwhile, so that a host that frees or edits the project on another thread waits
// for it. The entity's parents are followed while they are tracked alive (see
// enable_entity_lifetime_tracking()). For a host's call that reads or edits entities while that thread runs (a script's
// mesh or image write). Holds add up and refuse nothing; nothing is held for an entity of
// no project. Any thread.
//

class ProjectHold
{
  public:
    explicit ProjectHold(const Entity& entity);
    ~ProjectHold();

    ProjectHold(const ProjectHold&) = delete;
    ProjectHold& operator=(const ProjectHold&) = delete;

  private:
    const Project*  m_project;
};


//
// Creates projects.
//

class ProjectFactory
{
  public:
    // A project without scene, frame and display, with the two base configurations.
    static foundation::auto_release_ptr<Project> create(const char* name);
};

}   // namespace renderer
