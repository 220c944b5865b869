/*
 * Checks how light carried by a path is sorted into the fields of ShadingComponents, and the
 * arithmetic on those fields. Path length and scattering mode choose the field, while the beauty
 * takes in everything. The weighted add, the product helpers and the mode that gathers beauty
 * alone are each compared with plain calculations, by exact equality. Spectra have a different
 * number of bands in RGB and spectral mode, so the tests that look at single bands set the mode
 * first and create their spectra afterwards.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Shading_ShadingComponents)
{
    // Beauty 1 + 2 + 4 + 8 + 16 = 31, each part one bit.
    DirectShadingComponents make_value()
    {
        // The beauty is set by hand and not summed from the parts, so it must be kept equal to
        // their sum. With one bit for each part, a sum that misses or repeats one cannot pass for
        // another.
        DirectShadingComponents value;
        value.m_diffuse.set(1.0f);
        value.m_glossy.set(2.0f);
        value.m_volume.set(4.0f);
        value.m_emission.set(8.0f);
        value.m_beauty.set(31.0f);
        return value;
    }

    // A weight of another value in each band, in the current spectrum mode.
    DynamicSpectrum31f make_weight()
    {
        // The first bands get about 0.1, 0.47 and 0.84, so using the wrong band's weight changes
        // the result. The loop follows the current mode, so a weight must not be made before the
        // mode is set.
        DynamicSpectrum31f weight;
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            weight[i] = 0.1f + 0.37f * static_cast<float>(i);
        return weight;
    }

    // The components as one number per field, in field order.
    struct Fields { float m_values[8]; };

    // Reads the first band only, which is enough where all bands are alike. The order here must
    // match the columns of the expected rows: beauty, direct diffuse, glossy and volume, emission,
    // then the three indirect fields.
    Fields fields_of(const ShadingComponents& c)
    {
        return Fields{ {
            c.m_beauty[0], c.m_direct_diffuse[0], c.m_direct_glossy[0], c.m_direct_volume[0],
            c.m_emission[0], c.m_indirect_diffuse[0], c.m_indirect_glossy[0], c.m_indirect_volume[0] } };
    }

    TEST_CASE(Add_FillsDirectPartsAtPathLengthOneAndTheIndirectOneOfTheModeElse)
    {
        // The mode is an int so that a row can also hold the plain number 3, which is cast when it
        // is used.
        struct Row { std::size_t m_path_length; int m_mode; Fields m_expected; };
        // At path length 1 the parts 1, 2, 4 and 8 go to their direct fields and the mode does not
        // matter. From length 2 on the whole beauty, 31, goes to the one indirect field of the
        // mode, and specular shares the glossy one. For None and for 3 only the beauty grows, so
        // the other fields need not add up to it.
        const Row rows[] =
        {
            { 1, ScatteringMode::Glossy,   { { 31, 1, 2, 4, 8, 0, 0, 0 } } },
            { 1, ScatteringMode::None,     { { 31, 1, 2, 4, 8, 0, 0, 0 } } },
            { 2, ScatteringMode::Diffuse,  { { 31, 0, 0, 0, 0, 31, 0, 0 } } },
            { 2, ScatteringMode::Specular, { { 31, 0, 0, 0, 0, 0, 31, 0 } } },
            { 3, ScatteringMode::Glossy,   { { 31, 0, 0, 0, 0, 0, 31, 0 } } },
            { 2, ScatteringMode::Volume,   { { 31, 0, 0, 0, 0, 0, 0, 31 } } },
            { 2, ScatteringMode::None,     { { 31, 0, 0, 0, 0, 0, 0, 0 } } },
            { 2, 3,                        { { 31, 0, 0, 0, 0, 0, 0, 0 } } }
        };

        for (const Row& row : rows)
        {
            ShadingComponents components;
            components.add(row.m_path_length, static_cast<ScatteringMode::Mode>(row.m_mode), make_value());
            EXPECT_ARRAY_EQ(row.m_expected.m_values, fields_of(components).m_values);

            ShadingComponents emission;
            // The same 31 is given as a single spectrum, with no parts to tell apart. From length
            // 2 on the outcome is that of add(), so the expected row is reused.
            emission.add_emission(row.m_path_length, static_cast<ScatteringMode::Mode>(row.m_mode), DynamicSpectrum31f(31.0f));
            Fields expected = row.m_expected;
            if (row.m_path_length == 1)
            {
                // All of it is emission.
                expected = Fields{ { 31, 0, 0, 0, 31, 0, 0, 0 } };
            }
            EXPECT_ARRAY_EQ(expected.m_values, fields_of(emission).m_values);
        }
    }

    // The weighted add gives the bits of adding the weighted value: the same product,
    // then the same sum, in every field and band.
    TEST_CASE(AddWithWeight_EqualsAddingTheValueTimesTheWeight)
    {
        struct Row { std::size_t m_path_length; ScatteringMode::Mode m_mode; };
        const Row rows[] =
        {
            { 1, ScatteringMode::Diffuse },
            { 2, ScatteringMode::Diffuse },
            { 3, ScatteringMode::Glossy },
            { 2, ScatteringMode::Volume },
            { 2, ScatteringMode::None }
        };

        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // Must come before the weight and the components are created, as their bands depend on
            // the mode.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            const DynamicSpectrum31f weight = make_weight();

            for (const Row& row : rows)
            {
                ShadingComponents weighted;
                // Starting from 0.3 instead of zero makes the final sum round, so a different way
                // of calculating it can show in the last bit.
                weighted.m_beauty.set(0.3f);
                ShadingComponents expected = weighted;

                weighted.add(row.m_path_length, row.m_mode, make_value(), weight);

                // This is the reference: multiply first, then add the finished product. The
                // comparison is exact, so a fused multiply and add, which rounds once instead of
                // twice, could fail it.
                DirectShadingComponents product = make_value();
                product *= weight;
                expected.add(row.m_path_length, row.m_mode, product);

                // Pointers to members let one loop cover all eight fields. A field added to the
                // struct has to be added here and in fields_of() by hand, or it goes unchecked.
                const DynamicSpectrum31f ShadingComponents::* fields[] =
                {
                    &ShadingComponents::m_beauty, &ShadingComponents::m_direct_diffuse,
                    &ShadingComponents::m_direct_glossy, &ShadingComponents::m_direct_volume,
                    &ShadingComponents::m_emission, &ShadingComponents::m_indirect_diffuse,
                    &ShadingComponents::m_indirect_glossy, &ShadingComponents::m_indirect_volume
                };

                for (const auto field : fields)
                {
                    for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                        EXPECT_EQ((expected.*field)[i], (weighted.*field)[i]);
                }
            }
        }
    }

    // Gathering the beauty alone gives the beauty the same bits and leaves the other
    // components zero, whatever the path length and mode.
    TEST_CASE(BeautyOnly_AddsTheSameBeautyAndNothingElse)
    {
        struct Row { std::size_t m_path_length; int m_mode; };
        const Row rows[] =
        {
            { 1, ScatteringMode::Diffuse },
            { 1, ScatteringMode::None },
            { 2, ScatteringMode::Diffuse },
            { 2, ScatteringMode::Specular },
            { 3, ScatteringMode::Glossy },
            { 2, ScatteringMode::Volume },
            { 2, 3 }
        };

        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            const DynamicSpectrum31f weight = make_weight();

            for (const Row& row : rows)
            {
                const ScatteringMode::Mode scattering_mode = static_cast<ScatteringMode::Mode>(row.m_mode);

                ShadingComponents all;
                // What is gathered is chosen on construction. The object above, made without an
                // argument, gathers all components.
                ShadingComponents beauty(ShadingComponents::BeautyOnly);
                EXPECT_EQ(ShadingComponents::AllComponents, all.get_contents());
                EXPECT_EQ(ShadingComponents::BeautyOnly, beauty.get_contents());

                // Both objects get the same three calls in the same order. Order matters for exact
                // equality, because sums of floats depend on it.
                for (ShadingComponents* c : { &all, &beauty })
                {
                    c->add(row.m_path_length, scattering_mode, make_value());
                    c->add(row.m_path_length, scattering_mode, make_value(), weight);
                    c->add_emission(row.m_path_length, scattering_mode, weight);
                }

                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                    EXPECT_EQ(all.m_beauty[i], beauty.m_beauty[i]);

                const Fields fields = fields_of(beauty);
                // Starts at 1 because field 0 is the beauty, the one field allowed to be nonzero.
                for (std::size_t f = 1; f < 8; ++f)
                    EXPECT_EQ(0.0f, fields.m_values[f]);
            }
        }
    }

    // The product of one spectrum by a weight goes into every target, in every band.
    TEST_CASE(ProductIntoTargets_StoresOrAddsTheSameProductInEach)
    {
        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            DynamicSpectrum31f b, weight;
            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                // The values differ from band to band: b runs 1, 2, 3 and the weight 0.5, 0.75, 1
                // in the first three.
                b[i] = 1.0f + static_cast<float>(i);
                weight[i] = 0.5f + 0.25f * static_cast<float>(i);
            }

            // Each target starts with a value of its own. The first helper must overwrite its
            // targets, so the negative numbers vanish; the second must add to them. In the second
            // band, b is 2 and the weight 0.75: both stored targets become 6, and the added ones 1
            // + 1.5 = 2.5 and 2 + 1.5 = 3.5.
            DynamicSpectrum31f stored_a(-1.0f), stored_c(-2.0f), added_a(1.0f), added_c(2.0f);
            shading_components_impl::multiply_into(b, 3.0f, stored_a, stored_c);
            shading_components_impl::add_product_into(b, weight, added_a, added_c);

            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                EXPECT_EQ(b[i] * 3.0f, stored_a[i]);
                EXPECT_EQ(b[i] * 3.0f, stored_c[i]);
                EXPECT_EQ(1.0f + b[i] * weight[i], added_a[i]);
                EXPECT_EQ(2.0f + b[i] * weight[i], added_c[i]);
            }
        }
    }

    TEST_CASE(Arithmetic_AppliesToEveryComponentInEveryBand)
    {
        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            const source_test::ScopedSpectrumMode scoped_mode(mode);
            // Checking the last band as well as the first shows up a loop that stops short of the
            // end.
            const std::size_t last = DynamicSpectrum31f::size() - 1;

            DirectShadingComponents value = make_value();
            value += make_value();
            value *= 0.5f;
            value /= 0.25f;
            // The beauty goes 31, 62, 31, 124 and the diffuse part 1, 2, 1, 4. These numbers are
            // exact in a float, so no tolerance is needed.
            EXPECT_EQ(124.0f, value.m_beauty[last]);
            EXPECT_EQ(4.0f, value.m_diffuse[last]);

            DynamicSpectrum31f weights(2.0f);
            // Only the last band differs, which shows that the weight is applied band by band:
            // glossy is 8 * 3 = 24 there, while volume in the first band is 16 * 2 = 32.
            weights[last] = 3.0f;
            value *= weights;
            EXPECT_EQ(24.0f, value.m_glossy[last]);
            EXPECT_EQ(32.0f, value.m_volume[0]);

            DirectShadingComponents sum;
            // The sum starts at zero and both calls add to it. For emission, 8, the first call
            // adds 16 in every band; the second adds 24 in the last band and 16 in the first,
            // giving 40 and 32.
            madd(sum, make_value(), 2.0f);
            madd(sum, make_value(), weights);
            EXPECT_EQ(40.0f, sum.m_emission[last]);
            EXPECT_EQ(32.0f, sum.m_emission[0]);

            sum.set(0.0f);
            EXPECT_EQ(0.0f, sum.m_beauty[last]);
            EXPECT_EQ(0.0f, sum.m_emission[0]);

            ShadingComponents components;
            // At path length 2 a diffuse add puts 31 in the beauty and in the indirect diffuse
            // field. Times 4 and divided by 2, both become 62.
            components.add(2, ScatteringMode::Diffuse, make_value());
            components *= 4.0f;
            components /= 2.0f;
            EXPECT_EQ(62.0f, components.m_beauty[last]);
            EXPECT_EQ(62.0f, components.m_indirect_diffuse[last]);
        }
    }
}
