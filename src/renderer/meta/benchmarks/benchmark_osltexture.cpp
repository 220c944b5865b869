/*
 * Runs small OSL surface shaders 1,000 times a call at one fixed hit, so the cost of a texture
 * lookup shows as the difference from a group that does none. The fixture writes the texture file,
 * prepares the scene, then builds three groups and one shading point from that scene. Each case
 * only passes its group to the shared loop, so file writing, group set-up and finding the hit stay
 * outside the timed body.
 */
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

#include <OpenImageIO/imageio.h>

#include <OSL/shaderglobals.h>

#include <boost/filesystem.hpp>

#include <cstddef>
#include <memory>
#include <string>

BENCHMARK_SUITE(Renderer_Kernel_Rendering_RendererServices_Texture)
{
    using namespace foundation;
    using namespace renderer;

    const std::size_t RunCount = 1000;

    // A group run at one hit of the triangle: it looks up a 2 x 1 texture, by a name
    // known when it is set up, by the same name made at run time, or not at all.
    struct Fixture
    {
        // Declared first so that it is destroyed last: the groups are made with its shading system
        // and the point comes from its hit.
        shading_test::TriangleScene     m_scene;
        auto_release_ptr<ShaderGroup>   m_known_name;
        auto_release_ptr<ShaderGroup>   m_run_time_name;
        auto_release_ptr<ShaderGroup>   m_no_lookup;
        // Held by pointer because the hit can be made only in the constructor's body, after the
        // scene is prepared.
        std::unique_ptr<ShadingPoint>   m_point;
        // Grows by 1 for each run that leaves a closure in Ci, so by at most 1,000 a call; it
        // gives the loop a result that depends on the shader's output.
        float                           m_sum;

        Fixture()
          : m_sum(0.0f)
        {
            const std::string path = boost::filesystem::absolute("unit tests/outputs/benchmark_osltexture.exr").string();
            // The folder has to exist before the image file is opened in it.
            boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
            const float texels[] = { 0.2f, 0.4f, 0.0f, 0.0f, 0.0f, 0.6f };
            std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
            output->open(path, OIIO::ImageSpec(2, 1, 3, OIIO::TypeDesc::FLOAT));
            output->write_image(OIIO::TypeDesc::FLOAT, texels);
            output->close();

            global_log_test::logged([&]() { m_scene.prepare(); });

            // The value carries its type before the path, matching the shader's "string map"
            // parameter.
            const ParamArray params = ParamArray().insert("map", ("string " + path).c_str());
            m_known_name = make_group("color c = texture(map, u, v, \"interp\", \"closest\");", params);
            // The condition reads u, which is known only when the shader runs, so the name can't
            // be folded to a constant at set-up. With u below 10, such as 0.25, it still picks
            // map.
            m_run_time_name = make_group("color c = texture(u < 10 ? map : \"\", u, v, \"interp\", \"closest\");", params);
            // Builds its colour from u and v and feeds the same closure, leaving the lookup as the
            // difference.
            m_no_lookup = make_group("color c = color(u, v, 0);", params);
            m_point.reset(new ShadingPoint(m_scene.make_hit(0.25f, 0.5f)));
        }

        auto_release_ptr<ShaderGroup> make_group(const std::string& body, const ParamArray& params)
        {
            return
                shading_test::make_shader_group(
                    m_scene.services().get_shading_system(),
                    "group",
                    ("surface lw_lookup(string map = \"\") { " + body + " Ci = c * background(); }").c_str(),
                    params);
        }

        void run_group(const ShaderGroup& group)
        {
            const OSLShaderGroupExec& exec = m_scene.services().get().get_osl_shader_group_exec();

            for (std::size_t i = 0; i < RunCount; ++i)
            {
                // The same point serves every run; its shader globals hold the Ci read on the next
                // line.
                exec.execute_shading(group, *m_point);
                m_sum += m_point->get_osl_shader_globals().Ci != nullptr ? 1.0f : 0.0f;
            }
        }
    };

    BENCHMARK_CASE_F(Texture_NameKnownAtSetUp_1000Runs, Fixture)
    {
        run_group(*m_known_name);
    }

    BENCHMARK_CASE_F(Texture_NameMadeAtRunTime_1000Runs, Fixture)
    {
        run_group(*m_run_time_name);
    }

    BENCHMARK_CASE_F(NoLookup_1000Runs, Fixture)
    {
        run_group(*m_no_lookup);
    }
}
