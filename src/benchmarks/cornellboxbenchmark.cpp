// Renders the benchmark scenes with the final configuration's path tracer and prints,
// per repetition, the render time alone: the frame from its first tile to its last,
// without the scene's set-up (input binding, acceleration structures, render
// components), which is printed apart with the process's peak memory.
//
//   lanterrow-cornell-benchmark [--scene cornell|glass|mesh]... [--spectrum rgb|spectral]...
//                               [--kernel bvh|embree]... [--threads N|auto]...
//                               [--repetitions N] [--resolution N] [--samples N]
//                               [--bounces N] [--seed N] [--images DIR] [--machine]
//                               [--write-mesh FILE]
//
// The scenes, all generated here:
//   cornell  the built-in Cornell box;
//   glass    the same box with a smooth glass short block (glass BSDF of roughness 0,
//            ior 1.5) and a GGX metal tall block (roughness 0.3);
//   mesh     a displaced sphere of 1,006,560 triangles under a rectangular area light
//            and a constant environment.
//
// By default every scene, RGB and spectral, the built-in BVH (and Embree too for the
// mesh), 4 threads, 5 repetitions, 512 x 512 pixels, 64 samples per pixel, every
// bounce limit at 8 (0 renders direct lighting only), caustics on, a one-pixel box
// filter, noise seed 0. The mean luminance and a hash of each image are printed so that
// two builds' images can be compared;
// --images writes each render's image into a folder, as OpenEXR, and --write-mesh the
// displaced sphere as an OBJ file (then nothing is rendered), for
// scripts/cycles_side_by_side.py, which renders the same scenes with another renderer.
// --machine prints one key=value line per render and per set-up instead of tables,
// for scripts/compare_benchmark.py, which runs two builds alternately.

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/defaultrenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/bsdf/metalbrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/edfenvironmentshader.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/noise.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace
{
    //
    // Scenes.
    //

    // The box's two blocks, white in the built-in box, become a smooth dielectric and a
    // rough conductor; both sides get the material, so that rays leave the glass.
    void make_glass_and_metal_blocks(Project& project)
    {
        Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");

        assembly.bsdfs().insert(
            GlassBSDFFactory().create(
                "glass_bsdf",
                ParamArray()
                    .insert("surface_transmittance", "1.0")
                    .insert("roughness", "0.0")
                    .insert("ior", "1.5")));
        assembly.bsdfs().insert(
            MetalBRDFFactory().create(
                "metal_brdf",
                ParamArray()
                    .insert("normal_reflectance", "0.95")
                    .insert("edge_tint", "0.9")
                    .insert("roughness", "0.3")));

        const struct { const char* m_instance; const char* m_material; const char* m_bsdf; } blocks[] =
        {
            { "short_block_inst", "glass_material", "glass_bsdf" },
            { "tall_block_inst", "metal_material", "metal_brdf" }
        };

        for (const auto& block : blocks)
        {
            assembly.materials().insert(
                GenericMaterialFactory().create(
                    block.m_material,
                    ParamArray()
                        .insert("surface_shader", "physical_shader")
                        .insert("bsdf", block.m_bsdf)));

            ObjectInstance& instance = *assembly.object_instances().get_by_name(block.m_instance);
            instance.assign_material("white_material", ObjectInstance::FrontSide, block.m_material);
            instance.assign_material("white_material", ObjectInstance::BackSide, block.m_material);
        }
    }

    // A sphere of 720 segments and 700 rings, triangle fans at the poles, quads split in
    // two elsewhere: 2 x 720 x 699 = 1,006,560 triangles. Each vertex is pushed out along
    // its direction by fractional Brownian motion of Perlin noise, which is the same on
    // every run.
    auto_release_ptr<MeshObject> make_displaced_sphere()
    {
        const std::size_t segments = 720;
        const std::size_t rings = 700;

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("sphere", ParamArray());
        mesh->push_material_slot("default");

        const auto push_vertex = [&mesh](const Vector3f& direction)
        {
            const float displacement = fbm(4.0f * direction, 5, 2.0f, 0.5f);
            mesh->push_vertex((1.0f + 0.15f * displacement) * direction);
        };

        // The poles first, then the rings between them, each ring from segment 0.
        mesh->reserve_vertices(2 + segments * (rings - 1));
        push_vertex(Vector3f(0.0f, 1.0f, 0.0f));
        push_vertex(Vector3f(0.0f, -1.0f, 0.0f));
        for (std::size_t r = 1; r < rings; ++r)
        {
            const float theta = Pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
            for (std::size_t s = 0; s < segments; ++s)
            {
                const float phi = TwoPi<float>() * static_cast<float>(s) / static_cast<float>(segments);
                push_vertex(Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)));
            }
        }

        const auto vertex = [segments](const std::size_t ring, const std::size_t segment)
        {
            return 2 + (ring - 1) * segments + segment % segments;
        };

        // Counter-clockwise seen from outside.
        mesh->reserve_triangles(2 * segments * (rings - 1));
        for (std::size_t s = 0; s < segments; ++s)
        {
            mesh->push_triangle(Triangle(0, vertex(1, s + 1), vertex(1, s), 0));
            mesh->push_triangle(Triangle(1, vertex(rings - 1, s), vertex(rings - 1, s + 1), 0));
        }
        for (std::size_t r = 1; r + 1 < rings; ++r)
        {
            for (std::size_t s = 0; s < segments; ++s)
            {
                mesh->push_triangle(Triangle(vertex(r, s), vertex(r, s + 1), vertex(r + 1, s + 1), 0));
                mesh->push_triangle(Triangle(vertex(r, s), vertex(r + 1, s + 1), vertex(r + 1, s), 0));
            }
        }

        return mesh;
    }

    // A square of side 2 at height 3 above the sphere, facing down.
    auto_release_ptr<MeshObject> make_area_light()
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("light", ParamArray());
        mesh->push_material_slot("default");
        mesh->push_vertex(Vector3f(-1.0f, 3.0f, -1.0f));
        mesh->push_vertex(Vector3f(1.0f, 3.0f, -1.0f));
        mesh->push_vertex(Vector3f(1.0f, 3.0f, 1.0f));
        mesh->push_vertex(Vector3f(-1.0f, 3.0f, 1.0f));
        mesh->push_triangle(Triangle(0, 1, 2, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0));
        return mesh;
    }

    void insert_instance(Assembly& assembly, auto_release_ptr<MeshObject> mesh, const char* material)
    {
        const std::string name = mesh->get_name();
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

        StringDictionary front_mappings;
        front_mappings.insert("default", material);

        assembly.object_instances().insert(
            ObjectInstanceFactory::create(
                (name + "_inst").c_str(),
                ParamArray(),
                name.c_str(),
                Transformd::make_identity(),
                front_mappings,
                StringDictionary()));
    }

    // The displaced sphere, grey and diffuse, seen from 4 units away on +Z.
    auto_release_ptr<Project> create_mesh_project()
    {
        auto_release_ptr<Project> project = ProjectFactory::create("displaced_sphere");
        project->add_default_configurations();

        auto_release_ptr<Scene> scene = SceneFactory::create();
        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

        assembly->bsdfs().insert(LambertianBRDFFactory().create("sphere_brdf", ParamArray().insert("reflectance", "0.7")));
        assembly->edfs().insert(DiffuseEDFFactory().create("light_edf", ParamArray().insert("radiance", "8.0")));
        assembly->materials().insert(
            GenericMaterialFactory().create("sphere_material", ParamArray().insert("bsdf", "sphere_brdf")));
        assembly->materials().insert(
            GenericMaterialFactory().create("light_material", ParamArray().insert("edf", "light_edf")));

        insert_instance(*assembly, make_displaced_sphere(), "sphere_material");
        insert_instance(*assembly, make_area_light(), "light_material");

        scene->assemblies().insert(assembly);
        scene->assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

        scene->environment_edfs().insert(
            ConstantEnvironmentEDFFactory().create("environment_edf", ParamArray().insert("radiance", "0.3")));
        scene->environment_shaders().insert(
            EDFEnvironmentShaderFactory().create(
                "environment_shader", ParamArray().insert("environment_edf", "environment_edf")));
        scene->set_environment(
            EnvironmentFactory::create(
                "environment",
                ParamArray()
                    .insert("environment_edf", "environment_edf")
                    .insert("environment_shader", "environment_shader")));

        auto_release_ptr<Camera> camera =
            PinholeCameraFactory().create(
                "camera",
                ParamArray()
                    .insert("film_dimensions", "0.025 0.025")
                    .insert("focal_length", "0.035"));
        camera->get_transform_sequence().set_transform(
            0.0f, Transformd(Matrix4d::make_translation(Vector3d(0.0, 0.0, 4.0))));
        scene->cameras().insert(camera);

        project->set_scene(scene);

        return project;
    }

    auto_release_ptr<Project> create_glass_project()
    {
        auto_release_ptr<Project> project = CornellBoxProjectFactory::create();
        make_glass_and_metal_blocks(*project);
        return project;
    }

    struct BenchmarkScene
    {
        const char*                 m_name;
        const char*                 m_description;
        std::vector<std::string>    m_default_kernels;
        auto_release_ptr<Project>   (*m_create)();
    };

    // The scenes in their default order, each with the kernels it is rendered with
    // when --kernel is not given.
    const BenchmarkScene BenchmarkScenes[] =
    {
        {
            "cornell", "the built-in Cornell box",
            { "bvh" }, CornellBoxProjectFactory::create
        },
        {
            "glass", "the Cornell box with a glass block (ior 1.5) and a GGX metal block (roughness 0.3)",
            { "bvh" }, create_glass_project
        },
        {
            "mesh", "a displaced sphere of 1,006,560 triangles under an area light and a constant environment",
            { "bvh", "embree" }, create_mesh_project
        }
    };

    // The scene of that name, or null.
    const BenchmarkScene* find_scene(const char* name)
    {
        for (const BenchmarkScene& scene : BenchmarkScenes)
        {
            if (std::strcmp(scene.m_name, name) == 0)
                return &scene;
        }

        return nullptr;
    }

    auto_release_ptr<Project> create_project(
        const BenchmarkScene&   scene,
        const std::size_t       resolution,
        const std::uint32_t     seed)
    {
        auto_release_ptr<Project> project = scene.m_create();

        project->set_frame(
            FrameFactory::create(
                "beauty",
                ParamArray()
                    .insert("camera", "camera")
                    .insert("resolution", to_string(resolution) + " " + to_string(resolution))
                    .insert("tile_size", "32 32")
                    .insert("filter", "box")
                    .insert("filter_size", "0.5")
                    .insert("noise_seed", seed)));

        return project;
    }


    //
    // Command line.
    //

    struct Options
    {
        std::vector<const BenchmarkScene*>  m_scenes;
        std::vector<std::string>            m_spectrum_modes;
        std::vector<std::string>            m_kernels;
        std::vector<std::string>            m_threads;
        std::size_t                         m_repetitions = 5;
        std::size_t                         m_resolution = 512;
        std::size_t                         m_samples = 64;
        std::size_t                         m_bounces = 8;
        std::uint32_t                       m_seed = 0;
        std::string                         m_images;           // folder, or empty
        std::string                         m_mesh_file;        // or empty
        bool                                m_machine = false;
    };

    void print_usage()
    {
        std::string scene_names;
        for (const BenchmarkScene& scene : BenchmarkScenes)
            scene_names += (scene_names.empty() ? "" : "|") + std::string(scene.m_name);

        std::printf(
            "usage: lanterrow-cornell-benchmark [--scene %s]... [--spectrum rgb|spectral]...\n"
            "                                   [--kernel bvh|embree]... [--threads N|auto]...\n"
            "                                   [--repetitions N] [--resolution N] [--samples N]\n"
            "                                   [--bounces N] [--seed N] [--images DIR] [--machine]\n"
            "                                   [--write-mesh FILE]\n"
            "\n"
            "Renders the benchmark scenes and prints the render time of each repetition (scene\n"
            "set-up and acceleration structures excluded, printed apart with the peak memory),\n"
            "with the median and the range. Scenes:\n",
            scene_names.c_str());

        for (const BenchmarkScene& scene : BenchmarkScenes)
            std::printf("  %-8s %s\n", scene.m_name, scene.m_description);

        std::printf(
            "Defaults: every scene, RGB and spectral, the built-in BVH (and Embree for the mesh),\n"
            "4 threads, 5 repetitions, 512 x 512 pixels, 64 samples, 8 bounces (every bounce\n"
            "limit; 0 renders direct lighting only), caustics on, box filter, noise seed 0.\n"
            "--machine prints key=value lines instead. --images writes each render's image into DIR as\n"
            "SCENE-KERNEL-SPECTRUM-THREADS.exr (the last repetition's). --write-mesh writes the\n"
            "displaced sphere of the mesh scene to an OBJ file and renders nothing.\n");
    }

    // A bounce limit may be 0 (direct lighting only); every other count is at least 1.
    bool parse_count(const char* text, std::size_t& value, const std::size_t min_value = 1)
    {
        try
        {
            value = from_string<std::size_t>(text);
            return value >= min_value;
        }
        catch (const ExceptionStringConversionError&)
        {
            return false;
        }
    }

    bool is_one_of(const char* value, const std::vector<const char*>& allowed)
    {
        for (const char* a : allowed)
        {
            if (std::strcmp(value, a) == 0)
                return true;
        }

        return false;
    }

    // False, after a message, when the command line is not understood.
    bool parse(const int argc, char* argv[], Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string option = argv[i];

            if (option == "--help" || option == "-h")
            {
                print_usage();
                std::exit(0);
            }

            if (option == "--machine")
            {
                options.m_machine = true;
                continue;
            }

            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "unknown option or missing value: %s\n", option.c_str());
                return false;
            }

            const char* value = argv[++i];
            bool valid = true;

            if (option == "--scene")
            {
                const BenchmarkScene* scene = find_scene(value);
                valid = scene != nullptr;
                options.m_scenes.push_back(scene);
            }
            else if (option == "--spectrum")
            {
                valid = is_one_of(value, { "rgb", "spectral" });
                options.m_spectrum_modes.push_back(value);
            }
            else if (option == "--kernel")
            {
                valid = is_one_of(value, { "bvh", "embree" });
                options.m_kernels.push_back(value);
            }
            else if (option == "--threads")
            {
                std::size_t count;
                valid = std::strcmp(value, "auto") == 0 || parse_count(value, count);
                options.m_threads.push_back(value);
            }
            else if (option == "--repetitions")
                valid = parse_count(value, options.m_repetitions);
            else if (option == "--resolution")
                valid = parse_count(value, options.m_resolution);
            else if (option == "--samples")
                valid = parse_count(value, options.m_samples);
            else if (option == "--bounces")
                valid = parse_count(value, options.m_bounces, 0);
            else if (option == "--seed")
            {
                try
                {
                    options.m_seed = from_string<std::uint32_t>(value);
                }
                catch (const ExceptionStringConversionError&)
                {
                    valid = false;
                }
            }
            else if (option == "--images")
                options.m_images = value;
            else if (option == "--write-mesh")
                options.m_mesh_file = value;
            else
            {
                std::fprintf(stderr, "unknown option: %s\n", option.c_str());
                return false;
            }

            if (!valid)
            {
                std::fprintf(stderr, "invalid value for %s: %s\n", option.c_str(), value);
                return false;
            }
        }

        if (options.m_scenes.empty())
        {
            for (const BenchmarkScene& scene : BenchmarkScenes)
                options.m_scenes.push_back(&scene);
        }

        if (options.m_spectrum_modes.empty())
            options.m_spectrum_modes = { "rgb", "spectral" };

        if (options.m_threads.empty())
            options.m_threads = { "4" };

        return true;
    }

    // The kernels a scene is rendered with: those asked for, else the scene's.
    const std::vector<std::string>& kernels_of(const Options& options, const BenchmarkScene& scene)
    {
        return options.m_kernels.empty() ? scene.m_default_kernels : options.m_kernels;
    }


    //
    // Measures.
    //

    double seconds_since(const std::chrono::steady_clock::time_point& start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Notes when the frame begins and ends: before it, the render prepares the scene.
    class TimingController
      : public DefaultRendererController
    {
      public:
        std::chrono::steady_clock::time_point m_frame_begin;
        std::chrono::steady_clock::time_point m_frame_end;

        void on_frame_begin() override
        {
            m_frame_begin = std::chrono::steady_clock::now();
        }

        void on_frame_end() override
        {
            m_frame_end = std::chrono::steady_clock::now();
        }
    };

    struct Run
    {
        double          m_setup_time;       // from the call to the first frame
        double          m_render_time;      // the frame
        double          m_mean_luminance;
        std::uint64_t   m_image_hash;       // FNV-1a over the bits of the pixels
    };

    void read_image(const Frame& frame, Run& run)
    {
        const Image& image = frame.image();
        const CanvasProperties& props = image.properties();

        double sum = 0.0;
        std::uint64_t hash = 14695981039346656037ull;

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color4f p;
                image.get_pixel(x, y, p);
                sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];

                for (std::size_t c = 0; c < 4; ++c)
                {
                    std::uint32_t bits;
                    std::memcpy(&bits, &p[c], sizeof(bits));
                    for (std::size_t b = 0; b < 4; ++b)
                    {
                        hash ^= (bits >> (8 * b)) & 0xFF;
                        hash *= 1099511628211ull;
                    }
                }
            }
        }

        run.m_mean_luminance = sum / static_cast<double>(props.m_pixel_count);
        run.m_image_hash = hash;
    }

    // False when the render did not succeed.
    bool render(
        const Options&      options,
        Project&            project,
        const std::string&  kernel,
        const std::string&  threads,
        const std::string&  spectrum_mode,
        Run&                run)
    {
        ParamArray params = project.configurations().get_by_name("final")->get_inherited_parameters();
        params
            .insert("rendering_threads", threads)
            .insert("spectrum_mode", spectrum_mode)
            .insert("use_embree", kernel == "embree" ? "true" : "false")
            .insert("pixel_renderer", "uniform")
            .insert_path("uniform_pixel_renderer.samples", options.m_samples)
            .insert_path("pt.max_bounces", options.m_bounces)
            .insert_path("pt.max_diffuse_bounces", options.m_bounces)
            .insert_path("pt.max_glossy_bounces", options.m_bounces)
            .insert_path("pt.max_specular_bounces", options.m_bounces)
            .insert_path("pt.max_volume_bounces", options.m_bounces)
            .insert_path("pt.enable_caustics", true);

        const SearchPaths search_paths;
        MasterRenderer master(project, params, search_paths);
        TimingController controller;

        const auto start = std::chrono::steady_clock::now();
        const MasterRenderer::RenderingResult result = master.render(controller);
        if (result.m_status != MasterRenderer::RenderingResult::Succeeded)
            return false;

        run.m_setup_time = std::chrono::duration<double>(controller.m_frame_begin - start).count();
        run.m_render_time = std::chrono::duration<double>(controller.m_frame_end - controller.m_frame_begin).count();
        read_image(*project.get_frame(), run);
        return true;
    }

    struct Spread
    {
        double m_median, m_min, m_max;
    };

    Spread spread(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        const double median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
        return Spread{ median, values.front(), values.back() };
    }

    // The cores this process may run on: fewer than the machine's when it is pinned.
    std::size_t usable_core_count()
    {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) != 0)
            return System::get_logical_cpu_core_count();
        return static_cast<std::size_t>(CPU_COUNT(&set));
    }

    std::string format_spread(const std::vector<double>& values, const int decimals)
    {
        const Spread s = spread(values);
        char text[128];
        std::snprintf(text, sizeof(text), "%.*f [%.*f-%.*f]", decimals, s.m_median, decimals, s.m_min, decimals, s.m_max);
        return text;
    }
}

int main(int argc, char* argv[])
{
    Options options;
    if (!parse(argc, argv, options))
        return 1;

    global_logger().set_verbosity_level(LogMessage::Warning);

    if (!options.m_mesh_file.empty())
    {
        const auto_release_ptr<MeshObject> sphere = make_displaced_sphere();
        return MeshObjectWriter::write(*sphere, "sphere", options.m_mesh_file.c_str()) ? 0 : 1;
    }

    const std::size_t core_count = usable_core_count();
    const double samples_per_frame =
        static_cast<double>(options.m_resolution * options.m_resolution * options.m_samples);

    if (!options.m_machine)
    {
        std::printf(
            "%zu x %zu pixels, %zu samples per pixel, %zu bounces (every limit), box filter, "
            "%zu repetitions, %zu usable logical cores\n",
            options.m_resolution, options.m_resolution, options.m_samples, options.m_bounces,
            options.m_repetitions, core_count);
    }

    for (const BenchmarkScene* scene : options.m_scenes)
    {
        const char* scene_name = scene->m_name;

        for (const std::string& kernel : kernels_of(options, *scene))
        {
            // Gives freed memory back and brings the peak down to the present use, so that
            // the peak read below is that of this scene.
            System::release_free_heap_memory();
            System::reset_peak_process_resident_memory_size();

            const auto load_start = std::chrono::steady_clock::now();
            auto_release_ptr<Project> project = create_project(*scene, options.m_resolution, options.m_seed);
            const double load_time = seconds_since(load_start);

            // The first render builds the acceleration structures; the others reuse them.
            double build_time = -1.0;

            if (!options.m_machine)
            {
                std::printf("\n%s, %s: %s\n", scene_name, kernel.c_str(), scene->m_description);
                std::printf("  %-7s %-9s %-40s %-24s %10s %14s  %s\n",
                    "threads", "spectrum", "render time per repetition (s)", "median [min-max] (s)",
                    "Msamples/s", "mean luminance", "image hash");
            }

            for (const std::string& threads : options.m_threads)
            {
                std::vector<std::vector<double>> times(options.m_spectrum_modes.size());
                std::vector<Run> last_runs(options.m_spectrum_modes.size());

                // Spectrum modes alternate within a repetition, for their ratio.
                for (std::size_t repetition = 1; repetition <= options.m_repetitions; ++repetition)
                {
                    for (std::size_t m = 0; m < options.m_spectrum_modes.size(); ++m)
                    {
                        const std::string& spectrum_mode = options.m_spectrum_modes[m];

                        Run run;
                        if (!render(options, *project, kernel, threads, spectrum_mode, run))
                        {
                            std::fprintf(stderr, "the render failed (%s, %s, %s threads, %s).\n",
                                scene_name, kernel.c_str(), threads.c_str(), spectrum_mode.c_str());
                            return 1;
                        }

                        if (build_time < 0.0)
                            build_time = run.m_setup_time;

                        times[m].push_back(run.m_render_time);
                        last_runs[m] = run;

                        if (!options.m_images.empty())
                        {
                            const std::string path =
                                options.m_images + "/" + scene_name + "-" + kernel + "-" + spectrum_mode + "-" +
                                threads + ".exr";
                            if (!project->get_frame()->write_main_image(path.c_str()))
                                return 1;
                        }

                        if (options.m_machine)
                        {
                            std::printf(
                                "render scene=%s kernel=%s threads=%s spectrum=%s repetition=%zu "
                                "seconds=%.4f setup=%.4f luminance=%.6f image=%016llx\n",
                                scene_name, kernel.c_str(), threads.c_str(), spectrum_mode.c_str(), repetition,
                                run.m_render_time, run.m_setup_time, run.m_mean_luminance,
                                static_cast<unsigned long long>(run.m_image_hash));
                            std::fflush(stdout);
                        }
                    }
                }

                if (options.m_machine)
                    continue;

                for (std::size_t m = 0; m < options.m_spectrum_modes.size(); ++m)
                {
                    std::string list;
                    for (const double t : times[m])
                        list += (list.empty() ? "" : " ") + pretty_scalar(t, 2);

                    std::printf("  %-7s %-9s %-40s %-24s %10.2f %14.6f  %016llx\n",
                        threads.c_str(), options.m_spectrum_modes[m].c_str(), list.c_str(),
                        format_spread(times[m], 2).c_str(),
                        samples_per_frame / spread(times[m]).m_median / 1.0e6,
                        last_runs[m].m_mean_luminance,
                        static_cast<unsigned long long>(last_runs[m].m_image_hash));
                }

                // The spectral over RGB time, per repetition.
                for (std::size_t m = 1; m < options.m_spectrum_modes.size(); ++m)
                {
                    if (options.m_spectrum_modes[m] == options.m_spectrum_modes[0])
                        continue;

                    std::vector<double> ratios;
                    for (std::size_t r = 0; r < options.m_repetitions; ++r)
                        ratios.push_back(times[m][r] / times[0][r]);

                    std::printf("  %-7s %s/%s: %s\n",
                        threads.c_str(), options.m_spectrum_modes[m].c_str(), options.m_spectrum_modes[0].c_str(),
                        format_spread(ratios, 3).c_str());
                }

                std::fflush(stdout);
            }

            const double peak_memory = System::get_peak_process_resident_memory_size() / (1024.0 * 1024.0);

            if (options.m_machine)
            {
                std::printf("setup scene=%s kernel=%s load=%.4f build=%.4f peak_mib=%.1f\n",
                    scene_name, kernel.c_str(), load_time, build_time, peak_memory);
            }
            else
            {
                std::printf("  scene generated in %.2f s; set-up before the first frame (acceleration structures "
                    "included) %.2f s; peak memory %.0f MiB\n", load_time, build_time, peak_memory);
            }

            std::fflush(stdout);
        }
    }

    return 0;
}
