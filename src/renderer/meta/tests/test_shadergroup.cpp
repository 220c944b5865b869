#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/typedesc.h>

#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderGroup)
{
    using global_log_test::CapturedGlobalLog;

    TEST_CASE(AddShaderAndConnection_AppendsInOrderAndLogs)
    {
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group", ParamArray().insert("unused", "1"));

        const CapturedGlobalLog log;
        group->add_shader("shader", "noise", "noise_layer", ParamArray());
        group->add_source_shader("surface", "plastic", "plastic_layer", "shader plastic() {}", ParamArray());
        group->add_connection("noise_layer", "out", "plastic_layer", "Kd");

        EXPECT_EQ(
            "debug: created shader noise, layer = noise_layer.\n"
            "debug: created source shader plastic, layer = plastic_layer.\n"
            "debug: created shader connection: src_layer = noise_layer, src_param = out, dst_layer = plastic_layer, dst_param = Kd.\n",
            log.text());

        EXPECT_TRUE(group->get_parameters().empty());
        EXPECT_EQ(std::string("shader_group"), group->get_model());

        ASSERT_EQ(2, group->shaders().size());
        const Shader* noise = group->shaders().get_by_index(0);
        const Shader* plastic = group->shaders().get_by_index(1);
        EXPECT_EQ(std::string("shader"), noise->get_type());
        EXPECT_EQ(std::string("noise"), noise->get_shader());
        EXPECT_EQ(std::string("noise_layer"), noise->get_layer());
        EXPECT_TRUE(noise->get_source_code() == nullptr);
        EXPECT_EQ(std::string("shader plastic() {}"), plastic->get_source_code());
        EXPECT_TRUE(plastic->get_parent() == group.get());

        ASSERT_EQ(1, group->shader_connections().size());
        const ShaderConnection* connection = group->shader_connections().get_by_index(0);
        EXPECT_EQ(std::string("noise_layer:out->plastic_layer:Kd"), connection->get_name());
        EXPECT_EQ(std::string("Kd"), connection->get_dst_param());

        group->clear();
        EXPECT_TRUE(group->shaders().empty());
        EXPECT_TRUE(group->shader_connections().empty());
        EXPECT_EQ(0, group->get_flags());
    }

    TEST_CASE(AddShader_ParsesEveryValueAndWritesItBack)
    {
        struct Row
        {
            const char* m_value;
            const char* m_written;
        };

        const Row rows[] =
        {
            { "color 1 0.5 0.25",       "color 1 0.5 0.25" },
            { "color 0.5",              "color 0.5 0.5 0.5" },
            { "float 0.123456789",      "float 0.123457" },
            { "int 42",                 "int 42" },
            { "normal 0 0 1",           "normal 0 0 1" },
            { "point 1 2 3",            "point 1 2 3" },
            { "vector -1 0 0",          "vector -1 0 0" },
            { "string  a b ",           "string a b" },
            { "float[] 1 2",            "float[] 1 2 " },
            { "int[] 3 4 5",            "int[] 3 4 5 " },
            { "color[] 1 2 3 4 5 6",    "color[] 1 2 3 4 5 6 " },
            { "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",  "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1" }
        };

        // Parameter names sort like the rows, so the parameters come in row order.
        ParamArray params;
        for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
            params.insert(std::string("p") + static_cast<char>('a' + i), rows[i].m_value);

        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");
        group->add_shader("shader", "s", "layer", params);

        const ShaderParamContainer& shader_params = group->shaders().get_by_index(0)->shader_params();
        ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), shader_params.size());

        for (std::size_t i = 0; i < shader_params.size(); ++i)
            EXPECT_EQ(std::string(rows[i].m_written), shader_params.get_by_index(i)->get_value_as_string());
    }

    TEST_CASE(AddShader_GivenMalformedValues_SkipsThemWithAnError)
    {
        ParamArray params;
        params.insert("a", "vector 7");
        params.insert("b", "float 1 2");
        params.insert("c", "float 3");

        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");

        const CapturedGlobalLog log;
        group->add_shader("shader", "s", "layer", params);

        EXPECT_TRUE(log.contains("error: error parsing OSL param value, param = a, value = vector 7; will use the default value.\n"));
        EXPECT_TRUE(log.contains("error: error parsing OSL param value, param = b, value = float 1 2; will use the default value.\n"));

        const ShaderParamContainer& shader_params = group->shaders().get_by_index(0)->shader_params();
        ASSERT_EQ(1, shader_params.size());
        EXPECT_EQ(std::string("c"), shader_params.get_by_index(0)->get_name());
    }

    TEST_CASE(ShaderParam_HandsOSLTheValueInTheLayoutOfItsType)
    {
        std::vector<int> ints = { 1, 2, 3 };
        const auto_release_ptr<ShaderParam> int_array = ShaderParam::create_int_array_param("i", ints);
        EXPECT_TRUE(ints.empty());
        EXPECT_EQ(3, int_array->get_type().arraylen);
        EXPECT_EQ(OIIO::TypeDesc::INT, int_array->get_type().basetype);
        EXPECT_EQ(3, static_cast<const int*>(int_array->get_value())[2]);

        std::vector<float> colors = { 1, 2, 3, 4, 5, 6 };
        const auto_release_ptr<ShaderParam> color_array = ShaderParam::create_color_array_param("c", colors);
        EXPECT_EQ(2, color_array->get_type().arraylen);
        EXPECT_EQ(OIIO::TypeDesc::COLOR, color_array->get_type().vecsemantics);
        EXPECT_EQ(6.0f, static_cast<const float*>(color_array->get_value())[5]);

        const auto_release_ptr<ShaderParam> text = ShaderParam::create_string_param("s", "hello");
        EXPECT_TRUE(text->get_type() == OIIO::TypeString);
        EXPECT_EQ(std::string("hello"), *static_cast<const char* const*>(text->get_value()));

        const auto_release_ptr<ShaderParam> number = ShaderParam::create_int_param("n", 7);
        EXPECT_EQ(7, *static_cast<const int*>(number->get_value()));

        const auto_release_ptr<ShaderParam> normal = ShaderParam::create_normal_param("v", 0.0f, 1.0f, 0.5f);
        EXPECT_TRUE(normal->get_type() == OIIO::TypeNormal);
        EXPECT_EQ(0.5f, static_cast<const float*>(normal->get_value())[2]);
    }
}
