/*
 * Checks the BSDF models numerically. A table of cases pairs a model's name, scalar inputs and
 * viewed side with what the harness should expect, and chained setters adjust those expectations
 * from the defaults. BegunModel turns a case into a BSDF that has begun a frame and then prepares
 * its input block, an order the tests rely on; CompositeScene does the same for blends and mixes,
 * whose components are looked up by name in an assembly. The harness returns its failures as text,
 * and a test passes when that text is empty. Other tests walk the same table and compare evaluate
 * and sample results directly.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdfchecktestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/brdfmodeltestutils.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/dual.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST_SUITE(Renderer_Modeling_BSDF_AllModels)
{
    using namespace foundation;
    using namespace renderer;
    using brdf_model_test::ScalarInputs;
    using bsdf_test::DiracLobes;
    using bsdf_test::HarnessOptions;

    // The side of the surface a case is seen from: from the front over the flat and the
    // tilted frames of the harness, outside any medium; from the back over the flat
    // frame with both normals reversed, from inside a medium of index 1.5 for the
    // models that transmit.
    enum Side { Front, Back };

    // Shared by the medium around a hit seen from the back, the expected interface lobes and the
    // inputs of the transmitting cases. These have to agree: if only the inputs changed, the
    // expected lobes would be computed for another relative index than the model uses.
    const float GlassIOR = 1.5f;

    // A case seen from the front is checked over two frames and one seen from the back over a
    // single frame, so callers must take the number of frames from the returned vector.
    std::vector<bsdf_test::Frame> frames_of(const Side side)
    {
        // Relies on the order of the harness's list: the two front frames come first, at 0 and 1,
        // and the back frame is at 2.
        const std::vector<bsdf_test::Frame> frames = bsdf_check_test::front_and_back_frames();
        return
            side == Back
                ? std::vector<bsdf_test::Frame>{ frames[2] }
                : std::vector<bsdf_test::Frame>{ frames[0], frames[1] };
    }

    // Only an interface that transmits sees the medium from its back.
    ShadingPoint hit_of(const Side side, const bool transmits)
    {
        // The list holds the indices of the media the ray is already inside. It is empty from the
        // front, and also from the back for an opaque model, so that 1.5 enters the relative index
        // of refraction only where light can cross the surface.
        return
            side == Front
                ? bsdf_test::make_hit_point(ObjectInstance::FrontSide, {})
                : bsdf_test::make_hit_point(ObjectInstance::BackSide, transmits ? std::vector<float>{ GlassIOR } : std::vector<float>());
    }

    // The index of refraction on the side of a local outgoing direction over the one
    // across, for an interface of index 1.5 in a vacuum: seen from the back, the
    // shading normal points into the glass.
    float eta_of(const Side side, const Vector3f& outgoing)
    {
        // The outside is above the shading surface when seen from the front and below it when seen
        // from the back. For y = 0.5 this gives 1 / 1.5 = 0.667 from the front and 1.5 from the
        // back; for y = -0.5 the two are swapped. A direction with y = 0 counts as below.
        const bool outside = (outgoing.y > 0.0f) == (side == Front);
        return outside ? 1.0f / GlassIOR : GlassIOR;
    }

    // What a case of a model expects of the harness, from its defaults: a lobe whose
    // samples agree with evaluate, of which no more energy leaves than arrives, and whose
    // sampled directions follow evaluate_pdf's density.
    struct Case
    {
        // Both strings are kept as bare pointers, so they must outlive the case. The string
        // literals used here do, which also lets cases be copied freely into and out of vectors.
        const char*         m_model;
        const char*         m_name;
        // Must give the model's inputs by name; the tests hand them unchanged to create_bsdf.
        ScalarInputs        m_inputs;
        Side                m_side;
        // Read when the hit is built, to choose the surrounding medium. It is set by transmits()
        // rather than derived from the model's name, so a new transmitting case seen from the back
        // must call that setter.
        bool                m_transmits = false;
        // Starts from the harness defaults, is trimmed by the constructor and then adjusted by the
        // setters below. Those return the case itself so that they can be chained inside the
        // table.
        HarnessOptions      m_options;

        // The side defaults to the front, so a case seen from the back has to say so explicitly; a
        // "back" in its name has no effect.
        Case(const char* model, const char* name, ScalarInputs inputs, const Side side = Front)
          : m_model(model)
          , m_name(name)
          , m_inputs(std::move(inputs))
          , m_side(side)
        {
            // Affordable over some sixty cases: one outgoing direction for the chi-square
            // test, fewer samples than the models' own suites spend.
            m_options.m_agreement_sample_count = 300;
            m_options.m_pair_count = 500;
            m_options.m_albedo_sample_count = 2000;
            // This replaces the harness's list with a single direction, 60 degrees from the normal
            // and hence above the surface. Models that transmit append a second one to it.
            m_options.m_chi_square_outgoing = { direction_test::local_direction(60.0f, 200.0f) };
            m_options.m_chi_square_cos_cells = 128;
            m_options.m_dirac_sample_count = 2000;
        }

        // The lobe is too narrow for the bins of the chi-square test.
        Case& sharp()
        {
            // The chi-square test runs once for each entry of this list, so an empty list switches
            // it off while the other checks still run.
            m_options.m_chi_square_adjoints.clear();
            return *this;
        }

        // Energy compensation depends on the outgoing direction alone.
        Case& not_reciprocal()
        {
            // With a factor that depends on one of the two directions, swapping them changes the
            // value, so a comparison of both orders would report a mismatch for a correct lobe.
            m_options.m_reciprocal = false;
            return *this;
        }

        // A white lobe that keeps all the energy, from the hemispheres given, within the
        // tolerance.
        Case& lossless(const int hemispheres, const float tolerance = 1.0e-3f)
        {
            // Conservation alone accepts a lobe that loses energy. This asks in addition that the
            // albedo gathered over the given hemispheres reach 1 within the tolerance, which makes
            // sense for white inputs only.
            m_options.m_lossless = hemispheres;
            m_options.m_lossless_tolerance = tolerance;
            return *this;
        }

        // Only Dirac lobes: no density anywhere, and samples carry the lobes' weights.
        Case& dirac(const bsdf_test::DiracLobesFun& lobes)
        {
            // A Dirac lobe has no finite density to bin, so the chi-square test is dropped here
            // too. Composites that mix a mirror with an ordinary lobe set m_dirac_lobes directly
            // instead of calling this, because they still have a density to check.
            m_options.m_dirac_only = true;
            m_options.m_chi_square_adjoints.clear();
            m_options.m_dirac_lobes = lobes;
            return *this;
        }

        // Transmits: radiance refracted into a less dense medium is rightly scaled above
        // 1, the lower outgoing direction is also tested for its distribution.
        Case& transmits()
        {
            // Kept separate from the options because it shapes the hit point, not the checks.
            m_transmits = true;
            // Conservation is checked for the adjoint alone, where the eta^2 factor is absent.
            // Leaving the glass at normal incidence, the Fresnel reflectance is 0.04 and the
            // radiance weight of the refracted part is 0.96 * 2.25 = 2.16, which is correct
            // although it exceeds 1.
            m_options.m_conserving_adjoints = { true };
            // Added to the direction set by the constructor, not in place of it: 120 degrees from
            // the normal lies below the surface, so the distribution is tested from both sides of
            // the interface.
            m_options.m_chi_square_outgoing.push_back(direction_test::local_direction(120.0f, 200.0f));
            return *this;
        }
    };

    // A mirror of the given weight for outgoing directions above the shading surface,
    // reflecting nothing from below.
    bsdf_test::DiracLobesFun mirror(const std::function<float (float cos_o)>& weight)
    {
        // The weight is captured by copy because the returned function outlives the argument,
        // which is often a temporary lambda in the table.
        return
            [weight](const Vector3f& outgoing, const bool)
            {
                // The relative index is 1 and the transmitted weight 0, as nothing crosses a
                // mirror. The weight function is called for positive cosines only, so it needs no
                // handling of directions below. The adjoint flag is ignored: a reflection has no
                // eta^2 factor.
                return DiracLobes{ 1.0f, DynamicSpectrum31f(outgoing.y > 0.0f ? weight(outgoing.y) : 0.0f), DynamicSpectrum31f(0.0f) };
            };
    }

    // A smooth white interface of index 1.5 reflecting with the Fresnel reflectance and
    // refracting the rest, radiance being scaled by eta^2 as it refracts. The glass
    // takes eta from the side of the outgoing direction; the specular BTDF from the side
    // the ray comes from, whichever side of the shading surface the outgoing direction is.
    bsdf_test::DiracLobesFun interface(const Side side, const bool eta_from_outgoing)
    {
        return
            [side, eta_from_outgoing](const Vector3f& outgoing, const bool adjoint)
            {
                // The two conventions agree for outgoing directions above the shading surface and
                // differ below it. From the front with y = -0.5, the glass uses 1.5 while the
                // specular BTDF keeps 1 / 1.5.
                const float eta = eta_from_outgoing ? eta_of(side, outgoing) : (side == Front ? 1.0f / GlassIOR : GlassIOR);
                const float f = bsdf_test::fresnel_reflectance(outgoing.y, eta);
                // For the adjoint the two weights add up to 1. For radiance entering from the
                // front at normal incidence, f = 0.04 and eta^2 = 0.444, so the refracted weight
                // is 0.96 * 0.444 = 0.427; for the adjoint it is 0.96.
                return DiracLobes{ eta, DynamicSpectrum31f(f), DynamicSpectrum31f((1.0f - f) * (adjoint ? 1.0f : eta * eta)) };
            };
    }

    // The expected mirror weight of the metal at roughness 0. It serves that one case, and its
    // constants must equal the normal reflectance and edge tint passed there.
    float default_metal_fresnel(const float cos_o)
    {
        float n, k;
        // Converts the two artist-facing values to the complex index of refraction; n and k are
        // outputs, uninitialized until this call.
        artist_friendly_fresnel_conductor_reparameterization(0.92f, 0.98f, n, k);
        return fresnel_reflectance_conductor(n, k, 1.0f, cos_o);
    }

    // The index of refraction is fixed at 1.5, which the expected mirror weight of the roughness 0
    // case repeats as 1 / 1.5. Changing one means changing the other.
    ScalarInputs glossy(const float reflectance, const float roughness, const float anisotropy, const float fresnel_weight, const float compensation)
    {
        return
        {
            { "reflectance", reflectance }, { "roughness", roughness }, { "anisotropy", anisotropy },
            { "ior", 1.5f }, { "fresnel_weight", fresnel_weight }, { "energy_compensation", compensation }
        };
    }

    // Takes its arguments in the order of the table's columns. All are floats, so a swapped pair
    // would compile and silently test another material.
    ScalarInputs metal(const float normal_reflectance, const float edge_tint, const float roughness, const float anisotropy, const float compensation)
    {
        return
        {
            { "normal_reflectance", normal_reflectance }, { "edge_tint", edge_tint }, { "roughness", roughness },
            { "anisotropy", anisotropy }, { "energy_compensation", compensation }
        };
    }

    // The index comes from the shared constant, so that it matches the medium given to hits on the
    // back and the expected lobes of the smooth cases.
    ScalarInputs glass(const float roughness, const float anisotropy)
    {
        return { { "surface_transmittance", 1.0f }, { "roughness", roughness }, { "anisotropy", anisotropy }, { "ior", GlassIOR } };
    }

    // Metallic, sheen and clearcoat are parameters so that a case can isolate a lobe or combine
    // them all, whereas the colour and the tints stay fixed. Subsurface comes last with a default
    // because a single case, the one of roughness 0, has to turn it off.
    ScalarInputs disney(const float roughness, const float anisotropic, const float metallic, const float sheen, const float clearcoat, const float subsurface = 0.3f)
    {
        return
        {
            { "base_color", 0.5f }, { "subsurface", subsurface }, { "metallic", metallic }, { "specular", 0.5f },
            { "specular_tint", 0.2f }, { "anisotropic", anisotropic }, { "roughness", roughness },
            { "sheen", sheen }, { "sheen_tint", 0.5f }, { "clearcoat", clearcoat }, { "clearcoat_gloss", 0.5f }
        };
    }

    // Builds the whole table anew on each call and returns it by value, so a test may iterate over
    // the temporary directly and can't disturb another test's options.
    std::vector<Case> cases()
    {
        // Slack for the energy compensated white lobes, twice the default lossless tolerance of
        // 0.001. The white metal adds 0.01 for its reflectance being held at 0.99, which makes
        // 0.012 in total.
        const float MicrofacetTableAccuracy = 2.0e-3f;
        const int Upper = bsdf_test::UpperHemisphere;

        // Each entry is copied into the list after its setters have run. Expected weights are
        // worked out by hand from the inputs: the tinted mirror has reflectance 0.7 and multiplier
        // 0.5, hence a weight of 0.35.
        std::vector<Case> cases =
        {
            Case("lambertian_brdf", "grey", { { "reflectance", 0.8f } }),
            Case("lambertian_brdf", "white", { { "reflectance", 1.0f } }).lossless(Upper),
            Case("lambertian_brdf", "grey, back", { { "reflectance", 0.8f } }, Back),

            Case("orennayar_brdf", "roughness 0", { { "reflectance", 0.8f }, { "roughness", 0.0f } }),
            Case("orennayar_brdf", "roughness 0.5", { { "reflectance", 0.8f }, { "roughness", 0.5f } }),
            Case("orennayar_brdf", "roughness 1", { { "reflectance", 1.0f }, { "roughness", 1.0f } }),
            Case("orennayar_brdf", "roughness 0.5, back", { { "reflectance", 0.8f }, { "roughness", 0.5f } }, Back),

            Case("sheen_brdf", "white", { { "reflectance", 1.0f } }),
            Case("sheen_brdf", "tinted, back", { { "reflectance", 0.8f }, { "reflectance_multiplier", 0.5f } }, Back),

            Case("glossy_brdf", "roughness 0", glossy(0.8f, 0.0f, 0.0f, 1.0f, 0.0f))
                .dirac(mirror([](const float c) { return 0.8f * bsdf_test::fresnel_reflectance(c, 1.0f / 1.5f); })),
            Case("glossy_brdf", "roughness 0.5", glossy(0.8f, 0.5f, 0.0f, 1.0f, 0.0f)),
            Case("glossy_brdf", "roughness 1", glossy(0.8f, 1.0f, 0.0f, 1.0f, 0.0f)),
            Case("glossy_brdf", "anisotropic", glossy(0.8f, 0.6f, -0.8f, 0.5f, 0.0f)),
            Case("glossy_brdf", "white, compensated", glossy(1.0f, 1.0f, 0.0f, 0.0f, 1.0f))
                .not_reciprocal().lossless(Upper, MicrofacetTableAccuracy),
            Case("glossy_brdf", "roughness 0.5, back", glossy(0.8f, 0.5f, 0.0f, 1.0f, 0.0f), Back),

            Case("metal_brdf", "roughness 0", metal(0.92f, 0.98f, 0.0f, 0.0f, 0.0f)).dirac(mirror(default_metal_fresnel)),
            Case("metal_brdf", "roughness 0.5", metal(0.92f, 0.98f, 0.5f, 0.0f, 0.0f)),
            Case("metal_brdf", "roughness 1", metal(0.6f, 0.3f, 1.0f, 0.0f, 0.0f)),
            Case("metal_brdf", "anisotropic", metal(0.92f, 0.98f, 0.6f, 0.8f, 0.0f)),
            // A normal reflectance of 1 behaves as 0.99.
            Case("metal_brdf", "white, compensated", metal(1.0f, 1.0f, 1.0f, 0.0f, 1.0f))
                .not_reciprocal().lossless(Upper, 1.0e-2f + MicrofacetTableAccuracy),
            Case("metal_brdf", "roughness 0.5, back", metal(0.92f, 0.98f, 0.5f, 0.0f, 0.0f), Back),

            Case("plastic_brdf", "roughness 0", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.0f } }).sharp(),
            Case("plastic_brdf", "roughness 0.5", { { "diffuse_reflectance", 0.5f }, { "specular_reflectance", 1.0f }, { "roughness", 0.5f } }),
            Case("plastic_brdf", "roughness 1", { { "diffuse_reflectance", 1.0f }, { "specular_reflectance", 1.0f }, { "roughness", 1.0f } }),
            Case("plastic_brdf", "roughness 0.5, back", { { "diffuse_reflectance", 0.8f }, { "specular_reflectance", 0.6f }, { "roughness", 0.5f }, { "ior", 2.5f } }, Back),

            Case("blinn_brdf", "smooth", { { "exponent", 1000.0f }, { "ior", 1.5f } }).sharp(),
            Case("blinn_brdf", "middle", { { "exponent", 10.0f }, { "ior", 1.5f } }),
            Case("blinn_brdf", "rough", { { "exponent", 0.0f }, { "ior", 1.5f } }),
            Case("blinn_brdf", "middle, back", { { "exponent", 10.0f }, { "ior", 2.5f } }, Back),

            Case("ashikhmin_brdf", "smooth", { { "diffuse_reflectance", 0.5f }, { "glossy_reflectance", 0.5f }, { "shininess_u", 10000.0f }, { "shininess_v", 10000.0f } }).sharp(),
            Case("ashikhmin_brdf", "middle", { { "diffuse_reflectance", 0.5f }, { "glossy_reflectance", 0.5f }, { "shininess_u", 20.0f }, { "shininess_v", 20.0f } }),
            Case("ashikhmin_brdf", "rough", { { "diffuse_reflectance", 0.5f }, { "glossy_reflectance", 0.5f }, { "shininess_u", 0.0f }, { "shininess_v", 0.0f } }),
            Case("ashikhmin_brdf", "anisotropic", { { "diffuse_reflectance", 0.3f }, { "glossy_reflectance", 0.7f }, { "shininess_u", 50.0f }, { "shininess_v", 2.0f } }),
            Case("ashikhmin_brdf", "anisotropic, back", { { "diffuse_reflectance", 0.3f }, { "glossy_reflectance", 0.7f }, { "shininess_u", 1.0f }, { "shininess_v", 40.0f } }, Back),

            Case("kelemen_brdf", "roughness 0", { { "matte_reflectance", 0.5f }, { "specular_reflectance", 0.5f }, { "roughness", 0.0f } }).sharp(),
            Case("kelemen_brdf", "roughness 0.5", { { "matte_reflectance", 0.6f }, { "specular_reflectance", 0.04f }, { "roughness", 0.5f } }),
            Case("kelemen_brdf", "roughness 1", { { "matte_reflectance", 0.8f }, { "specular_reflectance", 0.5f }, { "roughness", 1.0f } }),
            Case("kelemen_brdf", "white layers, back", { { "matte_reflectance", 1.0f }, { "specular_reflectance", 1.0f }, { "roughness", 0.3f } }, Back),

            // The published subsurface approximation scatters more than it receives at
            // grazing angles, where a smooth specular lobe already reflects nearly all.
            Case("disney_brdf", "roughness 0", disney(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)).sharp(),
            Case("disney_brdf", "roughness 0.5, every lobe", disney(0.5f, 0.0f, 0.2f, 0.5f, 0.5f)),
            Case("disney_brdf", "roughness 1", disney(1.0f, 0.0f, 0.0f, 0.0f, 0.0f)),
            Case("disney_brdf", "anisotropic", disney(0.6f, 0.8f, 0.5f, 0.0f, 0.0f)),
            Case("disney_brdf", "metallic, back", disney(0.5f, -0.8f, 1.0f, 0.0f, 0.3f), Back),

            Case("specular_brdf", "white", { { "reflectance", 1.0f } }).dirac(mirror([](float) { return 1.0f; })).lossless(Upper),
            Case("specular_brdf", "tinted, back", { { "reflectance", 0.7f }, { "reflectance_multiplier", 0.5f } }, Back)
                .dirac(mirror([](float) { return 0.35f; })),

            Case("specular_btdf", "white", { { "reflectance", 1.0f }, { "transmittance", 1.0f }, { "ior", GlassIOR } })
                .transmits().dirac(interface(Front, false)).lossless(bsdf_test::BothHemispheres),
            Case("specular_btdf", "white, back", { { "reflectance", 1.0f }, { "transmittance", 1.0f }, { "ior", GlassIOR } }, Back)
                .transmits().dirac(interface(Back, false)).lossless(bsdf_test::BothHemispheres),

            Case("glass_bsdf", "roughness 0.5", glass(0.5f, 0.0f)).transmits(),
            Case("glass_bsdf", "roughness 1", glass(1.0f, 0.0f)).transmits(),
            Case("glass_bsdf", "anisotropic", glass(0.5f, 0.8f)).transmits(),
            Case("glass_bsdf", "roughness 0.5, back", glass(0.5f, 0.0f), Back).transmits(),

            Case("diffuse_btdf", "white", { { "transmittance", 1.0f } }).transmits().lossless(bsdf_test::BothHemispheres),
            Case("diffuse_btdf", "tinted, back", { { "transmittance", 0.6f }, { "transmittance_multiplier", 0.5f } }, Back).transmits()
        };

        // A smooth glass is a GGX lobe of alpha 0.001, with tails beyond the Dirac cones,
        // whose density so near the pole is known to a few percent only in single precision.
        for (const Side side : { Front, Back })
        {
            // The smooth glass is built here rather than in the table because several options have
            // no setter of their own.
            Case smooth("glass_bsdf", side == Front ? "roughness 0" : "roughness 0, back", glass(0.0f, 0.0f), side);
            smooth.transmits().lossless(bsdf_test::BothHemispheres);
            // As with other sharp lobes, the bins can't resolve it. The dirac() setter isn't used,
            // since it would also declare that the model has no density, whereas this one returns
            // a very high but finite density.
            smooth.m_options.m_chi_square_adjoints.clear();
            // The glass picks its relative index from the side of the outgoing direction, hence
            // true here, while the specular BTDF cases pass false.
            smooth.m_options.m_dirac_lobes = interface(side, true);
            smooth.m_options.m_dirac_max_angle = 0.05f;
            // A small share of samples may land outside the cones around the expected directions.
            // Setting it to 0 would turn the tails of the GGX lobe into failures.
            smooth.m_options.m_dirac_max_stray = 0.005f;
            smooth.m_options.m_agreement_tolerance = 1.0f;
            cases.push_back(smooth);
        }

        // Refraction near grazing microfacets and the critical angle is ill-conditioned.
        for (Case& c : cases)
        {
            // Runs after the smooth cases are appended, so that they receive this allowance as
            // well. The name is wrapped in a string because comparing two char pointers would
            // compare addresses.
            if (std::string(c.m_model) == "glass_bsdf")
                c.m_options.m_max_mismatch_fraction = 0.005f;
        }

        return cases;
    }

    // A model begun for a frame, with its inputs prepared at a hit of the case's side.
    struct BegunModel
    {
        // Declared first and therefore destroyed last: the frame is begun on this project and the
        // destructor still needs it to end the frame.
        auto_release_ptr<Project>           m_project;
        OnFrameBeginRecorder                m_recorder;
        auto_release_ptr<BSDF>              m_bsdf;
        // The constructor can't make a test assertion, so it records the outcome and each test
        // asserts it before using the model.
        bool                                m_begun;
        // Held by pointer because it can be built only in the constructor's body, after
        // on_frame_begin. Being declared after the BSDF, it is destroyed before the BSDF it was
        // prepared from.
        std::unique_ptr<bsdf_test::InputBlock> m_data;

        explicit BegunModel(const Case& c)
          : m_project(ProjectFactory::create("project"))
          , m_bsdf(brdf_model_test::create_bsdf(c.m_model, c.m_inputs))
        {
            // Has to precede the preparation of the inputs below, since a model may set up there
            // what its input block depends on.
            m_begun = m_bsdf->on_frame_begin(*m_project, nullptr, m_recorder);
            m_data.reset(new bsdf_test::InputBlock(*m_bsdf, hit_of(c.m_side, c.m_transmits)));
        }

        ~BegunModel()
        {
            // Runs before any member is destroyed, so the BSDF is still alive when its frame ends.
            m_recorder.on_frame_end(*m_project);
        }
    };

    // A begun scene holding a Lambertian BSDF "diffuse" of reflectance 0.8, a glossy BSDF
    // "glossy" of roughness 0.5, a white mirror "mirror" and a composite of the model
    // over two of them.
    struct CompositeScene
    {
        // Not owned: the assembly in the scene owns the composite. It must stay declared before
        // m_scene, whose constructor runs the callback that assigns it; declared after, its null
        // initializer would run later and wipe out the pointer.
        BSDF*                               m_composite = nullptr;
        shading_context_test::BegunScene    m_scene;
        // Left as default constructed. It is there to satisfy evaluate_inputs; the inputs of the
        // BSDFs built here are constants that don't vary with the hit.
        ShadingPoint                        m_shading_point;

        // The callback captures model and params by reference, which is valid because it runs
        // while m_scene is being constructed, within this constructor.
        CompositeScene(const char* model, const ParamArray& params)
          : m_scene(
                [&](TestSceneBase& base)
                {
                    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                    const BSDFFactoryRegistrar registrar{SearchPaths()};
                    // The names given to the three components are what the "bsdf0" and "bsdf1"
                    // parameters of the composites refer to, so renaming one here breaks the rows
                    // that use it.
                    assembly->bsdfs().insert(
                        registrar.lookup("lambertian_brdf")->create("diffuse", ParamArray().insert("reflectance", "0.8")));
                    assembly->bsdfs().insert(
                        registrar.lookup("glossy_brdf")->create(
                            "glossy", ParamArray().insert("reflectance", "0.9").insert("roughness", "0.5").insert("ior", "1.5")));
                    assembly->bsdfs().insert(
                        registrar.lookup("specular_brdf")->create("mirror", ParamArray().insert("reflectance", "1.0")));

                    auto_release_ptr<BSDF> composite = registrar.lookup(model)->create("composite", params);
                    // The pointer must be taken before the insertion, which hands ownership over
                    // and leaves the local auto_release_ptr empty.
                    m_composite = composite.get();
                    assembly->bsdfs().insert(composite);

                    base.m_scene.assemblies().insert(assembly);
                    // Refers to the assembly by name, so the last argument must match the name the
                    // assembly was created with.
                    base.m_scene.assembly_instances().insert(
                        AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));
                })
        {
        }

        // Evaluates the composite's inputs together with those of its components. Call it after
        // checking the scene's log, since it needs the components to have been found. The block is
        // used with the scene's composite while the scene is alive.
        const void* data()
        {
            return m_composite->evaluate_inputs(m_scene.shading_context(), m_shading_point);
        }
    };

    // Prefixes a failure report with its case. An empty report stays empty, so the result can be
    // compared with an empty string; a report "x" of a case "a" becomes "a: x".
    std::string named(const std::string& name, const std::string& failures)
    {
        return failures.empty() ? failures : name + ": " + failures;
    }

    // A case stops at no failure of the harness: the reports of its frames are concatenated, and
    // the next case still runs.
    TEST_CASE(EveryModel_PassesTheBSDFHarnessOverItsParameterSets)
    {
        for (const Case& c : cases())
        {
            const BegunModel model(c);
            ASSERT_TRUE(model.m_begun);

            // The chi-square test, the costliest check, runs over the last frame only: the
            // tilted one from the front.
            const std::vector<bsdf_test::Frame> frames = frames_of(c.m_side);
            // A copy, so that the chi-square test is dropped for the earlier frames while the case
            // keeps its own setting for the last one.
            HarnessOptions options = c.m_options;
            options.m_chi_square_adjoints.clear();

            std::string failures;
            for (std::size_t i = 0; i < frames.size(); ++i)
            {
                // From the front there are two frames: i = 0 gives 1 < 2 and the reduced options,
                // i = 1 gives 2 < 2, false, and the full ones. From the back the single frame gets
                // the full options at once.
                failures +=
                    bsdf_test::run_bsdf_checks(
                        *model.m_bsdf, model.m_data->data(), frames[i], i + 1 < frames.size() ? options : c.m_options);
            }

            EXPECT_EQ(std::string(), named(std::string(c.m_model) + ", " + c.m_name, failures));
        }
    }

    // A model that offers its uniform inputs scatters from that block exactly as from
    // its block prepared at a hit: the same densities, values and samples.
    TEST_CASE(EveryModel_OfferingItsUniformInputs_ScattersAsFromItsPreparedBlock)
    {
        for (const Case& c : cases())
        {
            const BegunModel model(c);
            ASSERT_TRUE(model.m_begun);

            // Null means that the model offers no such block, which is allowed; it is then
            // skipped.
            const void* uniform = model.m_bsdf->get_uniform_inputs();
            // Keeps the test from passing emptily: if no model offered a block, every case would
            // be skipped without a comparison.
            if (std::string(c.m_model) == "lambertian_brdf")
                EXPECT_TRUE(uniform != nullptr);
            if (uniform == nullptr)
                continue;

            const void* prepared = model.m_data->data();
            // Covers both hemispheres for outgoing and incoming directions, so the pairs include
            // reflection, transmission and directions from which a BRDF scatters nothing.
            const std::vector<Vector3f> directions = bsdf_test::outgoing_local_directions(bsdf_test::BothHemispheres);

            for (const bsdf_test::Frame& frame : frames_of(c.m_side))
            {
                for (const Vector3f& local_outgoing : directions)
                {
                    const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local_outgoing);

                    for (const Vector3f& local_incoming : directions)
                    {
                        const Vector3f incoming = frame.m_shading_basis.transform_to_parent(local_incoming);
                        DirectShadingComponents value[2];
                        float pdf[2];
                        // Index 0 is the uniform block and index 1 the prepared one, which serves
                        // as the reference in the comparisons below.
                        const void* blocks[2] = { uniform, prepared };
                        for (std::size_t i = 0; i < 2; ++i)
                        {
                            pdf[i] = model.m_bsdf->evaluate(
                                blocks[i], false, true, frame.m_geometric_normal, frame.m_shading_basis,
                                outgoing, incoming, ScatteringMode::All, value[i]);
                        }
                        // Compared without a tolerance: the same code runs on the same input
                        // values, so any difference at all means that the two blocks hold
                        // different data.
                        EXPECT_EQ(pdf[1], pdf[0]);
                        EXPECT_EQ(value[1].m_beauty, value[0].m_beauty);
                    }

                    BSDFSample sample[2] =
                    {
                        BSDFSample(nullptr, frame.m_geometric_normal, frame.m_shading_basis, Dual<Vector3f>(outgoing)),
                        BSDFSample(nullptr, frame.m_geometric_normal, frame.m_shading_basis, Dual<Vector3f>(outgoing))
                    };
                    const void* blocks[2] = { uniform, prepared };
                    for (std::size_t i = 0; i < 2; ++i)
                    {
                        // Created inside the loop so that both samples consume the same random
                        // numbers. With one generator shared by the two, the second sample would
                        // differ even for identical blocks.
                        Xoroshiro128plus rng;
                        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                        model.m_bsdf->sample(sampling_context, blocks[i], false, true, ScatteringMode::All, sample[i]);
                    }
                    EXPECT_EQ(static_cast<int>(sample[1].m_mode), static_cast<int>(sample[0].m_mode));
                    EXPECT_EQ(sample[1].m_probability, sample[0].m_probability);
                    EXPECT_EQ(sample[1].m_incoming.get_value(), sample[0].m_incoming.get_value());
                    EXPECT_EQ(sample[1].m_value.m_beauty, sample[0].m_value.m_beauty);
                }
            }
        }

        // An input that varies over the surface has no block of the frame.
        auto_release_ptr<Project> project = ProjectFactory::create("project");
        OnFrameBeginRecorder recorder;
        auto_release_ptr<BSDF> textured = brdf_model_test::create_bsdf("lambertian_brdf", { { "reflectance_multiplier", 1.0f } });
        // Bound before on_frame_begin, because that is when the model finds out whether its inputs
        // are uniform.
        textured->get_inputs().find("reflectance").bind(new source_test::VaryingSource());
        ASSERT_TRUE(textured->on_frame_begin(*project, nullptr, recorder));
        EXPECT_TRUE(textured->get_uniform_inputs() == nullptr);
        // Ended by hand, as this BSDF isn't wrapped in a BegunModel.
        recorder.on_frame_end(*project);
    }

    // The models whose wrapper scales only the beauty and the diffuse part of their
    // values write no other part: what they evaluate and sample is all diffuse.
    TEST_CASE(DiffuseModels_WriteNoPartOfTheirValuesButTheDiffuseOne)
    {
        const char* Models[] = { "lambertian_brdf", "orennayar_brdf", "diffuse_btdf" };

        // The beauty must equal the diffuse part exactly, in addition to the other parts being
        // zero; otherwise a model that wrote its beauty but forgot the diffuse part would pass.
        const auto only_diffuse = [](const DirectShadingComponents& value)
        {
            return
                is_zero(value.m_glossy) && is_zero(value.m_volume) && is_zero(value.m_emission) &&
                value.m_beauty == value.m_diffuse;
        };

        for (const Case& c : cases())
        {
            // Skips the cases of other models. Both names are compared as strings, not as
            // pointers.
            if (std::find_if(std::begin(Models), std::end(Models),
                    [&c](const char* m) { return std::string(m) == c.m_model; }) == std::end(Models))
                continue;

            const BegunModel model(c);
            ASSERT_TRUE(model.m_begun);
            const void* data = model.m_data->data();
            const std::vector<Vector3f> directions = bsdf_test::outgoing_local_directions(bsdf_test::BothHemispheres);

            for (const bsdf_test::Frame& frame : frames_of(c.m_side))
            {
                for (const bool adjoint : { false, true })
                {
                    for (const Vector3f& local_outgoing : directions)
                    {
                        const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local_outgoing);

                        for (const Vector3f& local_incoming : directions)
                        {
                            // Declared anew for each pair, so that nothing written for the
                            // previous directions can affect the check.
                            DirectShadingComponents value;
                            model.m_bsdf->evaluate(
                                data, adjoint, true, frame.m_geometric_normal, frame.m_shading_basis,
                                outgoing, frame.m_shading_basis.transform_to_parent(local_incoming),
                                ScatteringMode::All, value);
                            EXPECT_TRUE(only_diffuse(value));
                        }

                        // One sample per outgoing direction is enough here: the question is which
                        // parts of the value are written, not how the samples are distributed.
                        Xoroshiro128plus rng;
                        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
                        BSDFSample sample(nullptr, frame.m_geometric_normal, frame.m_shading_basis, Dual<Vector3f>(outgoing));
                        model.m_bsdf->sample(sampling_context, data, adjoint, true, ScatteringMode::All, sample);
                        EXPECT_TRUE(only_diffuse(sample.m_value));
                    }
                }
            }
        }
    }

    // Their samples carry the value and density of evaluate, but for those of a mirror
    // component, which carry its weight into the mirror direction.
    TEST_CASE(BlendAndMix_PassTheBSDFHarnessWithAndWithoutADiracComponent)
    {
        // The last member is the share of the mirror in the composite, or 0 without one. The
        // blend's weight belongs to bsdf0, so 0.25 leaves 0.75 to a mirror in second place. The
        // mix normalizes its weights: 1 and 3 give a mirror in first place 1 / (1 + 3) = 0.25.
        struct Row { const char* m_model; ParamArray m_params; float m_mirror_weight; };
        const Row rows[] =
        {
            { "bsdf_blend", ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", "glossy").insert("weight", "0.25"), 0.0f },
            { "bsdf_mix", ParamArray().insert("bsdf0", "diffuse").insert("weight0", "2.0").insert("bsdf1", "glossy").insert("weight1", "6.0"), 0.0f },
            { "bsdf_blend", ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", "mirror").insert("weight", "0.25"), 0.75f },
            { "bsdf_mix", ParamArray().insert("bsdf0", "mirror").insert("weight0", "1.0").insert("bsdf1", "glossy").insert("weight1", "3.0"), 0.25f }
        };

        for (const Row& row : rows)
        {
            CompositeScene scene(row.m_model, row.m_params);
            // A component that can't be found would be reported in the log, so an empty log is
            // required before the composite is used.
            ASSERT_EQ(std::string(), scene.m_scene.log());
            const void* data = scene.data();

            // Serves only as a holder of the trimmed harness options; the BSDF comes from the
            // scene, not from this case's model and inputs.
            Case c(row.m_model, "", {});
            // The other component's samples leave in other directions.
            if (row.m_mirror_weight > 0.0f)
            {
                const float weight = row.m_mirror_weight;
                // The mirror is white, so its expected weight is its share alone, whatever the
                // cosine.
                c.m_options.m_dirac_lobes = mirror([weight](float) { return weight; });
                c.m_options.m_dirac_max_stray = 1.0f;
            }

            std::string failures;
            // With only four rows, the full options, chi-square test included, are affordable over
            // both frames.
            for (const bsdf_test::Frame& frame : frames_of(Front))
                failures += bsdf_test::run_bsdf_checks(*scene.m_composite, data, frame, c.m_options);

            EXPECT_EQ(std::string(), named(row.m_model, failures));
        }
    }

    // At roughness 0 the Oren-Nayar model reduces to a constant reflectance over pi, so both the
    // density and the value must match the Lambertian ones for the same directions.
    TEST_CASE(OrenNayar_AtRoughness0_IsLambertian)
    {
        const Case lambertian("lambertian_brdf", "", { { "reflectance", 0.8f } });
        const Case oren_nayar("orennayar_brdf", "", { { "reflectance", 0.8f }, { "roughness", 0.0f } });
        const BegunModel a(lambertian), b(oren_nayar);
        const bsdf_test::Frame frame = bsdf_test::test_frames()[1];

        // Created outside the loop, so that each iteration draws a new pair of directions.
        Xoroshiro128plus rng;
        for (std::size_t k = 0; k < 200; ++k)
        {
            const Vector3f o = bsdf_test::random_upper_direction(rng, frame.m_shading_basis);
            const Vector3f i = bsdf_test::random_upper_direction(rng, frame.m_shading_basis);

            for (const bool adjoint : { false, true })
            {
                DirectShadingComponents va, vb;
                const float pa = a.m_bsdf->evaluate(a.m_data->data(), adjoint, true, frame.m_geometric_normal, frame.m_shading_basis, o, i, 15, va);
                const float pb = b.m_bsdf->evaluate(b.m_data->data(), adjoint, true, frame.m_geometric_normal, frame.m_shading_basis, o, i, 15, vb);

                EXPECT_FEQ_EPS(pa, pb, 1.0e-5f);
                for (std::size_t band = 0; band < DynamicSpectrum31f::size(); ++band)
                    EXPECT_FEQ_EPS(va.m_beauty[band], vb.m_beauty[band], 1.0e-5f);
            }
        }
    }
}
