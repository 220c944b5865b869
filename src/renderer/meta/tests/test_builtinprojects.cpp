/*
 * Builds the built-in Cornell box and default projects and checks what they contain. The first
 * three cases call the project factories directly and walk from the project down to its scene, its
 * assembly and that assembly's entities, while the last asks the file reader for the same projects
 * by name. Each case creates its own projects, so no state passes between cases. The references
 * taken along the way point into the project, which must therefore outlive them.
 */
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Project_BuiltinProjects)
{
    using namespace foundation;
    using namespace renderer;

    TEST_CASE(CornellBox_HoldsTheSceneEntitiesWithFrontMappingsOnlyAndASquareFrame)
    {
        // The smart pointer releases the project at the end of the case, so the scene, assembly
        // and frame references below stay valid until then.
        auto_release_ptr<Project> project = CornellBoxProjectFactory::create();

        // Asserted rather than expected, because the next line dereferences the pointer and a null
        // scene would crash the run instead of failing the case.
        ASSERT_NEQ(nullptr, project->get_scene());
        const Scene& scene = *project->get_scene();
        ASSERT_EQ(1, scene.assemblies().size());
        EXPECT_EQ(1, scene.assembly_instances().size());
        EXPECT_EQ(1, scene.cameras().size());
        EXPECT_EQ(1, scene.environment_shaders().size());
        EXPECT_NEQ(nullptr, scene.get_environment());

        const Assembly& assembly = *scene.assemblies().get_by_name("assembly");
        EXPECT_EQ(8, assembly.objects().size());
        EXPECT_EQ(8, assembly.object_instances().size());
        EXPECT_EQ(4, assembly.colors().size());
        EXPECT_EQ(1, assembly.surface_shaders().size());
        EXPECT_EQ(4, assembly.bsdfs().size());
        EXPECT_EQ(1, assembly.edfs().size());
        EXPECT_EQ(4, assembly.materials().size());

        // With one front mapping and no back mapping per instance, a surface has a material on its
        // front side alone. Adding a back mapping to a single instance of the box is enough to
        // fail here.
        for (const ObjectInstance& instance : assembly.object_instances())
        {
            EXPECT_EQ(1, instance.get_front_material_mappings().size());
            EXPECT_EQ(0, instance.get_back_material_mappings().size());
        }

        const CanvasProperties& props = project->get_frame()->image().properties();
        EXPECT_EQ(512, props.m_canvas_width);
        EXPECT_EQ(512, props.m_canvas_height);
        // The project is generated in memory, so it must not claim a file path.
        EXPECT_FALSE(project->has_path());

        std::vector<std::string> configurations;
        for (const Configuration& configuration : project->configurations())
            configurations.push_back(configuration.get_name());
        // Sorting makes the comparison independent of the order in which the container yields its
        // configurations. The expected list has to stay in alphabetical order for the same reason.
        std::sort(configurations.begin(), configurations.end());
        EXPECT_EQ(
            (std::vector<std::string>{ "base_final", "base_interactive", "final", "interactive" }),
            configurations);
    }

    TEST_CASE(CornellBox_LightRadianceIsASmoothCurveThroughTheMeasuredPointsWithTheirExtrema)
    {
        auto_release_ptr<Project> project = CornellBoxProjectFactory::create();
        const Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
        const FloatArray& values = assembly.colors().get_by_name("light_radiance")->get_values();

        // Asserted first because the lookups below index up to 1023, which is valid only if there
        // are exactly this many values.
        ASSERT_EQ(1024, values.size());

        // Fixed samples of the curve as index and value pairs. They include both ends, the lowest
        // point (51) and the highest (918), so a shifted or rescaled table fails even if its shape
        // survives.
        const struct { std::size_t m_index; float m_value; } points[] =
        {
            { 0, 4.928357f }, { 1, 4.9502363f }, { 2, 4.871673f }, { 3, 4.850399f }, { 51, 3.5345247f },
            { 128, 5.210465f }, { 256, 11.457847f }, { 384, 19.40118f }, { 512, 25.912626f },
            { 640, 37.57717f }, { 768, 44.82017f }, { 896, 48.980118f }, { 918, 49.29685f },
            { 1022, 29.486252f }, { 1023, 29.155998f }
        };

        for (const auto& p : points)
            EXPECT_FEQ_EPS(p.m_value, values[p.m_index], 1.0e-5f);

        // Index 0 seeds both extrema, so the scan starts at 1. The strict comparisons keep the
        // first index if a value occurs twice.
        std::size_t min_index = 0, max_index = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
        {
            if (values[i] < values[min_index]) min_index = i;
            if (values[i] > values[max_index]) max_index = i;
        }
        EXPECT_EQ(51, min_index);
        EXPECT_EQ(918, max_index);

        // Smooth: no step between neighbours much steeper than the steepest measured
        // segment (about 0.19 per value, from index 918 to 1022).
        float max_step = 0.0f;
        for (std::size_t i = 1; i < values.size(); ++i)
            max_step = std::max(max_step, std::abs(values[i] - values[i - 1]));
        // The bound comes first, as the expected value does elsewhere: the largest step has to
        // stay below 0.4, about twice the 0.19 that (49.297 - 29.486) / 104 gives for the steepest
        // segment.
        EXPECT_LT(0.4f, max_step);
    }

    TEST_CASE(Default_HasAnEmptyAssemblyACameraAndA1024By576Frame)
    {
        auto_release_ptr<Project> project = DefaultProjectFactory::create();

        const Scene& scene = *project->get_scene();
        ASSERT_EQ(1, scene.assemblies().size());
        const Assembly& assembly = *scene.assemblies().get_by_name("assembly");
        EXPECT_EQ(0, assembly.objects().size());
        EXPECT_EQ(0, assembly.object_instances().size());
        EXPECT_EQ(1, scene.assembly_instances().size());
        EXPECT_EQ(1, scene.cameras().size());

        // 1024 by 576 is a 16:9 frame, unlike the square one of the Cornell box.
        const CanvasProperties& props = project->get_frame()->image().properties();
        EXPECT_EQ(1024, props.m_canvas_width);
        EXPECT_EQ(576, props.m_canvas_height);
    }

    TEST_CASE(ProjectFileReader_GivenBuiltinNames_BuildsTheBuiltinProjects)
    {
        ProjectFileReader reader;

        // The text after the "builtin:" prefix selects the project and is also the name the result
        // must carry. Schema validation is switched off, and the null second argument goes with
        // that.
        auto_release_ptr<Project> cornell_box =
            reader.read("builtin:cornell_box", nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        ASSERT_NEQ(nullptr, cornell_box.get());
        EXPECT_EQ(std::string("cornell_box"), cornell_box->get_name());

        auto_release_ptr<Project> default_project =
            reader.read("builtin:default", nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        ASSERT_NEQ(nullptr, default_project.get());
        EXPECT_EQ(std::string("default"), default_project->get_name());
    }
}
