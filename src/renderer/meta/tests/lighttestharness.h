/*
 * Puts one light into a small ready-to-render scene and draws samples from it, so that tests can
 * check its sampling, emitted power and log messages. LightScene builds the scene and keeps a
 * pointer to the light; the free functions take that scene and call the light with its shading
 * context and effective transform. sample_toward() covers light reaching a given point, while
 * sample_emission() covers light leaving the source and feeds estimate() and estimate_power().
 * begin_with_varying_input() stands apart: it makes its own light, outside any scene, to see how a
 * frame begin reacts to a varying input.
 */
#pragma once

#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/aabb.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

namespace renderer {
namespace light_test {

//
// A scene holding one light of a built-in model in an assembly beside a box from
// (-1, -1, -1) to (1, 1, 1), bound and begun for a render and a frame, with one
// rendering thread's shading context over it. The log of the preparation is kept.
//

// What the preparation says of the box, to which no material is assigned.
const char* const BoxWithoutMaterial =
    "warning: object instance \"/scene/assembly/box_inst\" assigns no material to object \"box\".\n";

class LightScene
  : public foundation::NonCopyable
{
  public:
    using Setup = std::function<void(TestSceneBase&)>;

    // The lambda fills the scene while m_scene is being constructed, which is why it can capture
    // the constructor's parameters by reference. By the time the constructor returns, light() can
    // be used.
    LightScene(
        const char*                     model,
        const ParamArray&               params,
        const foundation::Transformd&   transform = foundation::Transformd::make_identity(),
        const Setup&                    setup = Setup())
      : m_scene(
            [&](TestSceneBase& base)
            {
                const LightFactoryRegistrar registrar{foundation::SearchPaths()};
                foundation::auto_release_ptr<Light> light = registrar.lookup(model)->create("light", params);
                light->set_transform(transform);
                // The raw pointer is taken before the insertion below, which hands ownership to
                // the assembly and leaves the local pointer empty. The light then lives as long as
                // the scene does.
                m_light = light.get();

                foundation::auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                assembly->objects().insert(
                    foundation::auto_release_ptr<Object>(
                        new BoundingBoxObject("box", foundation::AABB3f(foundation::Vector3f(-1.0f), foundation::Vector3f(1.0f)))));
                // These names, with that of the assembly, appear in the BoxWithoutMaterial text.
                // Renaming one of them means changing that constant too.
                assembly->object_instances().insert(scene_test::make_object_instance("box_inst", "box"));
                assembly->lights().insert(light);
                base.m_scene.assemblies().insert(assembly);
                // The instance refers to its assembly by name, so the last argument must match the
                // name the assembly was created with.
                base.m_scene.assembly_instances().insert(
                    AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

                // Runs last, so the setup finds the light, the box and the assembly instance
                // already in place and may edit them or add to them.
                if (setup)
                    setup(base);
            })
    {
    }

    const Light& light() const
    {
        return *m_light;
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

  private:
    // Set while the scene is filled.
    Light*                                  m_light;
    // Declared after m_light because constructing it is what sets that pointer.
    shading_context_test::BegunScene        m_scene;
};

// One sample toward a point, with the attenuation the light gives it.
struct PointSample
{
    foundation::Vector3d    m_position;
    foundation::Vector3d    m_outgoing;
    DynamicSpectrum31f      m_value;
    float                   m_probability;
    // Stored beside m_value and not multiplied into it, so a test can check the two separately.
    float                   m_attenuation;
};

// The default s is the centre of the unit square, which makes the sample repeatable for tests that
// don't study the sampling itself.
inline PointSample sample_toward(
    const LightScene&               scene,
    const foundation::Vector3d&     target,
    const foundation::Vector2d&     s = foundation::Vector2d(0.5))
{
    const Light& light = scene.light();

    PointSample sample;
    light.sample(
        scene.shading_context(), light.get_effective_transform(), target, s,
        sample.m_position, sample.m_outgoing, sample.m_value, sample.m_probability);
    // Has to follow the sampling call, since the attenuation is computed from the position that
    // call writes.
    sample.m_attenuation = light.compute_distance_attenuation(target, sample.m_position);

    return sample;
}

// One emission sample, for light paths.
struct EmissionSample
{
    foundation::Vector3d    m_position;
    foundation::Vector3d    m_outgoing;
    DynamicSpectrum31f      m_value;
    float                   m_probability;
};

// The choice depends on the pointer alone: an empty target array still goes through the overload
// that takes targets, and only null selects the plain one.
inline EmissionSample sample_emission(
    const LightScene&               scene,
    const foundation::Vector2d&     s,
    const LightTargetArray*         targets = nullptr)
{
    const Light& light = scene.light();

    EmissionSample sample;
    if (targets != nullptr)
    {
        light.sample(
            scene.shading_context(), light.get_effective_transform(), s, *targets,
            sample.m_position, sample.m_outgoing, sample.m_value, sample.m_probability);
    }
    else
    {
        light.sample(
            scene.shading_context(), light.get_effective_transform(), s,
            sample.m_position, sample.m_outgoing, sample.m_value, sample.m_probability);
    }

    return sample;
}

using estimate_test::Estimate;

// The mean of f over emission samples of random 2D samples.
inline Estimate estimate(
    const LightScene&                                   scene,
    const std::size_t                                   sample_count,
    const std::function<double(const EmissionSample&)>& f)
{
    // A generator made afresh with its default seed gives each call the same sequence. Repeating
    // an estimate gives the same result, and two lights estimated with equal counts see the same
    // 2D samples.
    foundation::Xoroshiro128plus rng;
    return
        estimate_test::estimate(
            sample_count,
            [&]()
            {
                const foundation::Vector2d s(foundation::rand_double2(rng), foundation::rand_double2(rng));
                return f(sample_emission(scene, s));
            });
}

// The emitted power in the first component: the mean of value / probability over the
// emission samples.
inline Estimate estimate_power(const LightScene& scene, const std::size_t sample_count)
{
    return
        estimate(
            scene,
            sample_count,
            [](const EmissionSample& sample)
            {
                // A sample of zero probability avoids the division but still counts in the mean,
                // as it must for the estimate to be unbiased. If three of four samples give 6 /
                // 0.5 = 12 and the fourth has probability 0, the estimate is 36 / 4 = 9, not 12.
                return sample.m_probability > 0.0f ? sample.m_value[0] / static_cast<double>(sample.m_probability) : 0.0;
            });
}

// What on_frame_begin of a light outside any scene logs, with one input bound to a
// source that varies and the others to uniform values.
inline std::string begin_with_varying_input(const char* model, const char* varying_input, bool& result)
{
    const LightFactoryRegistrar registrar{foundation::SearchPaths()};
    foundation::auto_release_ptr<Light> light = registrar.lookup(model)->create("light", ParamArray());

    for (const auto& input : light->get_inputs())
    {
        // Names are compared by content. If varying_input matches no input of the model, every
        // input is bound to the uniform value 1 and nothing varies, so the name must be spelled as
        // the model declares it.
        if (std::string(input.name()) == varying_input)
            light->get_inputs().find(input.name()).bind(new source_test::VaryingSource());
        else light->get_inputs().find(input.name()).bind(new ScalarSource(1.0f));
    }

    // Inputs are bound before this point so that the frame begin finds a source on each of them.
    return global_log_test::logged([&]() { result = project_test::begin_frame(*light); });
}

}   // namespace light_test
}   // namespace renderer
