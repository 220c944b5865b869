#pragma once

#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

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

// An entity of the kind Base with the model given; Base is abstract only in its model.
template <typename Base>
class Modeled
  : public Base
{
  public:
    template <typename... Args>
    explicit Modeled(const char* model, Args&&... args)
      : Base(std::forward<Args>(args)...)
      , m_model(model)
    {
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return m_model.c_str();
    }

  private:
    const std::string m_model;
};

// A BSDF that scatters nothing, for tests about entities rather than scattering.
class InertBSDF
  : public BSDF
{
  public:
    using BSDF::BSDF;

    void sample(SamplingContext&, const void*, const bool, const bool, const int, BSDFSample&) const override;

    float evaluate(
        const void*, const bool, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, const foundation::Vector3f&, const int, DirectShadingComponents&) const override;

    float evaluate_pdf(
        const void*, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, const foundation::Vector3f&, const int) const override;
};

// A BSSRDF that scatters nothing, for tests about entities rather than scattering.
class InertBSSRDF
  : public BSSRDF
{
  public:
    using BSSRDF::BSSRDF;

    bool sample(
        const ShadingContext&, SamplingContext&, const void*, const ShadingPoint&,
        const foundation::Vector3f&, BSSRDFSample&, BSDFSample&) const override;

    void evaluate(
        const void*, const ShadingPoint&, const foundation::Vector3f&, const ShadingPoint&,
        const foundation::Vector3f&, const int, DynamicSpectrum31f& value) const override;
};

// An EDF that emits nothing, for tests about entities rather than emission.
class InertEDF
  : public EDF
{
  public:
    using EDF::EDF;

    float get_uncached_max_contribution() const override;

    void sample(
        SamplingContext&, const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector2f&, foundation::Vector3f&, DynamicSpectrum31f&, float& probability) const override;

    void evaluate(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, DynamicSpectrum31f& value) const override;

    void evaluate(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const override;

    float evaluate_pdf(
        const void*, const foundation::Vector3f&, const foundation::Basis3f&,
        const foundation::Vector3f&) const override;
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
        ShadingResult&, ShadingComponents&, AOVComponents&) const override;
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
        DynamicSpectrum31f& value, float& probability) const override;

    void sample(
        const ShadingContext&, const foundation::Transformd&, const foundation::Vector2d&,
        foundation::Vector3d&, foundation::Vector3d&, DynamicSpectrum31f& value, float& probability) const override;

    float compute_distance_attenuation(const foundation::Vector3d&, const foundation::Vector3d&) const override;
};

// An environment EDF that emits nothing, for tests about entities rather than emission.
class InertEnvironmentEDF
  : public EnvironmentEDF
{
  public:
    using EnvironmentEDF::EnvironmentEDF;

    void sample(
        const ShadingContext&, const foundation::Vector2f&, foundation::Vector3f& outgoing,
        DynamicSpectrum31f& value, float& probability) const override;

    void evaluate(const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value) const override;

    void evaluate(
        const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const override;

    float evaluate_pdf(const foundation::Vector3f&) const override;
};

// An environment shader that shades nothing.
class InertEnvironmentShader
  : public EnvironmentShader
{
  public:
    using EnvironmentShader::EnvironmentShader;

    void evaluate(
        const ShadingContext&, const PixelContext&, const foundation::Vector3d&,
        ShadingResult&, ShadingComponents&, AOVComponents&) const override;
};

// A homogeneous volume without inputs, for tests about entities rather than media:
// a vacuum that scatters isotropically if asked, through which every bounded segment
// transmits everything.
class InertVolume
  : public Volume
{
  public:
    using Volume::Volume;

    bool is_homogeneous() const override;

    float sample(
        SamplingContext&, const void*, const ShadingRay&, const float, foundation::Vector3f& incoming) const override;
    float evaluate(const void*, const ShadingRay&, const float, const foundation::Vector3f&) const override;
    void evaluate_transmission(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const override;
    void evaluate_transmission(const void*, const ShadingRay& volume_ray, DynamicSpectrum31f& spectrum) const override;
    void scattering_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const override;
    const DynamicSpectrum31f& scattering_coefficient(const void*, const ShadingRay&) const override;
    void absorption_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const override;
    const DynamicSpectrum31f& absorption_coefficient(const void*, const ShadingRay&) const override;
    void extinction_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const override;
    const DynamicSpectrum31f& extinction_coefficient(const void*, const ShadingRay&) const override;
};

// A post-processing stage that leaves the frame as it is.
class InertPostProcessingStage
  : public PostProcessingStage
{
  public:
    using PostProcessingStage::PostProcessingStage;

    void execute(const Frame&) const override;
};

// A pinhole camera looking down -Z with a unit focal length and a unit film: the
// viewing axis meets the film at its centre, (0.5, 0.5) in normalised device
// coordinates, and y grows downwards on the film.
class PinholeCamera
  : public Camera
{
  public:
    using Camera::Camera;

    void release() override;

    const char* get_model() const override;

    bool project_camera_space_point(const foundation::Vector3d& point, foundation::Vector2d& ndc) const override;

    // Only projection is served.
    void print_settings() const override;

    bool spawn_ray(SamplingContext&, const foundation::Dual<foundation::Vector2d>&, ShadingRay&) const override;

    bool connect_vertex(
        SamplingContext&, const float, const foundation::Vector3d&, foundation::Vector2d&,
        foundation::Vector3d&, float&) const override;

    bool project_segment(
        const float, const foundation::Vector3d&, const foundation::Vector3d&,
        foundation::Vector2d&, foundation::Vector2d&) const override;

    RasterizationCamera get_rasterization_camera() const override;
};

// A probe assembly, empty.
foundation::auto_release_ptr<Assembly> make_probe_assembly(
    Journal&        journal,
    const char*     name,
    const bool      fail = false);

// A material whose "alpha_map" and "volume" inputs the test binds by hand.
class TestMaterial
  : public Material
{
  public:
    explicit TestMaterial(const char* name);

    void release() override;

    const char* get_model() const override;

    // Binds a uniform alpha map of that value.
    TestMaterial& with_alpha_map(const float alpha);

    TestMaterial& with_volume(Entity& volume);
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
        const char*         generated_child_name = nullptr);

    void release() override;

  protected:
    bool do_expand_contents(
        const Project&              project,
        const Assembly*             parent,
        ExpansionBudget&            budget,
        foundation::IAbortSwitch*   abort_switch) override;

  private:
    Journal&            m_journal;
    const bool          m_fail;
    const std::string   m_generated_child_name;
};

// A project named "project" holding a new scene and, when a camera name is given, a
// frame whose "camera" parameter names it.
foundation::auto_release_ptr<Project> make_project(const char* camera_name = nullptr);

foundation::Transformd make_transform(const foundation::Matrix4d& local_to_parent);

foundation::Transformd make_scaling_and_translation(const double scale, const foundation::Vector3d& translation);

// An object instance of the named object under the identity, with the given front
// and back mappings.
foundation::auto_release_ptr<ObjectInstance> make_object_instance(
    const char*                         name,
    const char*                         object_name,
    const foundation::StringDictionary& front_mappings = foundation::StringDictionary(),
    const foundation::StringDictionary& back_mappings = foundation::StringDictionary(),
    const ParamArray&                   params = ParamArray(),
    const foundation::Transformd&       transform = foundation::Transformd::make_identity());

// Lights the scene by an environment EDF "environment_edf" of that model and those
// parameters, which the environment also shows through an EDF environment shader.
void set_edf_environment(Scene& scene, const char* model, const ParamArray& params);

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
