#include "renderer/kernel/shading/closures.h"
#include "renderer/meta/tests/shadingtestutils.h"

#include "foundation/image/color.h"
#include "foundation/utility/test.h"

#include <OSL/oslclosure.h>

TEST_SUITE(Renderer_Kernel_Shading_Closures)
{
    using namespace foundation;
    using namespace renderer;
    using shading_test::ClosureTreeBuilder;

    struct MatteParams
    {
        OSL::Color3 m_color;
        float       m_alpha;
    };

    TEST_CASE(ProcessTransparencyTree_IsOneMinusTheTransparencyLuminanceClampedToTheUnitInterval)
    {
        struct Row
        {
            float   m_weight;
            float   m_alpha;
        };

        const Row Rows[] =
        {
            { 0.25f, 0.75f },
            { 1.0f, 0.0f },
            { 3.0f, 0.0f },
            { -0.5f, 1.0f }
        };

        for (const Row& row : Rows)
        {
            ClosureTreeBuilder tree;
            const OSL::ClosureColor* ci =
                tree.add(
                    tree.component(TransparentID, OSL::Color3(row.m_weight)),
                    tree.component(DiffuseID, OSL::Color3(5.0f)));

            Alpha alpha;
            process_transparency_tree(ci, alpha);
            EXPECT_FEQ(row.m_alpha, alpha[0]);
        }
    }

    TEST_CASE(ProcessTransparencyTree_GivenTreeWithoutTransparency_IsOpaque)
    {
        ClosureTreeBuilder tree;

        Alpha alpha;
        process_transparency_tree(nullptr, alpha);
        EXPECT_EQ(1.0f, alpha[0]);

        process_transparency_tree(tree.component(EmissionID, OSL::Color3(1.0f)), alpha);
        EXPECT_EQ(1.0f, alpha[0]);
    }

    TEST_CASE(ProcessTransparencyTree_ScalesThroughProducts)
    {
        ClosureTreeBuilder tree;
        const OSL::ClosureColor* ci = tree.mul(OSL::Color3(0.5f), tree.component(TransparentID, OSL::Color3(0.5f)));

        Alpha alpha;
        process_transparency_tree(ci, alpha);
        EXPECT_FEQ(0.75f, alpha[0]);
    }

    TEST_CASE(ProcessMatteTree_GivenHoldoutPlusMatte_SumsTheirColoursAndAlphasIgnoringComponentWeights)
    {
        ClosureTreeBuilder tree;
        const OSL::ClosureColor* ci =
            tree.add(
                tree.component(HoldoutID, OSL::Color3(7.0f)),
                tree.component(MatteID, OSL::Color3(3.0f), MatteParams{ OSL::Color3(1.0f, 0.0f, 0.0f), 0.5f }));

        Color3f color(9.0f);
        float alpha = 9.0f;
        EXPECT_TRUE(process_matte_tree(ci, color, alpha));
        EXPECT_EQ(Color3f(1.0f, 0.0f, 0.0f), color);
        EXPECT_EQ(0.5f, alpha);
    }

    TEST_CASE(ProcessMatteTree_GivenProduct_ScalesColourByTheMultiplierAndAlphaByItsClampedLuminance)
    {
        ClosureTreeBuilder tree;
        const OSL::ClosureColor* ci =
            tree.mul(
                OSL::Color3(2.0f, 2.0f, 2.0f),
                tree.component(MatteID, OSL::Color3(1.0f), MatteParams{ OSL::Color3(0.25f, 0.5f, 1.0f), 0.5f }));

        Color3f color;
        float alpha;
        EXPECT_TRUE(process_matte_tree(ci, color, alpha));
        EXPECT_FEQ(Color3f(0.5f, 1.0f, 2.0f), color);
        EXPECT_FEQ(0.5f, alpha);
    }

    TEST_CASE(ProcessMatteTree_GivenTreeWithoutMatte_FindsNothingAndWritesNothing)
    {
        ClosureTreeBuilder tree;

        Color3f color(0.3f);
        float alpha = 0.3f;
        EXPECT_FALSE(process_matte_tree(nullptr, color, alpha));
        EXPECT_FALSE(process_matte_tree(tree.component(TransparentID, OSL::Color3(1.0f)), color, alpha));
        EXPECT_EQ(Color3f(0.3f), color);
        EXPECT_EQ(0.3f, alpha);
    }

    TEST_CASE(ProcessBackgroundTree_IsTheWeightedSumOfTheBackgroundClosures)
    {
        ClosureTreeBuilder tree;

        EXPECT_EQ(
            Color3f(0.2f, 0.3f, 0.4f),
            process_background_tree(tree.component(BackgroundID, OSL::Color3(0.2f, 0.3f, 0.4f))));

        const OSL::ClosureColor* ci =
            tree.add(
                tree.mul(OSL::Color3(2.0f), tree.component(BackgroundID, OSL::Color3(0.1f, 0.2f, 0.3f))),
                tree.add(
                    tree.component(EmissionID, OSL::Color3(5.0f)),
                    tree.component(BackgroundID, OSL::Color3(1.0f, 0.0f, 0.0f))));

        EXPECT_FEQ(Color3f(1.2f, 0.4f, 0.6f), process_background_tree(ci));
        EXPECT_EQ(Color3f(0.0f), process_background_tree(nullptr));
    }
}
