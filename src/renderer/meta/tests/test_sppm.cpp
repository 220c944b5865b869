#include "renderer/kernel/lighting/sppm/sppmlightingengine.h"
#include "renderer/kernel/lighting/sppm/sppmparameters.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/knn.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>

TEST_SUITE(Renderer_Kernel_Lighting_SPPMParameters)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(EmptyBlock_GivesTheDefaults)
    {
        const SPPMParameters params(ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc"));
        EXPECT_EQ(SPPMParameters::Poly, params.m_photon_type);
        EXPECT_EQ(SPPMParameters::RayTraced, params.m_dl_mode);
        EXPECT_TRUE(params.m_enable_ibl);
        EXPECT_TRUE(params.m_enable_caustics);
        EXPECT_EQ(1000000u, params.m_light_photon_count);
        EXPECT_EQ(1000000u, params.m_env_photon_count);
        EXPECT_EQ(100000u, params.m_photon_packet_size);
        EXPECT_EQ(SPPMParameters::Unlimited, params.m_photon_tracing_max_bounces);
        EXPECT_EQ(SPPMParameters::Unlimited, params.m_path_tracing_max_bounces);
        EXPECT_EQ(6u, params.m_photon_tracing_rr_min_path_length);
        EXPECT_FALSE(params.m_has_max_ray_intensity);
        EXPECT_FEQ(0.1f, params.m_initial_radius_percents);
        EXPECT_FEQ(0.7f, params.m_alpha);
        EXPECT_EQ(100u, params.m_max_photons_per_estimate);
        EXPECT_EQ(0.0f, params.m_rcp_dl_light_sample_count);
        EXPECT_FALSE(params.m_view_photons);
    }

    TEST_CASE(Values_AreReadOrRefused)
    {
        struct Row
        {
            const char*     m_name;
            const char*     m_value;
            const char*     m_message;      // empty when accepted
        };

        const Row rows[] =
        {
            { "photon_type",        "Mono",     "invalid value \"Mono\" for parameter \"photon_type\"; continuing using value \"poly\"." },
            { "dl_mode",            "direct",   "invalid value \"direct\" for parameter \"dl_mode\"; continuing using value \"rt\"." },
            { "initial_radius",     "0",        "invalid value \"0\" for parameter \"initial_radius\"; continuing using value \"0.1\"." },
            { "initial_radius",     "-1",       "invalid value \"-1\" for parameter \"initial_radius\"; continuing using value \"0.1\"." },
            { "photon_packet_size", "0",        "invalid value \"0\" for parameter \"photon_packet_size\"; continuing using value \"100000\"." },
            { "max_photons_per_estimate", "0",  "invalid value \"0\" for parameter \"max_photons_per_estimate\"; continuing using value \"100\"." },
            { "initial_radius",     "0.5",      "" }
        };

        for (const Row& row : rows)
        {
            const std::string log =
                global_log_test::logged([&]()
                {
                    const SPPMParameters params(
                        ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc").insert(row.m_name, row.m_value));
                    EXPECT_TRUE(params.m_initial_radius_percents > 0.0f);
                    EXPECT_TRUE(params.m_photon_packet_size > 0);
                    EXPECT_TRUE(params.m_max_photons_per_estimate > 0);
                });

            if (*row.m_message != '\0')
                EXPECT_TRUE(log.find(row.m_message) != std::string::npos);
            else EXPECT_EQ(std::string(), global_log_test::problems(log));
        }
    }

    TEST_CASE(DirectLightingMode_IsReadFromDlModeOnly)
    {
        const ParamArray base = ParamArray().insert("spectrum_mode", "rgb").insert("sampling_mode", "qmc");
        EXPECT_EQ(SPPMParameters::Off, SPPMParameters(ParamArray(base).insert("dl_mode", "off")).m_dl_mode);
        EXPECT_EQ(SPPMParameters::SPPM, SPPMParameters(ParamArray(base).insert("dl_mode", "sppm")).m_dl_mode);

        // The metadata offers the key that is read.
        const Dictionary metadata = SPPMLightingEngineFactory::get_params_metadata();
        EXPECT_TRUE(metadata.dictionaries().exist("dl_mode"));
        EXPECT_FALSE(metadata.dictionaries().exist("dl_type"));
        EXPECT_EQ(std::string("rt|sppm|off"), std::string(metadata.dictionaries().get("dl_mode").strings().get("values")));
    }

    TEST_CASE(Print_ListsLimitsAndCounts)
    {
        const std::string log =
            global_log_test::logged([]()
            {
                SPPMParameters(
                    ParamArray()
                        .insert("spectrum_mode", "rgb")
                        .insert("sampling_mode", "qmc")
                        .insert("photon_tracing_rr_min_path_length", "0")
                        .insert("path_tracing_max_bounces", "0")
                        .insert("path_tracing_max_ray_intensity", "0.0")
                        .insert("dl_light_samples", "0.5")).print();
            });

        EXPECT_TRUE(log.find("  russian roulette start bounce unlimited") != std::string::npos);
        EXPECT_TRUE(log.find("  max bounces                   unlimited") != std::string::npos);
        EXPECT_TRUE(log.find("  max bounces                   0") != std::string::npos);
        EXPECT_TRUE(log.find("  max ray intensity             0.0") != std::string::npos);
        EXPECT_TRUE(log.find("  initial radius                0.100%") != std::string::npos);
        EXPECT_TRUE(log.find("  dl light samples              0.5") != std::string::npos);
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_SPPMPhotonMap)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(Build_MovesPositionsAndKeepsRecords)
    {
        SPPMPhotonVector photons;
        SPPMPolyPhoton photon;
        photon.m_flux.set(1.0f);
        photons.push_back(Vector3f(1.0f, 2.0f, 3.0f), photon);

        const std::string log = global_log_test::logged([&]()
        {
            const SPPMPhotonMap map(photons);
            EXPECT_EQ(1u, map.m_points.size());
        });

        EXPECT_TRUE(log.find("building sppm photon map from 1 photon...") != std::string::npos);
        EXPECT_EQ(0u, photons.size());
        EXPECT_EQ(1u, photons.m_poly_photons.size());

        const std::size_t memory = photons.get_memory_size();
        photons.clear_keep_memory();
        EXPECT_EQ(memory, photons.get_memory_size());
    }

    TEST_CASE(Build_WithoutPhotons_WarnsAndStaysEmpty)
    {
        SPPMPhotonVector photons;
        const std::string log = global_log_test::logged([&]()
        {
            const SPPMPhotonMap map(photons);
            EXPECT_TRUE(map.empty());
        });
        EXPECT_TRUE(log.find("cannot build sppm photon map because no photon were stored by the photon tracing pass.") != std::string::npos);
    }

    TEST_CASE(DegenerateDistribution_BuildsAndAnswers)
    {
        // Every photon at one point, and every photon on one line.
        for (int layout = 0; layout < 2; ++layout)
        {
            SPPMPhotonVector photons;
            const std::size_t Count = 200000;
            photons.reserve_mono_photons(Count);
            for (std::size_t i = 0; i < Count; ++i)
            {
                SPPMMonoPhoton photon = {};
                photon.m_flux = 1.0f;
                const float x = layout == 0 ? 0.5f : static_cast<float>(i) * 1.0e-6f;
                photons.push_back(Vector3f(x, 0.5f, 0.5f), photon);
            }

            global_log_test::logged([&]()
            {
                const SPPMPhotonMap map(photons);
                ASSERT_EQ(Count, map.m_points.size());

                knn::Answer<float> answer(100);
                knn::Query<float, 3> query(map, answer);
                query.run(Vector3f(0.5f, 0.5f, 0.5f), 1.0f);
                EXPECT_EQ(100u, answer.size());
            });
        }
    }

    TEST_CASE(Append_MergesStores)
    {
        SPPMPhotonVector a, b;
        SPPMMonoPhoton photon = {};
        a.push_back(Vector3f(0.0f), photon);
        b.push_back(Vector3f(1.0f), photon);
        b.push_back(Vector3f(2.0f), photon);
        a.append(b);
        EXPECT_EQ(3u, a.size());
        EXPECT_EQ(3u, a.m_mono_photons.size());
        EXPECT_EQ(2.0f, a.m_positions[2].x);
    }
}
