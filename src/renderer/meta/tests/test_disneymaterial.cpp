/*
 * Exercises layered Disney materials from single expressions up to whole renders. The shared
 * helpers build a layer dictionary over the defaults, write small uniform images and set up a
 * triangle scene whose material has been begun for a frame. The first suite blends one layer at a
 * time over known running values and checks the result or the logged error. The second covers the
 * material that owns the layers: naming, ordering, per-thread copies, asset paths and project
 * files. The last goes through the layered BRDF and the renderer, where a failing expression has
 * to end the render.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdfchecktestutils.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/disneybrdf.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace test_disneymaterial
{
    // Relative to the working directory. The search path test spells the same directory in two
    // parts, a root and an explicit path, so a change here has to be made there too.
    const char* const OutputDirectory = "unit tests/outputs/test_disneymaterial";

    // A layer of the default values over which the given expressions are written.
    Dictionary layer_values(const char* number, std::initializer_list<std::pair<const char*, const char*>> expressions)
    {
        // Starting from the defaults gives the layer a value for the parameters a test does not
        // mention. The defaults hold no layer_number, and a layer cannot be constructed without
        // one, so it is passed separately.
        Dictionary values = DisneyMaterialLayer::get_default_values();
        values.insert("layer_number", number);
        for (const auto& e : expressions)
            values.insert(e.first, e.second);
        return values;
    }

    // A 2 x 2 image of one colour in the outputs; its path.
    std::string write_image(const char* filename, const float value, const OIIO::TypeDesc format)
    {
        // Does nothing when the directory is already there, so each test can write its images
        // without depending on another test having run first.
        boost::filesystem::create_directories(OutputDirectory);
        const std::string path = std::string(OutputDirectory) + "/" + filename;

        // Four pixels of three channels, all equal. A lookup anywhere in the image gives the same
        // colour, so the tests depend on how a value is read and not on where.
        const float pixels[2 * 2 * 3] = { value, value, value, value, value, value, value, value, value, value, value, value };
        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
        output->open(path, OIIO::ImageSpec(2, 2, 3, format));
        // The pixels are handed over as floats and converted to the format of the file: 0.4 is
        // stored as 102 in an 8-bit file, since 0.4 * 255 = 102, and reads back as 102 / 255.
        output->write_image(OIIO::TypeDesc::FLOAT, pixels);
        output->close();

        return path;
    }

    // A triangle scene whose material is a Disney material of the given layers, begun.
    struct DisneyScene
    {
        shading_test::TriangleScene m_scene;
        // Not owned: the assembly inside m_scene holds the material, so the pointer is good for as
        // long as m_scene is.
        DisneyMaterial*             m_material;
        // What was logged while the scene was being prepared, the beginning of the material
        // included.
        std::string                 m_log;

        // The order matters: layers are added first, then the material goes into the assembly,
        // then the scene is prepared. Preparation turns the layer dictionaries into evaluable
        // layers, so a layer added after it would not take part.
        explicit DisneyScene(const std::vector<Dictionary>& layers)
        {
            auto_release_ptr<Material> material =
                DisneyMaterialFactory().create("material", ParamArray().insert("surface_shader", ""));
            // Taken before the insertion below, which moves ownership out of the local pointer.
            m_material = static_cast<DisneyMaterial*>(material.get());

            for (const Dictionary& layer : layers)
                m_material->add_layer(layer);

            m_scene.m_assembly->materials().insert(material);
            m_log = global_log_test::logged([&]() { m_scene.prepare(); });
        }

        // Reads the render data of the material, which is there once the constructor has prepared
        // the scene.
        const BSDF& bsdf() const
        {
            return *m_material->get_render_data().m_bsdf;
        }

        // The inputs of the layered BRDF at (u, v) of the triangle.
        const DisneyBRDFInputValues& inputs(const float u = 0.25f, const float v = 0.5f)
        {
            // The hit is kept in a member rather than a local so that it outlives this call along
            // with the returned reference. Another call overwrites it, so take what is needed from
            // one set of inputs, or copy it, before asking for the next.
            m_hit = m_scene.make_hit(u, v);
            return *static_cast<const DisneyBRDFInputValues*>(bsdf().evaluate_inputs(m_scene.services().get(), m_hit));
        }

      private:
        ShadingPoint m_hit;
    };

    // Blends one layer over the running values at a hit of (u, v); false and the error
    // logged when it fails.
    struct LayerBlend
    {
        DisneyBRDFInputValues   m_values;
        // Kept beside m_values because evaluate_expressions() blends the base colour through an
        // argument of its own. It is still as the expressions gave it here; the conversion to
        // linear happens later, in the inputs of the BRDF.
        Color3f                 m_base_color;
        bool                    m_ok;
        // Everything logged by preparation and evaluation together, whereas m_error is the text
        // the layer itself keeps about a failed evaluation.
        std::string             m_log;
        std::string             m_error;
    };
}

TEST_SUITE(Renderer_Modeling_Material_DisneyMaterialLayer)
{
    using namespace test_disneymaterial;

    // Runs a layer alone, without a material: the running values stand for what the layers below
    // would have left. Only roughness, specular and anisotropic start at the running value; the
    // other parameters start at zero. The hit is fixed at u = 0.25, v = 0.5, which is what $u and
    // $v give in the expressions.
    LayerBlend blend(
        const Dictionary&           values,
        const Color3f&              base_color = Color3f(0.0f, 0.0f, 1.0f),
        const float                 running = 0.5f,
        const SearchPaths*          search_paths = nullptr)
    {
        shading_test::TriangleScene scene;
        scene.prepare();
        const ShadingPoint hit = scene.make_hit(0.25f, 0.5f);

        LayerBlend result;
        // Clears every field, so that those not set below have a known value when the layer blends
        // over them.
        std::memset(static_cast<void*>(&result.m_values), 0, sizeof(result.m_values));
        result.m_values.m_roughness = running;
        result.m_values.m_specular = running;
        result.m_values.m_anisotropic = running;
        result.m_base_color = base_color;
        result.m_ok = false;

        DisneyMaterialLayer layer("layer", values);
        result.m_log = global_log_test::logged([&]()
        {
            // Evaluation is skipped when preparation fails, so an invalid expression logs its
            // preparation error and nothing from an evaluation.
            result.m_ok =
                layer.prepare_expressions(search_paths) &&
                layer.evaluate_expressions(
                    hit, scene.services().get().get_oiio_texture_system(), result.m_base_color, result.m_values);
        });
        result.m_error = layer.get_evaluation_error();

        return result;
    }

    // Each parameter becomes mask * value + (1 - mask) * running. With mask 0.25, roughness 1 over
    // 0.5 gives 0.25 + 0.375 = 0.625, and specular, whose default is 0, gives 0.75 * 0.5 = 0.375.
    // The running base colour is blue, so red at the same mask gives (0.25, 0, 0.75).
    TEST_CASE(EvaluateExpressions_BlendsByTheMaskAndClampsEachParameter)
    {
        struct Row
        {
            const char* m_name;
            Dictionary  m_values;
            Color3f     m_base_color;
            float       m_roughness;
            float       m_specular;
            float       m_anisotropic;
        };

        // In the third row mask 3 acts as 1, so the running values vanish and the default base
        // colour 0.9 remains. Roughness 0 is raised to 0.001 and anisotropic -2 to -1, while
        // specular 3 passes unchanged: the limits differ by parameter. In the last row roughness
        // is 0.5 * 2 - 0.5 = 0.5.
        const Row rows[] =
        {
            { "mask 0", layer_values("0", { { "mask", "0" }, { "base_color", "[1, 1, 1]" }, { "roughness", "1" } }),
              Color3f(0.0f, 0.0f, 1.0f), 0.5f, 0.5f, 0.5f },
            { "mask 0.25", layer_values("0", { { "mask", "0.25" }, { "base_color", "[1, 0, 0]" }, { "roughness", "1" } }),
              Color3f(0.25f, 0.0f, 0.75f), 0.625f, 0.375f, 0.375f },
            { "mask clamped above 1", layer_values("0", { { "mask", "3" }, { "roughness", "0" }, { "specular", "3" }, { "anisotropic", "-2" } }),
              Color3f(0.9f), 0.001f, 3.0f, -1.0f },
            { "coordinates", layer_values("0", { { "base_color", "[$u, $v, $u + $v]" }, { "roughness", "$v * 2 - 0.5" } }),
              Color3f(0.25f, 0.5f, 0.75f), 0.5f, 0.0f, 0.0f }
        };

        for (const Row& row : rows)
        {
            const LayerBlend result = blend(row.m_values);
            // The blended values mean something only when both steps succeeded, so this comes
            // before the comparisons.
            ASSERT_TRUE(result.m_ok);

            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_FEQ_EPS(row.m_base_color[i], result.m_base_color[i], 1.0e-5f);

            EXPECT_FEQ_EPS(row.m_roughness, result.m_values.m_roughness, 1.0e-5f);
            EXPECT_FEQ_EPS(row.m_specular, result.m_values.m_specular, 1.0e-5f);
            EXPECT_FEQ_EPS(row.m_anisotropic, result.m_values.m_anisotropic, 1.0e-5f);
        }
    }

    // Faults in the syntax, the variables, the functions and the arguments of texture() are all
    // found before a hit is evaluated. The message names the parameter, which is what lets a user
    // find the expression at fault among those of a layer.
    TEST_CASE(PrepareExpressions_GivenAnInvalidExpression_LogsItsErrorAfterThePrefix)
    {
        struct Row { const char* m_parameter; const char* m_expression; const char* m_message; };
        const Row rows[] =
        {
            // Variables match by their whole name.
            { "roughness", "$value", "No variable named 'value'" },
            { "roughness", "$uv * 2", "No variable named 'uv'" },
            { "specular", "$w", "No variable named 'w'" },
            { "base_color", "texture(\"wood.png\", $u)", "3 arguments expected." },
            { "base_color", "texture(\"\", $u, $v)", "Path to texture file is empty." },
            { "base_color", "texture(1, $u, $v)", "First argument must be a texture file path." },
            { "metallic", "noise_of_nothing(1)", "Function noise_of_nothing has no definition" },
            { "sheen", "1 +* 2", "Syntax error" }
        };

        for (const Row& row : rows)
        {
            const LayerBlend result = blend(layer_values("0", { { row.m_parameter, row.m_expression } }));
            EXPECT_FALSE(result.m_ok);

            const std::string prefix = std::string("expression error for \"") + row.m_parameter + "\" parameter: ";
            // One line means that the error is reported once, and that no second message follows
            // from going on with the broken expression.
            EXPECT_EQ(1, std::count(result.m_log.begin(), result.m_log.end(), '\n'));
            EXPECT_TRUE(result.m_log.find("error: " + prefix + row.m_message) != std::string::npos);
        }
    }

    // A call of texture() with plain coordinates can be looked up directly; arithmetic on a
    // coordinate or on the result goes through the expression evaluator. Both ways have to give
    // the same colour for the same file, so most files here appear in both forms.
    TEST_CASE(Texture_IsLookedUpDirectlyOrThroughTheEvaluatorAndEXRFilesAreReadAsSRGB)
    {
        const std::string png = write_image("grey.png", 0.4f, OIIO::TypeDesc::UINT8);
        const std::string exr = write_image("grey.exr", 0.25f, OIIO::TypeDesc::FLOAT);
        // 0.4 as an 8-bit file holds it. The value comes back as stored, without a conversion,
        // since expressions work on sRGB values.
        const float png_value = 102.0f / 255.0f;
        // The EXR file holds linear 0.25, which an expression sees as sRGB, about 0.537. The BRDF
        // inputs turn the blended colour back to linear, so leaving this step out would darken EXR
        // textures.
        const float exr_value = linear_rgb_to_srgb(0.25f);

        // A file name with a quote and a backslash, written as an escaped literal.
        write_image("grey \"quoted\" \\.png", 0.4f, OIIO::TypeDesc::UINT8);
        // After the C++ escapes the expression contains \"quoted\" and \\, which its own parser
        // reduces to the quotes and the single backslash of the file name written above. Both ways
        // of looking up have to undo the same escapes.
        const std::string odd_literal = std::string(OutputDirectory) + "/grey \\\"quoted\\\" \\\\.png";

        struct Row { std::string m_expression; float m_expected; float m_eps; };
        // The fourth row has spaces around its tokens and one inside the quotes before the path,
        // and the file must still be found. In the sixth row the doubled result stays close to
        // 0.8, below 1.
        const Row rows[] =
        {
            { "texture(\"" + odd_literal + "\", $u, $v)", png_value, 1.0e-5f },
            { "texture(\"" + odd_literal + "\", $u * 0.5, $v)", png_value, 1.0e-5f },
            { "texture(\"" + png + "\", $u, $v)", png_value, 1.0e-5f },
            { "  texture ( \" " + png + "\" , $u ,  $v )  ", png_value, 1.0e-5f },
            { "texture(\"" + png + "\", $v, $u)", png_value, 1.0e-5f },
            { "texture(\"" + png + "\", $u * 0.5, $v) * 2", 2.0f * png_value, 1.0e-5f },
            { "texture(\"" + exr + "\", $u, $v)", exr_value, 2.0e-4f },
            { "texture(\"" + exr + "\", $u * 0.5, $v)", exr_value, 1.0e-5f }
        };

        for (const Row& row : rows)
        {
            const LayerBlend result = blend(layer_values("0", { { "base_color", row.m_expression.c_str() } }));
            // The mask is 1 by default, so the blue running colour is fully replaced and the
            // result is the texture value alone.
            ASSERT_TRUE(result.m_ok);

            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_FEQ_EPS(row.m_expected, result.m_base_color[i], row.m_eps);
        }
    }

    // Covers both ways of looking up, as each has to resolve the name through the search paths.
    // The root joined with the explicit path is the directory that write_image() fills.
    TEST_CASE(Texture_GivenARelativePath_IsLookedUpInTheSearchPaths)
    {
        write_image("grey.png", 0.4f, OIIO::TypeDesc::UINT8);
        SearchPaths search_paths;
        search_paths.set_root_path("unit tests/outputs");
        search_paths.push_back_explicit_path("test_disneymaterial");

        for (const char* expression : { "texture(\"grey.png\", $u, $v)", "texture(\"grey.png\", $u * 0.5, $v)" })
        {
            // A black running colour makes sure that the value found can only come from the
            // texture.
            const LayerBlend found = blend(layer_values("0", { { "base_color", expression } }), Color3f(0.0f), 0.5f, &search_paths);
            ASSERT_TRUE(found.m_ok);
            EXPECT_FEQ_EPS(102.0f / 255.0f, found.m_base_color[0], 1.0e-5f);

            // Without search paths the name is taken as it is, from the working directory.
            EXPECT_FALSE(blend(layer_values("0", { { "base_color", expression } })).m_ok);
        }
    }

    // A missing file is not an invalid expression: it comes to light when the lookup is made. The
    // library's error goes to the log, and the layer keeps a text naming the parameter and the
    // layer, which the render test below finds again in the log of a failed frame.
    TEST_CASE(Texture_GivenAMissingFile_FailsWithTheOIIOError)
    {
        for (const char* expression :
                { "texture(\"missing.png\", $u, $v)", "texture(\"missing.png\", $u * 0.5, $v)" })
        {
            const LayerBlend result = blend(layer_values("0", { { "base_color", expression } }));

            EXPECT_FALSE(result.m_ok);
            EXPECT_TRUE(result.m_log.find("error: oiio: ") != std::string::npos);
            // Compared with position 0: the text has to begin this way, as the renderer puts the
            // path of the material in front of it.
            EXPECT_TRUE(result.m_error.find("the \"base_color\" parameter of layer \"layer\" failed: ") == 0);
            EXPECT_TRUE(result.m_error.find("missing.png") != std::string::npos);
        }
    }

    // A lookup reads the files that the other readers of images read, which are those that
    // a save takes as images (is_image_file()): a file of a format that OpenImageIO reads
    // and the renderer does not, or an image under a name that gives no format the renderer
    // reads, fails the expression naming the file, looked up directly or by the evaluator.
    TEST_CASE(Texture_ReadsOnlyWhatTheOtherImageReadersRead)
    {
        const std::string png = write_image("read.png", 0.4f, OIIO::TypeDesc::UINT8);
        const std::string sgi = write_image("read.sgi", 0.4f, OIIO::TypeDesc::UINT8);
        const std::string iff = write_image("read.iff", 0.4f, OIIO::TypeDesc::UINT8);
        const std::string unnamed = std::string(OutputDirectory) + "/read";
        const std::string odd = std::string(OutputDirectory) + "/read.texture";
        // The same PNG bytes under a name without an extension and under an unknown one, so that
        // only the name can make the difference. Overwriting lets the test run again over the
        // outputs of an earlier run.
        for (const std::string& copy : { unnamed, odd })
            boost::filesystem::copy_file(png, copy, boost::filesystem::copy_option::overwrite_if_exists);

        struct Row { std::string m_path; bool m_read; };
        const Row rows[] = { { png, true }, { sgi, false }, { iff, false }, { unnamed, false }, { odd, false } };

        for (const Row& row : rows)
        {
            // Ties the table to is_image_file(): if the set of accepted formats changes, this
            // fails first and shows that the rows have to change, not the lookup.
            EXPECT_EQ(row.m_read, is_image_file(row.m_path, row.m_path));

            for (const std::string& expression :
                    { "texture(\"" + row.m_path + "\", $u, $v)", "texture(\"" + row.m_path + "\", $u * 0.5, $v)" })
            {
                const LayerBlend result = blend(layer_values("0", { { "base_color", expression.c_str() } }));
                // The path stands on both sides so that a failed comparison shows which file it
                // was about.
                EXPECT_EQ(row.m_path + (row.m_read ? ": read" : ": refused"), row.m_path + (result.m_ok ? ": read" : ": refused"));
                // The refusal names the file by its absolute path, although the expression gives a
                // relative one.
                if (!row.m_read)
                    EXPECT_TRUE(result.m_log.find("(file \"" + boost::filesystem::absolute(row.m_path).string() + "\")") != std::string::npos);
            }
        }
    }

    // Checks an expression on its own, without a layer or a scene, and gives the bare message
    // without the parameter prefix that preparation adds. A valid expression gives no message. The
    // texture in the first line is never written by these tests: the check judges the expression,
    // not the presence of the file.
    TEST_CASE(CheckExpression_ReportsWhatPreparationReports)
    {
        EXPECT_EQ(std::string(), DisneyMaterialLayer::check_expression("texture(\"wood.png\", $u, $v) * $v"));
        EXPECT_EQ(std::string(), DisneyMaterialLayer::check_expression("0.5"));
        EXPECT_EQ(std::string("No variable named 'w'"), DisneyMaterialLayer::check_expression("$w"));
        EXPECT_EQ(std::string("3 arguments expected."), DisneyMaterialLayer::check_expression("texture(\"a.png\", $u)"));
        EXPECT_TRUE(DisneyMaterialLayer::check_expression("1 +* 2").find("Syntax error") == 0);
    }

    // The layer number is read on construction, so a layer that exists has a number to be sorted
    // by. The defaults leave it out, which gives the first exception; text that is not a number
    // gives the second.
    TEST_CASE(Construction_GivenMissingOrInvalidValues_Throws)
    {
        Dictionary values = DisneyMaterialLayer::get_default_values();
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, DisneyMaterialLayer("layer", values));

        values.insert("layer_number", "first");
        EXPECT_EXCEPTION(ExceptionStringConversionError, DisneyMaterialLayer("layer", values));
    }

    TEST_CASE(Metadata_ListsTheValuesWithTheirDefaults)
    {
        const DictionaryArray metadata = DisneyMaterialLayer::get_input_metadata();
        // Has to hold before the entries are read by index below. The checks rely on the order of
        // the list, so an entry added in front of these shifts them.
        ASSERT_EQ(13, metadata.size());
        EXPECT_EQ(std::string("layer_name"), metadata[0].strings().get("name"));
        EXPECT_FALSE(metadata[1].dictionaries().exist("entity_types"));
        // Of the entries looked at here, the third accepts a colour and the fourth has entity
        // types without one; the second offers no entity to choose at all.
        EXPECT_EQ(std::string("Colors"), metadata[2].dictionaries().get("entity_types").strings().get("color"));
        EXPECT_FALSE(metadata[3].dictionaries().get("entity_types").strings().exist("color"));

        const Dictionary defaults = DisneyMaterialLayer::get_default_values();
        // These strings are what layer_values() starts from, and several expected results in this
        // document follow from them, such as the base colour 0.9, the roughness 0.1 and the mask
        // 1.
        EXPECT_EQ(12, defaults.strings().size());
        EXPECT_EQ(std::string("[0.9, 0.9, 0.9]"), defaults.strings().get("base_color"));
        EXPECT_EQ(std::string("1.0"), defaults.strings().get("mask"));
        EXPECT_EQ(std::string("0.1"), defaults.strings().get("roughness"));
        EXPECT_EQ(std::string("1.0"), defaults.strings().get("clearcoat_gloss"));
    }
}

TEST_SUITE(Renderer_Modeling_Material_DisneyMaterial)
{
    using namespace test_disneymaterial;

    // Ownership goes to the caller's pointer and the returned one only borrows. It stays usable
    // after the owner is handed to an assembly, for as long as the assembly keeps the material.
    DisneyMaterial* create(auto_release_ptr<Material>& owner)
    {
        owner = DisneyMaterialFactory().create("material", ParamArray());
        return static_cast<DisneyMaterial*>(owner.get());
    }

    // What a layer already gives is kept, and what it lacks is filled in. The numbers run 0, 7, 8,
    // 9: a new layer goes one above the highest, so it lands on top of the others.
    TEST_CASE(AddLayer_NamesAndNumbersEachNewLayerAboveTheExistingOnes)
    {
        auto_release_ptr<Material> owner;
        DisneyMaterial* material = create(owner);

        material->add_new_default_layer();
        // A reference to the live parameters, so the layers added further down show up in it too.
        const DictionaryDictionary& layers = material->get_parameters().dictionaries();
        ASSERT_TRUE(layers.exist("layer1"));

        Dictionary expected = DisneyMaterialLayer::get_default_values();
        expected.insert("layer_name", "layer1").insert("layer_number", "0");
        EXPECT_TRUE(expected.strings() == layers.get("layer1").strings());

        material->add_layer(Dictionary().insert("layer_number", "7"));
        material->add_new_default_layer();
        material->add_layer(Dictionary().insert("layer_name", "named"));

        EXPECT_EQ(std::string("7"), layers.get("layer2").strings().get("layer_number"));
        EXPECT_EQ(std::string("8"), layers.get("layer3").strings().get("layer_number"));
        EXPECT_EQ(std::string("9"), layers.get("named").strings().get("layer_number"));
        EXPECT_EQ(4, layers.size());
    }

    // Blending starts from the lowest number, and negative numbers are allowed. The two layers
    // numbered 1 are given as z, then b, and come out as b, then z, so the result does not depend
    // on the order in which they were added.
    TEST_CASE(FrameBegin_OrdersTheLayersByNumberThenByName)
    {
        DisneyScene scene(
        {
            layer_values("2", { { "layer_name", "a" }, { "roughness", "0.2" } }),
            layer_values("1", { { "layer_name", "z" }, { "roughness", "0.1" } }),
            layer_values("1", { { "layer_name", "b" }, { "roughness", "0.1" } }),
            layer_values("-3", { { "layer_name", "c" }, { "roughness", "0.3" } })
        });

        ASSERT_EQ(4, scene.m_material->get_layer_count());

        const char* const expected[] = { "c", "b", "z", "a" };
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(std::string(expected[i]), scene.m_material->get_layer(i).get_layer_name());
            // The copy made for another thread has to keep the same order, or threads would blend
            // the layers differently.
            EXPECT_EQ(std::string(expected[i]), scene.m_material->get_layer(i, 3).get_layer_name());
        }

        // The top layer, of mask 1, decides.
        EXPECT_FEQ(0.2f, scene.inputs().m_roughness);
    }

    TEST_CASE(FrameBegin_GivenAFaultyLayer_FailsWithItsError)
    {
        struct Row { Dictionary m_layer; std::string m_log_start; };

        Dictionary without_number = DisneyMaterialLayer::get_default_values();
        without_number.insert("layer_name", "layer");

        // The material is in no assembly and no parent is passed below, so its path is just its
        // own name.
        const std::string context = "error: while preparing material \"/material\" for rendering a frame: ";
        // The first two layers fail while being constructed and are reported with the context of
        // the material. The third is constructed, but its expression does not parse, and that is
        // logged under the prefix of expression errors instead. For the second row only the
        // context is compared.
        const Row rows[] =
        {
            { without_number, context + "dictionary key not found: layer_number.\n" },
            { layer_values("1.5x", {}), context },
            { layer_values("0", { { "base_color", "[1, 2" } }), "error: expression error for \"base_color\" parameter: " }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Material> owner;
            DisneyMaterial* material = create(owner);
            // Written straight into the parameters because add_layer() would supply the missing
            // number and hide the first fault.
            material->get_parameters().dictionaries().insert("layer", row.m_layer);

            auto_release_ptr<Project> project(ProjectFactory::create("project"));
            OnFrameBeginRecorder recorder;
            bool begun = true;
            const std::string log = global_log_test::logged([&]() { begun = material->on_frame_begin(*project, nullptr, recorder); });
            // Called although the beginning failed, so that whatever was recorded up to the
            // failure is ended before the project goes away.
            recorder.on_frame_end(*project);

            EXPECT_FALSE(begun);
            EXPECT_EQ(row.m_log_start, log.substr(0, row.m_log_start.size()));
            EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n'));
            // A failed beginning leaves no layers behind, not even those made before the fault was
            // found.
            EXPECT_EQ(0, material->get_layer_count());
        }
    }

    // Threads must not share the evaluation state of an expression, so each index leads to a layer
    // object of its own, already prepared. The indices reach well past 255 to show that they are
    // not bounded by a small number of threads.
    TEST_CASE(GetLayer_GivesEveryThreadItsOwnPreparedCopyWhateverItsIndex)
    {
        DisneyScene scene({ layer_values("0", { { "roughness", "$u" } }) });
        ASSERT_EQ(1, scene.m_material->get_layer_count());

        const ShadingPoint hit = scene.m_scene.make_hit(0.75f, 0.25f);
        const OIIOTextureSystem& texture_system = scene.m_scene.services().get().get_oiio_texture_system();

        std::vector<const DisneyMaterialLayer*> seen;

        for (const std::size_t thread : { std::size_t(0), std::size_t(255), std::size_t(256), std::size_t(1000), std::size_t(0) })
        {
            const DisneyMaterialLayer& layer = scene.m_material->get_layer(0, thread);

            DisneyBRDFInputValues values;
            std::memset(static_cast<void*>(&values), 0, sizeof(values));
            Color3f base_color(0.0f);
            // Evaluated without a call to prepare_expressions() here: the copies have to come
            // prepared. Roughness is $u, so the hit at u = 0.75 gives 0.75.
            ASSERT_TRUE(layer.evaluate_expressions(hit, texture_system, base_color, values));
            EXPECT_FEQ(0.75f, values.m_roughness);

            seen.push_back(&layer);
        }

        // Thread 0 was asked for first and last and gets the same object both times, so a copy is
        // kept for its thread and not made anew on each call.
        EXPECT_TRUE(seen[0] == seen[4]);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(seen[i] != seen[0] && seen[i] != seen[i - 1]);
    }

    // Paths are found inside larger expressions, here one with an index and one with a factor. An
    // update replaces only the paths in its mapping and leaves the rest of the text alone: b.exr
    // is not in the mapping, so the roughness expression stays as it was.
    TEST_CASE(AssetPaths_AreThoseOfTheTextureCalls)
    {
        auto_release_ptr<Material> owner;
        DisneyMaterial* material = create(owner);
        material->add_layer(
            layer_values("0", { { "roughness", "texture(\"b.exr\", $u, $v)[0]" }, { "base_color", "texture(\"a.png\", $u, $v) * 0.5" } }));

        StringArray paths;
        material->collect_asset_paths(paths);
        // The paths come back as a.png, then b.exr, although the layer was given its roughness
        // expression first.
        ASSERT_EQ(2, paths.size());
        EXPECT_EQ(std::string("a.png"), paths[0]);
        EXPECT_EQ(std::string("b.exr"), paths[1]);

        material->update_asset_paths(StringDictionary().insert("a.png", "tex/a.png"));
        const StringDictionary& layer = material->get_parameters().dictionaries().get("layer1").strings();
        EXPECT_EQ(std::string("texture(\"tex/a.png\", $u, $v) * 0.5"), layer.get("base_color"));
        EXPECT_EQ(std::string("texture(\"b.exr\", $u, $v)[0]"), layer.get("roughness"));
    }

    // The layers exist only as parameters of the material, so the file has to carry each string
    // unchanged. The expressions hold quotes, dollar signs and a comparison sign, which would show
    // any loss in escaping.
    TEST_CASE(ProjectFile_RoundTripsTheLayers)
    {
        boost::filesystem::create_directories(OutputDirectory);
        const std::string path = std::string(OutputDirectory) + "/project.lanterrow";

        auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
        Assembly* assembly = project->get_scene()->assemblies().get_by_name("assembly");

        auto_release_ptr<Material> owner;
        DisneyMaterial* material = create(owner);
        material->add_new_default_layer();
        material->add_layer(layer_values("3", { { "layer_name", "top" }, { "mask", "$u > 0.5" }, { "base_color", "texture(\"a.png\", $u, $v)" } }));
        // A copy, taken before the material is handed over, so that the comparison does not depend
        // on what writing does to the project.
        const ParamArray written = material->get_parameters();
        assembly->materials().insert(owner);

        // With this option the writer leaves asset files alone, so a.png in the expression need
        // not exist and its path is kept as given.
        ASSERT_TRUE(ProjectFileWriter::write(*project, path.c_str(), ProjectFileWriter::OmitHandlingAssetFiles));

        const project_file_test::Read read(path, ProjectFileReader::Defaults);
        // When reading fails, the comparison is with the log of the reader, so the failure report
        // shows why. It comes before the project is used below.
        ASSERT_EQ(std::string(), read.m_project.get() != nullptr ? std::string() : read.m_log);

        const Material* reread =
            read.m_project->get_scene()->assemblies().get_by_name("assembly")->materials().get_by_name("material");
        ASSERT_TRUE(reread != nullptr);
        EXPECT_EQ(std::string("disney_material"), reread->get_model());
        const DictionaryDictionary& reread_layers = reread->get_parameters().dictionaries();
        // Equal sizes, together with each written key being found below, mean that no layer was
        // lost or added.
        EXPECT_EQ(written.dictionaries().size(), reread_layers.size());
        for (const auto& layer : written.dictionaries())
        {
            ASSERT_TRUE(reread_layers.exist(layer.key()));
            EXPECT_TRUE(layer.value().strings() == reread_layers.get(layer.key()).strings());
        }
    }

    TEST_CASE(Factory_DescribesTheModel)
    {
        const MaterialFactoryRegistrar registrar{SearchPaths()};
        const IMaterialFactory* factory = registrar.lookup("disney_material");
        // Guards the calls through the pointer below.
        ASSERT_TRUE(factory != nullptr);
        EXPECT_EQ(std::string("Disney Material"), factory->get_model_metadata().strings().get("label"));

        const DictionaryArray metadata = factory->get_input_metadata();
        EXPECT_EQ(std::string("surface_shader"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("edf"), metadata[1].strings().get("name"));
    }
}

TEST_SUITE(Renderer_Modeling_BSDF_DisneyLayeredBRDF)
{
    using namespace test_disneymaterial;

    // Both layers have the same base colour, so blending leaves 0.9. Converted to linear that is
    // ((0.9 + 0.055) / 1.055)^2.4, about 0.787. For a grey the luminance equals the channels,
    // hence the same number.
    TEST_CASE(EvaluateInputs_BlendsTheLayersAndConvertsTheBaseColourToLinear)
    {
        DisneyScene scene(
        {
            layer_values("0", { { "base_color", "[0.9, 0.9, 0.9]" } }),
            layer_values("1", { { "mask", "0.5" }, { "roughness", "0.4" }, { "base_color", "[0.9, 0.9, 0.9]" } })
        });

        const DisneyBRDFInputValues& values = scene.inputs();

        // The first layer leaves roughness 0.1 over 0; the second blends 0.4 half over it.
        EXPECT_FEQ_EPS(0.25f, values.m_roughness, 1.0e-5f);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FEQ_EPS(0.787f, values.m_base_color[i], 1.0e-3f);
        EXPECT_FEQ_EPS(0.787f, values.m_base_color_luminance, 1.0e-3f);
    }

    // The lowest layer has nothing beneath it and is blended over zero: 0.5 * 0.4 + 0.5 * 0 = 0.2.
    // A mask below 1 on it thus weakens the parameter instead of being ignored.
    TEST_CASE(EvaluateInputs_GivenHalfMaskedLayer_BlendsOverZero)
    {
        DisneyScene scene({ layer_values("0", { { "mask", "0.5" }, { "roughness", "0.4" } }) });
        EXPECT_FEQ_EPS(0.2f, scene.inputs().m_roughness, 1.0e-5f);
    }

    // A material without layers is valid and acts as black. Sampling, evaluation and the density
    // all have to agree on nothing: a density above zero beside a sample of mode None would upset
    // the weighting of samples.
    TEST_CASE(WithoutLayers_ScattersNothing)
    {
        DisneyScene scene({});
        const DisneyBRDFInputValues& values = scene.inputs();
        EXPECT_EQ(0.0f, values.m_base_color[0]);

        const bsdf_test::Frame frame = bsdf_test::test_frames()[0];
        Xoroshiro128plus rng;
        // Used as the outgoing and the incoming direction alike. Looking straight along the
        // normal, an ordinary reflective surface would give a value, so the zeros come from the
        // lack of layers and not from the geometry.
        const Vector3f outgoing = frame.m_shading_basis.get_normal();
        const BSDFSample sample = bsdf_test::draw_sample(scene.bsdf(), &values, frame, outgoing, false, true, ScatteringMode::All, rng);
        EXPECT_EQ(ScatteringMode::None, sample.m_mode);

        DirectShadingComponents value;
        EXPECT_EQ(0.0f, scene.bsdf().evaluate(&values, false, true, frame.m_geometric_normal, frame.m_shading_basis, outgoing, outgoing, ScatteringMode::All, value));
        EXPECT_EQ(0.0f, value.m_beauty[0]);
        EXPECT_EQ(0.0f, scene.bsdf().evaluate_pdf(&values, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, outgoing, ScatteringMode::All));
    }

    // The two layers blend to roughness 0.6, specular 0.25 and anisotropic 0.25, so the checks run
    // on a mixture and not on the plain parameters of one layer.
    TEST_CASE(PassesTheBSDFHarness)
    {
        DisneyScene scene(
        {
            layer_values("0", { { "base_color", "[0.6, 0.5, 0.4]" }, { "roughness", "0.5" }, { "specular", "0.5" }, { "sheen", "0.3" } }),
            layer_values("1", { { "mask", "0.5" }, { "metallic", "1" }, { "roughness", "0.7" }, { "anisotropic", "0.5" } })
        });

        // A copy, so that the checks work on values that stay the same for the whole run.
        const DisneyBRDFInputValues values = scene.inputs();
        const int checks =
            bsdf_check_test::SampleConsistency | bsdf_check_test::Reciprocity |
            bsdf_check_test::EnergyConservation | bsdf_check_test::SamplingDistribution;

        // The harness returns a description of what failed, so comparing with an empty string puts
        // that description in the test report.
        EXPECT_EQ(std::string(), bsdf_check_test::run_checks(scene.bsdf(), &values, checks));
    }

    // A failed lookup during rendering must stop the render rather than leave a wrong colour in
    // the image. The constant colour is the control that shows the scene itself renders; the other
    // two rows fail through the direct lookup and through the evaluator.
    TEST_CASE(Render_GivenATextureThatFailsToLoad_FailsWithTheTextureError)
    {
        struct Row { const char* m_base_color; MasterRenderer::RenderingResult::Status m_status; };
        const Row rows[] =
        {
            { "[0.5, 0.5, 0.5]", MasterRenderer::RenderingResult::Succeeded },
            { "texture(\"missing.png\", $u, $v)", MasterRenderer::RenderingResult::Failed },
            { "texture(\"missing.png\", $u, $v) * 0.5", MasterRenderer::RenderingResult::Failed }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Project> project(CornellBoxProjectFactory::create());
            project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "camera")));

            Assembly* assembly = project->get_scene()->assemblies().get_by_name("assembly");
            // The material is replaced under the same name, so the objects of the box that refer
            // to it by name pick up the new one. The old one is removed first to free the name.
            assembly->materials().remove(assembly->materials().get_by_name("white_material"));

            auto_release_ptr<Material> material =
                DisneyMaterialFactory().create("white_material", ParamArray().insert("surface_shader", "physical_shader"));
            // Has to come before the insertion, which takes the material away from the local
            // pointer.
            static_cast<DisneyMaterial*>(material.get())->add_layer(layer_values("0", { { "base_color", row.m_base_color } }));
            assembly->materials().insert(material);

            const rendering_test::Render render = rendering_test::render(*project, ParamArray().insert("rendering_threads", "2"));
            const std::string& log = render.m_log;

            EXPECT_EQ(row.m_status, render.m_result.m_status);

            if (row.m_status == MasterRenderer::RenderingResult::Failed)
            {
                EXPECT_TRUE(log.find("error: oiio: ") != std::string::npos);
                // Joins the path of the material to the error kept by the layer. The name layer1
                // is the one add_layer() gave it.
                EXPECT_TRUE(log.find("(material \"/scene/assembly/white_material\": the \"base_color\" parameter of layer \"layer1\" failed: ") != std::string::npos);
                EXPECT_TRUE(log.find("missing.png") != std::string::npos);
                EXPECT_TRUE(log.find("error: rendering failed (the frame renderer failed).") != std::string::npos);
            }
        }
    }
}
