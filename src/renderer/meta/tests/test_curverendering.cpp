/*
 * Renders the Cornell box twice with the same size and sample settings, once bare and once with a
 * ball of curves added through a callback, and compares the two. The render with hair has to
 * succeed and to hold finite, non-negative channels. The bare render is the baseline for the
 * centre of the picture, so both must keep the same settings for their pixel indices to
 * correspond.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>

TEST_SUITE(Renderer_Kernel_Rendering_Curves)
{
    using namespace foundation;
    using namespace renderer;
    using cornell_box_test::CornellBoxRender;

    const std::size_t Size = 64;
    const std::size_t Samples = 8;

    // A ball of 3,000 white hairs, 0.1 in radius at their roots, in the middle of the
    // box, in front of the blocks.
    void add_furryball(Project& project)
    {
        Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");

        // The factory hands its objects back through this array, and the assembly then takes
        // ownership of the first one. The instance below finds the object by the name "furryball",
        // so the two names must stay equal.
        ObjectArray objects;
        CurveObjectFactory().create(
            "furryball",
            ParamArray()
                .insert("filepath", "builtin:furryball")
                .insert("curves", 3000)
                .insert("length", 0.3f)
                .insert("root_width", 0.004f)
                .insert("tip_width", 0.0015f),
            SearchPaths(),
            false,
            objects);
        assembly.objects().insert(auto_release_ptr<Object>(objects[0]));

        // The scaling applies first and the translation second, so the offset is in units of the
        // box and is not shrunk: a unit sphere becomes a ball of radius 0.1 around (0.278, 0.3,
        // 0.12).
        const Matrix4d m =
            Matrix4d::make_translation(Vector3d(0.278, 0.3, 0.12)) *
            Matrix4d::make_scaling(Vector3d(0.1));

        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "furryball_inst", "furryball",
                StringDictionary().insert("default", "white_material"),
                StringDictionary().insert("default", "white_material"),
                ParamArray(),
                Transformd(m)));
    }

    TEST_CASE(Render_GivenFurryballInCornellBox_ShowsTheHairWithoutNaN)
    {
        const CornellBoxRender box(Size, Samples, "auto");
        const CornellBoxRender hair(Size, Samples, "auto", add_furryball);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, hair.m_result.m_status);

        for (const Color4f& p : hair.m_pixels)
        {
            for (std::size_t i = 0; i < 4; ++i)
            {
                // An infinite value would pass the sign test below, so finiteness needs its own
                // check.
                EXPECT_TRUE(std::isfinite(p[i]));
                EXPECT_TRUE(p[i] >= 0.0f);
            }
        }

        // The middle of the ball hides the box behind it: most of its pixels change
        // well beyond the noise of the samples.
        std::size_t inside = 0;
        std::size_t changed = 0;

        // Integer division gives 25 to 37 in both directions, so the window has 13 x 13 = 169
        // pixels and half of them is 84.
        for (std::size_t y = Size * 2 / 5; y < Size * 3 / 5; ++y)
        {
            for (std::size_t x = Size * 2 / 5; x < Size * 3 / 5; ++x)
            {
                const Color4f& a = box.m_pixels[y * Size + x];
                const Color4f& b = hair.m_pixels[y * Size + x];
                const float difference = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);

                ++inside;
                // The threshold is relative to the bare pixel: channels summing to 1.5 must change
                // by more than 0.15 in total. The strict comparison keeps a black pixel that stays
                // black from being counted.
                changed += difference > 0.1f * (a[0] + a[1] + a[2]) ? 1 : 0;
            }
        }

        EXPECT_GT(inside / 2, changed);
    }
}
