#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <string>

TEST_SUITE(Renderer_Modeling_PostProcessingStage_RenderStampPostProcessingStage)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(InputMetadata_StartsWithTheOrderAndGivesTheStampDefaults)
    {
        const DictionaryArray metadata = RenderStampPostProcessingStageFactory().get_input_metadata();

        ASSERT_EQ(3, metadata.size());
        EXPECT_EQ("order", std::string(metadata[0].strings().get("name")));
        EXPECT_EQ("0", std::string(metadata[0].strings().get("default")));
        EXPECT_EQ("soft", std::string(metadata[0].dictionary("max").strings().get("type")));
        EXPECT_EQ("format_string", std::string(metadata[1].strings().get("name")));
        EXPECT_EQ(
            "lanterrow {lib-version} | Time: {render-time}",
            std::string(metadata[1].strings().get("default")));
        EXPECT_EQ("scale_factor", std::string(metadata[2].strings().get("name")));
        EXPECT_EQ("20.0", std::string(metadata[2].dictionary("max").strings().get("value")));
    }

    TEST_CASE(Create_GivesAStageOfTheModelWithItsOrder)
    {
        const RenderStampPostProcessingStageFactory factory;
        const auto_release_ptr<PostProcessingStage> stage =
            factory.create("stamp", ParamArray().insert("order", "3").insert("format_string", "{lib-name}"));

        EXPECT_EQ("render_stamp_post_processing_stage", std::string(factory.get_model()));
        EXPECT_EQ("render_stamp_post_processing_stage", std::string(stage->get_model()));
        EXPECT_EQ("stamp", std::string(stage->get_name()));
        EXPECT_EQ(3, stage->get_order());
        EXPECT_EQ("{lib-name}", std::string(stage->get_parameters().strings().get("format_string")));
    }
}
