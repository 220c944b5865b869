#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/shadergroup/shaderquery.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderQuery)
{
    TEST_CASE(Open_WithoutOSLRuntime_FailsWithAnErrorAndKnowsNoShader)
    {
        foundation::SearchPaths search_paths;
        search_paths.push_back_explicit_path("/shaders/a");
        search_paths.push_back_explicit_path("/shaders/b");
        foundation::auto_release_ptr<renderer::ShaderQuery> query(renderer::ShaderQueryFactory::create(search_paths));

        const renderer::global_log_test::CapturedGlobalLog log;
        EXPECT_FALSE(query->open("as_noise"));
        EXPECT_FALSE(query->open_bytecode("OpenShadingLanguage 1.00\nshader as_noise\n"));

        EXPECT_EQ(
            "error: osl: cannot open shader \"as_noise\": this build has no OSL runtime.\n"
            "error: osl: cannot read compiled shader: this build has no OSL runtime.\n",
            log.text());
        EXPECT_EQ(std::string(), query->get_shader_name());
        EXPECT_EQ(std::string(), query->get_shader_type());
        EXPECT_EQ(0u, query->get_param_count());
    }
}
