#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class IAbortSwitch; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class Camera; }
namespace renderer { class EmbreeDevice; }
namespace renderer { class Environment; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class Project; }
namespace renderer { class SurfaceShader; }

namespace renderer
{

//
// The root of a project's geometry and shading description: a base group that also
// holds the cameras, the environment with its EDFs and shaders, a default surface
// shader for materials without one, and the Embree device. The project owns it; it
// has no parent and every entity it holds has it as parent.
//
// Before each render the scene expands its procedural assemblies and, once its inputs
// are bound, prepares every entity it holds in a fixed order; it keeps the bounds of
// its content from render begin to render end and the active camera for each frame.
// Editing and preparation run on one thread; between frame begin and frame end the
// scene is only read, by any number of rendering threads.
//

class Scene
  : public Entity
  , public BaseGroup
{
  public:
    // The geometry of the scene's bounds, valid from on_render_begin to on_render_end.
    struct RenderData
    {
        foundation::AABB3f      m_bbox;
        foundation::Vector3f    m_center;
        float                   m_radius;
        float                   m_diameter;
        float                   m_safe_diameter;    // the diameter with a 1% margin
    };

    static foundation::UniqueID get_class_uid();

    void release() override;

    // Mutable containers, also of a constant scene.
    CameraContainer& cameras() const;
    EnvironmentEDFContainer& environment_edfs() const;
    EnvironmentShaderContainer& environment_shaders() const;

    // Takes the environment, releasing the one held unless it is the same object.
    void set_environment(foundation::auto_release_ptr<Environment> environment);

    // Null when the scene has none.
    Environment* get_environment() const;

    // "default_surface_shader", which materials without a surface shader use.
    SurfaceShader& get_default_surface_shader() const;

    // The camera cached at frame begin; null outside a frame.
    const Camera* get_active_camera() const;

    // The Embree device, created by the first call; any thread may call.
    EmbreeDevice& get_embree_device() const;

    // Whether the Embree device was created.
    bool has_embree_device() const;

    // The box of all assembly instances in world space; the all-zero box when there is
    // nothing to bound.
    foundation::AABB3f compute_bbox() const;

    const RenderData& get_render_data() const;

    // Whether some object instance seen by camera or shadow rays, through assembly
    // instances seen by those rays, uses alpha mapping or holds participating media.
    // Each assembly is examined once; the assembly instances must be bound.
    bool uses_alpha_mapping() const;
    bool has_participating_media() const;

    // Expands every procedural assembly once, outer assemblies before the ones they
    // hold, within one ExpansionBudget. False at the first expansion that fails.
    bool expand_procedural_assemblies(
        const Project&              project,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    void collect_asset_paths(foundation::StringArray& paths) const override;
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    // Prepares the assembly instances' transform sequences and the render data, then
    // begins the base group's containers, the default surface shader, the environment
    // EDFs and shaders, the environment and the cameras, stopping at the first failure.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_render_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    // Begins the same entities for a frame, then caches the project's active camera
    // whatever the outcome.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

  private:
    friend class SceneFactory;

    struct Impl;
    Impl* impl;

    const Camera*   m_active_camera;
    RenderData      m_render_data;

    Scene();

    ~Scene() override;
};


//
// Creates scenes.
//

class SceneFactory
{
  public:
    // An empty scene with its default surface shader and its Embree device.
    static foundation::auto_release_ptr<Scene> create();
};


//
// Scene class implementation.
//

inline const Camera* Scene::get_active_camera() const
{
    return m_active_camera;
}

inline const Scene::RenderData& Scene::get_render_data() const
{
    return m_render_data;
}

}   // namespace renderer
