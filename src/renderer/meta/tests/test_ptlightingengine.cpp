/*
 * Checks the path tracer against two small scenes whose answers can be worked out by hand: a
 * closed box that emits and scatters evenly, and a cube of white glass. The walk is driven
 * directly through counting visitors, then through whole lighting engines, whose means are
 * compared with a geometric series. The later suites follow the recorded light paths: each engine
 * writes into a stream of the recorder owned by the project, finalize() merges, filters, sorts and
 * indexes them, and only then do query() and write() give results. A new frame starts with
 * clear(), which the engines' streams survive. The file tests read the written bytes back at
 * computed offsets.
 */
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/backwardlightsampler.h"
#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/lighting/lightpatharray.h"
#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/kernel/lighting/lightpathstream.h"
#include "renderer/kernel/lighting/pathtracer.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/lighting/pt/ptlightingengine.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/bsdf/glassbsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_ptlightingengine {

using namespace foundation;
using namespace renderer;

// The inside of a closed box of side 2 around the origin, white Lambertian of
// reflectance Albedo and emitting Radiance everywhere towards the inside.
const float Albedo = 0.5f;
// Equal radiance from every point makes the exact answer a plain series: Radiance * (1 + Albedo +
// Albedo^2 + ...), which sums to 1 / (1 - 0.5) = 2.
const float Radiance = 1.0f;

// Pushes the two triangles of the face centred at c, spanned by u and v, facing u x v.
inline void push_face(std::vector<Vector3f>& vertices, const Vector3f& c, const Vector3f& u, const Vector3f& v)
{
    // Winding sets the facing. The edges from the first corner are 2u and 2u + 2v, whose cross
    // product is 4 (u x v), so swapping u and v turns the face around without moving it.
    vertices.push_back(c - u - v); vertices.push_back(c + u - v); vertices.push_back(c + u + v);
    // Corners are repeated rather than shared, so that each run of three vertices is one triangle
    // and insert_cube() can index them by counting.
    vertices.push_back(c - u - v); vertices.push_back(c + u + v); vertices.push_back(c - u + v);
}

// Inserts into the assembly a cube of side 2 around the origin, named name, with the
// material "material": the faces face in, the material on their front sides only, or
// they face out, the material on both sides.
inline void insert_cube(Assembly& assembly, const char* name, const bool facing_in)
{
    const Vector3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    // Each row is centre, u, v, ordered so that u x v points back at the origin. For the first row
    // the centre is -y and z x x = +y, which faces in. A new row must keep this order, or one wall
    // of the furnace would show its side without material.
    const Vector3f faces[6][3] = { { -y, z, x }, { y, x, z }, { -x, y, z }, { x, z, y }, { -z, x, y }, { z, y, x } };
    std::vector<Vector3f> vertices;
    // Exchanging u and v is what turns the cube from facing in to facing out; the six centres are
    // the same for both.
    for (const auto& face : faces)
        push_face(vertices, face[0], facing_in ? face[1] : face[2], facing_in ? face[2] : face[1]);

    auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());
    for (const Vector3f& v : vertices)
        mesh->push_vertex(v);
    // Six faces of two triangles give 36 vertices and 12 triangles. The NoIndex arguments leave
    // the triangles without vertex normals and texture coordinates, so shading uses the flat
    // faces, and the final 0 selects the material slot pushed just below.
    for (std::uint32_t i = 0; i < vertices.size(); i += 3)
        mesh->push_triangle(Triangle(i, i + 1, i + 2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0));
    mesh->push_material_slot("material");
    // release() gives up the mesh pointer before the new auto_release_ptr takes it, so there is
    // one owner at a time.
    assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

    // Maps the slot name to the name of a material in the same assembly; both happen to be
    // "material".
    StringDictionary mappings;
    mappings.insert("material", "material");
    // The instance finds its object by name, so this must be the name the mesh was created with.
    // The last argument holds the back side mappings, left empty for the box that is seen from
    // inside only.
    assembly.object_instances().insert(
        ObjectInstanceFactory::create(
            (std::string(name) + "_inst").c_str(),
            ParamArray(),
            name,
            Transformd::make_identity(),
            mappings,
            facing_in ? StringDictionary() : mappings));
}

// Builds the closed box whose radiance is known everywhere. The material both scatters and emits,
// so the radiance L seen in any direction satisfies L = Radiance + Albedo * L, giving 2 without a
// bounce limit. The BRDF, EDF and material are tied together by name, as are the assembly and its
// instance.
inline void build_furnace(TestSceneBase& base)
{
    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

    assembly->bsdfs().insert(LambertianBRDFFactory().create("brdf", ParamArray().insert("reflectance", Albedo)));
    assembly->edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", Radiance)));
    assembly->materials().insert(
        GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "brdf").insert("edf", "edf")));

    insert_cube(*assembly, "box", true);

    base.m_scene.assemblies().insert(assembly);
    base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
}

// A cube of side 2 around the origin of white smooth glass of index 1.5, on both sides
// of its faces, which face out.
inline void build_glass_cube(TestSceneBase& base)
{
    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

    // Full transmittance and zero roughness leave nothing absorbed and only mirror-like reflection
    // and refraction, so a path's throughput changes only by the known factor of each interface.
    assembly->bsdfs().insert(
        GlassBSDFFactory().create(
            "glass",
            ParamArray()
                .insert("surface_transmittance", "1.0")
                .insert("roughness", "0.0")
                .insert("ior", "1.5")
                .insert("volume_parameterization", "transmittance")));
    // No EDF here: the glass emits nothing, and the test looks at throughput instead of radiance.
    assembly->materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "glass")));

    insert_cube(*assembly, "cube", false);

    base.m_scene.assemblies().insert(assembly);
    base.m_scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
}

// Deleter that lets a unique_ptr hold an engine, ending its life through release() instead of
// delete. Resetting such a pointer also takes the engine's light path stream out of later merges,
// which one of the recorder tests depends on.
struct EngineReleaser
{
    void operator()(ILightingEngine* engine) const { engine->release(); }
};

using EnginePtr = std::unique_ptr<ILightingEngine, EngineReleaser>;

//
// The furnace seen from its centre, with a "pt" factory over the given parameters.
//

class Furnace
{
  public:
    // Prepares one camera hit that all paths of this furnace start from. The trace context must be
    // updated before the ray is traced, and the light sampler must exist before the factory, which
    // is given a reference to it. The ray leaves the origin along (0.3, -1, 0.2) and meets the
    // floor at (0.3, -1, 0.2), away from the edges and from the diagonal shared by the two
    // triangles.
    explicit Furnace(const ParamArray& params = ParamArray())
      : m_scene(build_furnace)
    {
        m_scene.update_trace_context();

        const ShadingRay ray(Vector3d(0.0), normalize(Vector3d(0.3, -1.0, 0.2)));
        m_scene.shading_context().get_intersector().trace(ray, m_shading_point);

        m_light_sampler.reset(new BackwardLightSampler(m_scene.base().m_scene, ParamArray()));
        m_factory.reset(
            new PTLightingEngineFactory(
                *m_light_sampler,
                m_scene.base().m_project.get_light_path_recorder(),
                params));
    }

    // Callers assert this first where a failed trace would make the later numbers meaningless.
    bool hit() const { return m_shading_point.hit_surface(); }

    // Each call makes a separate engine from the same parameters. With recording on, each one
    // brings its own stream, so two engines stand in for two rendering threads.
    EnginePtr create_engine() { return EnginePtr(m_factory->create()); }

    // The recorder belongs to the project, so the engines of one furnace share it.
    LightPathRecorder& recorder() { return m_scene.base().m_project.get_light_path_recorder(); }

    const ShadingContext& shading_context() const { return m_scene.shading_context(); }

    const ShadingPoint& shading_point() const { return m_shading_point; }

    // The first band of the beauty of one path.
    float compute(ILightingEngine& engine, SamplingContext& sampling_context, const Vector2i& pixel = Vector2i(0, 0))
    {
        // Fresh outputs for each path, so nothing is carried from one sample of an estimate to the
        // next.
        ShadingComponents radiance;
        AOVComponents components;
        engine.compute_lighting(
            sampling_context,
            PixelContext(pixel, Vector2d(0.5)),
            m_scene.shading_context(),
            m_shading_point,
            radiance,
            components);
        // One band is enough: reflectance and emission are both given as a single number, so the
        // bands do not differ.
        return radiance.m_beauty[0];
    }

    estimate_test::Estimate estimate(ILightingEngine& engine, const std::size_t count)
    {
        // One generator serves the whole estimate. Creating it inside the lambda would restart the
        // sequence and trace the same path count times.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        return estimate_test::estimate(count, [&]() { return compute(engine, sampling_context); });
    }

  private:
    // Members are destroyed in reverse order, so the factory goes before the light sampler it
    // refers to, and both go before the scene. Keep this order when adding members.
    shading_context_test::BegunScene                        m_scene;
    ShadingPoint                                            m_shading_point;
    std::unique_ptr<BackwardLightSampler>                   m_light_sampler;
    auto_release_ptr<ILightingEngineFactory>                m_factory;
};

// Radiance L after n bounces of light that each scatter a fraction Albedo of it:
// the emission seen directly plus n + 1 scattered orders.
inline double furnace_radiance(const std::size_t bounces)
{
    // The loop adds bounces + 2 terms. For 0 bounces: 1 + 0.5 = 1.5; for 1: 1.75; for 2: 1.875;
    // for 4: 1.96875. It needs a finite count; the tests without a limit use the closed form
    // Radiance / (1 - Albedo) instead.
    double sum = 0.0, term = Radiance;
    for (std::size_t i = 0; i <= bounces + 1; ++i, term *= Albedo)
        sum += term;
    return sum;
}

// The settings line printed for a label.
inline std::string settings_line(const std::string& log, const std::string& label)
{
    // The two leading spaces are the indentation of a settings line. They are part of the search
    // and of the returned text, so expected strings must begin with them too.
    const std::size_t start = log.find("  " + label);
    // An absent label gives an empty string, which cannot equal any expected line, so the
    // comparison fails instead of reading past the log.
    if (start == std::string::npos)
        return std::string();
    // The newline is left out. A last line without one runs to the end of the log.
    const std::size_t end = log.find('\n', start);
    return log.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Counts the calls of the walk; a zero-throughput vertex when asked.
struct CountingVisitor
{
    // One object is passed to the tracer as both its path visitor and its volume visitor, so it
    // has the callbacks of both. The scene has no volume, hence the empty ones.
    std::size_t m_hits = 0;
    std::size_t m_bsdf_vertices = 0;
    std::size_t m_escapes = 0;
    std::size_t m_albedos = 0;
    bool        m_absorb = false;

    void on_hit(PathVertex& vertex)
    {
        ++m_hits;
        // With zero throughput the roulette has no chance of letting the path go on, which makes
        // its effect certain instead of random.
        if (m_absorb)
            vertex.m_throughput.set(0.0f);
    }

    void on_bsdf_vertex(PathVertex&)                                    { ++m_bsdf_vertices; }
    // Accepting every pair of modes means that the visitor never ends a walk itself; what stops it
    // is a limit given to the tracer.
    bool admits_scattering(ScatteringMode::Mode, ScatteringMode::Mode)  { return true; }
    // Expected once per path at most, however many diffuse vertices follow the first.
    void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) { ++m_albedos; }
    void on_escape(PathVertex&)                                         { ++m_escapes; }
    void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
    void on_volume_scatter(PathVertex&)                                 {}
};

// The throughput with which the path escapes, and its length; zero for a path that ends
// otherwise.
struct EscapeVisitor
{
    // Stays zero for a path killed by the roulette. Those zeros must enter the mean: they balance
    // the extra weight of the survivors.
    float       m_throughput = 0.0f;
    std::size_t m_path_length = 0;

    void on_hit(PathVertex&)                                            {}
    void on_bsdf_vertex(PathVertex&)                                    {}
    bool admits_scattering(ScatteringMode::Mode, ScatteringMode::Mode)  { return true; }
    void on_first_diffuse_scatter(const PathVertex&, const DynamicSpectrum31f&) {}
    void on_volume_segment(PathVertex&, const Volume&, const ShadingRay&, const void*) {}
    void on_volume_scatter(PathVertex&)                                 {}

    void on_escape(PathVertex& vertex)
    {
        // The largest band is kept, so the bound in the test holds for the others as well.
        m_throughput = max_value(vertex.m_throughput);
        m_path_length = vertex.m_path_length;
    }
};

}   // namespace test_ptlightingengine

TEST_SUITE(Renderer_Kernel_Lighting_PathTracer)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_ptlightingengine;

    TEST_CASE(Trace_EndsAtLimits)
    {
        // The largest std::size_t, used as a limit that no walk here can reach.
        const std::size_t U = ~std::size_t(0);

        // The first six fields are inputs, the last three the expected results.
        struct Row
        {
            std::size_t m_max_bounces;
            std::size_t m_max_diffuse_bounces;
            std::size_t m_rr_min_path_length;
            std::size_t m_max_iterations;
            double      m_near_start;
            bool        m_absorb;
            std::size_t m_path_length;
            std::size_t m_hits;
            std::size_t m_bsdf_vertices;
        };

        // The path length starts at 1 and grows with each scattering, not with each hit. With
        // max_bounces 3 the walk scatters three times and stops on its fourth hit, before that
        // hit's BSDF callback: length 4, 4 hits, 3 BSDF vertices. With 5 iterations it scatters
        // five times but the sixth vertex is never visited: length 6, 5 hits, 5 BSDF vertices. The
        // diffuse limit acts later than the bounce limit, after the BSDF callback, so its third
        // vertex is still counted.
        const Row rows[] =
        {
            { U,    U,  U,  0,      0.0,    false,  1,  0,  0 },    // no iteration allowed
            { U,    U,  U,  1000,   10.0,   false,  1,  0,  0 },    // the start is nearer than near_start
            { 0,    U,  U,  1000,   0.0,    false,  1,  1,  0 },    // no bounce
            { 3,    U,  U,  1000,   0.0,    false,  4,  4,  3 },
            { U,    2,  U,  1000,   0.0,    false,  3,  3,  3 },    // the third vertex cannot scatter diffusely
            { U,    U,  0,  1000,   0.0,    true,   1,  1,  0 },    // Russian roulette kills a zero throughput
            { U,    U,  U,  5,      0.0,    false,  6,  5,  5 },    // the iteration limit of a closed box
            { U,    U,  U,  1000,   0.0,    false,  1001, 1000, 1000 } // a walk of more steps than an arena of shading points holds
        };

        Furnace furnace;
        ASSERT_TRUE(furnace.hit());

        for (const Row& row : rows)
        {
            CountingVisitor visitor;
            visitor.m_absorb = row.m_absorb;

            // A new generator for each row keeps a row's path independent of the rows before it.
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

            std::size_t path_length;
            {
                // The roulette start comes before the two bounce limits here, while the row lists
                // it after them. They have the same type, so exchanging them would compile and
                // silently test something else.
                std::unique_ptr<PathTracer<CountingVisitor, CountingVisitor, false>> tracer(
                    new PathTracer<CountingVisitor, CountingVisitor, false>(
                        visitor, visitor, row.m_rr_min_path_length, row.m_max_bounces, row.m_max_diffuse_bounces,
                        U, U, U, false, row.m_max_iterations, row.m_near_start));

                // Captures what the walk may log, to keep it out of the test output. The text
                // itself is not checked; the length comes out through the captured variable.
                global_log_test::logged([&]()
                {
                    path_length = tracer->trace(sampling_context, furnace.shading_context(), furnace.shading_point());
                });
            }

            EXPECT_EQ(row.m_path_length, path_length);
            EXPECT_EQ(row.m_hits, visitor.m_hits);
            EXPECT_EQ(row.m_bsdf_vertices, visitor.m_bsdf_vertices);
            // The box is closed, so a path that escapes means an intersection was missed.
            EXPECT_EQ(0u, visitor.m_escapes);
            // One report as soon as any vertex has scattered, even in the row with 1000 vertices,
            // and none where the walk stopped earlier.
            EXPECT_EQ(row.m_bsdf_vertices > 0 ? 1u : 0u, visitor.m_albedos);
        }
    }

    TEST_CASE(RussianRoulette_InsideGlass_LeavesTheWeightsOfTheInterfaces)
    {
        // Every path through white smooth glass escapes with throughput 1 (refraction
        // scales radiance by 1 / 1.5^2 going in and by 1.5^2 coming out), so that with
        // the roulette at every vertex a surviving path carries 1 / 0.99 per vertex at
        // most. Killed for its throughput inside the glass, where it is 1 / 1.5^2, the
        // survivors would leave with 1.5^2 times more. The mean stays 1.
        shading_context_test::BegunScene scene(build_glass_cube);
        // Must come before the trace below, as in the Furnace constructor.
        scene.update_trace_context();

        // Starts two units in front of the face z = -1 and meets it at (0.6, 0.4, -1). The slanted
        // direction makes the path refract, and leaves room for reflections inside the cube.
        const ShadingRay ray(Vector3d(0.0, 0.0, -3.0), normalize(Vector3d(0.3, 0.2, 1.0)));
        ShadingPoint hit;
        scene.shading_context().get_intersector().trace(ray, hit);
        ASSERT_TRUE(hit.hit_surface());

        const std::size_t U = ~std::size_t(0);
        // Shared by the 1000 walks, so that each one draws different numbers.
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        std::size_t outside_the_bound = 0;

        // The 0 after the visitors starts the roulette at the first vertex; the bounce limits are
        // out of reach, so a walk ends by escaping, by the roulette or at 1000 iterations.
        const estimate_test::Estimate mean =
            estimate_test::estimate(1000, [&]()
            {
                EscapeVisitor visitor;
                // On the heap: the tracer holds its shading points.
                std::unique_ptr<PathTracer<EscapeVisitor, EscapeVisitor, false>> tracer(
                    new PathTracer<EscapeVisitor, EscapeVisitor, false>(visitor, visitor, 0, U, U, U, U, U, false, 1000));
                tracer->trace(sampling_context, scene.shading_context(), hit);

                // The bound grows with the length of the path: for 3 vertices it is 1 / 0.99^3,
                // about 1.031, far below the 1.5^2 = 2.25 that a wrong kill inside the glass would
                // give. The factor 1.0001 leaves room for rounding.
                if (visitor.m_throughput > 1.0001f * std::pow(0.99f, -static_cast<float>(visitor.m_path_length)))
                    ++outside_the_bound;

                // Zero for a killed path. Without these the mean would lie above 1, since
                // survivors are weighted up.
                return visitor.m_throughput;
            });

        // The two checks complement each other: a roulette using the wrong throughput still has a
        // mean of 1, but its survivors break the bound, while one that forgets to reweight keeps
        // the bound and lowers the mean.
        EXPECT_EQ(0u, outside_the_bound);
        EXPECT_TRUE(mean.agrees_with(1.0));
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_PTLightingEngine)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_ptlightingengine;

    TEST_CASE(Furnace_ConvergesToGeometricSeries)
    {
        // Parameters are kept as text, the form in which the engine reads and converts them; "-1"
        // asks for no limit.
        struct Row
        {
            const char*     m_nee;
            const char*     m_max_bounces;
            const char*     m_max_diffuse_bounces;
            const char*     m_rr_min_path_length;
            double          m_expected;
        };

        // Light sampling and the roulette may change the noise but not the mean, so rows that
        // differ only in these expect the same value: 1.5 for no bounce with or without light
        // sampling, and 2 without a limit. In the fourth row a diffuse limit of 2 wins over 8
        // bounces, giving 1.875.
        const Row rows[] =
        {
            { "true",   "0",    "-1",   "6",    furnace_radiance(0) },
            { "true",   "1",    "-1",   "6",    furnace_radiance(1) },
            { "true",   "4",    "-1",   "1",    furnace_radiance(4) },      // Russian roulette from the first vertex
            { "true",   "8",    "2",    "6",    furnace_radiance(2) },      // the diffuse limit holds first
            { "true",   "-1",   "-1",   "3",    Radiance / (1.0 - Albedo) },
            { "false",  "0",    "-1",   "6",    furnace_radiance(0) },
            { "false",  "3",    "-1",   "0",    furnace_radiance(3) },      // no Russian roulette
            { "false",  "-1",   "-1",   "2",    Radiance / (1.0 - Albedo) }
        };

        for (const Row& row : rows)
        {
            // The parameters are fixed when the factory is built, so each row needs a furnace of
            // its own.
            Furnace furnace(
                ParamArray()
                    .insert("next_event_estimation", row.m_nee)
                    .insert("max_bounces", row.m_max_bounces)
                    .insert("max_diffuse_bounces", row.m_max_diffuse_bounces)
                    .insert("rr_min_path_length", row.m_rr_min_path_length));
            ASSERT_TRUE(furnace.hit());

            EnginePtr engine = furnace.create_engine();
            // Where neither light sampling nor the roulette takes part, each path adds the same
            // terms: for 3 bounces 1 + 0.5 + 0.25 + 0.125 + 0.0625 = 1.9375. The standard error is
            // then close to zero, and the absolute tolerance of 1.0e-4 below is what absorbs the
            // rounding.
            const estimate_test::Estimate e = furnace.estimate(*engine, 4000);

            // Within four standard errors, and a little floating point.
            EXPECT_TRUE(e.agrees_with(row.m_expected, 1.0e-4));
        }
    }

    TEST_CASE(Statistics_CountPathsAndLengths)
    {
        // An rr_min_path_length of 0 turns the roulette off, so only the bounce limit ends a path.
        // Five paths of 4 vertices each then average exactly 4.0.
        Furnace furnace(ParamArray().insert("max_bounces", 2).insert("rr_min_path_length", 0));
        EnginePtr engine = furnace.create_engine();

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        for (int i = 0; i < 5; ++i)
            furnace.compute(*engine, sampling_context);

        // Every path of a closed furnace walks to the bounce limit: 2 + 2 vertices.
        const std::string text = engine->get_statistics().to_string();
        EXPECT_TRUE(text.find("path tracing statistics") != std::string::npos);
        EXPECT_TRUE(text.find("path count") != std::string::npos);
        EXPECT_TRUE(text.find("5") != std::string::npos);
        EXPECT_TRUE(text.find("path length") != std::string::npos);
        EXPECT_TRUE(text.find("avg 4.0") != std::string::npos);
    }

    TEST_CASE(PrintSettings_DefaultsAndOutOfRangeValues)
    {
        struct Row
        {
            const char*     m_name;
            const char*     m_value;        // null: the parameter is absent
            const char*     m_label;
            const char*     m_printed;
            bool            m_error;        // whether reading logs an error
        };

        // Three cases are covered: an absent value gives the default, a valid one is printed back,
        // and one that is out of range or not a number logs an error and falls back to the
        // default. Note that 0 means different things: no roulette for rr_min_path_length, but a
        // real limit of zero for max_ray_intensity.
        const Row rows[] =
        {
            { "max_bounces",        nullptr,    "max bounces",                      "8",            false },
            { "max_bounces",        "-1",       "max bounces",                      "unlimited",    false },
            { "max_bounces",        "12",       "max bounces",                      "12",           false },
            { "max_bounces",        "-5",       "max bounces",                      "8",            true },
            { "max_bounces",        "many",     "max bounces",                      "8",            true },
            { "max_diffuse_bounces", nullptr,   "max diffuse bounces",              "3",            false },
            { "max_volume_bounces", nullptr,    "max volume bounces",               "8",            false },
            { "rr_min_path_length", nullptr,    "russian roulette start bounce",    "6",            false },
            { "rr_min_path_length", "0",        "russian roulette start bounce",    "unlimited",    false },
            { "rr_min_path_length", "3",        "russian roulette start bounce",    "3",            false },
            { "rr_min_path_length", "-2",       "russian roulette start bounce",    "6",            true },
            { "max_ray_intensity",  nullptr,    "max ray intensity",                "unlimited",    false },
            { "max_ray_intensity",  "0",        "max ray intensity",                "0.0",          false },
            { "max_ray_intensity",  "2.5",      "max ray intensity",                "2.5",          false },
            { "max_ray_intensity",  "-1",       "max ray intensity",                "unlimited",    true },
            { "dl_light_samples",   "-0.5",     "dl light samples",                 "1.0",          true },
            { "volume_distance_samples", "0",   "volume distance samples",          "2",            true }
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            // Leaving the parameter out is not the same as inserting an empty value, so a null row
            // inserts nothing.
            if (row.m_value != nullptr)
                params.insert(row.m_name, row.m_value);

            Furnace furnace(params);
            EnginePtr engine;
            // Bad values are reported when the engine is created and settings are printed on
            // request, so the two logs are captured apart. A name found in the first can then only
            // come from reading the parameters.
            const std::string creation = global_log_test::logged([&]() { engine = furnace.create_engine(); });
            const std::string log = global_log_test::logged([&]() { engine->print_settings(); });

            const std::string line = settings_line(log, row.m_label);
            // Values start in a fixed column: two spaces, then the label padded to 30 characters.
            // "max bounces" has 11, so 19 spaces follow. A label longer than 30 would make the
            // unsigned subtraction wrap around; the longest here has 29.
            const std::string expected = "  " + std::string(row.m_label) + std::string(30 - std::string(row.m_label).size(), ' ') + row.m_printed;
            EXPECT_EQ(expected, line);
            // Checked in both directions: a valid or absent value must also leave the parameter's
            // name out of the creation log.
            EXPECT_EQ(row.m_error, creation.find(row.m_name) != std::string::npos);
        }
    }

    TEST_CASE(MaxRayIntensity_GivenAnInvalidValue_SaysTheClampIsOff)
    {
        // One value below the range, one that parses but is no number, and one that does not
        // parse. A NaN compares false with everything, so a plain test for values below zero would
        // let it through.
        for (const char* value : { "-1", "nan", "bright" })
        {
            Furnace furnace(ParamArray().insert("max_ray_intensity", value));
            // The returned engine is released at once; only the messages from reading its
            // parameters matter.
            const std::string log = global_log_test::logged([&]() { furnace.create_engine(); });

            // The whole text is compared, so a second message about the same value would fail the
            // test as well.
            EXPECT_EQ(
                "error: invalid value \"" + std::string(value) + "\" for parameter \"max_ray_intensity\"; "
                "continuing using value \"unlimited\".\n",
                global_log_test::problems(log));
        }
    }

    TEST_CASE(PrintSettings_ListsEverySetting)
    {
        // No parameters are given, so the lines below show defaults. Each expected string pads its
        // label to 30 characters, and changing that width means changing all of them.
        Furnace furnace;
        EnginePtr engine = furnace.create_engine();
        const std::string log = global_log_test::logged([&]() { engine->print_settings(); });

        EXPECT_TRUE(log.find("unidirectional path tracer settings:") != std::string::npos);
        EXPECT_EQ("  direct lighting               on", settings_line(log, "direct lighting"));
        EXPECT_EQ("  caustics                      off", settings_line(log, "caustics"));
        EXPECT_EQ("  dl light threshold            0.000", settings_line(log, "dl light threshold"));
        EXPECT_EQ("  equiangular sampling          on", settings_line(log, "equiangular sampling"));
        EXPECT_EQ("  clamp roughness               off", settings_line(log, "clamp roughness"));
    }

    TEST_CASE(MaxRayIntensity_ClampsIndirectContributions)
    {
        // With a limit of 0 what survives is the emission seen directly and the part of
        // the first scattering found by light sampling at the first vertex, well below
        // the unclamped 1 / (1 - albedo).
        Furnace furnace(ParamArray().insert("max_ray_intensity", 0.0f).insert("max_bounces", -1));
        EnginePtr engine = furnace.create_engine();
        const estimate_test::Estimate e = furnace.estimate(*engine, 2000);
        // The direct emission alone gives 1, and the complete first scattering would add 0.5.
        // Light sampling supplies only a share of that order, so the mean must fall strictly
        // between 1 and 1.5. The four standard errors keep noise from deciding the upper check.
        EXPECT_TRUE(e.m_mean > Radiance);
        EXPECT_TRUE(e.m_mean + 4.0 * e.m_standard_error < Radiance * (1.0 + Albedo));
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_LightPathRecorder)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_ptlightingengine;

    // Each camera path of the furnace without next event estimation and with no
    // bounce stores two paths: emitter to camera, and second emitter through the
    // first to the camera.
    struct RecordingFixture
    {
        Furnace                 m_furnace;
        // Declared before the sampling context, which is constructed from it in the initializer
        // list.
        Xoroshiro128plus        m_rng;
        SamplingContext         m_sampling_context;

        RecordingFixture()
          : m_furnace(
                ParamArray()
                    .insert("record_light_paths", true)
                    .insert("next_event_estimation", false)
                    .insert("max_bounces", 0))
          , m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
        {
        }

        // The pixel only labels the stored paths. The camera hit is the same for all pixels, so
        // tests can choose any position without changing the number of vertices recorded.
        void record(ILightingEngine& engine, const int x, const int y)
        {
            m_furnace.compute(engine, m_sampling_context, Vector2i(x, y));
        }
    };

    TEST_CASE_F(Finalize_MergesFiltersSortsAndIndexes, RecordingFixture)
    {
        LightPathRecorder& recorder = m_furnace.recorder();
        EnginePtr a = m_furnace.create_engine();
        EnginePtr b = m_furnace.create_engine();

        // Recorded out of order on purpose, with (1, 0) before (0, 0), so that the order found
        // after finalize() must come from sorting.
        record(*a, 1, 0);
        record(*a, 0, 0);
        record(*b, 0, 1);
        record(*b, 5, 5);           // outside the frame
        record(*b, 70000, 0);       // outside what a stored path can hold

        // Five camera paths would store ten, but those of x = 70000 are dropped while recording: 4
        // * 2 = 8. The ones at (5, 5) are still counted, because the frame size is not known until
        // finalize().
        EXPECT_EQ(8u, recorder.get_light_path_count());

        const std::string log = global_log_test::logged([&]() { recorder.finalize(2, 2); });
        EXPECT_TRUE(log.find("merging 2 light path streams (8 light paths)...") != std::string::npos);
        EXPECT_TRUE(log.find("filtering light paths...") != std::string::npos);
        EXPECT_TRUE(log.find("indexing light paths...") != std::string::npos);

        // Filtering removes the two paths at (5, 5) but not their vertices: 8 - 2 = 6 paths
        // remain, while the vertex count is still 4 camera paths times 2 + 3 vertices, 20 in all.
        EXPECT_EQ(6u, recorder.get_light_path_count());
        EXPECT_EQ(4u * 5u, recorder.get_vertex_count());

        LightPathArray paths;
        // Both corners are included, so this covers the four pixels of the 2 x 2 frame.
        recorder.query(0, 0, 1, 1, paths);
        ASSERT_EQ(6u, paths.size());

        // Pixels come row by row, y first and then x, with two paths each. Pixel (1, 1) received
        // nothing and does not appear.
        const std::uint64_t expected_pixels[6][2] = { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 0 }, { 0, 1 }, { 0, 1 } };
        for (std::size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(expected_pixels[i][0], paths[i].m_pixel_coords[0]);
            EXPECT_EQ(expected_pixels[i][1], paths[i].m_pixel_coords[1]);
        }

        // The paths of the second stream come after the first stream's 10 vertices.
        EXPECT_TRUE(paths[4].m_vertex_begin_index >= 10);
        // Each stream numbers its vertices from zero. Merging must shift the second stream's
        // indices by the 10 vertices of the first (two camera paths of 5), or its paths would
        // point at the wrong vertices.
        EXPECT_TRUE(paths[5].m_vertex_begin_index >= 10);

        // A pixel without paths, and empty rectangles.
        LightPathArray none;
        // The first call asks for a pixel inside the frame that has no path. The other two have a
        // first corner beyond the last one, in x and then in y, and must match nothing.
        recorder.query(1, 1, 1, 1, none);
        recorder.query(1, 0, 0, 0, none);
        recorder.query(0, 1, 0, 0, none);
        EXPECT_TRUE(none.empty());
    }

    TEST_CASE_F(StoredPaths_CarryRadianceFromEmitterToCamera, RecordingFixture)
    {
        LightPathRecorder& recorder = m_furnace.recorder();
        EnginePtr engine = m_furnace.create_engine();
        record(*engine, 0, 0);
        global_log_test::logged([&]() { recorder.finalize(1, 1); });

        LightPathArray paths;
        recorder.query(0, 0, 0, 0, paths);
        ASSERT_EQ(2u, paths.size());

        // One path of two vertices (emitter, camera), one of three.
        const LightPath& shortest = paths[0].m_vertex_end_index - paths[0].m_vertex_begin_index == 2 ? paths[0] : paths[1];
        const LightPath& longest = &shortest == &paths[0] ? paths[1] : paths[0];
        ASSERT_EQ(2u, shortest.m_vertex_end_index - shortest.m_vertex_begin_index);
        ASSERT_EQ(3u, longest.m_vertex_end_index - longest.m_vertex_begin_index);

        LightPathVertex emitter, camera;
        recorder.get_light_path_vertex(shortest.m_vertex_begin_index, emitter);
        recorder.get_light_path_vertex(shortest.m_vertex_begin_index + 1, camera);
        // A path is stored from the light to the camera, so the begin index is the emitter and the
        // next one the camera. Nothing scatters in between, and the radiance arrives unchanged.
        EXPECT_FEQ(Radiance, emitter.m_radiance[0]);
        EXPECT_FEQ(Radiance, camera.m_radiance[0]);
        // The furnace's ray starts at the origin, and so does the camera vertex.
        EXPECT_EQ(0.0f, camera.m_position[0]);

        // The second emitter's light, scattered by the first, plus the first's own.
        LightPathVertex second, first, eye;
        recorder.get_light_path_vertex(longest.m_vertex_begin_index, second);
        recorder.get_light_path_vertex(longest.m_vertex_begin_index + 1, first);
        recorder.get_light_path_vertex(longest.m_vertex_begin_index + 2, eye);
        // A vertex holds the light reaching it, not what leaves it. The first emitter therefore
        // shows only the 1.0 from the second one; its own emission appears at the next vertex,
        // where the camera gets 1.0 * 0.5 + 1.0 = 1.5.
        EXPECT_FEQ(Radiance, second.m_radiance[0]);
        EXPECT_FEQ(Radiance, first.m_radiance[0]);
        EXPECT_FEQ_EPS(Radiance * (1.0f + Albedo), eye.m_radiance[0], 1.0e-5f);
        EXPECT_TRUE(first.m_entity != nullptr);
    }

    TEST_CASE_F(Clear_EmptiesTheRecording, RecordingFixture)
    {
        LightPathRecorder& recorder = m_furnace.recorder();
        EnginePtr engine = m_furnace.create_engine();
        record(*engine, 0, 0);
        // Paths are counted as soon as they are recorded, before any finalize().
        EXPECT_EQ(2u, recorder.get_light_path_count());

        recorder.clear();
        EXPECT_EQ(0u, recorder.get_light_path_count());

        // Zero paths take the singular wording; the stream records again afterwards.
        const std::string log = global_log_test::logged([&]() { recorder.finalize(1, 1); });
        EXPECT_TRUE(log.find("filtering light path...") != std::string::npos);
        EXPECT_EQ(0u, recorder.get_vertex_count());

        record(*engine, 0, 0);
        EXPECT_EQ(2u, recorder.get_light_path_count());
    }

    // The engines of one render keep their streams from frame to frame: a frame that
    // begins after another's merge records every thread's paths again.
    TEST_CASE_F(Finalize_ThenAnotherFrame_MergesTheStreamsOfEveryEngine, RecordingFixture)
    {
        LightPathRecorder& recorder = m_furnace.recorder();
        EnginePtr a = m_furnace.create_engine();
        EnginePtr b = m_furnace.create_engine();

        // Clearing, recording and finalizing in this order is one frame. Several rounds are needed
        // to see whether a stream is lost after the first merge, or whether old paths pile up.
        for (int frame = 0; frame < 3; ++frame)
        {
            recorder.clear();
            record(*a, 0, 0);
            record(*b, 1, 1);
            const std::string log = global_log_test::logged([&]() { recorder.finalize(2, 2); });
            // The same numbers are expected for each frame: 2 streams and 2 * 2 paths. Paths left
            // over from the frame before would raise the second count.
            EXPECT_TRUE(log.find("merging 2 light path streams (4 light paths)...") != std::string::npos);
            EXPECT_EQ(4u, recorder.get_light_path_count());

            LightPathArray paths;
            // Only the second engine writes to pixel (1, 1), so finding its two paths shows that
            // its stream was merged too.
            EXPECT_TRUE(recorder.query(1, 1, 1, 1, paths));
            EXPECT_EQ(2u, paths.size());
        }

        // A released stream takes no part in the next merge.
        b.reset();
        recorder.clear();
        record(*a, 0, 0);
        const std::string log = global_log_test::logged([&]() { recorder.finalize(2, 2); });
        // With a single stream left there is nothing to merge, and the message is not logged.
        EXPECT_TRUE(log.find("merging") == std::string::npos);
        EXPECT_EQ(2u, recorder.get_light_path_count());
    }

    // From a frame's clear() to its finalize() the recording is being written by the
    // rendering threads: every reader finds none, and copies taken before keep theirs.
    TEST_CASE_F(ClearThenFinalize_ReadersFindNoRecordingMeanwhile, RecordingFixture)
    {
        LightPathRecorder& recorder = m_furnace.recorder();
        EnginePtr engine = m_furnace.create_engine();
        record(*engine, 0, 0);
        global_log_test::logged([&]() { recorder.finalize(1, 1); });

        // A snapshot owns copies of its paths, vertices and entity names, so it can be read while
        // the recorder moves on to another frame.
        LightPathSnapshot copy;
        ASSERT_TRUE(recorder.query(0, 0, 0, 0, copy));
        ASSERT_EQ(2u, copy.m_paths.size());
        ASSERT_EQ(5u, copy.m_vertices.size());
        const LightPath& second = copy.m_paths[1];
        // The paths of the copy lie end to end: the first stops where the second begins, and the
        // second stops at 5, the number of copied vertices. The indices can therefore be used
        // directly on m_vertices.
        EXPECT_EQ(second.m_vertex_begin_index, copy.m_paths[0].m_vertex_end_index);
        EXPECT_EQ(5u, second.m_vertex_end_index);
        // Entity names are kept in a map keyed by the entity's address, the same pointer that the
        // vertices hold.
        const Entity* wall = &m_furnace.shading_point().get_object_instance();
        EXPECT_EQ(std::string(wall->get_path().c_str()), copy.m_entity_paths.at(wall));

        // From here to the finalize() below a frame is in progress, although its path is already
        // in the stream.
        recorder.clear();
        record(*engine, 0, 0);

        LightPathArray paths;
        LightPathSnapshot snapshot;
        LightPathVertex vertex;
        // False means that there is no recording to read. A recording in which nothing matches
        // returns true instead, as the end of this test shows.
        EXPECT_FALSE(recorder.query(0, 0, 0, 0, paths));
        EXPECT_FALSE(recorder.query(0, 0, 0, 0, snapshot));
        EXPECT_TRUE(paths.empty() && snapshot.m_paths.empty() && snapshot.m_vertices.empty());
        EXPECT_FALSE(recorder.get_light_path_vertex(0, vertex));
        EXPECT_EQ(0u, recorder.get_vertex_count());
        EXPECT_EQ(0u, recorder.get_light_path_count());
        // Starts as true, so the false expected below can only come from write().
        bool written = true;
        const std::string log = global_log_test::logged([&]() { written = recorder.write("unit tests/outputs/test_lightpathrecorder_recording.lwpaths"); });
        EXPECT_FALSE(written);
        EXPECT_TRUE(log.find("cannot write paths to unit tests/outputs/test_lightpathrecorder_recording.lwpaths: a frame is being recorded.") != std::string::npos);
        EXPECT_FALSE(std::ifstream("unit tests/outputs/test_lightpathrecorder_recording.lwpaths").good());

        // The copy still has its two paths and five vertices after the recorder was cleared and
        // written to again.
        EXPECT_EQ(2u, copy.m_paths.size());
        EXPECT_EQ(5u, copy.m_vertices.size());
        EXPECT_EQ(wall, copy.m_vertices[0].m_entity);

        // Finalized, the new recording reads; pixels outside its frame hold no path.
        global_log_test::logged([&]() { recorder.finalize(1, 1); });
        EXPECT_TRUE(recorder.query(0, 0, 3, 3, paths));
        EXPECT_EQ(2u, paths.size());
        // A query without a match succeeds and leaves the array as it was, so the two paths of the
        // previous call are still there.
        EXPECT_TRUE(recorder.query(2, 2, 3, 3, paths));
        EXPECT_EQ(2u, paths.size());
        // The recording has 5 vertices, so 4 is the last valid index and 5 is refused.
        EXPECT_TRUE(recorder.get_light_path_vertex(4, vertex));
        EXPECT_FALSE(recorder.get_light_path_vertex(5, vertex));
    }

    TEST_CASE(NextEventEstimation_RecordsSampledLights)
    {
        // One bounce: light sampled at the second vertex gives light, second vertex,
        // first vertex, camera; nothing runs longer.
        Furnace furnace(ParamArray().insert("record_light_paths", true).insert("max_bounces", 1).insert("rr_min_path_length", 0));
        EnginePtr engine = furnace.create_engine();

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        for (int i = 0; i < 20; ++i)
            furnace.compute(*engine, sampling_context);

        LightPathRecorder& recorder = furnace.recorder();
        global_log_test::logged([&]() { recorder.finalize(1, 1); });

        LightPathArray paths;
        recorder.query(0, 0, 0, 0, paths);
        // The walk alone meets one emitter more than at a bounce limit of 0, so three per camera
        // path, or 60 in total. More than that requires paths found by light sampling.
        ASSERT_TRUE(paths.size() > 20 * 3);

        std::size_t longest = 0;
        for (std::size_t i = 0; i < paths.size(); ++i)
        {
            const std::size_t n = static_cast<std::size_t>(paths[i].m_vertex_end_index - paths[i].m_vertex_begin_index);
            // Two vertices are an emitter seen directly by the camera; four is the longest that
            // one bounce allows.
            EXPECT_TRUE(n >= 2 && n <= 4);
            longest = std::max(longest, n);
        }
        EXPECT_EQ(4u, longest);
    }

    TEST_CASE(LightPathArray_ComparesByValue)
    {
        // In order: pixel, sample position, first vertex index and end index.
        LightPath p = { { 1, 2 }, { 0.25f, 0.5f }, 3, 7 };
        // One array is built from a pointer and a count, the other grown by push_back(), so they
        // can only be equal through their contents.
        LightPathArray a(1, &p), b;
        b.push_back(p);
        EXPECT_TRUE(a == b);
        b[0].m_vertex_end_index = 8;
        EXPECT_TRUE(a != b);
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_LightPathFile)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_ptlightingengine;

    // Camera paths written straight into a stream of the furnace's recorder: each one
    // sees the wall the furnace's shading point lies on, emitting, after `reflectors`
    // hits on it.
    struct FileFixture
    {
        // The furnace comes first because the stream is created from its recorder in the
        // initializer list. The stream is not deleted by this fixture.
        Furnace                 m_furnace;
        auto_release_ptr<Camera> m_camera;
        LightPathStream*        m_stream;
        Xoroshiro128plus        m_rng;
        SamplingContext         m_sampling_context;

        FileFixture()
          : m_camera(PinholeCameraFactory().create("camera", ParamArray()))
          , m_stream(m_furnace.recorder().create_stream())
          , m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
        {
        }

        // Plays the part of the engine, calling the stream in the order it requires: begin_path(),
        // the reflectors, the emitter, then end_path(). The stored path has reflectors + 2
        // vertices, counting the emitter and the camera, so record(0) gives two and record(1)
        // gives three.
        void record(const std::size_t reflectors, const int x = 0, const int y = 0)
        {
            // One vertex serves for all the hits, so they share the same point, object and
            // throughput of 1.
            PathVertex vertex(m_sampling_context);
            vertex.m_shading_point = &m_furnace.shading_point();
            vertex.m_throughput.set(1.0f);

            DynamicSpectrum31f emitted;
            emitted.set(Radiance);

            // The sample position has two different coordinates, so exchanging them would show,
            // and both are exact in floating point, so they can be compared with EXPECT_EQ.
            m_stream->begin_path(PixelContext(Vector2i(x, y), Vector2d(0.25, 0.75)), m_camera.get(), Vector3d(0.0));
            for (std::size_t i = 0; i < reflectors; ++i)
                m_stream->hit_reflector(vertex);
            m_stream->hit_emitter(vertex, emitted);
            m_stream->end_path();
        }

        std::string write(const std::string& name, bool& result)
        {
            const std::string path = "unit tests/outputs/" + name;
            // Removes what an earlier run may have left, so that a file found afterwards was
            // written by this call. Removing a file that does not exist does no harm here, as the
            // result is ignored.
            std::remove(path.c_str());
            return global_log_test::logged([&]() { result = m_furnace.recorder().write(path.c_str()); });
        }
    };

    inline std::string read_file(const std::string& name)
    {
        // Binary mode keeps the bytes as they are, without newline conversion. A file that cannot
        // be opened gives an empty string, which the size checks then reject.
        std::ifstream file("unit tests/outputs/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    template <typename T>
    T field(const std::string& bytes, const std::size_t offset)
    {
        // The file is packed, so a field such as the 8-byte one at offset 17 is not aligned, and
        // memcpy reads it without a misaligned access. The range is not checked: offset +
        // sizeof(T) must lie within bytes, which is why the exact layout tests assert the size
        // first.
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }

    inline bool file_exists(const std::string& name)
    {
        return std::ifstream("unit tests/outputs/" + name).good();
    }

    TEST_CASE_F(Write_RecordingWithoutPaths, FileFixture)
    {
        // The frame size alone fixes the layout below, since finalize() runs on a stream without
        // paths.
        m_furnace.recorder().finalize(3, 2);

        bool result = false;
        const std::string log = write("test_lightpathfile_empty.lwpaths", result);
        ASSERT_TRUE(result);
        EXPECT_TRUE(log.find("writing path to unit tests/outputs/test_lightpathfile_empty.lwpaths...") != std::string::npos);
        EXPECT_TRUE(log.find("wrote 0 path to unit tests/outputs/test_lightpathfile_empty.lwpaths in ") != std::string::npos);

        const std::string bytes = read_file("test_lightpathfile_empty.lwpaths");
        // A 17 byte header, one 10 byte entry for each of the 3 * 2 pixels, then the 2 byte count
        // of an empty name table: 17 + 60 + 2 = 79.
        ASSERT_EQ(17u + 10u * 3u * 2u + 2u, bytes.size());

        const unsigned char header[] = { 0x4C, 0x57, 0x50, 0x41, 0x54, 0x48, 0x53, 0x01, 0x00 };
        EXPECT_EQ(0, std::memcmp(header, bytes.data(), sizeof(header)));
        // After the 9 fixed bytes come the number of paths in 4 bytes, then width and height in 2
        // bytes each, which ends the header at 17.
        EXPECT_EQ(0u, field<std::uint32_t>(bytes, 9));
        EXPECT_EQ(3u, field<std::uint16_t>(bytes, 13));
        EXPECT_EQ(2u, field<std::uint16_t>(bytes, 15));
        for (std::size_t i = 0; i < 6; ++i)
        {
            // A pixel entry is an 8 byte file offset followed by a 2 byte path count. A pixel
            // without paths has offset -1 and count 0.
            EXPECT_EQ(-1, field<std::int64_t>(bytes, 17 + 10 * i));
            EXPECT_EQ(0u, field<std::uint16_t>(bytes, 17 + 10 * i + 8));
        }
        // The name count follows the last pixel entry: 17 + 60 = 77.
        EXPECT_EQ(0u, field<std::uint16_t>(bytes, 77));
    }

    TEST_CASE_F(Write_OnePathOfTwoVertices, FileFixture)
    {
        record(0);
        m_furnace.recorder().finalize(1, 1);

        bool result = false;
        write("test_lightpathfile_one.lwpaths", result);
        ASSERT_TRUE(result);

        const std::string l1 = m_furnace.shading_point().get_object_instance().get_path().c_str();
        const std::string l2 = m_camera->get_path().c_str();
        const std::string bytes = read_file("test_lightpathfile_one.lwpaths");
        // The 95 fixed bytes are 17 for the header, 10 for the pixel, 2 for the name count, 2 for
        // each of the two name lengths, 10 for the start of the path record and 26 for each of its
        // two vertices.
        ASSERT_EQ(95u + l1.size() + l2.size(), bytes.size());

        EXPECT_EQ(1u, field<std::uint32_t>(bytes, 9));
        // The pixel's offset points at its first path record, just after the name table: 17 + 10 +
        // 2 + 2 + 2 = 33 bytes plus the two names.
        EXPECT_EQ(static_cast<std::int64_t>(33 + l1.size() + l2.size()), field<std::int64_t>(bytes, 17));
        EXPECT_EQ(1u, field<std::uint16_t>(bytes, 25));

        // The name table: the emitter first, then the camera.
        EXPECT_EQ(2u, field<std::uint16_t>(bytes, 27));
        // Names are stored as a 2 byte length and the characters, without a terminator, so each
        // position depends on the length of the name before it.
        EXPECT_EQ(l1.size(), field<std::uint16_t>(bytes, 29));
        EXPECT_EQ(l1, bytes.substr(31, l1.size()));
        EXPECT_EQ(l2.size(), field<std::uint16_t>(bytes, 31 + l1.size()));
        EXPECT_EQ(l2, bytes.substr(33 + l1.size(), l2.size()));

        // The path record: sample position, two vertices from the emitter to the camera.
        const std::size_t record = 33 + l1.size() + l2.size();
        // A record starts with two floats for the sample position and a 2 byte vertex count, 10
        // bytes in all. Each vertex then takes 26: a 2 byte index into the name table, 12 for the
        // position and 12 for the radiance.
        EXPECT_EQ(0.25f, field<float>(bytes, record));
        EXPECT_EQ(0.75f, field<float>(bytes, record + 4));
        EXPECT_EQ(2u, field<std::uint16_t>(bytes, record + 8));
        EXPECT_EQ(0u, field<std::uint16_t>(bytes, record + 10));
        // The shading point is in double precision and the file in single, so the expected value
        // is rounded in the same way before the comparison.
        EXPECT_EQ(static_cast<float>(m_furnace.shading_point().get_point().x), field<float>(bytes, record + 12));
        EXPECT_EQ(Radiance, field<float>(bytes, record + 24));
        // The camera vertex starts at 10 + 26 = 36 and refers to the second name; its position
        // follows at 38.
        EXPECT_EQ(1u, field<std::uint16_t>(bytes, record + 36));
        EXPECT_EQ(0.0f, field<float>(bytes, record + 38));
    }

    TEST_CASE_F(Write_TwoPathsOfOnePixel, FileFixture)
    {
        // Both go to x = 1 of a frame two pixels wide, which leaves pixel 0 empty and makes the
        // order of the pixel entries visible.
        record(0, 1, 0);
        record(1, 1, 0);
        m_furnace.recorder().finalize(2, 1);

        bool result = false;
        const std::string log = write("test_lightpathfile_two.lwpaths", result);
        ASSERT_TRUE(result);
        EXPECT_TRUE(log.find("writing paths to") != std::string::npos);
        EXPECT_TRUE(log.find("wrote 2 paths to") != std::string::npos);

        const std::string bytes = read_file("test_lightpathfile_two.lwpaths");
        // Pixel 0 has no path. The entry of pixel 1 begins at 17 + 10 = 27 and its count lies 8
        // bytes further on.
        EXPECT_EQ(-1, field<std::int64_t>(bytes, 17));
        EXPECT_EQ(2u, field<std::uint16_t>(bytes, 17 + 10 + 8));

        // The first record of two vertices, then the second of three, up to the end.
        const std::size_t first = static_cast<std::size_t>(field<std::int64_t>(bytes, 27));
        EXPECT_EQ(2u, field<std::uint16_t>(bytes, first + 8));
        EXPECT_EQ(3u, field<std::uint16_t>(bytes, first + 10 + 2 * 26 + 8));
        // The second record has three vertices, 10 + 3 * 26 = 88 bytes, and the file ends right
        // after it.
        EXPECT_EQ(first + 10 + 2 * 26 + 10 + 3 * 26, bytes.size());
    }

    TEST_CASE_F(Write_PastALimit_FailsAndLeavesNoFile, FileFixture)
    {
        struct Row
        {
            std::size_t     m_reflectors;       // in one path
            std::size_t     m_paths;            // in pixel (0, 0)
            std::size_t     m_width;
            const char*     m_message;
        };

        // Each row breaks one limit and keeps to the others. Width and paths per pixel are stored
        // in 2 bytes, so 65536 is the first value that does not fit; 300 reflectors exceed the 256
        // records of one kind that a path can hold while being recorded.
        const Row rows[] =
        {
            { 0,   1,      65536, "the frame is larger than 65535 pixels on one side." },
            { 300, 1,      1,     "1 path held more than 256 records of one kind and could not be recorded in full." },
            { 0,   65536,  1,     "a pixel has more than 65535 paths." }
        };

        for (const Row& row : rows)
        {
            // Drops the paths and the overflow of the row before, which would otherwise add to
            // this one; the stream stays in use.
            m_furnace.recorder().clear();
            for (std::size_t i = 0; i < row.m_paths; ++i)
                record(row.m_reflectors);
            m_furnace.recorder().finalize(row.m_width, 1);

            // Starts as true, so that a write() which never reports its failure is noticed.
            bool result = true;
            const std::string log = write("test_lightpathfile_limit.lwpaths", result);
            EXPECT_FALSE(result);
            EXPECT_TRUE(log.find("cannot write paths to unit tests/outputs/test_lightpathfile_limit.lwpaths: " + std::string(row.m_message)) != std::string::npos);
            // write() in the fixture removed any older file first, so a file found here would be
            // one left by the failed call.
            EXPECT_FALSE(file_exists("test_lightpathfile_limit.lwpaths"));
        }
    }

    TEST_CASE_F(Write_UnopenableFile_FailsAndLeavesNoFile, FileFixture)
    {
        // The recording itself is valid and within the limits, so the missing directory is the
        // only reason left for write() to fail.
        record(0);
        m_furnace.recorder().finalize(1, 1);

        bool result = true;
        const std::string log = write("no such directory/paths.lwpaths", result);
        EXPECT_FALSE(result);
        EXPECT_TRUE(log.find("failed to open unit tests/outputs/no such directory/paths.lwpaths for writing.") != std::string::npos);
    }
}
