/*
 * Tests the scattering and emission of a generic material at a single shading point against
 * closed-form values. The fixture builds a small scene; after prepare(), a test makes a point by
 * hand, lets evaluate_inputs() place the parameters in the shading context's arena and passes the
 * resulting pointer on to evaluate(), evaluate_pdf() or sample(). Sampled directions go through a
 * chi-square test against the cosine density. The last suite binds the reflectance to a texture
 * and compares a one-byte texture store with an unlimited one.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace scattering_at_shading_point_test
{
    using namespace foundation;
    using namespace renderer;

    // A triangle scene whose material scatters through a Lambertian BRDF of reflectance
    // 0.5 (or bound to "reflectance") and emits through a diffuse EDF of radiance 1,
    // multiplier 2 and exposure 1, that is 4 in every band.
    struct Fixture
      : public shading_test::TriangleScene
    {
        // reflectance is a parameter string: either a number or the name of a texture instance.
        explicit Fixture(const char* reflectance = "0.5")
        {
            m_assembly->bsdfs().insert(
                LambertianBRDFFactory().create("lambert", ParamArray().insert("reflectance", reflectance)));
            // Exposure counts in powers of two: 1.0 * 2.0 * 2^1.0 = 4, the radiance that the
            // emission test expects.
            m_assembly->edfs().insert(
                DiffuseEDFFactory().create(
                    "light",
                    ParamArray().insert("radiance", "1.0").insert("radiance_multiplier", "2.0").insert("exposure", "1.0")));

            // The braces matter: with parentheses this line would declare a function named
            // registrar.
            const MaterialFactoryRegistrar registrar{SearchPaths()};
            m_assembly->materials().insert(
                registrar.lookup("generic_material")->create(
                    "material", ParamArray().insert("bsdf", "lambert").insert("edf", "light")));
        }

        const Material& material() const
        {
            return *m_assembly->materials().get_by_name("material");
        }

        // A point built by hand on the plane z = 0, seen from above, with its texture
        // coordinates and a shading normal tilted off the geometric one.
        ShadingPoint make_point(const Vector2f& uv) const
        {
            ShadingPoint shading_point;
            ShadingPointBuilder builder(shading_point);
            builder.set_scene(&m_scene);
            // Nothing is traced here, so ray, distance, point and normal have to agree by hand:
            // from (0.2, 0.3, 1) along -z, a distance of 1 ends at (0.2, 0.3, 0), on the front
            // side of a surface whose normal is +z.
            builder.set_ray(ShadingRay(Vector3d(0.2, 0.3, 1.0), Vector3d(0.0, 0.0, -1.0), 0.0, 1.0, ShadingRay::Time()));
            builder.set_primitive_type(ShadingPoint::PrimitiveTriangle);
            builder.set_distance(1.0);
            builder.set_point(Vector3d(0.2, 0.3, 0.0));
            builder.set_geometric_normal(Vector3d(0.0, 0.0, 1.0));
            builder.set_side(ObjectInstance::FrontSide);
            // The tilt exposes a cosine taken with the wrong normal: for the direction straight up
            // it is 0.976 with the shading normal and 1 with the geometric one.
            builder.set_shading_basis(Basis3d(normalize(Vector3d(0.2, -0.1, 1.0))));
            builder.set_uvs(uv);
            return shading_point;
        }
    };

    Vector3f to_float(const Vector3d& v)
    {
        return Vector3f(v);
    }

    // Converts all three vectors, so the float basis keeps the tangents of the double one and not
    // just its normal.
    Basis3f to_float(const Basis3d& b)
    {
        return Basis3f(Vector3f(b.get_normal()), Vector3f(b.get_tangent_u()), Vector3f(b.get_tangent_v()));
    }
}

TEST_SUITE(Renderer_Modeling_Material_ScatteringAtAShadingPoint)
{
    using namespace foundation;
    using namespace renderer;
    using namespace scattering_at_shading_point_test;

    TEST_CASE_F(LambertianBRDF_EvaluatesToTheAnalyticValueAndDensity, Fixture)
    {
        prepare();
        const ShadingPoint shading_point = make_point(Vector2f(0.3f, 0.6f));
        const BSDF& bsdf = *material().get_render_data().m_bsdf;

        const void* data = bsdf.evaluate_inputs(services().get(), shading_point);
        // Pins the size of the BSDF's input block, which exceeds the 128 bytes that the full-arena
        // test further down leaves free.
        EXPECT_EQ(144, services().get_arena().get_used_size());

        const Basis3f basis = to_float(shading_point.get_shading_basis());
        const Vector3f gn = to_float(shading_point.get_geometric_normal());
        const Vector3f outgoing = normalize(Vector3f(0.3f, 0.1f, 1.0f));

        // All three directions lie above the tilted surface. For the second the cosine is 0.5 /
        // sqrt(5.25 * 1.05) = 0.213, so the density is 0.213 / pi = 0.068.
        for (const Vector3f& w : { Vector3f(0.0f, 0.0f, 1.0f), normalize(Vector3f(1.0f, 2.0f, 0.5f)), normalize(Vector3f(-0.5f, 0.3f, 1.0f)) })
        {
            DirectShadingComponents value;
            const float pdf = bsdf.evaluate(data, false, false, gn, basis, outgoing, w, ScatteringMode::Diffuse, value);

            const float cos_in = dot(w, basis.get_normal());
            EXPECT_FEQ(cos_in * RcpPi<float>(), pdf);
            // A Lambertian BRDF is reflectance / pi in each direction above the surface; here the
            // cosine enters the density but not the value.
            EXPECT_FEQ(0.5f * RcpPi<float>(), value.m_diffuse[0]);
            EXPECT_FEQ(0.5f * RcpPi<float>(), value.m_beauty[2]);
            EXPECT_EQ(0.0f, value.m_glossy[0]);
            // A separate query of the density has to agree with the one that evaluate() returns.
            EXPECT_FEQ(pdf, bsdf.evaluate_pdf(data, false, gn, basis, outgoing, w, ScatteringMode::All));
        }

        // Below the shading surface nothing scatters.
        DirectShadingComponents value;
        EXPECT_EQ(0.0f, bsdf.evaluate(data, false, false, gn, basis, outgoing, Vector3f(0.0f, 0.0f, -1.0f), ScatteringMode::All, value));
    }

    TEST_CASE_F(LambertianBRDF_SamplesTheCosineDensity, Fixture)
    {
        prepare();
        const ShadingPoint shading_point = make_point(Vector2f(0.3f, 0.6f));
        const BSDF& bsdf = *material().get_render_data().m_bsdf;
        const void* data = bsdf.evaluate_inputs(services().get(), shading_point);

        const Basis3f basis = to_float(shading_point.get_shading_basis());
        const Vector3f gn = to_float(shading_point.get_geometric_normal());
        const Vector3f outgoing = normalize(Vector3f(0.3f, 0.1f, 1.0f));

        Xoroshiro128plus rng;
        // Turns false at the first sample that is off and stays so, which allows a single check
        // after the run.
        bool consistent = true;

        // 100,000 samples over 16 x 32 direction bins: at the 0.1% level of significance a
        // sampler of another density fails the chi-square test; each sample's value and
        // probability are the analytic ones to float precision.
        const direction_test::ChiSquareResult result =
            direction_test::chi_square_test(
                basis,
                [&](Vector3f& incoming)
                {
                    // rng lives outside the lambda, so each sample continues its stream; one
                    // created here would start from the same state and repeat the same direction.
                    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                    BSDFSample sample(&shading_point, gn, basis, Dual<Vector3f>(outgoing));
                    bsdf.sample(sampling_context, data, false, false, ScatteringMode::All, sample);

                    // No scattering took place, so there is no direction to count.
                    if (sample.m_mode == ScatteringMode::None)
                        return false;

                    incoming = sample.m_incoming.get_value();
                    const float cos_in = dot(incoming, basis.get_normal());
                    consistent = consistent &&
                        sample.m_mode == ScatteringMode::Diffuse &&
                        std::abs(sample.m_probability - cos_in * RcpPi<float>()) < 1.0e-5f &&
                        std::abs(sample.m_value.m_diffuse[0] - 0.5f * RcpPi<float>()) < 1.0e-6f;
                    return true;
                },
                [&](const Vector3f& incoming)
                {
                    // The density is per solid angle. max() sets it to zero below the shading
                    // surface, where the cosine turns negative; over the hemisphere above, cos /
                    // pi integrates to 1.
                    return std::max(dot(incoming, basis.get_normal()), 0.0f) * RcpPi<float>();
                },
                100000);

        EXPECT_TRUE(consistent);
        EXPECT_LT(result.m_p_value, 1.0e-3);
    }

    TEST_CASE_F(DiffuseEDF_EmitsTheAnalyticRadianceWithTheCosineDensity, Fixture)
    {
        prepare();
        const ShadingPoint shading_point = make_point(Vector2f(0.3f, 0.6f));
        const EDF& edf = *material().get_render_data().m_edf;
        const void* data = edf.evaluate_inputs(services().get(), shading_point);

        const Basis3f basis = to_float(shading_point.get_shading_basis());
        const Vector3f gn = to_float(shading_point.get_geometric_normal());

        for (const Vector3f& w : { Vector3f(0.0f, 0.0f, 1.0f), normalize(Vector3f(1.0f, -2.0f, 0.5f)) })
        {
            DynamicSpectrum31f value;
            float probability;
            edf.evaluate(data, gn, basis, w, value, probability);

            // The radiance is the same for both directions; only the probability follows the
            // cosine.
            EXPECT_FEQ(4.0f, value[0]);
            EXPECT_FEQ(4.0f, value[2]);
            EXPECT_FEQ(dot(w, basis.get_normal()) * RcpPi<float>(), probability);
        }

        DynamicSpectrum31f below;
        // Emission is one-sided: a direction below the shading surface gets zero.
        edf.evaluate(data, gn, basis, Vector3f(0.0f, 0.0f, -1.0f), below);
        EXPECT_EQ(0.0f, below[0]);

        Xoroshiro128plus rng;
        const direction_test::ChiSquareResult result =
            direction_test::chi_square_test(
                basis,
                [&](Vector3f& outgoing)
                {
                    SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                    DynamicSpectrum31f value;
                    float probability;
                    // The sample point comes from rng through the Vector2f argument; outgoing,
                    // value and probability are filled by the call, and outgoing is what the test
                    // bins.
                    edf.sample(
                        sampling_context, data, gn, basis, Vector2f(rand_float2(rng), rand_float2(rng)),
                        outgoing, value, probability);
                    return probability > 0.0f;
                },
                [&](const Vector3f& outgoing)
                {
                    return std::max(dot(outgoing, basis.get_normal()), 0.0f) * RcpPi<float>();
                },
                50000);

        EXPECT_LT(result.m_p_value, 1.0e-3);
    }

    TEST_CASE_F(EvaluateInputs_GivenArenaTooFullForTheBlock_ThrowsAndLeavesTheArena, Fixture)
    {
        prepare();
        const ShadingPoint shading_point = make_point(Vector2f(0.3f, 0.6f));
        Arena& arena = services().get_arena();
        // Leaves 128 bytes, fewer than the 144 of the BSDF's block, so the allocation in
        // evaluate_inputs() cannot succeed.
        arena.allocate(Arena::Capacity - 128);

        // Separate strings show which of the two calls threw; a call that does not throw leaves
        // its string empty and fails the comparison.
        std::string bsdf_message, edf_message;
        try
        {
            material().get_render_data().m_bsdf->evaluate_inputs(services().get(), shading_point);
        }
        catch (const Exception& e)
        {
            bsdf_message = e.what();
        }

        try
        {
            material().get_render_data().m_edf->evaluate_inputs(services().get(), shading_point);
        }
        catch (const Exception& e)
        {
            edf_message = e.what();
        }

        EXPECT_EQ("out of arena memory", bsdf_message);
        EXPECT_EQ("out of arena memory", edf_message);
        // The failed calls must not have taken any of the remaining space.
        EXPECT_EQ(Arena::Capacity - 128, arena.get_used_size());
    }
}

TEST_SUITE(Renderer_Modeling_Material_TexturedScattering)
{
    using namespace foundation;
    using namespace renderer;
    using namespace scattering_at_shading_point_test;

    // A reflectance bound to an 8 x 8 texture of 2 x 2 tiles whose every texel differs.
    struct TexturedFixture
      : public Fixture
    {
        // Not owned: the assembly holds the texture, and this pointer only serves to read its load
        // count.
        texture_test::MemoryTexture* m_texture;

        // The base constructor runs first and names a texture instance that does not exist yet; it
        // has to be inserted before prepare().
        TexturedFixture()
          : Fixture("texture_instance")
        {
            auto_release_ptr<texture_test::MemoryTexture> texture =
                texture_test::make_texture(
                    "texture",
                    texture_test::make_canvas(8, 8, 4, 4),
                    [](std::size_t x, std::size_t y)
                    {
                        // Texel (3, 2), for instance, is (0.3, 0.1, 0.06), so a read from the
                        // wrong tile changes the result.
                        return Color4f(0.1f * float(x), 0.05f * float(y), 0.01f * float(x * y), 1.0f);
                    });
            // Taken first, because release() on the next line gives up the pointer.
            m_texture = texture.get();
            m_assembly->textures().insert(auto_release_ptr<Texture>(texture.release()));
            m_assembly->texture_instances().insert(
                TextureInstanceFactory::create(
                    "texture_instance",
                    ParamArray().insert("addressing_mode", "clamp").insert("filtering_mode", "bilinear"),
                    "texture",
                    Transformf::make_identity()));
        }

        // The reflectance that the BSDF reads at each of a grid of texture coordinates.
        std::vector<float> reflectances()
        {
            // Needs prepare() to have run. The result has 8 * 8 points of 3 channels, 192 values
            // in a fixed order, so two fixtures can be compared element by element.
            const BSDF& bsdf = *material().get_render_data().m_bsdf;
            std::vector<float> values;

            for (std::size_t i = 0; i < 8; ++i)
            {
                for (std::size_t j = 0; j < 8; ++j)
                {
                    // Each point takes another 144 bytes, which clearing keeps from piling up. The
                    // previous point's block is given up here, but its values have been copied by
                    // then.
                    services().get_arena().clear();
                    // Offsets of 0.3 and 0.6 of a texel keep the points off texel centres and
                    // corners, so bilinear filtering blends neighbours, also across tile borders.
                    const ShadingPoint shading_point = make_point(Vector2f((i + 0.3f) / 8.0f, (j + 0.6f) / 8.0f));

                    // Each point through a cache of its own, so that a full store evicts.
                    services().with_fresh_texture_cache([&](const ShadingContext& context)
                    {
                        // The cast relies on the fixture's BSDF being the Lambertian one, whose
                        // input block has this type.
                        const LambertianBRDFInputValues* data =
                            static_cast<const LambertianBRDFInputValues*>(bsdf.evaluate_inputs(context, shading_point));
                        for (std::size_t c = 0; c < 3; ++c)
                            values.push_back(data->m_reflectance[c]);
                    });
                }
            }

            return values;
        }
    };

    TEST_CASE(Texture_ReadThroughATinyTextureStore_GivesTheSameReflectanceAsWithoutBudget)
    {
        TexturedFixture unlimited;
        unlimited.prepare();
        const std::vector<float> expected = unlimited.reflectances();

        // A store of one byte holds no more than the tile just loaded.
        TexturedFixture tiny;
        tiny.prepare(nullptr, ParamArray().insert("max_size", 1));
        const std::vector<float> received = tiny.reflectances();

        // Exact equality is meant: an eviction may cost a reload but must not change a value.
        EXPECT_EQ(expected, received);

        // Unlimited, each tile loads once; in the tiny store tiles were evicted and loaded again.
        EXPECT_EQ(4, unlimited.m_texture->get_load_count());
        EXPECT_GT(4, tiny.m_texture->get_load_count());
    }
}
