/*
 * Exercises the BSDF registered as "kelemen_brdf" from outside: energy balance, agreement of
 * sampling with evaluation, choice of lobes, failures at frame begin, ray roughness and factory
 * metadata. Most cases build a BegunKelemen from five scalars, hold its input values in an
 * InputBlock and pass that block to the harness or straight to evaluate(), evaluate_pdf() and
 * draw_sample(). Inputs have to be bound before on_frame_begin(), because the specular layer is
 * checked and its roughness fixed there. The shared constants describe a flat frame whose normal
 * is +Y.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdfchecktestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/kelemenbrdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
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

TEST_SUITE(Renderer_Modeling_BSDF_KelemenBRDF)
{
    // Rows fill this by position, so the order of the fields matters. For example { 0.5f, 2.0f,
    // 0.3f, 1.0f, 0.0f } is an effective matte reflectance of 0.5 x 2 = 1, a specular reflectance
    // of 0.3 and a roughness of 0.
    struct Parameters
    {
        float m_matte;
        float m_matte_multiplier;
        float m_specular;
        float m_specular_multiplier;
        float m_roughness;
    };

    // A Kelemen BRDF of uniform inputs, begun for a frame until destroyed.
    struct BegunKelemen
    {
        auto_release_ptr<Project>   m_project;
        OnFrameBeginRecorder        m_recorder;
        auto_release_ptr<BSDF>      m_bsdf;
        // Result of on_frame_begin(), kept because a constructor has no return value through which
        // a test could check it.
        bool                        m_begun;

        // The BSDF gets an empty ParamArray, so its values come only from the sources bound in the
        // body. The registrar is a temporary that lives to the end of the full expression, long
        // enough for lookup() and create(); the BSDF outlives it.
        explicit BegunKelemen(const Parameters& p)
          : m_project(ProjectFactory::create("project"))
          , m_bsdf(BSDFFactoryRegistrar(SearchPaths()).lookup("kelemen_brdf")->create("bsdf", ParamArray()))
        {
            bsdf_test::bind_scalars(
                *m_bsdf,
                {
                    { "matte_reflectance", p.m_matte },
                    { "matte_reflectance_multiplier", p.m_matte_multiplier },
                    { "specular_reflectance", p.m_specular },
                    { "specular_reflectance_multiplier", p.m_specular_multiplier },
                    { "roughness", p.m_roughness }
                });
            // This must follow the binding, since the lobes keep the roughness seen here and later
            // changes to the input values do not reach them.
            m_begun = m_bsdf->on_frame_begin(*m_project, nullptr, m_recorder);
        }

        ~BegunKelemen()
        {
            // A destructor body runs before the members are destroyed, so the project and the BSDF
            // still exist while the frame is ended.
            m_recorder.on_frame_end(*m_project);
        }
    };

    const Vector3f Normal(0.0f, 1.0f, 0.0f);
    const Basis3f Basis(Normal);
    // These three constants are initialized in order of definition, and each uses the ones before
    // it. The shading basis is built on the same normal that is passed alongside it, so the two
    // never disagree on which side a direction lies.
    const bsdf_test::Frame Flat{ "", Normal, Basis };

    // Marks every component with 7, which a float holds exactly, so a test can compare with == to
    // see whether evaluate() wrote a component or left it alone.
    DirectShadingComponents untouched_value()
    {
        DirectShadingComponents value;
        value.set(7.0f);
        return value;
    }

    TEST_CASE(PassesTheBSDFHarness)
    {
        // One set of inputs with the checks to run on it. The checks are a bit mask, so "& ~"
        // takes a single check out of the full set.
        struct Row
        {
            const char* m_name;
            Parameters  m_parameters;
            int         m_checks;
        };

        // A lobe of roughness 0 is far narrower than the bins of the chi-square test.
        const Row rows[] =
        {
            { "roughness 0", { 0.5f, 1.0f, 0.5f, 1.0f, 0.0f }, bsdf_check_test::AllChecks & ~bsdf_check_test::SamplingDistribution },
            { "middle roughness", { 0.6f, 1.0f, 0.04f, 1.0f, 0.5f }, bsdf_check_test::AllChecks },
            { "roughness 1", { 0.8f, 1.0f, 0.5f, 1.0f, 1.0f }, bsdf_check_test::AllChecks },
            { "white layers", { 1.0f, 1.0f, 1.0f, 1.0f, 0.3f }, bsdf_check_test::AllChecks }
        };

        for (const Row& row : rows)
        {
            const BegunKelemen kelemen(row.m_parameters);
            // Stops the case early, since the checks below need a BSDF whose frame has begun.
            ASSERT_TRUE(kelemen.m_begun);
            bsdf_test::InputBlock data(*kelemen.m_bsdf);

            const std::string failures = bsdf_check_test::run_checks(*kelemen.m_bsdf, data.data(), row.m_checks);
            // Empty text means that all checks passed. Otherwise the row name is put in front, as
            // in "roughness 1: ...". The inner parentheses are needed: without them the expression
            // would start by adding two char pointers, which does not compile.
            EXPECT_EQ(std::string(), failures.empty() ? failures : row.m_name + (": " + failures));
        }
    }

    // Covers an outgoing direction under the shading plane, where a sample and evaluate() could
    // easily disagree on whether the pair is culled.
    TEST_CASE(OutgoingBelowTheShadingSurface_SamplesAgreeWithEvaluate)
    {
        const BegunKelemen kelemen({ 0.6f, 1.0f, 0.5f, 1.0f, 0.4f });
        bsdf_test::InputBlock data(*kelemen.m_bsdf);

        EXPECT_EQ(std::string(), bsdf_check_test::check_sample_consistency_below(*kelemen.m_bsdf, data.data()));
    }

    // The rows vary the specular layer from weak to white and from roughness 0 to 1, and the
    // albedo must stay 1. The last row reaches a white matte layer as 0.5 x 2, so it fails if the
    // multiplier is left out of the energy balance.
    TEST_CASE(WhiteMatte_ReflectsAllThatArrivesWhateverTheSpecularLayer)
    {
        // With Rm = 1 the matte layer takes exactly what the specular layer leaves.
        const Parameters rows[] =
        {
            { 1.0f, 1.0f, 0.04f, 1.0f, 0.2f },
            { 1.0f, 1.0f, 0.5f, 1.0f, 0.6f },
            { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
            { 0.5f, 2.0f, 0.3f, 1.0f, 0.0f }
        };

        for (const Parameters& row : rows)
        {
            const BegunKelemen kelemen(row);
            bsdf_test::InputBlock data(*kelemen.m_bsdf);

            for (const Vector3f& local : bsdf_test::outgoing_local_directions())
            {
                // The local directions have +Y as their polar axis, which is also the normal of
                // Flat, so they are passed without transform_to_parent().
                const bsdf_test::AlbedoEstimate estimate =
                    bsdf_test::estimate_albedo(*kelemen.m_bsdf, data.data(), Flat, local, false, 15, 20000);

                // The tolerance widens with the noise of the estimate: a standard error of 0.005
                // allows 0.02 + 4 x 0.005 = 0.04. The fixed part covers small systematic errors,
                // which the standard error does not show.
                EXPECT_FEQ_EPS(1.0f, estimate.m_albedo[0], 0.02f + 4.0f * estimate.m_standard_error);
            }
        }
    }

    TEST_CASE(LosslessSpecularLayer_GivesFiniteNonNegativeValuesAndDensities)
    {
        // A white specular layer leaves nothing to the matte one (an average specular
        // albedo of 1), and a multiplied one would leave less than nothing.
        const Parameters rows[] =
        {
            { 1.0f, 1.0f, 1.0f, 1.0f, 0.0f },
            { 1.0f, 1.0f, 1.0f, 10.0f, 0.5f }
        };

        // Created outside the loop, so the second row continues the sequence and meets other
        // directions than the first.
        Xoroshiro128plus rng;

        for (const Parameters& row : rows)
        {
            const BegunKelemen kelemen(row);
            bsdf_test::InputBlock data(*kelemen.m_bsdf);

            for (std::size_t k = 0; k < 2000; ++k)
            {
                const Vector3f outgoing = bsdf_test::random_upper_direction(rng, Basis);
                const Vector3f incoming = bsdf_test::random_upper_direction(rng, Basis);

                DirectShadingComponents value;
                // With an average specular albedo of 1, a matte term normalized by what remains
                // would divide by 0. The specular multiplier of 10 in the second row would even
                // make the remainder negative.
                const float pdf = kelemen.m_bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, 15, value);

                // Both halves are needed: the comparison rejects negative values and NaN but would
                // accept infinity, which isfinite() rejects.
                ASSERT_TRUE(std::isfinite(pdf) && pdf >= 0.0f);
                ASSERT_TRUE(std::isfinite(value.m_diffuse[0]) && value.m_diffuse[0] >= 0.0f);
                ASSERT_TRUE(std::isfinite(value.m_glossy[0]) && value.m_glossy[0] >= 0.0f);

                const BSDFSample sample = bsdf_test::draw_sample(*kelemen.m_bsdf, data.data(), Flat, outgoing, false, true, 15, rng);
                // A sample without a mode is a valid outcome and carries nothing to check.
                if (sample.m_mode != ScatteringMode::None)
                {
                    // Stricter than the test on the evaluated density, which may be 0: an
                    // estimator divides by the probability of a sample it has drawn.
                    ASSERT_TRUE(sample.m_probability > 0.0f && std::isfinite(sample.m_probability));
                    ASSERT_TRUE(std::isfinite(sample.m_value.m_beauty[0]) && sample.m_value.m_beauty[0] >= 0.0f);
                }
            }
        }
    }

    // The effective matte albedo is 0.9 x 5 = 4.5. A specular probability taken as one minus that,
    // with no clamp, would be -3.5.
    TEST_CASE(MatteAlbedoAboveOne_NeverGivesANegativeSpecularProbability)
    {
        const BegunKelemen kelemen({ 0.9f, 5.0f, 0.5f, 1.0f, 0.3f });
        bsdf_test::InputBlock data(*kelemen.m_bsdf);
        Xoroshiro128plus rng;

        for (std::size_t k = 0; k < 500; ++k)
        {
            const Vector3f outgoing = bsdf_test::random_upper_direction(rng, Basis);
            const BSDFSample sample = bsdf_test::draw_sample(*kelemen.m_bsdf, data.data(), Flat, outgoing, false, false, 15, rng);

            // Only the matte lobe can be chosen; the density still covers both.
            ASSERT_EQ(ScatteringMode::Diffuse, sample.m_mode);
            // The density of the drawn direction has to match what evaluate_pdf() gives for the
            // same pair, otherwise weights that combine the two would be wrong.
            EXPECT_FEQ(
                kelemen.m_bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, sample.m_incoming.get_value(), 15),
                sample.m_probability);

            // Reflects the outgoing direction about the normal: (0.6, 0.8, 0) gives (-0.6, 0.8,
            // 0). The specular density is concentrated around this direction, so a negative weight
            // on that lobe would show here first.
            const Vector3f mirror = 2.0f * dot(outgoing, Normal) * Normal - outgoing;
            EXPECT_TRUE(kelemen.m_bsdf->evaluate_pdf(data.data(), false, Normal, Basis, outgoing, mirror, 15) >= 0.0f);
        }
    }

    TEST_CASE(Modes_RestrictTheSampledAndEvaluatedLobes)
    {
        const BegunKelemen kelemen({ 0.6f, 1.0f, 0.5f, 1.0f, 0.4f });
        bsdf_test::InputBlock data(*kelemen.m_bsdf);
        Xoroshiro128plus rng;

        // The two directions lie on roughly opposite sides of the normal at similar angles, so
        // both the matte and the glossy lobe contribute.
        const Vector3f outgoing = direction_test::local_direction(30.0f, 20.0f);
        const Vector3f incoming = direction_test::local_direction(40.0f, 170.0f);

        // For each mode mask, the only lobe that may be sampled and the components that evaluate()
        // is expected to write.
        struct Row { int m_modes; ScatteringMode::Mode m_sampled; bool m_diffuse_written; bool m_glossy_written; };
        const Row rows[] =
        {
            { ScatteringMode::Diffuse, ScatteringMode::Diffuse, true, false },
            { ScatteringMode::Glossy, ScatteringMode::Glossy, false, true }
        };

        for (const Row& row : rows)
        {
            for (std::size_t k = 0; k < 100; ++k)
            {
                const BSDFSample sample = bsdf_test::draw_sample(*kelemen.m_bsdf, data.data(), Flat, outgoing, false, false, row.m_modes, rng);
                if (sample.m_mode != ScatteringMode::None)
                    EXPECT_EQ(row.m_sampled, sample.m_mode);

                // The AOV albedo is the matte reflectance, without its multiplier, when
                // the matte lobe was evaluated.
                if (sample.m_mode == ScatteringMode::Diffuse)
                    EXPECT_FEQ(0.6f, sample.m_aov_components.m_albedo[0]);
            }

            DirectShadingComponents value = untouched_value();
            // EXPECT_GT takes the bound first, so this holds when the density is above 0.
            EXPECT_GT(0.0f, kelemen.m_bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, row.m_modes, value));
            // A component still equal to 7 was not written. The lobe that the mask excludes must
            // leave its component alone rather than set it to 0.
            EXPECT_EQ(row.m_diffuse_written, value.m_diffuse[0] != 7.0f);
            EXPECT_EQ(row.m_glossy_written, value.m_glossy[0] != 7.0f);
        }

        DirectShadingComponents value = untouched_value();
        // The model has diffuse and glossy modes only, so a purely specular mask matches no lobe:
        // the density is 0 and the value stays as it was.
        EXPECT_EQ(0.0f, kelemen.m_bsdf->evaluate(data.data(), false, false, Normal, Basis, outgoing, incoming, ScatteringMode::Specular, value));
        EXPECT_EQ(7.0f, value.m_beauty[0]);
    }

    TEST_CASE(Evaluate_IsReciprocalAndGivesTheSumOfTheLayersInBeauty)
    {
        const BegunKelemen kelemen({ 0.6f, 1.0f, 0.5f, 1.0f, 0.4f });
        bsdf_test::InputBlock data(*kelemen.m_bsdf);

        // The directions share a plane but have different angles, so an error in the symmetry is
        // visible. Their bisector is (35 - 20) / 2 = 7.5 degrees off the normal, close enough for
        // the glossy lobe to be clearly above 0.
        const Vector3f a = direction_test::local_direction(20.0f, 0.0f);
        const Vector3f b = direction_test::local_direction(35.0f, 180.0f);

        DirectShadingComponents ab, ba;
        // The cosine flag has to be off in both calls. The factor belongs to the incoming
        // direction, cos 35 = 0.82 in one call and cos 20 = 0.94 in the other, and would hide the
        // reciprocity of the BRDF itself.
        kelemen.m_bsdf->evaluate(data.data(), false, false, Normal, Basis, a, b, 15, ab);
        kelemen.m_bsdf->evaluate(data.data(), false, false, Normal, Basis, b, a, 15, ba);

        EXPECT_FEQ(ab.m_diffuse[0], ba.m_diffuse[0]);
        EXPECT_FEQ(ab.m_glossy[0], ba.m_glossy[0]);
        EXPECT_FEQ(ab.m_diffuse[1] + ab.m_glossy[1], ab.m_beauty[1]);
        EXPECT_GT(0.0f, ab.m_glossy[0]);
    }

    // Replaces one input at a time by a varying source. The specular inputs and the roughness must
    // then make on_frame_begin() fail, while a varying matte reflectance is accepted.
    TEST_CASE(FrameBegin_GivenNonUniformSpecularInputs_FailsWithTheUniformityError)
    {
        struct Row { const char* m_input; bool m_begins; };
        const Row rows[] =
        {
            { "roughness", false },
            { "specular_reflectance", false },
            { "specular_reflectance_multiplier", false },
            { "matte_reflectance", true }
        };

        for (const Row& row : rows)
        {
            // Built by hand rather than with BegunKelemen, which binds the scalars and begins the
            // frame in one step and leaves no room to change an input in between.
            auto_release_ptr<Project> project = ProjectFactory::create("project");
            auto_release_ptr<BSDF> bsdf =
                BSDFFactoryRegistrar(SearchPaths()).lookup("kelemen_brdf")->create("bsdf", ParamArray());
            // The matte multiplier is left unbound; the row that succeeds shows that this does not
            // prevent the frame from beginning.
            bsdf_test::bind_scalars(
                *bsdf,
                {
                    { "matte_reflectance", 0.5f },
                    { "specular_reflectance", 0.5f },
                    { "specular_reflectance_multiplier", 1.0f },
                    { "roughness", 0.5f }
                });
            // Comes after the uniform bindings, so that this is the source on_frame_begin() finds
            // for the input under test.
            bsdf->get_inputs().find(row.m_input).bind(new source_test::VaryingSource());

            OnFrameBeginRecorder recorder;
            // Has to exist before on_frame_begin() for the message to be captured. The whole text
            // is compared, so an extra message fails the test, also on success.
            global_log_test::CapturedGlobalLog log;
            EXPECT_EQ(row.m_begins, bsdf->on_frame_begin(*project, nullptr, recorder));
            EXPECT_EQ(
                row.m_begins
                    ? std::string()
                    : std::string(
                        "error: the \"specular_reflectance\", \"specular_reflectance_multiplier\" and \"roughness\" "
                        "parameters of the Kelemen BRDF model must be uniform.\n"),
                log.text());
            recorder.on_frame_end(*project);
        }
    }

    TEST_CASE(Sample_RecordsTheRoughnessRaisedByTheRay)
    {
        shading_test::TriangleScene scene;
        scene.prepare();

        const BegunKelemen kelemen({ 0.6f, 1.0f, 0.5f, 1.0f, 0.2f });
        bsdf_test::InputBlock data(*kelemen.m_bsdf);
        std::unique_ptr<Arena> arena(new Arena());

        struct Row { float m_min_roughness; float m_expected; };
        // The roughness expected is the larger of the BRDF's 0.2 and the ray's minimum: 0 leaves
        // 0.2, and 0.7 raises it to 0.7.
        const Row rows[] = { { 0.0f, 0.2f }, { 0.7f, 0.7f } };

        for (const Row& row : rows)
        {
            // A copy for each row: prepare_inputs() changes it, while the original block keeps 0.2
            // for the reference sample and the next row.
            KelemenBRDFInputValues values = *static_cast<const KelemenBRDFInputValues*>(data.data());
            const ShadingPoint hit = bsdf_check_test::trace_triangle_hit(scene, 0.25f, 0.25f, row.m_min_roughness);
            ASSERT_TRUE(hit.hit_surface());
            kelemen.m_bsdf->prepare_inputs(*arena, hit, &values);
            // Exact comparison works because the result is one of two given floats, not the
            // outcome of arithmetic.
            EXPECT_EQ(row.m_expected, values.m_roughness);

            Xoroshiro128plus rng;
            const BSDFSample sample = bsdf_test::draw_sample(*kelemen.m_bsdf, &values, Flat, Normal, false, false, 15, rng);
            ASSERT_NEQ(ScatteringMode::None, sample.m_mode);
            EXPECT_EQ(row.m_expected, sample.m_min_roughness);

            // The lobes keep the roughness of frame begin.
            Xoroshiro128plus same_rng;
            // This generator starts in the same state as the first, so both draws use the same
            // random numbers. Equal probabilities then show that the raised roughness in the
            // copied values, 0.7 in the second row, did not alter the lobes.
            const BSDFSample reference = bsdf_test::draw_sample(*kelemen.m_bsdf, data.data(), Flat, Normal, false, false, 15, same_rng);
            EXPECT_EQ(reference.m_probability, sample.m_probability);
        }
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        const IBSDFFactory* factory = registrar.lookup("kelemen_brdf");
        ASSERT_TRUE(factory != nullptr);

        EXPECT_EQ(std::string("Kelemen BRDF"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        // Asserted before the entries are read by index below; the order of the names is part of
        // what is tested.
        ASSERT_EQ(5, metadata.size());

        const char* names[] =
        {
            "matte_reflectance", "matte_reflectance_multiplier", "specular_reflectance",
            "specular_reflectance_multiplier", "roughness"
        };
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(std::string(names[i]), metadata[i].strings().get("name"));

        EXPECT_EQ(std::string("numeric"), metadata[4].strings().get("type"));
        // Roughness has a hard maximum, unlike the specular multiplier at index 3, whose maximum
        // is soft.
        EXPECT_EQ(std::string("1.0"), metadata[4].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("hard"), metadata[4].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("soft"), metadata[3].dictionaries().get("max").strings().get("type"));
        // No texture is offered for the specular reflectance, in line with the uniformity that
        // on_frame_begin() demands of it.
        EXPECT_FALSE(metadata[2].dictionaries().get("entity_types").strings().exist("texture_instance"));

        const auto_release_ptr<BSDF> bsdf = factory->create("bsdf", ParamArray());
        EXPECT_EQ(ScatteringMode::Diffuse | ScatteringMode::Glossy, bsdf->get_modes());
        // The two sizes must agree, since the block laid out by the inputs is read through a
        // pointer to the input values structure.
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());
        EXPECT_EQ(InputRequired, bsdf->get_inputs().find("roughness").type());
    }
}
