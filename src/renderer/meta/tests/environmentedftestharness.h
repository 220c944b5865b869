#pragma once

#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/basis.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace renderer {
namespace environment_edf_test {

//
// An environment EDF of a built-in model named "env_edf", with its transform keys, in
// a scene that the setup fills first (colours, textures) and that has begun for a
// render and a frame, with one rendering thread's shading context. Unless asked not
// to, the EDF is the EDF of the scene's environment.
//

class EnvironmentScene
  : public foundation::NonCopyable
{
  public:
    using Setup = shading_context_test::BegunScene::Setup;

    EnvironmentScene(
        const char*                 model,
        const ParamArray&           params,
        const TransformSequence&    transforms = TransformSequence(),
        const Setup&                setup = Setup(),
        const bool                  bind_to_environment = true)
      : m_scene(
            [&](TestSceneBase& base)
            {
                if (setup)
                    setup(base);

                const EnvironmentEDFFactoryRegistrar registrar{foundation::SearchPaths()};
                foundation::auto_release_ptr<EnvironmentEDF> env_edf = registrar.lookup(model)->create("env_edf", params);
                env_edf->set_transform_sequence(transforms);
                m_env_edf = env_edf.get();
                base.m_scene.environment_edfs().insert(env_edf);

                if (bind_to_environment)
                {
                    base.m_scene.set_environment(
                        EnvironmentFactory::create("environment", ParamArray().insert("environment_edf", "env_edf")));
                }
            })
    {
    }

    const EnvironmentEDF& env_edf() const
    {
        return *m_env_edf;
    }

    EnvironmentEDF& env_edf()
    {
        return *m_env_edf;
    }

    const ShadingContext& shading_context() const
    {
        return m_scene.shading_context();
    }

    TestSceneBase& base()
    {
        return m_scene.base();
    }

    const std::string& log() const
    {
        return m_scene.log();
    }

    // What one more frame begin of the EDF logs.
    std::string begin_another_frame()
    {
        return
            global_log_test::logged(
                [this]()
                {
                    OnFrameBeginRecorder recorder;
                    m_env_edf->on_frame_begin(m_scene.base().m_project, nullptr, recorder);
                });
    }

    DynamicSpectrum31f radiance_spectrum(const foundation::Vector3f& outgoing) const
    {
        DynamicSpectrum31f value;
        m_env_edf->evaluate(shading_context(), foundation::normalize(outgoing), value);
        return value;
    }

    float radiance(const foundation::Vector3f& outgoing) const
    {
        return radiance_spectrum(outgoing)[0];
    }

  private:
    // Set while the scene is filled.
    EnvironmentEDF*                     m_env_edf;
    shading_context_test::BegunScene    m_scene;
};

// A transform sequence of one key at time 0.
inline TransformSequence single_key(const foundation::Matrix4d& matrix)
{
    TransformSequence sequence;
    sequence.set_transform(0.0f, foundation::Transformd(matrix, foundation::inverse(matrix, 1.0e-14)));
    return sequence;
}

// The checks every environment EDF model goes through: sample agrees with both
// evaluates and with evaluate_pdf, the density integrates to 1 over the sphere, and
// sampled directions follow it (a chi-square test, fixed seed, significance 0.001).
// Empty when all pass, else what failed.
inline std::string run_environment_edf_harness(const EnvironmentScene& scene)
{
    const EnvironmentEDF& env_edf = scene.env_edf();
    const ShadingContext& shading_context = scene.shading_context();
    std::string failures;

    foundation::Xoroshiro128plus rng;
    for (std::size_t i = 0; i < 1000; ++i)
    {
        const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));

        foundation::Vector3f outgoing;
        DynamicSpectrum31f value, evaluated, evaluated_with_pdf;
        float probability, evaluated_probability;
        env_edf.sample(shading_context, s, outgoing, value, probability);
        env_edf.evaluate(shading_context, outgoing, evaluated);
        env_edf.evaluate(shading_context, outgoing, evaluated_with_pdf, evaluated_probability);

        if (!foundation::feq(foundation::norm(outgoing), 1.0f, 1.0e-5f) ||
            !foundation::feq(probability, env_edf.evaluate_pdf(outgoing), 1.0e-5f) ||
            !foundation::feq(probability, evaluated_probability, 1.0e-5f) ||
            !foundation::feq(value[0], evaluated[0], 1.0e-4f) ||
            !foundation::feq(value[0], evaluated_with_pdf[0], 1.0e-4f))
        {
            failures += "sample disagrees with evaluate; ";
            break;
        }
    }

    const foundation::Basis3f up(foundation::Vector3f(0.0f, 1.0f, 0.0f));
    const direction_test::DirectionDensity density = [&env_edf](const foundation::Vector3f& d) { return env_edf.evaluate_pdf(d); };

    if (std::abs(direction_test::integrate_density(up, density) - 1.0) > 1.0e-2)
        failures += "density does not integrate to 1; ";

    const direction_test::ChiSquareResult result =
        direction_test::chi_square_test(
            up,
            [&](foundation::Vector3f& outgoing)
            {
                const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));
                DynamicSpectrum31f value;
                float probability;
                env_edf.sample(shading_context, s, outgoing, value, probability);
                return probability > 0.0f;
            },
            density,
            50000);

    if (result.m_p_value < 1.0e-3)
        failures += "sampling does not follow the density: " + result.describe() + "; ";

    return failures;
}

// The irradiance in the first component on a plane of that normal, estimated from the
// EDF's own samples: the mean of value x max(0, cos) / density.
inline estimate_test::Estimate estimate_irradiance(
    const EnvironmentScene&         scene,
    const foundation::Vector3f&     normal,
    const std::size_t               sample_count)
{
    foundation::Xoroshiro128plus rng;
    return
        estimate_test::estimate(
            sample_count,
            [&]()
            {
                const foundation::Vector2f s(foundation::rand_float2(rng), foundation::rand_float2(rng));
                foundation::Vector3f outgoing;
                DynamicSpectrum31f value;
                float probability;
                scene.env_edf().sample(scene.shading_context(), s, outgoing, value, probability);
                const float cos_theta = foundation::dot(outgoing, normal);
                return probability > 0.0f && cos_theta > 0.0f ? value[0] * cos_theta / probability : 0.0f;
            });
}

// Renders the project's camera "camera" into a 16 x 8 frame, 4 samples a pixel with the
// path tracer on one thread, keeping the log and the pixels, row by row.
struct SmallRender
{
    MasterRenderer::RenderingResult::Status m_status;
    std::string                             m_log;
    std::vector<foundation::Color4f>        m_pixels;

    explicit SmallRender(Project& project)
    {
        project.set_frame(rendering_test::create_frame("16 8", "8 8", ParamArray().insert("camera", "camera")));

        const rendering_test::Render render =
            rendering_test::render(
                project,
                ParamArray().insert_path("uniform_pixel_renderer.samples", "4").insert_path("pt.max_bounces", "3"));

        m_status = render.m_result.m_status;
        m_log = render.m_log;
        m_pixels = render.m_pixels;
    }
};

}   // namespace environment_edf_test
}   // namespace renderer
