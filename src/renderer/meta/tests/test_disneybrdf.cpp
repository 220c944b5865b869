/*
 * Checks the BRDF registered as disney_brdf against formulas written out in the tests, against a
 * generic BSDF harness, and against itself under equivalent inputs. A test fills a plain parameter
 * record, and a small fixture copies it into the BRDF's input record and has the BRDF prepare it.
 * The prepared record then goes to evaluation or sampling in one fixed frame. Preparation has to
 * come first, since it derives values such as the luminance, the tint and the raised roughness.
 * Some parameter sets switch off all lobes but one, so that its value and density can be compared
 * alone.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdfchecktestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/basis.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_DisneyBRDF)
{
    // An aggregate filled by position in the tables below, so the order of the fields is part of
    // its use. All but the first are floats: a field moved or inserted in the middle would shift
    // the values of the existing rows without a compile error.
    struct Parameters
    {
        Color3f m_base_color;
        float   m_subsurface;
        float   m_metallic;
        float   m_specular;
        float   m_specular_tint;
        float   m_anisotropic;
        float   m_roughness;
        float   m_sheen;
        float   m_sheen_tint;
        float   m_clearcoat;
        float   m_clearcoat_gloss;
    };

    // A Disney BRDF and records of its inputs prepared at a point whose ray carries no
    // minimum roughness.
    struct Disney
    {
        // Created through the registrar by model name, as a scene would do, and used through the
        // BSDF interface alone.
        auto_release_ptr<BSDF>  m_bsdf;
        // Held by pointer so that values(), which is const, can still pass a modifiable arena to
        // prepare_inputs. It is not cleared during the fixture's life, so records prepared earlier
        // stay usable next to later ones, as the tests that compare two of them need.
        std::unique_ptr<Arena>  m_arena;

        Disney()
          : m_bsdf(BSDFFactoryRegistrar(SearchPaths()).lookup("disney_brdf")->create("bsdf", ParamArray()))
          , m_arena(new Arena())
        {
        }

        // Returns a record ready for evaluate and sampling. The raw inputs are copied first, then
        // prepare_inputs completes the record in place; a changed parameter therefore needs a new
        // call, not an edit of the returned record. The default shading point is a temporary that
        // lasts for the call.
        DisneyBRDFInputValues values(const Parameters& p, const ShadingPoint& shading_point = ShadingPoint()) const
        {
            DisneyBRDFInputValues values;
            // The colour is turned into a spectrum here under the spectrum mode in force, so a
            // test that switches the mode has to do it before calling values().
            values.m_base_color = DynamicSpectrum31f(p.m_base_color);
            values.m_subsurface = p.m_subsurface;
            values.m_metallic = p.m_metallic;
            values.m_specular = p.m_specular;
            values.m_specular_tint = p.m_specular_tint;
            values.m_anisotropic = p.m_anisotropic;
            values.m_roughness = p.m_roughness;
            values.m_sheen = p.m_sheen;
            values.m_sheen_tint = p.m_sheen_tint;
            values.m_clearcoat = p.m_clearcoat;
            values.m_clearcoat_gloss = p.m_clearcoat_gloss;
            m_bsdf->prepare_inputs(*m_arena, shading_point, &values);
            return values;
        }

        // Declared here and defined further down, because the body uses Normal and Basis, which
        // come after this struct.
        float evaluate(
            const DisneyBRDFInputValues&    values,
            const Vector3f&                 outgoing,
            const Vector3f&                 incoming,
            DirectShadingComponents&        value,
            const int                       modes = ScatteringMode::All) const;
    };

    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    // The tangents are the world's x and z axes and the normal is y. World directions thus serve
    // as local ones: y is the cosine to the normal, and exchanging x and z exchanges the two
    // tangents.
    const Basis3f Basis(Normal, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    const bsdf_test::Frame Flat{ "", Normal, Basis };

    // Returns the density and fills value. The geometric and shading normals coincide, so no light
    // leaks between them in these tests. With these flags the value holds no cosine factor: the
    // expected values in the tests are the bare BRDF, such as albedo / pi for a flat diffuse lobe.
    float Disney::evaluate(
        const DisneyBRDFInputValues&        values,
        const Vector3f&                     outgoing,
        const Vector3f&                     incoming,
        DirectShadingComponents&            value,
        const int                           modes) const
    {
        return m_bsdf->evaluate(&values, false, false, Normal, Basis, outgoing, incoming, modes, value);
    }

    // Base colour, then subsurface, metallic, specular, specular tint, anisotropic,
    // roughness, sheen, sheen tint, clearcoat and clearcoat gloss.
    const Color3f Black(0.0f);
    // Black base colour removes the diffuse lobe, and specular, metallic and sheen at 0 remove the
    // others, so the glossy component is the clearcoat alone.
    const Parameters ClearcoatOnly = { Black, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f };
    // Metallic 1 removes the diffuse lobe, and sheen and clearcoat are 0. The three bands of the
    // base colour differ, so a mix-up of bands would show.
    const Parameters SpecularOnly = { Color3f(0.9f, 0.6f, 0.3f), 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f };

    // The weight of Schlick's Fresnel approximation: 0 when c = 1, 1 when c = 0, and 0.5^5 =
    // 0.03125 when c = 0.5. The clamp absorbs a cosine that rounding has pushed slightly above 1.
    float schlick(const float c)
    {
        return std::pow(saturate(1.0f - c), 5.0f);
    }

    TEST_CASE(PassesTheBSDFHarness)
    {
        struct Row
        {
            const char* m_name;
            Parameters  m_parameters;
            // A bit mask, so a row can leave out a single check and keep the rest, as the row of
            // roughness 0 does.
            int         m_checks;
        };

        // A lobe of roughness 0 is far narrower than the bins of the chi-square test, and
        // the density of a sharp lobe seen from a grazing direction is integrated too
        // coarsely in azimuth by its grid: the rows keep the specular roughness at 0.5
        // or above.
        const int Checks = bsdf_check_test::AllChecks;

        const Row rows[] =
        {
            {
                "roughness 0",
                { Color3f(0.5f, 0.4f, 0.3f), 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },
                Checks & ~bsdf_check_test::SamplingDistribution
            },
            {
                "middle roughness with every lobe",
                { Color3f(0.5f, 0.4f, 0.3f), 0.3f, 0.2f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
                Checks
            },
            {
                "roughness 1",
                { Color3f(0.4f, 0.4f, 0.4f), 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f },
                Checks
            },
            {
                "anisotropic",
                { Color3f(0.3f, 0.5f, 0.4f), 0.0f, 0.5f, 0.8f, 0.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f },
                Checks
            },
            {
                "anisotropic along the other tangent",
                { Color3f(0.3f, 0.5f, 0.4f), 0.0f, 0.5f, 0.8f, 0.0f, -0.8f, 0.6f, 0.0f, 0.0f, 0.0f, 1.0f },
                Checks
            },
            {
                "metallic",
                { Color3f(0.9f, 0.6f, 0.3f), 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.3f, 0.0f },
                Checks
            },
            {
                "subsurface",
                { Color3f(0.5f, 0.5f, 0.5f), 1.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f },
                Checks
            }
        };

        const Disney disney;

        for (const Row& row : rows)
        {
            const DisneyBRDFInputValues values = disney.values(row.m_parameters);
            const std::string failures = bsdf_check_test::run_checks(*disney.m_bsdf, &values, row.m_checks);
            // Comparing with an empty string makes a failed check print the row's name and the
            // harness's messages. The inner parentheses are needed: ": " + failures makes a
            // std::string first, whereas m_name + ": " would add two character pointers and not
            // compile.
            EXPECT_EQ(std::string(), failures.empty() ? failures : row.m_name + (": " + failures));
        }
    }

    TEST_CASE(OutgoingBelowTheShadingSurface_SamplesAgreeWithEvaluate)
    {
        const Disney disney;
        // The parameters keep all the lobes at work at once, so that sampling and evaluation have
        // to agree on the full mixture, not just on one lobe.
        const DisneyBRDFInputValues values =
            disney.values({ Color3f(0.5f, 0.4f, 0.3f), 0.3f, 0.2f, 0.5f, 0.5f, 0.3f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f });

        EXPECT_EQ(std::string(), bsdf_check_test::check_sample_consistency_below(*disney.m_bsdf, &values));
    }

    TEST_CASE(ClearcoatGloss_BlendsTheAlphaFrom0_1To0_001)
    {
        struct Row { float m_gloss; float m_alpha; };
        // The alpha moves linearly with the gloss: 0.5 gives (0.1 + 0.001) / 2 = 0.0505. The rows
        // of -1 and 2 show that a gloss outside 0 to 1 is clamped, as they expect the alphas of 0
        // and 1.
        const Row rows[] =
        {
            { -1.0f, 0.1f }, { 0.0f, 0.1f }, { 0.5f, 0.0505f }, { 1.0f, 0.001f }, { 2.0f, 0.001f }
        };

        const Disney disney;
        const Vector3f outgoing = direction_test::local_direction(30.0f, 10.0f);
        const Vector3f incoming = direction_test::local_direction(25.0f, 200.0f);
        const Vector3f h = normalize(outgoing + incoming);

        for (const Row& row : rows)
        {
            Parameters p = ClearcoatOnly;
            p.m_clearcoat_gloss = row.m_gloss;
            const DisneyBRDFInputValues values = disney.values(p);

            DirectShadingComponents value;
            const float pdf = disney.evaluate(values, outgoing, incoming, value);

            const float a = row.m_alpha;
            // The clearcoat has a fixed reflectance of 0.04 at normal incidence and a quarter of
            // full strength, so with clearcoat 1 it starts from 0.04 * 0.25 = 0.01 and rises
            // towards 0.25 at grazing angles.
            const float f = mix(0.04f, 1.0f, schlick(dot(outgoing, h))) * 0.25f;
            const float expected_value =
                f * GTR1MDF::D(h, a, a) * GTR1MDF::G(incoming, outgoing, h, a, a) / (4.0f * outgoing.y * incoming.y);
            // The microfacet density is that of the half vector h; dividing by 4 * dot(outgoing,
            // h) turns it into the density of the reflected direction.
            const float expected_pdf = GTR1MDF::pdf(outgoing, h, a, a) / (4.0f * dot(outgoing, h));

            EXPECT_FEQ_EPS(expected_value, value.m_glossy[0], 1.0e-4f);
            // The clearcoat is colourless, so another band and the beauty must show the same value
            // as the first glossy band.
            EXPECT_FEQ_EPS(expected_value, value.m_beauty[2], 1.0e-4f);
            EXPECT_FEQ_EPS(expected_pdf, pdf, 1.0e-4f);
            EXPECT_EQ(0.0f, value.m_diffuse[0]);
        }
    }

    TEST_CASE(SpecularLobe_HasTheGGXShapeOfTheRoughnessAndAnisotropy)
    {
        struct Row { float m_roughness; float m_anisotropic; float m_alpha_x; float m_alpha_y; };
        // Alpha is the squared roughness, with 0.001 in place of 0. For roughness 0.7 and
        // anisotropy 1, 0.49 is divided by sqrt(0.1) = 0.316 along x and multiplied by it along z,
        // giving 1.55 and 0.155; their product stays 0.49^2. Anisotropy -1 exchanges the two.
        const Row rows[] =
        {
            { 0.0f, 0.0f, 0.001f, 0.001f },
            { 0.5f, 0.0f, 0.25f, 0.25f },
            { 0.7f, 1.0f, 0.49f / std::sqrt(0.1f), 0.49f * std::sqrt(0.1f) },
            { 0.7f, -1.0f, 0.49f * std::sqrt(0.1f), 0.49f / std::sqrt(0.1f) }
        };

        const Disney disney;
        const Vector3f outgoing = direction_test::local_direction(40.0f, 30.0f);
        const Vector3f incoming = direction_test::local_direction(35.0f, 230.0f);
        const Vector3f h = normalize(outgoing + incoming);

        for (const Row& row : rows)
        {
            Parameters p = SpecularOnly;
            p.m_roughness = row.m_roughness;
            p.m_anisotropic = row.m_anisotropic;
            const DisneyBRDFInputValues values = disney.values(p);

            DirectShadingComponents value;
            const float pdf = disney.evaluate(values, outgoing, incoming, value);

            // Metallic 1: the Fresnel colour moves from the base colour to white.
            const float fh = schlick(dot(outgoing, h));
            const float shape =
                GGXMDF::D(h, row.m_alpha_x, row.m_alpha_y) *
                GGXMDF::G(incoming, outgoing, h, row.m_alpha_x, row.m_alpha_y) / (4.0f * outgoing.y * incoming.y);

            // With fh = 0 the bands are the base colour 0.9, 0.6, 0.3; with fh = 1 they are all 1.
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_FEQ_EPS((p.m_base_color[i] * (1.0f - fh) + fh) * shape, value.m_glossy[i], 1.0e-4f);

            EXPECT_FEQ_EPS(
                GGXMDF::pdf(outgoing, h, row.m_alpha_x, row.m_alpha_y) / (4.0f * dot(outgoing, h)), pdf, 1.0e-4f);
        }
    }

    TEST_CASE(NegativeAnisotropy_StretchesTheLobeAlongTheOtherTangent)
    {
        const Disney disney;
        // The other lobes are on as well: they do not depend on the tangents, so exchanging x and
        // z must leave their share unchanged.
        Parameters p = { Color3f(0.5f, 0.3f, 0.2f), 0.2f, 0.3f, 0.6f, 0.2f, 0.6f, 0.5f, 0.3f, 0.4f, 0.3f, 0.4f };
        const DisneyBRDFInputValues along_u = disney.values(p);
        p.m_anisotropic = -p.m_anisotropic;
        const DisneyBRDFInputValues along_v = disney.values(p);

        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 100; ++k)
        {
            const Vector3f o = bsdf_test::random_upper_direction(rng, Basis);
            const Vector3f i = bsdf_test::random_upper_direction(rng, Basis);

            DirectShadingComponents a, b;
            const float pdf_a = disney.evaluate(along_u, o, i, a);
            // Exchanging x and z in both directions undoes the exchange of the lobe's two alphas,
            // so value and density must match. The tolerance allows for the different order of the
            // floating-point operations.
            const float pdf_b = disney.evaluate(along_v, Vector3f(o.z, o.y, o.x), Vector3f(i.z, i.y, i.x), b);

            EXPECT_FEQ_EPS(pdf_a, pdf_b, 1.0e-4f);
            EXPECT_FEQ_EPS(a.m_beauty[0], b.m_beauty[0], 1.0e-4f);
        }
    }

    TEST_CASE(DiffuseLobe_HasTheRetroReflectiveOrTheSubsurfaceShape)
    {
        struct Row { float m_subsurface; };
        const Row rows[] = { { 0.0f }, { 0.4f }, { 1.0f } };

        const Disney disney;
        const Vector3f outgoing = direction_test::local_direction(50.0f, 0.0f);
        const Vector3f incoming = direction_test::local_direction(70.0f, 120.0f);

        const float roughness = 0.6f;
        const float cos_ih = dot(incoming, normalize(outgoing + incoming));
        const float fi = schlick(incoming.y), fo = schlick(outgoing.y);
        // fd90 is the diffuse factor at grazing angles. With cos_ih^2 = 0.5 and roughness 0.6 it
        // is 0.5 + 0.6 = 1.1, which brightens the edge, while fss90 below is 0.3 and darkens the
        // factor of the subsurface shape.
        const float fd90 = 0.5f + 2.0f * cos_ih * cos_ih * roughness;
        const float fd = mix(1.0f, fd90, fi) * mix(1.0f, fd90, fo);
        const float fss90 = cos_ih * cos_ih * roughness;
        const float fss = mix(1.0f, fss90, fi) * mix(1.0f, fss90, fo);
        const float ss = 1.25f * (fss * (1.0f / (incoming.y + outgoing.y) - 0.5f) + 0.5f);

        for (const Row& row : rows)
        {
            const DisneyBRDFInputValues values =
                disney.values({ Color3f(0.6f, 0.4f, 0.2f), row.m_subsurface, 0.25f, 0.5f, 0.0f, 0.0f, roughness, 0.0f, 0.0f, 0.0f, 1.0f });

            DirectShadingComponents value;
            // Asking for the diffuse mode alone keeps the specular lobe, which these parameters
            // switch on, out of both value and density. The density is then the plain cosine one,
            // y / pi, and the glossy part is exactly 0.
            const float pdf = disney.evaluate(values, outgoing, incoming, value, ScatteringMode::Diffuse);

            const float f = lerp(fd, ss, row.m_subsurface);
            // 0.75 is 1 - metallic, so the first band scales the shape by 0.6 * 0.75 = 0.45. For
            // subsurface 0.4 the shape is 0.6 * fd + 0.4 * ss.
            EXPECT_FEQ_EPS(0.6f * 0.75f * f / Pi<float>(), value.m_diffuse[0], 1.0e-4f);
            EXPECT_FEQ_EPS(0.2f * 0.75f * f / Pi<float>(), value.m_beauty[2], 1.0e-4f);
            EXPECT_FEQ(incoming.y / Pi<float>(), pdf);
            EXPECT_EQ(0.0f, value.m_glossy[0]);
        }
    }

    TEST_CASE(Weights_FollowTheInputsAndTheModes)
    {
        const Disney disney;
        // One generator runs through all the rows, so adding or moving a row changes the
        // directions that later rows see.
        Xoroshiro128plus rng;

        struct Row
        {
            const char*             m_name;
            Parameters              m_parameters;
            int                     m_modes;
            ScatteringMode::Mode    m_only_mode;    // None: no sample at all
        };

        const Row rows[] =
        {
            // Black: no diffuse lobe, and nothing else to scatter.
            { "all weights 0", { Black, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f }, ScatteringMode::All, ScatteringMode::None },
            { "black base colour, diffuse only", { Black, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f }, ScatteringMode::Diffuse, ScatteringMode::None },
            { "diffuse mode alone", { Color3f(0.5f), 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f }, ScatteringMode::Diffuse, ScatteringMode::Diffuse },
            { "metallic 1", { Color3f(0.5f), 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f }, ScatteringMode::All, ScatteringMode::Glossy }
        };

        for (const Row& row : rows)
        {
            const DisneyBRDFInputValues values = disney.values(row.m_parameters);

            for (std::size_t k = 0; k < 200; ++k)
            {
                const Vector3f outgoing = bsdf_test::random_upper_direction(rng, Basis);
                const BSDFSample sample = bsdf_test::draw_sample(*disney.m_bsdf, &values, Flat, outgoing, false, false, row.m_modes, rng);

                // A row that expects no lobe must never yield a sample. For the other rows a draw
                // may still come back without a sample, which is accepted, but a sample that does
                // come back must be of the one mode expected.
                if (row.m_only_mode == ScatteringMode::None)
                    EXPECT_EQ(ScatteringMode::None, sample.m_mode);
                else if (sample.m_mode != ScatteringMode::None)
                    EXPECT_EQ(row.m_only_mode, sample.m_mode);

                if (row.m_only_mode == ScatteringMode::Diffuse && sample.m_mode == ScatteringMode::Diffuse)
                {
                    EXPECT_FEQ(sample.m_incoming.get_value().y / Pi<float>(), sample.m_probability);
                    EXPECT_FEQ(0.5f, sample.m_aov_components.m_albedo[1]);
                }
            }

            if (row.m_only_mode == ScatteringMode::None)
            {
                DirectShadingComponents value;
                // Sampling, evaluation and density have to agree that nothing scatters. Both
                // directions are the normal, where the mirror-like lobes would peak, so a lobe
                // left on by mistake would show.
                EXPECT_EQ(0.0f, disney.evaluate(values, Normal, Normal, value, row.m_modes));
                EXPECT_EQ(0.0f, value.m_beauty[0]);
                EXPECT_EQ(0.0f, disney.m_bsdf->evaluate_pdf(&values, false, Normal, Basis, Normal, Normal, row.m_modes));
            }
        }
    }

    TEST_CASE(SheenSample_HasTheUniformHemisphereDensityAndTheFresnelOfTheIncomingDirection)
    {
        const Disney disney;
        // Sheen is the one lobe left on, at strength 0.8 and with full tint. A black base colour
        // would make the sheen black too if the tint were the colour itself, but its tint is
        // white.
        const DisneyBRDFInputValues values =
            disney.values({ Black, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.8f, 1.0f, 0.0f, 1.0f });

        Xoroshiro128plus rng;
        const Vector3f outgoing = direction_test::local_direction(60.0f, 45.0f);

        for (std::size_t k = 0; k < 100; ++k)
        {
            const BSDFSample sample = bsdf_test::draw_sample(*disney.m_bsdf, &values, Flat, outgoing, false, false, ScatteringMode::All, rng);
            // Directions are drawn uniformly over the upper hemisphere, so each draw must succeed;
            // the density is 1 / (2 pi) = 0.159 whatever the direction.
            ASSERT_EQ(ScatteringMode::Glossy, sample.m_mode);

            const Vector3f& incoming = sample.m_incoming.get_value();
            const float cos_ih = dot(incoming, normalize(outgoing + incoming));

            // A black base colour has a white tint.
            EXPECT_FEQ(RcpTwoPi<float>(), sample.m_probability);
            EXPECT_FEQ_EPS(0.8f * schlick(cos_ih), sample.m_value.m_glossy[0], 1.0e-3f);
            // The sample reports the roughness of the material, 0.5 in the parameters above,
            // although the sheen lobe itself does not use it for its density.
            EXPECT_EQ(0.5f, sample.m_min_roughness);
        }
    }

    TEST_CASE(PrepareInputs_DividesTheLuminanceOutOfTheTintInBothSpectrumModes)
    {
        const Disney disney;

        struct Row { Color3f m_base_color; float m_luminance; Color3f m_tint; };
        // The tint is the colour divided by its luminance. For the second row the luminance is
        // 0.0425 + 0.2861 + 0.0072 = 0.3358, so the tint is 0.2 / 0.3358 = 0.596 in red and 1.191
        // in green: a band may exceed 1. Black has no luminance to divide by and gets a white
        // tint.
        const Row rows[] =
        {
            { Color3f(0.5f), 0.5f, Color3f(1.0f) },
            { Color3f(0.2f, 0.4f, 0.1f), 0.2f * 0.212671f + 0.4f * 0.715160f + 0.1f * 0.072169f, Color3f(0.59557f, 1.19113f, 0.29778f) },
            { Black, 0.0f, Color3f(1.0f) }
        };

        for (const Row& row : rows)
        {
            for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
            {
                // Has to come before values(), which converts the colour, and puts the former mode
                // back at the end of each pass, so the rest of the test program is not affected.
                const source_test::ScopedSpectrumMode scoped_mode(mode);

                Parameters p = SpecularOnly;
                p.m_base_color = row.m_base_color;
                const DisneyBRDFInputValues values = disney.values(p);

                if (mode == DynamicSpectrumMode::RGB)
                {
                    EXPECT_FEQ_EPS(row.m_luminance, values.m_base_color_luminance, 1.0e-3f);
                    for (std::size_t i = 0; i < 3; ++i)
                        EXPECT_FEQ_EPS(row.m_tint[i], values.m_tint_color[i], 1.0e-3f);
                }
                else
                {
                    // The luminance of the colour's reflectance spectrum under the
                    // lighting conditions; the tint goes through spectra both ways.
                    float y = 0.0f;
                    for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                        y += values.m_base_color[i] * g_std_lighting_conditions.m_cmf[i][1];
                    EXPECT_FEQ_EPS(y, values.m_base_color_luminance, 1.0e-4f);

                    const DynamicSpectrum31f expected_tint(row.m_tint);
                    // The tolerance is wide because a spectrum made from the tint and a spectrum
                    // divided by its luminance are close but not equal.
                    for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                        EXPECT_FEQ_EPS(expected_tint[i], values.m_tint_color[i], 0.1f);
                }
            }
        }
    }

    TEST_CASE(RayMinimumRoughness_RaisesTheRoughnessOfEveryLobeAndOfTheSample)
    {
        shading_test::TriangleScene scene;
        scene.prepare();

        const Disney disney;
        Parameters p = { Color3f(0.5f, 0.4f, 0.3f), 0.3f, 0.2f, 0.5f, 0.5f, 0.3f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f };

        // The ray's minimum of 0.7 wins over the material's 0.2, so the prepared roughness is the
        // larger of the two.
        const DisneyBRDFInputValues raised = disney.values(p, bsdf_check_test::trace_triangle_hit(scene, 0.2f, 0.3f, 0.7f));
        EXPECT_EQ(0.7f, raised.m_roughness);

        p.m_roughness = 0.7f;
        const DisneyBRDFInputValues reference = disney.values(p);

        // Both generators start from the same default seed. With equal inputs the two sequences of
        // samples are identical, which is why the comparisons below are exact.
        Xoroshiro128plus rng, same_rng;
        const Vector3f outgoing = direction_test::local_direction(30.0f, 60.0f);

        for (std::size_t k = 0; k < 50; ++k)
        {
            const BSDFSample sample = bsdf_test::draw_sample(*disney.m_bsdf, &raised, Flat, outgoing, false, false, ScatteringMode::All, rng);
            const BSDFSample expected = bsdf_test::draw_sample(*disney.m_bsdf, &reference, Flat, outgoing, false, false, ScatteringMode::All, same_rng);

            ASSERT_EQ(expected.m_mode, sample.m_mode);
            // A draw without a sample has no density or value to compare; that both records fail
            // on the same draw is checked just above.
            if (sample.m_mode != ScatteringMode::None)
            {
                EXPECT_EQ(0.7f, sample.m_min_roughness);
                EXPECT_EQ(expected.m_probability, sample.m_probability);
                EXPECT_EQ(expected.m_value.m_beauty[0], sample.m_value.m_beauty[0]);
            }
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        // Braces are needed: with parentheses this line would declare a function. The registrar is
        // a named variable because the factory is used through a raw pointer for the rest of the
        // test.
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("disney_brdf");
        ASSERT_TRUE(factory != nullptr);

        const Dictionary model = factory->get_model_metadata();
        EXPECT_EQ(std::string("Disney BRDF"), model.strings().get("label"));
        EXPECT_EQ(std::string("true"), model.strings().get("default_model"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // Asserted before the indexing below, which reaches up to entry 10. The entries are tested
        // by position, so the order in which the factory lists its inputs counts.
        ASSERT_EQ(11, metadata.size());
        EXPECT_EQ(std::string("base_color"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("required"), metadata[0].strings().get("use"));
        EXPECT_EQ(std::string("0.9"), metadata[0].strings().get("default"));
        EXPECT_EQ(std::string("clearcoat_gloss"), metadata[10].strings().get("name"));
        EXPECT_EQ(std::string("1.0"), metadata[10].strings().get("default"));
        EXPECT_EQ(std::string("Texture Instances"), metadata[6].dictionaries().get("entity_types").strings().get("texture_instance"));
        EXPECT_FALSE(metadata[6].dictionaries().exist("min"));

        const auto_release_ptr<BSDF> bsdf = factory->create("bsdf", ParamArray());
        // The BSDF reads its inputs through an untyped pointer, as when values() passes &values,
        // so the size it reports has to be that of this record.
        EXPECT_EQ(sizeof(DisneyBRDFInputValues), bsdf->compute_input_data_size());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("base_color").type());
        EXPECT_EQ(std::string("0.1"), bsdf->get_inputs().find("roughness").default_value());
    }
}
