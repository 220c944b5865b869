#pragma once

#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/meta/tests/scalarsource.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"

#include <string>
#include <utility>
#include <vector>

namespace renderer {
namespace scene_test {

// The begin and end hooks that probes ran, in order, as "<hook> <name>", and the
// parent each begin hook was given.
struct Journal
{
    std::vector<std::string>        m_calls;
    std::vector<const BaseGroup*>   m_parents;

    void record(const std::string& call, const BaseGroup* parent)
    {
        m_calls.push_back(call);
        m_parents.push_back(parent);
    }
};

// An entity of the kind Base whose hooks write to a journal, and whose begin hooks
// fail when asked to (after the base's default, so that the entity is recorded).
template <typename Base>
class Probe
  : public Base
{
  public:
    template <typename... Args>
    Probe(Journal& journal, const bool fail, Args&&... args)
      : Base(std::forward<Args>(args)...)
      , m_journal(journal)
      , m_fail(fail)
    {
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return "probe";
    }

    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override
    {
        if (!Base::on_render_begin(project, parent, recorder, abort_switch))
            return false;

        m_journal.record(std::string("render ") + this->get_name(), parent);
        return !m_fail;
    }

    void on_render_end(const Project& project, const BaseGroup* parent) override
    {
        m_journal.record(std::string("end render ") + this->get_name(), parent);
        Base::on_render_end(project, parent);
    }

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override
    {
        if (!Base::on_frame_begin(project, parent, recorder, abort_switch))
            return false;

        m_journal.record(std::string("frame ") + this->get_name(), parent);
        return !m_fail;
    }

  private:
    Journal&    m_journal;
    const bool  m_fail;
};

// A BSDF that scatters nothing, for tests about entities rather than scattering.
class InertBSDF
  : public BSDF
{
  public:
    using BSDF::BSDF;

    void sample(SamplingContext&, const void*, const bool, const bool, const int, BSDFSample&) const override
    {
    }

    float evaluate(
        const void*, const bool, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, const foundation::Vector3f&, const int, DirectShadingComponents&) const override
    {
        return 0.0f;
    }

    float evaluate_pdf(
        const void*, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, const foundation::Vector3f&, const int) const override
    {
        return 0.0f;
    }
};

// An EDF that emits nothing, for tests about entities rather than emission.
class InertEDF
  : public EDF
{
  public:
    using EDF::EDF;

    float get_uncached_max_contribution() const override
    {
        return 0.0f;
    }

    void sample(
        SamplingContext&, const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector2f&, foundation::Vector3f&, DynamicSpectrum31f&, float& probability) const override
    {
        probability = 0.0f;
    }

    void evaluate(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, DynamicSpectrum31f& value) const override
    {
        value.set(0.0f);
    }

    void evaluate(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const override
    {
        value.set(0.0f);
        probability = 0.0f;
    }

    float evaluate_pdf(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&) const override
    {
        return 0.0f;
    }
};

// A surface shader that leaves the result as it is, for tests about entities rather
// than shading.
class InertSurfaceShader
  : public SurfaceShader
{
  public:
    using SurfaceShader::SurfaceShader;

    void evaluate(
        SamplingContext&, const PixelContext&, const ShadingContext&, const ShadingPoint&,
        ShadingResult&, ShadingComponents&, AOVComponents&) const override
    {
    }
};

// A light that emits nothing, for tests about entities rather than emission.
class InertLight
  : public Light
{
  public:
    using Light::Light;

    void sample(
        const ShadingContext&, const foundation::Transformd&, const foundation::Vector3d&,
        const foundation::Vector2d&, foundation::Vector3d&, foundation::Vector3d&,
        DynamicSpectrum31f& value, float& probability) const override
    {
        value.set(0.0f);
        probability = 1.0f;
    }

    void sample(
        const ShadingContext&, const foundation::Transformd&, const foundation::Vector2d&,
        foundation::Vector3d&, foundation::Vector3d&, DynamicSpectrum31f& value, float& probability) const override
    {
        value.set(0.0f);
        probability = 1.0f;
    }

    float compute_distance_attenuation(const foundation::Vector3d&, const foundation::Vector3d&) const override
    {
        return 1.0f;
    }
};

// An environment EDF that emits nothing, for tests about entities rather than emission.
class InertEnvironmentEDF
  : public EnvironmentEDF
{
  public:
    using EnvironmentEDF::EnvironmentEDF;

    void sample(
        const ShadingContext&, const foundation::Vector2f&, foundation::Vector3f& outgoing,
        DynamicSpectrum31f& value, float& probability) const override
    {
        outgoing = foundation::Vector3f(0.0f, 1.0f, 0.0f);
        value.set(0.0f);
        probability = 0.0f;
    }

    void evaluate(const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value) const override
    {
        value.set(0.0f);
    }

    void evaluate(
        const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const override
    {
        value.set(0.0f);
        probability = 0.0f;
    }

    float evaluate_pdf(const foundation::Vector3f&) const override
    {
        return 0.0f;
    }
};

// An environment shader that shades nothing.
class InertEnvironmentShader
  : public EnvironmentShader
{
  public:
    using EnvironmentShader::EnvironmentShader;

    void evaluate(
        const ShadingContext&, const PixelContext&, const foundation::Vector3d&,
        ShadingResult&, ShadingComponents&, AOVComponents&) const override
    {
    }
};

// A pinhole camera looking down -Z with a unit focal length and a unit film: the
// viewing axis meets the film at its centre, (0.5, 0.5) in normalised device
// coordinates, and y grows downwards on the film.
class PinholeCamera
  : public Camera
{
  public:
    using Camera::Camera;

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return "test_pinhole_camera";
    }

    bool project_camera_space_point(const foundation::Vector3d& point, foundation::Vector2d& ndc) const override
    {
        if (point.z >= 0.0)
            return false;

        ndc = foundation::Vector2d(0.5 + point.x / -point.z, 0.5 - point.y / -point.z);
        return true;
    }

    // Only projection is served.
    void print_settings() const override {}

    void spawn_ray(SamplingContext&, const foundation::Dual<foundation::Vector2d>&, ShadingRay&) const override {}

    bool connect_vertex(
        SamplingContext&, const float, const foundation::Vector3d&, foundation::Vector2d&,
        foundation::Vector3d&, float&) const override
    {
        return false;
    }

    bool project_segment(
        const float, const foundation::Vector3d&, const foundation::Vector3d&,
        foundation::Vector2d&, foundation::Vector2d&) const override
    {
        return false;
    }

    RasterizationCamera get_rasterization_camera() const override
    {
        return RasterizationCamera{ 1.0, 0.0, 0.0, 0.0 };
    }
};

// A probe assembly, empty.
inline foundation::auto_release_ptr<Assembly> make_probe_assembly(
    Journal&        journal,
    const char*     name,
    const bool      fail = false)
{
    return foundation::auto_release_ptr<Assembly>(new Probe<Assembly>(journal, fail, name, ParamArray()));
}

// A material whose "alpha_map" and "volume" inputs the test binds by hand.
class TestMaterial
  : public Material
{
  public:
    explicit TestMaterial(const char* name)
      : Material(name, ParamArray())
    {
        get_inputs().declare("alpha_map", InputFormatScalar, "");
        get_inputs().declare("volume", InputFormatEntityReference, "");
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return "test_material";
    }

    // Binds a uniform alpha map of that value.
    TestMaterial& with_alpha_map(const float alpha)
    {
        get_inputs().find("alpha_map").bind(new ScalarSource(alpha));
        return *this;
    }

    TestMaterial& with_volume(Entity& volume)
    {
        get_inputs().find("volume").bind(&volume);
        return *this;
    }
};

// A procedural assembly that journals its expansions as "expand <name> <parent name>"
// ("-" without parent) and fails them when asked to; otherwise, when a child name is
// given, the expansion generates a procedural assembly of that name.
class TestProceduralAssembly
  : public ProceduralAssembly
{
  public:
    TestProceduralAssembly(
        Journal&            journal,
        const char*         name,
        const bool          fail = false,
        const char*         generated_child_name = nullptr)
      : ProceduralAssembly(name, ParamArray())
      , m_journal(journal)
      , m_fail(fail)
      , m_generated_child_name(generated_child_name != nullptr ? generated_child_name : "")
    {
    }

    void release() override
    {
        delete this;
    }

  protected:
    bool do_expand_contents(
        const Project&              project,
        const Assembly*             parent,
        foundation::IAbortSwitch*   abort_switch) override
    {
        m_journal.record(
            std::string("expand ") + get_name() + " " + (parent != nullptr ? parent->get_name() : "-"),
            parent);

        if (m_fail)
            return false;

        if (!m_generated_child_name.empty())
        {
            assemblies().insert(
                foundation::auto_release_ptr<Assembly>(
                    new TestProceduralAssembly(m_journal, m_generated_child_name.c_str())));
        }

        return true;
    }

  private:
    Journal&            m_journal;
    const bool          m_fail;
    const std::string   m_generated_child_name;
};

// A project named "project" holding a new scene and, when a camera name is given, a
// frame whose "camera" parameter names it.
inline foundation::auto_release_ptr<Project> make_project(const char* camera_name = nullptr)
{
    foundation::auto_release_ptr<Project> project = ProjectFactory::create("project");
    project->set_scene(SceneFactory::create());

    if (camera_name != nullptr)
    {
        project->set_frame(
            FrameFactory::create(
                "frame",
                ParamArray()
                    .insert("resolution", "4 4")
                    .insert("camera", camera_name)));
    }

    return project;
}

inline foundation::Transformd make_transform(const foundation::Matrix4d& local_to_parent)
{
    return foundation::Transformd(local_to_parent, foundation::inverse(local_to_parent, 1.0e-14));
}

inline foundation::Transformd make_scaling_and_translation(const double scale, const foundation::Vector3d& translation)
{
    foundation::Matrix4d m = foundation::Matrix4d::make_scaling(foundation::Vector3d(scale));
    m(0, 3) = translation[0];
    m(1, 3) = translation[1];
    m(2, 3) = translation[2];
    return make_transform(m);
}

// An object instance of the named object under the identity, with the given front
// and back mappings.
inline foundation::auto_release_ptr<ObjectInstance> make_object_instance(
    const char*                         name,
    const char*                         object_name,
    const foundation::StringDictionary& front_mappings = foundation::StringDictionary(),
    const foundation::StringDictionary& back_mappings = foundation::StringDictionary(),
    const ParamArray&                   params = ParamArray(),
    const foundation::Transformd&       transform = foundation::Transformd::make_identity())
{
    return ObjectInstanceFactory::create(name, params, object_name, transform, front_mappings, back_mappings);
}

// Runs the entity's begin hook for a render with a fresh recorder, which then ends
// every recorded entity; returns the hook's result.
template <typename EntityType>
bool begin_and_end_render(EntityType& entity, const Project& project, foundation::IAbortSwitch* abort_switch = nullptr)
{
    OnRenderBeginRecorder recorder;
    const bool success = entity.on_render_begin(project, nullptr, recorder, abort_switch);
    recorder.on_render_end(project);
    return success;
}

}   // namespace scene_test
}   // namespace renderer
