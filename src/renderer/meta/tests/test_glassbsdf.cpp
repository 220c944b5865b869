#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_GlassBSDF)
{
    struct Params
    {
        float   m_roughness;
        float   m_anisotropy;
        float   m_surface_transmittance;
        float   m_reflection_tint;
        float   m_refraction_tint;
        float   m_ior;
    };

    const Params White{ 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.5f };

    Params with_roughness(const float roughness, const float anisotropy = 0.0f)
    {
        Params params = White;
        params.m_roughness = roughness;
        params.m_anisotropy = anisotropy;
        return params;
    }

    auto_release_ptr<BSDF> create_glass(const Params& params, const ParamArray& entity_params = ParamArray())
    {
        return
            bsdf_test::create_bsdf(
                "glass_bsdf",
                {
                    { "surface_transmittance", params.m_surface_transmittance },
                    { "surface_transmittance_multiplier", 1.0f },
                    { "reflection_tint", params.m_reflection_tint },
                    { "refraction_tint", params.m_refraction_tint },
                    { "roughness", params.m_roughness },
                    { "anisotropy", params.m_anisotropy },
                    { "ior", params.m_ior },
                    { "volume_transmittance", 0.5f },
                    { "volume_transmittance_distance", 1.0f },
                    { "volume_absorption", 0.5f },
                    { "volume_density", 2.0f },
                    { "volume_scale", 3.0f },
                    { "energy_compensation", 0.0f }
                },
                entity_params);
    }

    // A side the point is seen from, the media the ray travels in, and the index of
    // refraction across the interface from the glass.
    struct Side
    {
        const char*             m_name;
        ObjectInstance::Side    m_side;
        std::vector<float>      m_media;
        float                   m_outside_ior;

        ShadingPoint make_point(const float min_roughness = 0.0f) const
        {
            switch (m_media.size())
            {
              case 0: return bsdf_test::make_hit_point(m_side, {}, min_roughness);
              case 1: return bsdf_test::make_hit_point(m_side, { m_media[0] }, min_roughness);
              default: return bsdf_test::make_hit_point(m_side, { m_media[0], m_media[1] }, min_roughness);
            }
        }

        // The index on the side of the local outgoing direction over the other's: seen
        // from the back, the shading normal points into the glass.
        float eta(const float ior, const Vector3f& outgoing) const
        {
            const bool outside = (outgoing.y > 0.0f) == (m_side == ObjectInstance::FrontSide);
            return outside ? m_outside_ior / ior : ior / m_outside_ior;
        }
    };

    const Side Front{ "front", ObjectInstance::FrontSide, {}, 1.0f };
    const Side Back{ "back", ObjectInstance::BackSide, { 1.5f }, 1.0f };

    // What a smooth dielectric interface carries into the mirror and the refracted
    // directions: the reflection colour times the Fresnel reflectance, the refraction
    // colour times the rest, radiance being scaled by eta^2 as it refracts.
    bsdf_test::DiracLobes smooth_lobes(
        const float         reflection_color,
        const float         refraction_color,
        const float         eta,
        const Vector3f&     outgoing,
        const bool          adjoint)
    {
        const float F = bsdf_test::fresnel_reflectance(outgoing.y, eta);

        return
            bsdf_test::DiracLobes{
                eta,
                DynamicSpectrum31f(reflection_color * F),
                DynamicSpectrum31f(refraction_color * (1.0f - F) * (adjoint ? 1.0f : eta * eta)) };
    }

    bsdf_test::HarnessOptions harness_options(const Params& params, const Side& side)
    {
        bsdf_test::HarnessOptions options;

        // Radiance refracted into a less dense medium is scaled above 1.
        options.m_conserving_adjoints = { true };

        // Refraction near grazing microfacets and the critical angle is ill-conditioned.
        options.m_max_mismatch_fraction = 0.005f;

        // Sampling does not depend on the transport direction.
        options.m_chi_square_adjoints = { false };

        if (params.m_roughness == 0.0f)
        {
            // The narrowest lobe is a GGX lobe of alpha 0.001, too narrow for the bins of
            // the chi-square test and with tails that reach beyond the Dirac cones.
            options.m_chi_square_adjoints.clear();
            options.m_dirac_max_angle = 0.05f;
            options.m_dirac_max_stray = 0.005f;

            // In single precision the tangent of a microfacet normal so near the pole,
            // from 1 - cos^2, is known to a few percent only, and the distribution with it.
            options.m_agreement_tolerance = 1.0f;

            const float reflection_color = params.m_surface_transmittance * params.m_reflection_tint;
            const float refraction_color = std::sqrt(params.m_surface_transmittance * params.m_refraction_tint);
            options.m_dirac_lobes = [=](const Vector3f& outgoing, const bool adjoint)
            {
                return smooth_lobes(reflection_color, refraction_color, side.eta(params.m_ior, outgoing), outgoing, adjoint);
            };

            if (reflection_color == 1.0f && refraction_color == 1.0f)
                options.m_lossless = bsdf_test::BothHemispheres;
        }

        return options;
    }

    TEST_CASE(PassesTheBSDFHarness)
    {
        const Params rows[] =
        {
            White,
            with_roughness(0.5f),
            with_roughness(1.0f),
            with_roughness(0.5f, 0.8f),
            with_roughness(0.7f, -0.6f),
            { 0.0f, 0.0f, 0.8f, 0.5f, 0.9f, 1.5f },     // tinted
            { 0.5f, 0.0f, 0.8f, 0.5f, 0.9f, 1.5f },
            { 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 2.4f }      // a denser glass
        };

        for (const Params& params : rows)
        {
            const auto_release_ptr<BSDF> bsdf = create_glass(params);

            for (const Side& side : { Front, Back })
            {
                bsdf_test::InputBlock data(*bsdf, side.make_point());

                const std::string failures = bsdf_test::run_bsdf_checks(*bsdf, data.data(), harness_options(params, side));
                EXPECT_EQ(std::string(), failures.empty() ? failures : side.m_name + std::string(": ") + failures);
            }
        }
    }
}
