/*
 * Tests the Hosek-Wilkie and Preetham sky models in layers, from tables and formulas up to
 * rendered pixels. The first two suites check the free functions compute_coefficients and
 * compute_sky_ciexyz against table entries, literal numbers and a second evaluation in double. The
 * third suite builds a scene around the environment EDF and takes those same free functions,
 * through model_ciexyz, as its reference, so its results mean little while the first two suites
 * fail. The last suite reads a project from text, renders it and checks the pixels. Directions are
 * in a frame with y up, so direction.y is the cosine of the zenith angle throughout.
 */
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/hosekwilkiedata.h"
#include "renderer/modeling/environmentedf/skymodels.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace sky_test
{
    using namespace foundation;
    using namespace renderer;
    using namespace renderer::environment_edf_test;
    using direction_test::local_direction;

    // Model names as a project gives them. Tests loop over them to hold both skies to the same
    // expectations, and model_ciexyz picks its formulas by comparing with the first.
    const char* const Skies[] = { "hosek_environment_edf", "preetham_environment_edf" };

    // The sun's angles in degrees and the turbidity, with the default multiplier 2.
    ParamArray sky_params(const float sun_theta, const float sun_phi, const float turbidity)
    {
        // The turbidity here is the raw input: the models see it times 2 plus 2, so 1 becomes 4
        // and 1.5 becomes 5. Callers chain further inserts on the result, and an insert under a
        // name already present, such as turbidity, has to replace the value given here.
        return
            ParamArray()
                .insert("sun_theta", sun_theta)
                .insert("sun_phi", sun_phi)
                .insert("turbidity", turbidity);
    }

    // The chromaticity x, y and the luminance Y of a colour.
    Color3f xyy(const Color3f& ciexyz)
    {
        // The sum must not be 0: black would give 0 / 0, which is not a number, so callers pass
        // colours of lit directions. XYZ (1, 1, 2) gives x = 0.25, y = 0.25 and Y = 1.
        const float sum = ciexyz[0] + ciexyz[1] + ciexyz[2];
        return Color3f(ciexyz[0] / sum, ciexyz[1] / sum, ciexyz[1]);
    }

    // The CIE XYZ of a 31-band value: the sums of the bands times the colour-matching
    // functions, the measure by which the sky scales its spectra.
    Color3f spectrum_ciexyz(const DynamicSpectrum31f& value)
    {
        // Reads 31 bands whatever the spectrum mode, so it is meant for values computed in
        // spectral mode. The sums are not divided by a white's sum, so a spectrum of 1 in each
        // band does not give Y = 1.
        Color3f result(0.0f);
        for (std::size_t c = 0; c < 3; ++c)
        {
            for (std::size_t i = 0; i < 31; ++i)
                result[c] += value[i] * XYZCMFCIE19312Deg[c][i];
        }
        return result;
    }

    // What the sky scales a luminance Y by: 1 / (683 pi).
    const float LuminanceScale = 1.0f / (683.0f * Pi<float>());

    // The model's colour in a local direction, with the sun at that zenith angle and
    // azimuth (degrees) and the effective turbidity T.
    Color3f model_ciexyz(
        const char*         model,
        const float         turbidity,
        const float         albedo,
        const float         sun_theta,
        const float         sun_phi,
        const Vector3f&     direction)
    {
        // The sun goes through the same local_direction as the view directions, so both share one
        // azimuth convention and their dot product is the cosine of the angle between them.
        const Vector3f sun = local_direction(sun_theta, sun_phi);
        // The coefficient functions take radians, while the tests state angles in degrees.
        const float s = deg_to_rad(sun_theta);

        if (std::string(model) == "hosek_environment_edf")
        {
            HosekWilkieCoefficients coefficients;
            compute_coefficients(turbidity, albedo, s, coefficients);
            return compute_sky_ciexyz(coefficients, direction.y, dot(direction, sun));
        }

        // A name other than the Hosek-Wilkie one ends up here. This model has no ground albedo, so
        // that argument has no effect on the result; the type of the coefficients selects the
        // overload.
        PreethamCoefficients coefficients;
        compute_coefficients(turbidity, s, coefficients);
        return compute_sky_ciexyz(coefficients, direction.y, dot(direction, sun));
    }

    // |a - b| within eps relative to the larger, or absolute near 0.
    bool close(const float a, const float b, const float eps)
    {
        // The floor of 1 makes the tolerance absolute for small values: with eps 1e-5, 0.001 and
        // 0.002 differ by more than 1e-5 and fail, while at 1000 a gap of up to 0.01 passes. A
        // value that is not a number makes the comparison false, so it counts as a mismatch.
        return std::abs(a - b) <= eps * std::max(1.0f, std::max(std::abs(a), std::abs(b)));
    }
}

// Covers the layout of the tables and the interpolation in them. The layout comes first because
// the later cases use table entries as their expected values.
TEST_SUITE(Renderer_Modeling_EnvironmentEDF_HosekWilkieData)
{
    using namespace sky_test;

    TEST_CASE(Tables_HoldThePublishedNumbersAtTheirOffsets)
    {
        // A coefficient table holds 2 albedos x 10 turbidities x 6 control points x 9 coefficients
        // = 1080 numbers, so the strides are 540, 54, 9 and 1. Offset 540 + 3 * 54 + 2 * 9 + 7 =
        // 727 is thus albedo 1, turbidity 4, point 2, coefficient 7. A radiance table has one
        // number per control point: 120 in all, with strides 60, 6 and 1.
        struct Row
        {
            const float*    m_table;
            std::size_t     m_offset;
            float           m_expected;
        };

        // From the published files: X, albedo 0, turbidity 1, point 0, A; X, albedo 1,
        // turbidity 4, point 2, coefficient 7 (I); the last entries of the Y and radiance
        // tables; and so on.
        const Row rows[] =
        {
            { datasetsXYZ[0], 0, -1.117001e+000f },
            { datasetsXYZ[0], 540 + 3 * 54 + 2 * 9 + 7, -1.069081e+000f },
            { datasetsXYZ[1], 1079, 6.118645e-001f },
            { datasetsXYZ[2], 4 * 54 + 5 * 9 + 8, 6.876058e-001f },
            { datasetsXYZRad[0], 119, 2.523432e+001f },
            { datasetsXYZRad[1], 0, 1.632341e+000f },
            { datasetsXYZRad[2], 60 + 7 * 6 + 3, 8.037389e+000f }
        };

        // Exact equality is right here, since the entries are read back without any arithmetic.
        for (const Row& row : rows)
            EXPECT_EQ(row.m_expected, row.m_table[row.m_offset]);

        // These compare addresses, not contents: index 0 must lead to the set numbered 1 and index
        // 2 to the set numbered 3. A swapped pair of channels would show here at once.
        EXPECT_TRUE(datasetsXYZ[0] == datasetXYZ1);
        EXPECT_TRUE(datasetsXYZ[2] == datasetXYZ3);
        EXPECT_TRUE(datasetsXYZRad[1] == datasetXYZRad2);
    }

    // At a node the blending weights are 0 and 1, so the result has to be the entry itself and not
    // merely close to it. Turbidity 10 and albedo 1 also exercise the upper ends, where there is
    // no next entry to blend with.
    TEST_CASE(ComputeCoefficients_AtTableNodes_GivesTheTableEntries)
    {
        // Sun on the horizon: the first control point; at the zenith: the last one.
        struct Elevation
        {
            // A zenith angle in radians, so a right angle is an elevation of 0.
            float           m_sun_theta;
            std::size_t     m_control_point;
        };

        const Elevation elevations[] = { { HalfPi<float>(), 0 }, { 0.0f, 5 } };

        // Counting and checking once at the end gives one failure with a number instead of up to
        // 1200 messages: 10 turbidities x 2 albedos x 2 elevations x 30 values.
        std::size_t mismatches = 0;

        for (std::size_t t = 0; t < 10; ++t)
        {
            for (std::size_t a = 0; a < 2; ++a)
            {
                for (const Elevation& elevation : elevations)
                {
                    HosekWilkieCoefficients coefficients;
                    // The index t counts from 0 while turbidity counts from 1, hence t + 1. The
                    // albedo index is itself the albedo at the two ends of its range.
                    compute_coefficients(static_cast<float>(t + 1), static_cast<float>(a), elevation.m_sun_theta, coefficients);

                    for (std::size_t ch = 0; ch < 3; ++ch)
                    {
                        for (std::size_t k = 0; k < 9; ++k)
                        {
                            // The unequal test also counts a result that is not a number, as that
                            // differs from anything.
                            if (coefficients.m_coefficients[ch][k] != datasetsXYZ[ch][a * 540 + t * 54 + elevation.m_control_point * 9 + k])
                                ++mismatches;
                        }

                        // Radiances come out at 1000 times the table's unit. The product is formed
                        // in float as here, which lets the comparison stay exact.
                        if (coefficients.m_radiances[ch] != datasetsXYZRad[ch][a * 60 + t * 6 + elevation.m_control_point] * 1000.0f)
                            ++mismatches;
                    }
                }
            }
        }

        EXPECT_EQ(0, mismatches);
    }

    TEST_CASE(ComputeCoefficients_BetweenNodes_BlendsLinearlyAndOverTheBezierCurve)
    {
        // Indices, not physical values: turbidity index 1 means turbidity 2, and p is the control
        // point.
        const auto entry = [](const std::size_t ch, const std::size_t a, const std::size_t t, const std::size_t p, const std::size_t k)
        {
            return datasetsXYZ[ch][a * 540 + t * 54 + p * 9 + k];
        };

        // Turbidity 2.5 and albedo 0.25 on the first control point.
        HosekWilkieCoefficients between;
        // Turbidity 2.5 lies halfway between indices 1 and 2, and albedo 0.25 weighs the two
        // albedo halves 0.75 to 0.25. The sun on the horizon leaves a single control point in
        // play, so this call isolates the linear blends.
        compute_coefficients(2.5f, 0.25f, HalfPi<float>(), between);

        // An elevation of 1/8 of a right angle, whose cube root is 1/2: the Bernstein
        // weights 1, 5, 10, 10, 5, 1 over 32.
        HosekWilkieCoefficients blended;
        // The sun's zenith angle is 7/8 of a right angle. Turbidity 1 and albedo 0 are nodes, so
        // only the curve over the control points is at work, and the entries needed are the first
        // ones of each table.
        compute_coefficients(1.0f, 0.0f, HalfPi<float>() * (1.0f - 0.125f), blended);
        const float weights[6] = { 1.0f, 5.0f, 10.0f, 10.0f, 5.0f, 1.0f };

        std::size_t mismatches = 0;

        for (std::size_t ch = 0; ch < 3; ++ch)
        {
            for (std::size_t k = 0; k < 9; ++k)
            {
                // Albedo is blended inside each turbidity, then the two turbidities are averaged.
                // The four weights are 0.375, 0.125, 0.375 and 0.125, which sum to 1.
                const float expected_between =
                    0.5f * (0.75f * entry(ch, 0, 1, 0, k) + 0.25f * entry(ch, 1, 1, 0, k)) +
                    0.5f * (0.75f * entry(ch, 0, 2, 0, k) + 0.25f * entry(ch, 1, 2, 0, k));

                float expected_blended = 0.0f;
                // The weights sum to 32, so the division makes this an average: six equal control
                // points would give back their common value.
                for (std::size_t p = 0; p < 6; ++p)
                    expected_blended += weights[p] / 32.0f * entry(ch, 0, 0, p, k);

                // A tolerance is needed because the order of the sums here may round differently.
                // One coefficient adds at most 1 to the count, even when both blends are off.
                if (!close(expected_between, between.m_coefficients[ch][k], 1.0e-5f) ||
                    !close(expected_blended, blended.m_coefficients[ch][k], 1.0e-5f))
                    ++mismatches;
            }

            float expected_radiance = 0.0f;
            // Offset p alone is right since albedo 0 and turbidity 1 are the first six entries.
            // The radiance must follow the same curve as the coefficients.
            for (std::size_t p = 0; p < 6; ++p)
                expected_radiance += weights[p] / 32.0f * datasetsXYZRad[ch][p] * 1000.0f;

            if (!close(expected_radiance, blended.m_radiances[ch], 1.0e-5f))
                ++mismatches;
        }

        EXPECT_EQ(0, mismatches);
    }

    // A turbidity outside 1 to 10 has no table row, so it must act exactly as the nearest end. One
    // that is not a number has no nearest end and counts as 1.
    TEST_CASE(ComputeCoefficients_GivenTurbidityOutsideTheTables_ClampsIt)
    {
        struct Row
        {
            float   m_turbidity;
            float   m_clamped;
        };

        // A turbidity texture can give a value that is not a number.
        const Row rows[] =
        {
            { 0.5f, 1.0f }, { -3.0f, 1.0f }, { 12.0f, 10.0f },
            { std::numeric_limits<float>::quiet_NaN(), 1.0f },
            { std::numeric_limits<float>::infinity(), 10.0f }
        };

        for (const Row& row : rows)
        {
            // Both calls share albedo and sun angle, and the expected side uses a turbidity inside
            // the range, so exact equality shows that the clamping comes before any use of the
            // value.
            HosekWilkieCoefficients outside, clamped;
            compute_coefficients(row.m_turbidity, 0.3f, 0.7f, outside);
            compute_coefficients(row.m_clamped, 0.3f, 0.7f, clamped);

            // Walks the 3 x 9 array as 27 consecutive floats, starting at the first coefficient of
            // the first channel.
            EXPECT_SEQUENCE_EQ(27, &clamped.m_coefficients[0][0], &outside.m_coefficients[0][0]);
            EXPECT_SEQUENCE_EQ(3, clamped.m_radiances, outside.m_radiances);
        }
    }
}

// Checks the sky formulas with coefficients chosen by hand or derived from literal numbers,
// without a scene.
TEST_SUITE(Renderer_Modeling_EnvironmentEDF_SkyModels)
{
    using namespace sky_test;

    TEST_CASE(HosekWilkie_ComputeSkyCIEXYZ_ReadsTheCoefficientsInStorageOrder)
    {
        // Distinct coefficients per channel, stored A, B, C, D, E, F, G, I, H.
        HosekWilkieCoefficients coefficients;
        for (std::size_t ch = 0; ch < 3; ++ch)
        {
            const float c = static_cast<float>(ch);
            // Most values shift with the channel, so a function that read another channel's
            // coefficients would miss the expected result.
            const float values[9] = { -1.1f + 0.1f * c, -0.2f, 0.3f + c, 0.5f, -2.0f, 0.4f, 0.05f * (c + 1.0f), 1.5f - c, 0.6f + 0.1f * c };
            std::copy(values, values + 9, coefficients.m_coefficients[ch]);
            coefficients.m_radiances[ch] = 100.0f * (c + 1.0f);
        }

        // The smallest cosine, 0.05, is close to the horizon, where the 0.01 in the first
        // exponent's divisor matters most.
        for (const float cos_theta : { 1.0f, 0.5f, 0.05f })
        {
            for (const float cos_gamma : { 0.9f, 0.0f, -0.7f })
            {
                const Color3f received = compute_sky_ciexyz(coefficients, cos_theta, cos_gamma);

                for (std::size_t ch = 0; ch < 3; ++ch)
                {
                    const float* k = coefficients.m_coefficients[ch];
                    const double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4], F = k[5], G = k[6], I = k[7], H = k[8];
                    const double gamma = std::acos(static_cast<double>(cos_gamma));
                    const double c2 = static_cast<double>(cos_gamma) * cos_gamma;

                    // Worked in double so that the reference's own rounding stays far below the
                    // tolerance of 1e-5.
                    const double expected =
                        coefficients.m_radiances[ch] *
                        (1.0 + A * std::exp(B / (cos_theta + 0.01))) *
                        (C + D * std::exp(E * gamma) + F * c2 +
                         G * (1.0 + c2) / std::pow(1.0 + H * H - 2.0 * H * cos_gamma, 1.5) +
                         I * std::sqrt(static_cast<double>(cos_theta)));

                    EXPECT_FEQ_EPS(expected, static_cast<double>(received[ch]), 1.0e-5);
                }
            }
        }

        // At the sun itself, where rounding may push the cosine past 1.
        EXPECT_TRUE(std::isfinite(compute_sky_ciexyz(coefficients, 0.5f, 1.0000001f)[1]));
    }

    // A plausibility check on real coefficients: it would catch a wrong channel or a flipped angle
    // that still yields finite numbers.
    TEST_CASE(HosekWilkie_AtTurbidity3_IsBluerAtTheZenithAndBrightensTowardTheSun)
    {
        // Albedo 0.3, the sun 30 degrees above the horizon at azimuth 0.
        HosekWilkieCoefficients coefficients;
        compute_coefficients(3.0f, 0.3f, deg_to_rad(60.0f), coefficients);
        const Vector3f sun = local_direction(60.0f, 0.0f);

        // The result is x, y and Y, so index 2 is a luminance in the checks below.
        const auto sky = [&](const float theta, const float phi)
        {
            const Vector3f d = local_direction(theta, phi);
            return xyy(compute_sky_ciexyz(coefficients, d.y, dot(d, sun)));
        };

        // 2 degrees above the horizon, opposite the sun.
        const Color3f zenith = sky(0.0f, 0.0f);
        const Color3f horizon = sky(88.0f, 180.0f);
        // The first argument of this macro is the bound and the second must exceed it: the horizon
        // needs the larger x and y. Smaller chromaticities lie toward blue.
        EXPECT_GT(zenith[0], horizon[0]);
        EXPECT_GT(zenith[1], horizon[1]);

        // Down the sun's vertical from the zenith to just above the sun.
        std::size_t not_rising = 0;
        float previous = zenith[2];
        // The sun stands at 60 degrees, so the eleven steps from 5 to 55 approach it without
        // reaching it. Multiples of 5 are exact in float, so the last step is not lost to
        // rounding.
        for (float theta = 5.0f; theta <= 55.0f; theta += 5.0f)
        {
            const float luminance = sky(theta, 0.0f)[2];
            // Negated rather than written as less or equal, so that a luminance that is not a
            // number counts as not rising.
            if (!(luminance > previous))
                ++not_rising;
            previous = luminance;
        }
        EXPECT_EQ(0, not_rising);

        // A daylight sky: chromaticities near the white point, luminances of thousands
        // of candelas per square metre.
        EXPECT_TRUE(zenith[0] > 0.2f && zenith[0] < 0.33f);
        EXPECT_TRUE(zenith[2] > 1000.0f && zenith[2] < 20000.0f);
    }

    TEST_CASE(Preetham_CoefficientsFollowThePublishedFormulas)
    {
        // The Perez coefficients at T = 2: a T + b with the published a and b.
        PreethamCoefficients coefficients;
        // The sun's angle plays no part in these fifteen numbers, as they depend on T alone; 0 is
        // merely a valid choice.
        compute_coefficients(2.0f, 0.0f, coefficients);

        const float expected_perez[3][5] =
        {
            { -0.2978f, -0.1322f, 0.2117f, -1.0271f, 0.0386f },     // x
            { -0.2942f, -0.1808f, 0.1944f, -1.7419f, 0.0311f },     // y
            { -1.1056f, -0.2833f, 5.2797f, -2.3359f, 0.2363f }      // Y
        };

        for (std::size_t v = 0; v < 3; ++v)
            EXPECT_SEQUENCE_FEQ(5, expected_perez[v], coefficients.m_perez[v]);

        // The zenith values: [T^2 T 1] M [theta^3 theta^2 theta 1]^T for x and y, and
        // (4.0453 T - 4.9710) tan chi - 0.2155 T + 2.4192, chi = (4/9 - T/120)(pi - 2 theta),
        // in kilocandelas per square metre.
        struct Row
        {
            // The effective turbidity, passed straight to the model without the multiplier and
            // offset the scene tests go through.
            float   m_turbidity;
            float   m_sun_theta;    // degrees
            float   m_x, m_y, m_luminance;
        };

        const Row rows[] =
        {
            { 2.0f, 0.0f, 0.266740f, 0.277200f, 15.500672f },
            { 3.0f, 60.0f, 0.244929f, 0.252573f, 5.139156f },
            { 5.0f, 30.0f, 0.259287f, 0.269823f, 18.484167f },
            { 8.0f, 75.0f, 0.288760f, 0.311149f, 6.185116f }
        };

        for (const Row& row : rows)
        {
            // First row: chi = (4/9 - 2/120) pi is 77 degrees, with tangent 4.3315. Then 3.1196 x
            // 4.3315 - 0.4310 + 2.4192 = 15.5007, or about 15501 in the model's unit. The
            // coefficients object is reused, so a call must overwrite the zenith values of the row
            // before.
            compute_coefficients(row.m_turbidity, deg_to_rad(row.m_sun_theta), coefficients);
            EXPECT_FEQ_EPS(row.m_x, coefficients.m_zenith[0], 1.0e-4f);
            EXPECT_FEQ_EPS(row.m_y, coefficients.m_zenith[1], 1.0e-4f);
            EXPECT_FEQ_EPS(row.m_luminance * 1000.0f, coefficients.m_zenith[2], 1.0e-4f);

            // The Perez distributions are scaled to give the zenith values at the zenith.
            const Color3f zenith = xyy(compute_sky_ciexyz(coefficients, 1.0f, std::cos(deg_to_rad(row.m_sun_theta))));
            // Looking straight up, the angle to the sun equals the sun's zenith angle, hence the
            // cosine passed above. The check would fail if the normalising divisor used other
            // angles than the numerator.
            EXPECT_FEQ_EPS(row.m_x, zenith[0], 1.0e-4f);
            EXPECT_FEQ_EPS(row.m_y, zenith[1], 1.0e-4f);
            EXPECT_FEQ_EPS(row.m_luminance * 1000.0f, zenith[2], 1.0e-4f);
        }
    }
}

// Here the skies run as entities in a scene, with their inputs, transform and horizon shift, and
// with sampling and densities beside evaluation.
TEST_SUITE(Renderer_Modeling_EnvironmentEDF_Skies)
{
    using namespace sky_test;

    TEST_CASE(BothModels_PassTheHarnessWithRotationsAndHorizonShifts)
    {
        // The axis is tilted away from y, so the rotation moves the zenith too; a turn about y
        // alone would not reveal local and world directions being mixed up.
        const Matrix4d turned = Matrix4d::make_rotation(normalize(Vector3d(0.4, 1.0, -0.3)), 0.8);

        for (const char* model : Skies)
        {
            for (const Matrix4d& matrix : { Matrix4d::make_identity(), turned })
            {
                // A shift of either sign is tried with both transforms: twelve scenes in total.
                for (const char* shift : { "0.0", "0.2", "-0.3" })
                {
                    const EnvironmentScene scene(
                        model, sky_params(40.0f, 70.0f, 2.0f).insert("horizon_shift", shift), single_key(matrix));
                    // The harness returns its complaints as text, so comparing with an empty
                    // string prints them when the case fails.
                    EXPECT_EQ(std::string(), run_environment_edf_harness(scene));
                }
            }
        }
    }

    // With the sun overhead the angle to the sun equals the zenith angle at any azimuth, so both
    // arguments of the model stay constant around the circle.
    TEST_CASE(Evaluate_GivenSunAtTheZenith_IsTheSameAtEveryAzimuth)
    {
        for (const char* model : Skies)
        {
            const EnvironmentScene scene(model, sky_params(0.0f, 0.0f, 2.0f));
            const float reference = scene.radiance(local_direction(30.0f, 0.0f));
            // Without this, a sky that was black everywhere would pass the comparisons below.
            EXPECT_GT(0.0f, reference);

            for (const float phi : { 45.0f, 130.0f, 200.0f, 315.0f })
                EXPECT_FEQ_EPS(reference, scene.radiance(local_direction(30.0f, phi)), 1.0e-4f);
        }
    }

    TEST_CASE(Evaluate_BelowTheShiftedHorizon_IsBlack)
    {
        for (const char* model : Skies)
        {
            const EnvironmentScene shifted(model, sky_params(50.0f, 20.0f, 2.0f).insert("horizon_shift", "0.2"));
            const EnvironmentScene unshifted(model, sky_params(50.0f, 20.0f, 2.0f));

            // A horizontal direction has y = 0 and is seen at y = -0.2. Its density is 0 as well,
            // because the cosine itself is 0.
            EXPECT_EQ(0.0f, shifted.radiance(Vector3f(1.0f, 0.0f, 0.0f)));
            EXPECT_EQ(0.0f, shifted.env_edf().evaluate_pdf(Vector3f(1.0f, 0.0f, 0.0f)));

            // Above the horizon but below the shifted one: black, with the density of the
            // cosine sampling, which draws such directions.
            const Vector3f low = normalize(Vector3f(1.0f, 0.1f, 0.0f));
            // Here y is 0.1 / sqrt(1.01) = 0.0995, below the shift of 0.2, so the value is black,
            // yet the density is 0.0995 / pi = 0.0317. A density of 0 would disagree with the
            // sampler, which ignores the shift.
            EXPECT_EQ(0.0f, shifted.radiance(low));
            EXPECT_FEQ(low.y / Pi<float>(), shifted.env_edf().evaluate_pdf(low));

            // A unit direction (x, y, z) is seen as normalize(x, y - 0.2, z).
            const Vector3f u = normalize(Vector3f(1.0f, 0.5f, 0.0f));
            // With u = (0.894, 0.447, 0) the shifted sky looks up y = 0.247, still above the
            // horizon, so two lit values are compared.
            EXPECT_FEQ_EPS(
                unshifted.radiance(Vector3f(u.x, u.y - 0.2f, u.z)),
                shifted.radiance(u),
                1.0e-5f);

            // Straight down, and the lowest sample.
            EXPECT_EQ(0.0f, unshifted.radiance(Vector3f(0.0f, -1.0f, 0.0f)));
            EXPECT_EQ(0.0f, unshifted.env_edf().evaluate_pdf(Vector3f(0.0f, -1.0f, 0.0f)));

            Vector3f outgoing;
            DynamicSpectrum31f value;
            float probability;
            // The second number is the largest float below 1. Even there y must stay above 0,
            // since the density is y / pi and an estimator divides by it.
            unshifted.env_edf().sample(unshifted.shading_context(), Vector2f(0.3f, 0.99999994f), outgoing, value, probability);
            EXPECT_GT(0.0f, outgoing.y);
            EXPECT_GT(0.0f, probability);
        }
    }

    TEST_CASE(Evaluate_InSpectralMode_GivesADaylightSpectrumOfTheModelsLuminance)
    {
        // Needed because spectrum_ciexyz sums 31 bands. Declared before the scenes, it is
        // destroyed after them.
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        const Vector3f directions[] =
        {
            local_direction(0.0f, 0.0f), local_direction(50.0f, 30.0f), local_direction(80.0f, 200.0f), local_direction(35.0f, 110.0f)
        };

        for (const char* model : Skies)
        {
            // Turbidity 1 x 2 + 2.
            const EnvironmentScene plain(model, sky_params(40.0f, 100.0f, 1.0f));
            const EnvironmentScene scaled(model, sky_params(40.0f, 100.0f, 1.0f).insert("luminance_multiplier", "0.5"));
            const EnvironmentScene gamma(model, sky_params(40.0f, 100.0f, 1.0f).insert("luminance_gamma", "0.8"));

            for (const Vector3f& d : directions)
            {
                // Turbidity 4 and albedo 0.3 are what the scenes must arrive at by themselves: the
                // parameters set no ground albedo, so this also pins its default.
                const Color3f expected = xyy(model_ciexyz(model, 4.0f, 0.3f, 40.0f, 100.0f, d));

                const Color3f received = xyy(spectrum_ciexyz(plain.radiance_spectrum(d)));
                // The luminance is held to 1e-4 because the spectrum is scaled to it. The
                // chromaticity gets 0.02, as a daylight spectrum matches x and y only
                // approximately.
                EXPECT_FEQ_EPS(expected[2] * LuminanceScale, received[2], 1.0e-4f);
                EXPECT_FEQ_EPS(expected[0], received[0], 0.02f);
                EXPECT_FEQ_EPS(expected[1], received[1], 0.02f);

                // The multiplier acts linearly, so half the input gives half the luminance.
                EXPECT_FEQ_EPS(0.5f * expected[2] * LuminanceScale, spectrum_ciexyz(scaled.radiance_spectrum(d))[1], 1.0e-4f);

                // Through the fast power and logarithm.
                EXPECT_FEQ_EPS(std::pow(expected[2], 0.8f) * LuminanceScale, spectrum_ciexyz(gamma.radiance_spectrum(d))[1], 1.0e-2f);
            }
        }
    }

    TEST_CASE(OnFrameBegin_GivenAnInputThatIsNotAFiniteNumber_FailsNamingTheInput)
    {
        // A colour whose value times its multiplier is beyond the largest float.
        const auto add_color = [](TestSceneBase& base)
        {
            // The product 3e39 is beyond the float range of about 3.4e38 and turns into infinity,
            // although the colour and its multiplier are both finite by themselves. The input has
            // to be checked after they are combined.
            base.m_scene.colors().insert(
                ColorEntityFactory::create(
                    "huge",
                    ParamArray().insert("color_space", "linear_rgb").insert("color", "3e38 3e38 3e38").insert("multiplier", "10")));
        };

        for (const char* model : Skies)
        {
            for (const char* input : { "turbidity", "turbidity_multiplier", "sun_theta", "luminance_gamma" })
            {
                // The input refers to the colour entity by name and replaces the number that
                // sky_params set. Four inputs are tried one at a time, so the message must name
                // the right one.
                EnvironmentScene scene(model, sky_params(40.0f, 70.0f, 2.0f).insert(input, "huge"), TransformSequence(), add_color);

                OnFrameBeginRecorder recorder;
                // Starts as true so that the expectation below can hold only if the call returned
                // false.
                bool began = true;
                const std::string log =
                    global_log_test::logged(
                        [&]() { began = scene.env_edf().on_frame_begin(scene.base().m_project, nullptr, recorder); });

                EXPECT_FALSE(began);
                // Looks for the whole message including the input name and the entity's path,
                // since a failure without them would not tell a user which value to correct.
                EXPECT_TRUE(
                    log.find(
                        std::string("error: input \"") + input + "\" of environment edf \"" +
                        scene.env_edf().get_path().c_str() + "\" is not a finite number") != std::string::npos);
            }
        }
    }

    // The density belongs to the cosine sampling and not to the brightness, so a black sky must
    // still report it: at 60 degrees it is 0.5 / pi = 0.159.
    TEST_CASE(Evaluate_GivenZeroLuminanceMultiplier_IsBlackWithTheCosineDensity)
    {
        for (const char* model : Skies)
        {
            const EnvironmentScene scene(model, sky_params(40.0f, 100.0f, 1.0f).insert("luminance_multiplier", "0"));
            const Vector3f d = local_direction(60.0f, 10.0f);

            DynamicSpectrum31f value;
            float probability;
            scene.env_edf().evaluate(scene.shading_context(), d, value, probability);
            // The first and third bands are meaningful in RGB and in spectral mode alike, so the
            // check does not depend on the current mode.
            EXPECT_EQ(0.0f, value[0]);
            EXPECT_EQ(0.0f, value[2]);
            EXPECT_FEQ(d.y / Pi<float>(), probability);
        }
    }

    TEST_CASE(Evaluate_GivenZeroSaturation_GivesWhiteOfTheHSLLightness)
    {
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        for (const char* model : Skies)
        {
            const EnvironmentScene scene(model, sky_params(40.0f, 100.0f, 1.0f).insert("saturation_multiplier", "0"));

            for (const Vector3f& d : { local_direction(0.0f, 0.0f), local_direction(70.0f, 280.0f) })
            {
                // The lightness of the model's colour in linear RGB, negatives clamped: a
                // grey of that value has that luminance.
                Color3f rgb = ciexyz_to_linear_rgb(model_ciexyz(model, 4.0f, 0.3f, 40.0f, 100.0f, d));
                // A saturated sky blue can fall outside the RGB gamut and give a negative
                // component, which would lower the minimum and with it the lightness.
                rgb = component_wise_max(rgb, Color3f(0.0f));
                // With no saturation, HSL leaves a grey at the mean of the largest and smallest
                // component: (0.2, 0.4, 0.8) gives 0.5, whatever the middle one is.
                const float lightness = 0.5f * (max_value(rgb) + min_value(rgb));

                const Color3f received = xyy(spectrum_ciexyz(scene.radiance_spectrum(d)));
                // 0.3127 and 0.3290 are the chromaticity of the D65 white point, that of a grey in
                // linear RGB.
                EXPECT_FEQ_EPS(0.3127f, received[0], 0.01f);
                EXPECT_FEQ_EPS(0.3290f, received[1], 0.01f);
                EXPECT_FEQ_EPS(lightness * LuminanceScale, received[2], 1.0e-3f);
            }
        }
    }

    // A texture varies over the sky, so its turbidity cannot be settled once for the frame as a
    // number can. A constant texture must make both ways agree.
    TEST_CASE(Evaluate_GivenTexturedTurbidity_MatchesTheUniformOne)
    {
        const auto with_turbidity_map =
            [](TestSceneBase& base)
            {
                // The canvas holds 1.5 in each texel, so filtering and the mapping of directions
                // to texels cannot change the value read.
                base.m_scene.textures().insert(
                    texture_test::make_texture(
                        "turbidity", texture_test::make_canvas(4, 4, 4, 4),
                        [](std::size_t, std::size_t) { return Color4f(1.5f, 1.5f, 1.5f, 1.0f); }));
                base.create_texture_instance("turbidity_inst", "turbidity");
            };

        for (const char* model : Skies)
        {
            // The turbidity of 0 is only a placeholder; the next line replaces it with the name of
            // the texture instance, not of the texture.
            ParamArray textured = sky_params(40.0f, 100.0f, 0.0f);
            textured.insert("turbidity", "turbidity_inst");

            const EnvironmentScene uniform_scene(model, sky_params(40.0f, 100.0f, 1.5f));
            const EnvironmentScene textured_scene(model, textured, TransformSequence(), with_turbidity_map);
            // Checked first, since a binding that failed would make the comparisons below
            // misleading.
            EXPECT_EQ(std::string(), global_log_test::problems(textured_scene.log()));

            for (const Vector3f& d : { local_direction(0.0f, 0.0f), local_direction(45.0f, 100.0f), local_direction(80.0f, 300.0f) })
                EXPECT_FEQ_EPS(uniform_scene.radiance(d), textured_scene.radiance(d), 1.0e-4f);
        }
    }

    TEST_CASE(Evaluate_InRGBMode_IsFiniteAndNonNegative)
    {
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);

        // Extremes on purpose. Turbidity 5 becomes 12, past the end of the tables; a saturation of
        // 2.5 pushes components out of range; albedo 1 is the last table half; and a sun at 95
        // degrees is below the horizon.
        const ParamArray settings[] =
        {
            sky_params(89.0f, 0.0f, 5.0f),
            sky_params(10.0f, 45.0f, 0.0f).insert("saturation_multiplier", "2.5"),
            sky_params(70.0f, 300.0f, 3.0f).insert("ground_albedo", "1.0").insert("luminance_gamma", "1.3"),
            sky_params(95.0f, 0.0f, 2.0f)
        };

        for (const char* model : Skies)
        {
            for (const ParamArray& params : settings)
            {
                const EnvironmentScene scene(model, params);

                // Built anew for each scene, so the scenes see the same 2000 directions and a
                // failure can be repeated.
                Xoroshiro128plus rng;
                std::size_t bad = 0;
                for (std::size_t i = 0; i < 2000; ++i)
                {
                    Vector3f outgoing;
                    DynamicSpectrum31f value;
                    float probability;
                    scene.env_edf().sample(scene.shading_context(), Vector2f(rand_float2(rng), rand_float2(rng)), outgoing, value, probability);

                    for (std::size_t c = 0; c < 3; ++c)
                    {
                        // Both tests are needed: a value that is not a number is not less than 0,
                        // and a negative one may well be finite.
                        if (!std::isfinite(value[c]) || value[c] < 0.0f)
                            ++bad;
                    }
                }
                EXPECT_EQ(0, bad);
            }
        }
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_SkyRenders)
{
    using namespace sky_test;

    // A project file: a diffuse sphere in front of the camera under the sky of that
    // model, seen where the sphere does not hide it, with a sun bound to the sky.
    std::string sky_project(const char* model)
    {
        // The parts are tied by name: the environment, its shader and the sun light refer to
        // "sky", so renaming the EDF means changing them all. The sun takes its direction from the
        // sky but has a turbidity of its own.
        return
            project_file_test::make_project(
                "        <environment_edf name=\"sky\" model=\"" + std::string(model) + "\">\n"
                "            <parameter name=\"sun_theta\" value=\"50\" />\n"
                "            <parameter name=\"sun_phi\" value=\"60\" />\n"
                "            <parameter name=\"turbidity\" value=\"1.5\" />\n"
                "            <transform><rotation axis=\"0 1 0\" angle=\"30\" /></transform>\n"
                "        </environment_edf>\n"
                "        <environment_shader name=\"sky_shader\" model=\"edf_environment_shader\">\n"
                "            <parameter name=\"environment_edf\" value=\"sky\" />\n"
                "        </environment_shader>\n"
                "        <environment name=\"environment\" model=\"generic_environment\">\n"
                "            <parameter name=\"environment_edf\" value=\"sky\" />\n"
                "            <parameter name=\"environment_shader\" value=\"sky_shader\" />\n"
                "        </environment>\n"
                "        <assembly name=\"assembly\">\n"
                "            <bsdf name=\"diffuse\" model=\"lambertian_brdf\">\n"
                "                <parameter name=\"reflectance\" value=\"0.6\" />\n"
                "            </bsdf>\n"
                "            <surface_shader name=\"physical\" model=\"physical_surface_shader\" />\n"
                "            <material name=\"material\" model=\"generic_material\">\n"
                "                <parameter name=\"bsdf\" value=\"diffuse\" />\n"
                "                <parameter name=\"surface_shader\" value=\"physical\" />\n"
                "            </material>\n"
                "            <light name=\"sun\" model=\"sun_light\">\n"
                "                <parameter name=\"environment_edf\" value=\"sky\" />\n"
                "                <parameter name=\"turbidity\" value=\"2\" />\n"
                "            </light>\n"
                "            <object name=\"sphere\" model=\"sphere_object\" />\n"
                "            <object_instance name=\"sphere_inst\" object=\"sphere\">\n"
                "                <transform><translation value=\"0.6 -0.3 -4\" /></transform>\n"
                "                <assign_material slot=\"default\" side=\"front\" material=\"material\" />\n"
                "            </object_instance>\n"
                "        </assembly>\n"
                "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n");
    }

    TEST_CASE(Render_GivenSkyWithBoundSun_GivesFiniteNonNegativePixels)
    {
        for (const char* model : Skies)
        {
            project_file_test::Read read = project_file_test::write_and_read("test_skyrenders", std::string(model) + ".lanterrow", sky_project(model));
            // An assertion and not an expectation, because the pointer is dereferenced a few lines
            // below.
            ASSERT_TRUE(read.m_project.get() != nullptr);
            EXPECT_EQ(std::string(), read.problems());

            const SmallRender render(*read.m_project);
            // Stops the test here when the render fails, as the pixels would then mean nothing.
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_status);

            // The camera's missing parameters aside, nothing to report.
            const std::string problems = global_log_test::problems(render.m_log);
            // Searches for the two entity names instead of demanding an empty log, because the
            // camera's complaints are expected.
            EXPECT_EQ(std::string::npos, problems.find("sky"));
            EXPECT_EQ(std::string::npos, problems.find("sun"));

            const std::vector<Color4f>& pixels = render.m_pixels;
            ASSERT_EQ(16 * 8, pixels.size());

            // The upper half sees the sky; the lower half, below the horizon, only the
            // lit sphere.
            std::size_t bad = 0, lit_above = 0, lit_below = 0;
            // Pixels run row by row from the top, so the first 64 of the 128 are the upper half.
            for (std::size_t i = 0; i < pixels.size(); ++i)
            {
                const Color4f& p = pixels[i];
                for (std::size_t c = 0; c < 3; ++c)
                {
                    if (!std::isfinite(p[c]) || p[c] < 0.0f)
                        ++bad;
                }
                // The conditional yields one of the two counters itself, and the increment applies
                // to that one. Black pixels are counted in neither.
                if (p[0] + p[1] + p[2] > 0.0f)
                    ++(i < pixels.size() / 2 ? lit_above : lit_below);
            }

            EXPECT_EQ(0, bad);
            // All 64 upper pixels must be lit: a single black one would mean a hole in the sky or
            // a part of it lost to the transform.
            EXPECT_EQ(pixels.size() / 2, lit_above);
            // The first argument is the bound again, so this asks that 0 is less than lit_below.
            // One lit pixel is enough, as the sphere covers only part of the lower half.
            EXPECT_LT(lit_below, 0);
        }
    }
}
