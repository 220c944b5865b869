/*
 * Provides scene entities that contribute no light, and builders for the small scenes that tests
 * put them in. The inert classes answer each query with a fixed neutral result, so a test can fill
 * a slot in a scene without changing what it measures. TestProceduralAssembly instead reports its
 * expansion to a Journal supplied by the test, and can be told to fail or to generate a child. The
 * builders at the end create projects, transforms, object instances and environments, whose
 * entities refer to one another by name.
 */
#include "renderer/meta/tests/scenetestutils.h"

#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/kernel/shading/shadingray.h"

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/searchpaths.h"

#include <limits>

namespace renderer {
namespace scene_test {

// The sample is left as the caller initialised it, so the caller's initial state is what stands
// for "nothing scattered".
void InertBSDF::sample(SamplingContext&, const void*, const bool, const bool, const int, BSDFSample&) const
{
}

// The zero density is the whole answer: the shading components are not written, so a caller must
// not read them unless it has set them itself.
float InertBSDF::evaluate(
    const void*, const bool, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector3f&, const foundation::Vector3f&, const int, DirectShadingComponents&) const
{
    return 0.0f;
}

float InertBSDF::evaluate_pdf(
    const void*, const bool, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector3f&, const foundation::Vector3f&, const int) const
{
    return 0.0f;
}

// Returning false reports that no sample was made; neither of the two sample arguments is written.
bool InertBSSRDF::sample(
    const ShadingContext&, SamplingContext&, const void*, const ShadingPoint&,
    const foundation::Vector3f&, BSSRDFSample&, BSDFSample&) const
{
    return false;
}

void InertBSSRDF::evaluate(
    const void*, const ShadingPoint&, const foundation::Vector3f&, const ShadingPoint&,
    const foundation::Vector3f&, const int, DynamicSpectrum31f& value) const
{
    // There is no return value to signal absence here, so the output has to be cleared explicitly.
    value.set(0.0f);
}

float InertEDF::get_uncached_max_contribution() const
{
    return 0.0f;
}

void InertEDF::sample(
    SamplingContext&, const void*, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector2f&, foundation::Vector3f&, DynamicSpectrum31f&, float& probability) const
{
    // The direction and the value stay unwritten. A probability of 0 tells the caller to ignore
    // them.
    probability = 0.0f;
}

void InertEDF::evaluate(
    const void*, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector3f&, DynamicSpectrum31f& value) const
{
    value.set(0.0f);
}

// The zero probability agrees with what evaluate_pdf() and sample() report for this EDF.
void InertEDF::evaluate(
    const void*, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const
{
    value.set(0.0f);
    probability = 0.0f;
}

float InertEDF::evaluate_pdf(
    const void*, const foundation::Vector3f&, const foundation::Basis3f&,
    const foundation::Vector3f&) const
{
    return 0.0f;
}

void InertSurfaceShader::evaluate(
    SamplingContext&, const PixelContext&, const ShadingContext&, const ShadingPoint&,
    ShadingResult&, ShadingComponents&, AOVComponents&) const
{
}

// Unlike the EDF, the light reports a probability of 1 with a black value, so an estimator that
// divides by it gets 0 / 1 = 0 and not the NaN of 0 / 0. The position and direction outputs are
// not written.
void InertLight::sample(
    const ShadingContext&, const foundation::Transformd&, const foundation::Vector3d&,
    const foundation::Vector2d&, foundation::Vector3d&, foundation::Vector3d&,
    DynamicSpectrum31f& value, float& probability) const
{
    value.set(0.0f);
    probability = 1.0f;
}

void InertLight::sample(
    const ShadingContext&, const foundation::Transformd&, const foundation::Vector2d&,
    foundation::Vector3d&, foundation::Vector3d&, DynamicSpectrum31f& value, float& probability) const
{
    value.set(0.0f);
    probability = 1.0f;
}

// A factor of 1 means no falloff at any distance; the light is dark because its sampled value is
// 0.
float InertLight::compute_distance_attenuation(const foundation::Vector3d&, const foundation::Vector3d&) const
{
    return 1.0f;
}

void InertEnvironmentEDF::sample(
    const ShadingContext&, const foundation::Vector2f&, foundation::Vector3f& outgoing,
    DynamicSpectrum31f& value, float& probability) const
{
    // The direction is a valid unit vector even though the probability is 0.
    outgoing = foundation::Vector3f(0.0f, 1.0f, 0.0f);
    value.set(0.0f);
    probability = 0.0f;
}

void InertEnvironmentEDF::evaluate(const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value) const
{
    value.set(0.0f);
}

void InertEnvironmentEDF::evaluate(
    const ShadingContext&, const foundation::Vector3f&, DynamicSpectrum31f& value, float& probability) const
{
    value.set(0.0f);
    probability = 0.0f;
}

float InertEnvironmentEDF::evaluate_pdf(const foundation::Vector3f&) const
{
    return 0.0f;
}

void InertEnvironmentShader::evaluate(
    const ShadingContext&, const PixelContext&, const foundation::Vector3d&,
    ShadingResult&, ShadingComponents&, AOVComponents&) const
{
}

bool InertVolume::is_homogeneous() const
{
    return true;
}

namespace
{
    // The overloads that return a coefficient by reference need an object that outlives the call.
    // This local static is built once, on first use, with thread-safe initialisation since C++11,
    // and can be shared because it is const.
    const DynamicSpectrum31f& zero_coefficient()
    {
        static const DynamicSpectrum31f zero(0.0f);
        return zero;
    }
}

float InertVolume::sample(SamplingContext&, const void*, const ShadingRay&, const float, foundation::Vector3f& incoming) const
{
    // The direction is fixed to the y axis and uses no random draw, so results repeat exactly. The
    // density returned is that of a uniform phase function, 1 / (4 pi) or about 0.0796, which
    // integrates to 1 over the sphere and equals what evaluate() gives for the same volume.
    incoming = foundation::Vector3f(0.0f, 1.0f, 0.0f);
    return foundation::RcpFourPi<float>();
}

float InertVolume::evaluate(const void*, const ShadingRay&, const float, const foundation::Vector3f&) const
{
    return foundation::RcpFourPi<float>();
}

void InertVolume::evaluate_transmission(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const
{
    // With an extinction of 0 the transmission over a given distance is exp(0) = 1.
    spectrum.set(1.0f);
}

void InertVolume::evaluate_transmission(const void*, const ShadingRay& volume_ray, DynamicSpectrum31f& spectrum) const
{
    // The result depends on whether the ray is bounded. A ray with an m_tmax of 10 passes
    // everything, while one whose m_tmax is the largest double passes nothing, although the
    // coefficients are 0 in both cases.
    spectrum.set(volume_ray.m_tmax < std::numeric_limits<double>::max() ? 1.0f : 0.0f);
}

void InertVolume::scattering_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const
{
    spectrum.set(0.0f);
}

const DynamicSpectrum31f& InertVolume::scattering_coefficient(const void*, const ShadingRay&) const
{
    return zero_coefficient();
}

void InertVolume::absorption_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const
{
    spectrum.set(0.0f);
}

const DynamicSpectrum31f& InertVolume::absorption_coefficient(const void*, const ShadingRay&) const
{
    return zero_coefficient();
}

void InertVolume::extinction_coefficient(const void*, const ShadingRay&, const float, DynamicSpectrum31f& spectrum) const
{
    // Extinction is the sum of scattering and absorption, and 0 = 0 + 0 keeps the three
    // consistent. A change to one coefficient has to be carried over to this one, in both
    // overloads.
    spectrum.set(0.0f);
}

const DynamicSpectrum31f& InertVolume::extinction_coefficient(const void*, const ShadingRay&) const
{
    return zero_coefficient();
}

void InertPostProcessingStage::execute(const Frame&) const
{
}

void PinholeCamera::release()
{
    delete this;
}

const char* PinholeCamera::get_model() const
{
    return "test_pinhole_camera";
}

// The camera looks down the negative z axis. Points in its plane or behind it are refused before
// the division by -z, and ndc is then left unwritten.
bool PinholeCamera::project_camera_space_point(const foundation::Vector3d& point, foundation::Vector2d& ndc) const
{
    if (point.z >= 0.0)
        return false;

    // The optical axis lands on (0.5, 0.5) and y grows downwards. The point (1, 0.5, -2) gives
    // (0.5 + 0.5, 0.5 - 0.25) = (1, 0.25). Points outside the image are still accepted: (4, 0, -2)
    // gives an x of 2.5.
    ndc = foundation::Vector2d(0.5 + point.x / -point.z, 0.5 - point.y / -point.z);
    return true;
}

void PinholeCamera::print_settings() const
{
}

// No ray is produced, so this camera serves tests that project points and not those that render an
// image.
bool PinholeCamera::spawn_ray(SamplingContext&, const foundation::Dual<foundation::Vector2d>&, ShadingRay&) const
{
    return false;
}

bool PinholeCamera::connect_vertex(
    SamplingContext&, const float, const foundation::Vector3d&, foundation::Vector2d&,
    foundation::Vector3d&, float&) const
{
    return false;
}

bool PinholeCamera::project_segment(
    const float, const foundation::Vector3d&, const foundation::Vector3d&,
    foundation::Vector2d&, foundation::Vector2d&) const
{
    return false;
}

RasterizationCamera PinholeCamera::get_rasterization_camera() const
{
    return RasterizationCamera{ 1.0, 0.0, 0.0, 0.0 };
}

foundation::auto_release_ptr<Assembly> make_probe_assembly(
    Journal&        journal,
    const char*     name,
    const bool      fail)
{
    // The caller owns the probe through the returned pointer, which releases it.
    return foundation::auto_release_ptr<Assembly>(new Probe<Assembly>(journal, fail, name, ParamArray()));
}

TestMaterial::TestMaterial(const char* name)
  : Material(name, ParamArray())
{
    // The inputs must be declared here, since with_alpha_map() and with_volume() look them up by
    // these same names before binding.
    get_inputs().declare("alpha_map", InputFormatScalar, "");
    get_inputs().declare("volume", InputFormatEntityReference, "");
}

void TestMaterial::release()
{
    delete this;
}

const char* TestMaterial::get_model() const
{
    return "test_material";
}

TestMaterial& TestMaterial::with_alpha_map(const float alpha)
{
    // The source is handed to the input and no other pointer to it is kept here. Returning the
    // material lets the calls be chained.
    get_inputs().find("alpha_map").bind(new ScalarSource(alpha));
    return *this;
}

TestMaterial& TestMaterial::with_volume(Entity& volume)
{
    // The volume is bound by address, so it must stay alive as long as the material uses it.
    get_inputs().find("volume").bind(&volume);
    return *this;
}

// A null child name becomes an empty string, because building a std::string from a null pointer is
// undefined. do_expand_contents() takes the empty name to mean that no child is generated.
TestProceduralAssembly::TestProceduralAssembly(
    Journal&            journal,
    const char*         name,
    const bool          fail,
    const char*         generated_child_name)
  : ProceduralAssembly(name, ParamArray())
  , m_journal(journal)
  , m_fail(fail)
  , m_generated_child_name(generated_child_name != nullptr ? generated_child_name : "")
{
}

void TestProceduralAssembly::release()
{
    delete this;
}

bool TestProceduralAssembly::do_expand_contents(
    const Project&              project,
    const Assembly*             parent,
    ExpansionBudget&            budget,
    foundation::IAbortSwitch*   abort_switch)
{
    // An assembly "outer" without a parent records "expand outer -", and a child "inner" of it
    // records "expand inner outer". The entry is written before the failure test, so a failed
    // expansion appears in the journal too.
    m_journal.record(
        std::string("expand ") + get_name() + " " + (parent != nullptr ? parent->get_name() : "-"),
        parent);

    if (m_fail)
        return false;

    if (!m_generated_child_name.empty())
    {
        // The child shares this assembly's journal, so its own expansion is recorded in the same
        // sequence.
        assemblies().insert(
            foundation::auto_release_ptr<Assembly>(
                new TestProceduralAssembly(m_journal, m_generated_child_name.c_str())));
    }

    return true;
}

// The camera name is merely stored in the frame's parameters; the test has to add a camera of that
// name to the scene. With a null name the project gets no frame at all.
foundation::auto_release_ptr<Project> make_project(const char* camera_name)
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

foundation::Transformd make_transform(const foundation::Matrix4d& local_to_parent)
{
    // Transformd takes both directions, so deriving the inverse from the one matrix keeps the pair
    // consistent. The matrix must be invertible; 1.0e-14 is the tolerance given to the inversion.
    return foundation::Transformd(local_to_parent, foundation::inverse(local_to_parent, 1.0e-14));
}

foundation::Transformd make_scaling_and_translation(const double scale, const foundation::Vector3d& translation)
{
    foundation::Matrix4d m = foundation::Matrix4d::make_scaling(foundation::Vector3d(scale));
    // The translation goes into the last column after the scaling, so it is not scaled itself.
    // With a scale of 2 and a translation of (1, 0, 0), the point (1, 1, 1) maps to (3, 2, 2). The
    // scale must not be 0, or no inverse exists.
    m(0, 3) = translation[0];
    m(1, 3) = translation[1];
    m(2, 3) = translation[2];
    return make_transform(m);
}

foundation::auto_release_ptr<ObjectInstance> make_object_instance(
    const char*                         name,
    const char*                         object_name,
    const foundation::StringDictionary& front_mappings,
    const foundation::StringDictionary& back_mappings,
    const ParamArray&                   params,
    const foundation::Transformd&       transform)
{
    // The factory takes its arguments in another order: the parameters precede the object name,
    // and the transform precedes the mappings.
    return ObjectInstanceFactory::create(name, params, object_name, transform, front_mappings, back_mappings);
}

void set_edf_environment(Scene& scene, const char* model, const ParamArray& params)
{
    // The lookup result is dereferenced directly, so the model must be one the registrar knows.
    // The temporary registrar lives until the end of the statement, long enough for its factory to
    // create the EDF.
    scene.environment_edfs().insert(
        EnvironmentEDFFactoryRegistrar(foundation::SearchPaths()).lookup(model)->create("environment_edf", params));
    // The shader and the environment find the EDF through its name, so the names given to the
    // entities and those in the parameters must change together.
    scene.environment_shaders().insert(
        EDFEnvironmentShaderFactory().create("environment_shader", ParamArray().insert("environment_edf", "environment_edf")));
    scene.set_environment(
        EnvironmentFactory::create(
            "environment",
            ParamArray().insert("environment_edf", "environment_edf").insert("environment_shader", "environment_shader")));
}

}   // namespace scene_test
}   // namespace renderer
