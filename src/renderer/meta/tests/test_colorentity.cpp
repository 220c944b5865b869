/*
 * Checks how ColorEntityFactory::create turns a parameter array, with or without ready-made value
 * and alpha arrays, into a colour, and what it logs on the way. color_params builds the smallest
 * input, create_color runs the factory while the log is captured, and the test cases compare the
 * resulting text and the entity's getters with literals. Bad input is expected to give a usable
 * entity plus an error message, so the log matters as much as the values. The last case reads the
 * input metadata, which needs no entity.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/colorspace.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Color_ColorEntity)
{
    // What creating the colour from its parameters logs, and the colour.
    struct CreatedColor
    {
        // Holds the messages in the order they were emitted, one line each with its severity in
        // front. Tests that look at it compare the full text, so an additional, missing or
        // reordered message fails them.
        std::string                     log;
        // Owns the entity, so a reference taken from it is valid only while this object lives.
        auto_release_ptr<ColorEntity>   color;
    };

    // The factory runs inside the callback, so that its messages are captured, and the entity gets
    // out through the captured result. The name is fixed to "c", which one test reads back.
    CreatedColor create_color(const ParamArray& params)
    {
        CreatedColor result;
        result.log = global_log_test::logged([&]() { result.color = ColorEntityFactory::create("c", params); });
        return result;
    }

    // A null argument leaves its key out altogether, which is how the tests reach the messages
    // about a required parameter that is not found.
    ParamArray color_params(const char* color_space, const char* color)
    {
        ParamArray params;
        if (color_space != nullptr)
            params.insert("color_space", color_space);
        if (color != nullptr)
            params.insert("color", color);
        return params;
    }

    // Only the spectral rows expect a range on the entity. The others expect 0 0 even when a range
    // was supplied, as for linear_rgb with 380 780.
    TEST_CASE(Create_GivenColorSpaces_ReadsSpaceAndRangeWithTheirMessages)
    {
        struct Row
        {
            const char*     color_space;
            // Null leaves the parameter out.
            const char*     wavelength_range;
            ColorSpace      expected_color_space;
            Vector2f        expected_range;
            const char*     expected_log;
        };

        // Reversed ends, equal ends and a negative start are each replaced by the whole default:
        // -10 500 becomes 400 700, not 0 500. A rejected range is logged as parsed floats with six
        // decimals, while a missing one is logged with the default text 400 700.
        const Row rows[] =
        {
            { nullptr, nullptr, ColorSpaceSRGB, Vector2f(0.0f, 0.0f),
              "error: required parameter \"color_space\" not found; continuing using value \"srgb\".\n" },
            { "hsv", nullptr, ColorSpaceSRGB, Vector2f(0.0f, 0.0f),
              "error: invalid value \"hsv\" for parameter \"color_space\", using default value \"srgb\".\n" },
            { "linear_rgb", "380 780", ColorSpaceLinearRGB, Vector2f(0.0f, 0.0f), "" },
            { "ciexyz", nullptr, ColorSpaceCIEXYZ, Vector2f(0.0f, 0.0f), "" },
            { "spectral", "380 780", ColorSpaceSpectral, Vector2f(380.0f, 780.0f), "" },
            { "spectral", "700 400", ColorSpaceSpectral, Vector2f(400.0f, 700.0f),
              "error: invalid value \"700.000000 400.000000\" for parameter \"wavelength_range\", "
              "using default value \"400.000000 700.000000\".\n" },
            { "spectral", "-10 500", ColorSpaceSpectral, Vector2f(400.0f, 700.0f),
              "error: invalid value \"-10.000000 500.000000\" for parameter \"wavelength_range\", "
              "using default value \"400.000000 700.000000\".\n" },
            { "spectral", "500 500", ColorSpaceSpectral, Vector2f(400.0f, 700.0f),
              "error: invalid value \"500.000000 500.000000\" for parameter \"wavelength_range\", "
              "using default value \"400.000000 700.000000\".\n" },
            { "spectral", nullptr, ColorSpaceSpectral, Vector2f(400.0f, 700.0f),
              "error: required parameter \"wavelength_range\" not found; continuing using value \"400 700\".\n" },
        };

        for (const Row& row : rows)
        {
            // A single value fits every colour space in the table, so no message about the value
            // count gets mixed into the expected logs.
            ParamArray params = color_params(row.color_space, "0.5");
            if (row.wavelength_range != nullptr)
                params.insert("wavelength_range", row.wavelength_range);

            const CreatedColor created = create_color(params);

            EXPECT_EQ(row.expected_log, created.log);
            EXPECT_EQ(row.expected_color_space, created.color->get_color_space());
            EXPECT_EQ(row.expected_range, created.color->get_wavelength_range());

            // A range is kept in the parameters whatever the colour space.
            EXPECT_EQ(row.wavelength_range != nullptr, created.color->get_parameters().strings().exist("wavelength_range"));
        }
    }

    // The colour text is consumed: its numbers end up in get_values and the key disappears from
    // the parameters, while color_space and multiplier stay there.
    TEST_CASE(Create_GivenColorText_MovesValuesOutOfParameters)
    {
        ParamArray params = color_params("linear_rgb", "0.5 0.25 1.0");
        params.insert("multiplier", "2");

        const CreatedColor created = create_color(params);
        const ColorEntity& color = *created.color;

        EXPECT_EQ("", created.log);
        ASSERT_EQ(3, color.get_values().size());
        // Exact comparison works because 0.5, 0.25 and 1.0 have exact float representations.
        EXPECT_EQ(0.5f, color.get_values()[0]);
        EXPECT_EQ(0.25f, color.get_values()[1]);
        EXPECT_EQ(1.0f, color.get_values()[2]);
        // No alpha was given, so a single opaque value is filled in.
        ASSERT_EQ(1, color.get_alpha().size());
        EXPECT_EQ(1.0f, color.get_alpha()[0]);
        EXPECT_EQ(2.0f, color.get_multiplier());
        EXPECT_FALSE(color.get_parameters().strings().exist("color"));
        EXPECT_TRUE(color.get_parameters().strings().exist("color_space"));
        EXPECT_TRUE(color.get_parameters().strings().exist("multiplier"));
        EXPECT_EQ("c", std::string(color.get_name()));
        EXPECT_EQ(ColorEntity::get_class_uid(), color.get_class_uid());
    }

    // The alpha text is consumed in the same way as the colour text.
    TEST_CASE(Create_GivenAlphaText_ReadsAndRemovesIt)
    {
        ParamArray params = color_params("srgb", "0.5");
        params.insert("alpha", "0.25");

        const CreatedColor created = create_color(params);

        ASSERT_EQ(1, created.color->get_alpha().size());
        EXPECT_EQ(0.25f, created.color->get_alpha()[0]);
        EXPECT_FALSE(created.color->get_parameters().strings().exist("alpha"));
    }

    // Arrays passed to the factory win over the text in the parameters. The text deliberately
    // disagrees with them (colour 9, alpha 0.1), so a value read from the wrong source would show.
    TEST_CASE(Create_GivenValues_UsesThemAndAlphaOfOneUnlessGiven)
    {
        const float values[3] = { 0.1f, 0.2f, 0.3f };
        const float alpha[2] = { 0.5f, 0.75f };

        ParamArray params = color_params("linear_rgb", "9");
        params.insert("alpha", "0.1");

        // Passing values without alpha gives an alpha of 1, not the 0.1 from the parameters: the
        // text is not a fallback in this overload.
        auto_release_ptr<ColorEntity> with_values =
            ColorEntityFactory::create("c", params, FloatArray(3, values));
        auto_release_ptr<ColorEntity> with_alpha =
            ColorEntityFactory::create("c", params, FloatArray(3, values), FloatArray(2, alpha));

        EXPECT_TRUE(with_values->get_values() == FloatArray(3, values));
        ASSERT_EQ(1, with_values->get_alpha().size());
        EXPECT_EQ(1.0f, with_values->get_alpha()[0]);
        EXPECT_TRUE(with_alpha->get_alpha() == FloatArray(2, alpha));
        // The colour text is removed here too, although its value was not used.
        EXPECT_FALSE(with_values->get_parameters().strings().exist("color"));
    }

    // A wrong count is reported but not corrected. The RGB and XYZ spaces take 1 or 3 values,
    // while spectral takes any number from 1 up, such as the 31 in the table.
    TEST_CASE(Create_GivenValueCountsThatDoNotFit_LogsAndKeepsThem)
    {
        struct Row
        {
            const char*     color_space;
            const char*     color;
            const char*     expected_log;
        };

        const Row rows[] =
        {
            { "srgb", "0.1 0.2", "error: 1 or 3 values required for \"srgb\" color space, got 2.\n" },
            { "ciexyz", "1 2 3 4", "error: 1 or 3 values required for \"ciexyz\" color space, got 4.\n" },
            { "linear_rgb", "", "error: 1 or 3 values required for \"linear_rgb\" color space, got 0.\n" },
            { "spectral", "", "error: 1 or more values required for \"spectral\" color space, got 0.\n" },
            { "spectral", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31", "" },
            { "srgb", "1", "" },
        };

        for (const Row& row : rows)
        {
            ParamArray params = color_params(row.color_space, row.color);
            // Given for every row, because a spectral colour without a range would log a second
            // error and break the comparison.
            params.insert("wavelength_range", "400 700");

            const CreatedColor created = create_color(params);

            EXPECT_EQ(row.expected_log, created.log);
        }

        // The two values are still there after the error: they are neither cut to 1 nor padded to
        // 3.
        const CreatedColor two = create_color(color_params("srgb", "0.1 0.2"));
        EXPECT_EQ(2, two.color->get_values().size());
    }

    TEST_CASE(Create_GivenInvalidMultiplierOrMissingColor_UsesDefaults)
    {
        ParamArray params = color_params("srgb", nullptr);
        params.insert("multiplier", "bright");

        const CreatedColor created = create_color(params);

        // The order is part of the check: the multiplier is reported before the colour.
        EXPECT_EQ(
            "error: invalid value \"bright\" for parameter \"multiplier\"; continuing using value \"1\".\n"
            "error: required parameter \"color\" not found; continuing using value \"0\".\n",
            created.log);
        EXPECT_EQ(1.0f, created.color->get_multiplier());
        // The fallback for a missing colour is one value, 0, unlike the three zeros that the
        // metadata gives as the default.
        ASSERT_EQ(1, created.color->get_values().size());
        EXPECT_EQ(0.0f, created.color->get_values()[0]);
    }

    // The position of an entry matters, since the checks below address the metadata by index.
    TEST_CASE(GetInputMetadata_DescribesTheFiveParametersInOrder)
    {
        const DictionaryArray metadata = ColorEntityFactory::get_input_metadata();

        ASSERT_EQ(5, metadata.size());

        // Three parallel arrays: index i describes the same parameter in each, so an entry added
        // to one must be added to all of them.
        const char* names[5] = { "color_space", "wavelength_range", "color", "alpha", "multiplier" };
        const char* defaults[5] = { "srgb", "400.0 700.0", "0.0 0.0 0.0", "1.0", "1.0" };
        const char* uses[5] = { "required", "optional", "required", "optional", "optional" };

        for (std::size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(names[i], std::string(metadata[i].strings().get("name")));
            EXPECT_EQ(defaults[i], std::string(metadata[i].strings().get("default")));
            EXPECT_EQ(uses[i], std::string(metadata[i].strings().get("use")));
        }

        // The items map a display label to the value stored in the parameters, here "CIE XYZ" to
        // "ciexyz".
        EXPECT_EQ("ciexyz", std::string(metadata[0].dictionary("items").strings().get("CIE XYZ")));
        EXPECT_EQ("rebuild_form", std::string(metadata[0].strings().get("on_change")));
        // The range is shown only for the spectral space, the one space for which the entity reads
        // it.
        EXPECT_EQ("spectral", std::string(metadata[1].dictionary("visible_if").strings().get("color_space")));
        // The colour input refers to two other inputs by name, so renaming either of them must be
        // followed here.
        EXPECT_EQ("wavelength_range", std::string(metadata[2].strings().get("wavelength_range_widget")));
        EXPECT_EQ("color_space", std::string(metadata[2].strings().get("color_space_widget")));
        EXPECT_EQ("hard", std::string(metadata[3].dictionary("max").strings().get("type")));
        EXPECT_EQ("10.0", std::string(metadata[4].dictionary("max").strings().get("value")));
        EXPECT_EQ("soft", std::string(metadata[4].dictionary("max").strings().get("type")));
        EXPECT_EQ("Multiplier", std::string(metadata[4].strings().get("label")));
    }
}
