/*
 * Checks the sampling context, which deals out Halton points or random numbers, and the functions
 * mapping such points to disks, triangles, hemispheres and cones. Contexts form a chain: a draw
 * advances the instance, and a split starts a child whose base dimension and base instance come
 * from its parent's position and determine the child's offsets. The mappings are tested at the
 * corners of the unit square, by integrating a function with a known integral, and by checking
 * their results over many points. Other cases only write images or VPython programs to look at,
 * and assert nothing.
 */
#include "foundation/math/qmc.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/vpythonfile.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Sampling_QMCSamplingContext)
{
    typedef QMCSamplingContext<SimdMersenneTwister> QMCSamplingContextType;

    TEST_CASE(InitialStateIsCorrect)
    {
        SimdMersenneTwister rng(5489);
        // The numbers are the dimension, the sample count and the instance to start from.
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);

        // The addresses match because the context refers to the caller's generator instead of
        // copying it. The generator must therefore outlive its contexts, and they all draw from
        // one sequence.
        EXPECT_EQ(&rng, &context.m_rng);
        // A context that wasn't split from another starts at base 0 with zero offsets, so its
        // points are unshifted.
        EXPECT_EQ(0, context.m_base_dimension);
        EXPECT_EQ(0, context.m_base_instance);
        EXPECT_EQ(2, context.m_dimension);
        EXPECT_EQ(7, context.m_instance);
        EXPECT_EQ(Vector4d(0.0), context.m_offset);
    }

    TEST_CASE(TestCopyConstructor)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType original(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);
        QMCSamplingContextType source = original.split(3, 16);
        // Moves the child off instance 0, so a copy that restarted the sequence would be noticed.
        source.set_instance(6);

        QMCSamplingContextType copy(source);

        EXPECT_EQ(&rng, &copy.m_rng);
        EXPECT_EQ(2, copy.m_base_dimension);
        EXPECT_EQ(7, copy.m_base_instance);
        EXPECT_EQ(3, copy.m_dimension);
        EXPECT_EQ(6, copy.m_instance);
    }

    TEST_CASE(TestAssignmentOperator)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType original(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);
        QMCSamplingContextType source = original.split(3, 16);
        source.set_instance(6);

        // Built in another mode and with another dimension and instance, so a field the assignment
        // left alone would keep a wrong value. The generator is the same, since a reference can't
        // be bound to another object later.
        QMCSamplingContextType copy(rng, QMCSamplingContextType::RNGMode, 1, 1, 0);
        copy = source;

        EXPECT_EQ(&rng, &copy.m_rng);
        EXPECT_EQ(2, copy.m_base_dimension);
        EXPECT_EQ(7, copy.m_base_instance);
        EXPECT_EQ(3, copy.m_dimension);
        EXPECT_EQ(6, copy.m_instance);
    }

    TEST_CASE(TestSplitting)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);

        // The child's base is where the parent stands: dimension 0 + 2 and instance 0 + 7. Its own
        // count of instances starts again at 0.
        QMCSamplingContextType child_context = context.split(3, 16);

        EXPECT_EQ(&rng, &child_context.m_rng);
        EXPECT_EQ(2, child_context.m_base_dimension);
        EXPECT_EQ(7, child_context.m_base_instance);
        EXPECT_EQ(3, child_context.m_dimension);
        EXPECT_EQ(0, child_context.m_instance);
    }

    TEST_CASE(TestDoubleSplitting)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);

        QMCSamplingContextType child_context = context.split(3, 16);
        // Bases add up along the chain: dimension 2 + 3 = 5, and instance 7 + 0 = 7, because the
        // first child hasn't drawn anything yet.
        QMCSamplingContextType child_child_context = child_context.split(4, 8);

        EXPECT_EQ(&rng, &child_child_context.m_rng);
        EXPECT_EQ(5, child_child_context.m_base_dimension);
        EXPECT_EQ(7, child_child_context.m_base_instance);
        EXPECT_EQ(4, child_child_context.m_dimension);
        EXPECT_EQ(0, child_child_context.m_instance);
    }
}

TEST_SUITE(Foundation_Math_Sampling_QMCSamplingContext_DirectIlluminationSimulation)
{
    typedef QMCSamplingContext<SimdMersenneTwister> QMCSamplingContextType;

    // Draws a batch of light samples for one pixel sample. The split is made from the context's
    // current instance, so calls made at different instances get differently shifted points. The
    // context itself is const and doesn't move.
    void shade(
        const QMCSamplingContextType&   context,
        const std::size_t               light_sample_count,
        std::vector<Vector2d>&          light_samples)
    {
        QMCSamplingContextType child_context = context.split(2, light_sample_count);

        for (std::size_t i = 0; i < light_sample_count; ++i)
            light_samples.push_back(child_context.next2<double, 2>());
    }

    // Simulates one pixel with a nested set of light samples, and writes one image for each level.
    // The three cases below have 256 light samples in total, as 1 * 256, 16 * 16 and 256 * 1, so
    // their images can be compared directly.
    void render(const std::size_t pixel_sample_count, const std::size_t light_sample_count)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, pixel_sample_count);

        std::vector<Vector2d> pixel_samples;
        std::vector<Vector2d> light_samples;

        for (std::size_t i = 0; i < pixel_sample_count; ++i)
        {
            // This draw must come before shade(): it advances the instance on which the split is
            // based. The first pixel sample is thus shaded at instance 1.
            pixel_samples.push_back(context.next2<double, 2>());
            shade(context, light_sample_count, light_samples);
        }

        // Both counts are part of the name, which keeps the cases from overwriting each other's
        // images.
        const std::string filename =
            format("unit tests/outputs/test_sampling_P{0}_L{1}", pixel_sample_count, light_sample_count);

        write_point_cloud_image(filename + "_pixel_samples.png", pixel_samples);
        write_point_cloud_image(filename + "_light_samples.png", light_samples);
    }

    TEST_CASE(TestWith1PixelSampleAnd256LightSamples)
    {
        render(1, 256);
    }

    TEST_CASE(TestWith16PixelSamplesAnd16LightSamples)
    {
        render(16, 16);
    }

    TEST_CASE(TestWith256PixelSamplesAnd1LightSample)
    {
        // With a single light sample, each child yields only its instance 0, which is the offset
        // itself. The light image therefore shows how well the offsets alone are spread.
        render(256, 1);
    }
}

TEST_SUITE(Foundation_Math_Sampling_Mappings)
{
    // π/3, the integral of the fifth power of the cosine over the hemisphere: 2π times 1/6.
    const double ExpectedIntegralValue = 1.0471975511965976;
    // The largest double below 1. The mappings take input from [0, 1), so this stands for the
    // upper end.
    const double AlmostOne = 0.9999999999999999;

    // The Y axis points up, so v.y is the cosine of the angle from the pole.
    double func(const Vector3d& v)
    {
        return std::pow(v.y, 5.0);
    }

    // Fixes the exponent, as the helpers below call a mapping with the sample alone.
    Vector3d sample_hemisphere_cosine_power_10(const Vector2d& s)
    {
        return sample_hemisphere_cosine_power(s, 10.0);
    }

    // The second argument is the cosine of the cone's half angle, here cos 30°, and not the angle.
    Vector3d sample_cone_uniform_30deg(const Vector2d& s)
    {
        return sample_cone_uniform(s, 0.8660254037844387);
    }

    // The triangle (1, 1), (0, 0), (0, 1).
    Vector2d sample_triangle_uniform_2d(const Vector2d& s)
    {
        // Area grows with the square of the distance from the corner (1, 1), so the root keeps
        // points from crowding there. A first coordinate of 0 gives (1, 1); samples (1, 0) and (1,
        // 1) give (0, 0) and (0, 1).
        const double sqrt_s0 = std::sqrt(s[0]);
        return Vector2d(1.0 - sqrt_s0, 1.0 - (1.0 - s[1]) * sqrt_s0);
    }

    // Folds the unit square along its diagonal onto the same triangle, without a square root. t0
    // and t1 are the weights of (1, 1) and (0, 0); their sum is the larger sample coordinate, so
    // it never exceeds 1.
    Vector2d sample_triangle_uniform_heitz_2d(const Vector2d& s)
    {
        const double a = s[0] / 2.0;
        const double b = s[1] / 2.0;
        const double d = b - a;

        double t0, t1;

        // Sample (0.2, 0.8) has a = 0.1, b = 0.4 and d = 0.3, giving weights 0.1 and 0.7 and the
        // point (0.1, 0.3). Both branches agree where d is 0, so the mapping has no jump along the
        // diagonal.
        if (d > 0.0)
        {
            t0 = a;
            t1 = b + d;
        }
        else
        {
            t0 = a - d;
            t1 = b;
        }

        return Vector2d(t0, 1.0 - t1);
    }

    // Uniform points of a regular hexagon inscribed in the unit circle.
    class PolygonSampler
    {
      public:
        PolygonSampler()
        {
            for (std::size_t k = 0; k < 6; ++k)
            {
                // Vertices stand 60° apart, starting at (1, 0) and going counterclockwise.
                const double angle = TwoPi<double>() * static_cast<double>(k) / 6.0;
                m_vertices[k] = Vector2d(std::cos(angle), std::sin(angle));
            }
        }

        // Needs s[0] below 1, or k would be 6 and point past the vertices. AlmostOne is still
        // fine: six times it rounds to the double just below 6, so k is 5.
        Vector2d operator()(const Vector2d& s) const
        {
            // s[0] picks one of the six sectors, then Heitz's mapping onto it.
            const double x = 6.0 * s[0];
            // The whole part selects the sector and the fraction is used again as a sample. For
            // s[0] = 0.75, x is 4.5, k is 4 and u is 0.5.
            const std::size_t k = static_cast<std::size_t>(x);
            const double u = x - static_cast<double>(k);
            // The last sector closes the hexagon by returning to vertex 0.
            const std::size_t next = k + 1 == 6 ? 0 : k + 1;

            const double t1 = u / 2.0;
            const double t2 = s[1] / 2.0;
            const double d = t2 - t1;

            double wk, wnext;

            if (d > 0.0)
            {
                wk = t1;
                wnext = t2 + d;
            }
            else
            {
                wk = t1 - d;
                wnext = t2;
            }

            // The third corner of each sector is the hexagon's centre. It lies at the origin, so
            // its weight, 1 - wk - wnext, needs no term.
            return wk * m_vertices[k] + wnext * m_vertices[next];
        }

      private:
        Vector2d m_vertices[6];
    };

    template <typename Function>
    void visualize_2d_function_as_image_regular(const std::string& filename, const Function& function, const std::size_t sample_count)
    {
        // Rounds up to a full square grid: 768 samples become 28 * 28 = 784 points. The count must
        // be above 1, because g - 1 is a divisor below.
        const std::size_t g = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(sample_count))));

        std::vector<Vector2d> points;
        points.reserve(g * g);

        for (std::size_t y = 0; y < g; ++y)
        {
            for (std::size_t x = 0; x < g; ++x)
            {
                const double tx = static_cast<double>(x) / static_cast<double>(g - 1);
                const double ty = static_cast<double>(y) / static_cast<double>(g - 1);
                // Interpolates between 0 and AlmostOne, so the last row and column touch the edge
                // of the square without reaching 1.
                const Vector2d s((1.0 - tx) * 0.0 + tx * AlmostOne, (1.0 - ty) * 0.0 + ty * AlmostOne);
                points.push_back(function(s));
            }
        }

        // Disk and hexagon points have negative coordinates, so the cloud is fitted to the image
        // before it is written.
        fit_point_cloud_to_image(points);
        write_point_cloud_image(filename, 512, 512, points);
    }

    template <typename Function>
    void visualize_2d_function_as_image_hammersley(const std::string& filename, const Function& function, const std::size_t sample_count)
    {
        // One base is enough for two dimensions, as the first Hammersley coordinate is the index
        // divided by the sample count. The count must thus be known before the first point.
        static const std::size_t Bases[] = { 2 };

        std::vector<Vector2d> points(sample_count);

        for (std::size_t i = 0; i < sample_count; ++i)
            points[i] = function(hammersley_sequence<double, 2>(Bases, sample_count, i));

        fit_point_cloud_to_image(points);
        write_point_cloud_image(filename, 512, 512, points);
    }

    template <typename Function>
    void visualize_2d_function_as_image_halton(const std::string& filename, const Function& function, const std::size_t sample_count)
    {
        // Halton points need one base for each dimension but no total count, so a point depends on
        // its index alone.
        static const std::size_t Bases[] = { 2, 3 };

        std::vector<Vector2d> points(sample_count);

        for (std::size_t i = 0; i < sample_count; ++i)
            points[i] = function(halton_sequence<double, 2>(Bases, i));

        fit_point_cloud_to_image(points);
        write_point_cloud_image(filename, 512, 512, points);
    }

    template <typename Function>
    void visualize_3d_function_as_vpython_program(const std::string& filename, const Function& function, const std::size_t sample_count)
    {
        static const std::size_t Bases[] = { 2 };

        std::vector<Vector3d> points(sample_count);

        for (std::size_t i = 0; i < sample_count; ++i)
            points[i] = function(hammersley_sequence<double, 2>(Bases, sample_count, i));

        VPythonFile file(filename);
        // Passes the address of the first point, so the sample count must be at least 1.
        file.draw_points(sample_count, &points[0], "color.white", 5);
    }

    // Monte Carlo estimate of the integral of func over the upper hemisphere.
    template <typename Mapping, typename Density>
    double integrate(const Mapping& mapping, const Density& density)
    {
        const std::size_t SampleCount = 1000000;

        // With a fixed seed the estimate is the same on each run, so the tolerances of the callers
        // can't fail by chance.
        SimdMersenneTwister rng(5489);
        double sum = 0.0;

        for (std::size_t i = 0; i < SampleCount; ++i)
        {
            // Two statements fix which number becomes a; the order of calls within one argument
            // list is up to the compiler.
            const double a = rand_double2(rng);
            const double b = rand_double2(rng);
            const Vector3d v = mapping(Vector2d(a, b));
            // Dividing by the density makes up for directions that are sampled more often. The
            // density must be the one the mapping really produces, per unit of solid angle, or the
            // mean tends to another value.
            sum += func(v) / density(v);
        }

        return sum / static_cast<double>(SampleCount);
    }

    TEST_CASE(SampleHemisphereUniform_GivenZeroZero_ReturnsSampleWithYComponentGreaterThanZero)
    {
        // A corner of the input square. The result must be strictly above the horizon: a y of 0
        // would, for instance, give the cosine density used further down the value zero.
        const Vector3d v = sample_hemisphere_uniform(Vector2d(0.0, 0.0));
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleHemisphereUniform_GivenAlmostOneOne_ReturnsSampleWithYComponentGreaterThanZero)
    {
        // The opposite corner, where rounding close to 1 could push y down to 0 or below.
        const Vector3d v = sample_hemisphere_uniform(Vector2d(AlmostOne, AlmostOne));
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleHemisphereCosinePower1_GivenZeroZero_ReturnsSampleWithYComponentGreaterThanZero)
    {
        const Vector3d v = sample_hemisphere_cosine(Vector2d(0.0, 0.0));
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleHemisphereCosinePower1_GivenAlmostOneOne_ReturnsSampleWithYComponentGreaterThanZero)
    {
        const Vector3d v = sample_hemisphere_cosine(Vector2d(AlmostOne, AlmostOne));
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleHemisphereCosinePowerN_GivenZeroZero_ReturnsSampleWithYComponentGreaterThanZero)
    {
        const Vector3d v = sample_hemisphere_cosine_power(Vector2d(0.0, 0.0), 20.0);
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleHemisphereCosinePowerN_GivenAlmostOneOne_ReturnsSampleWithYComponentGreaterThanZero)
    {
        // A high power concentrates samples around the pole, yet this extreme input must still not
        // land on the horizon.
        const Vector3d v = sample_hemisphere_cosine_power(Vector2d(AlmostOne, AlmostOne), 20.0);
        EXPECT_GT(0.0, v.y);
    }

    TEST_CASE(SampleSphereUniform_GenerateVPythonProgram)
    {
        // The whole sphere gets 1024 points and the hemispheres below 512, which is the same
        // number per unit of area.
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_sphere_uniform.py",
            sample_sphere_uniform<double>, 1024);
    }

    TEST_CASE(SampleHemisphereUniform_GenerateVPythonProgram)
    {
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_hemisphere_uniform.py",
            sample_hemisphere_uniform<double>, 512);
    }

    TEST_CASE(SampleHemisphereCosinePower1_GenerateVPythonProgram)
    {
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_hemisphere_cosine.py",
            sample_hemisphere_cosine<double>, 512);
    }

    TEST_CASE(SampleHemisphereCosinePowerN_GenerateVPythonProgram)
    {
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_hemisphere_cosine_power_10.py",
            sample_hemisphere_cosine_power_10, 512);
    }

    TEST_CASE(SampleDiskUniformRegular_GenerateImage)
    {
        visualize_2d_function_as_image_regular(
            "unit tests/outputs/test_sampling_sample_disk_uniform_regular.png",
            sample_disk_uniform<double>, 768);
    }

    TEST_CASE(SampleDiskUniformHammersley_GenerateImage)
    {
        visualize_2d_function_as_image_hammersley(
            "unit tests/outputs/test_sampling_sample_disk_uniform_hammersley.png",
            sample_disk_uniform<double>, 768);
    }

    TEST_CASE(SampleDiskUniformHalton_GenerateImage)
    {
        visualize_2d_function_as_image_halton(
            "unit tests/outputs/test_sampling_sample_disk_uniform_halton.png",
            sample_disk_uniform<double>, 768);
    }

    TEST_CASE(SampleDiskUniformAltRegular_GenerateImage)
    {
        visualize_2d_function_as_image_regular(
            "unit tests/outputs/test_sampling_sample_disk_uniform_alt_regular.png",
            sample_disk_uniform_alt<double>, 768);
    }

    TEST_CASE(SampleDiskUniformAltHammersley_GenerateImage)
    {
        visualize_2d_function_as_image_hammersley(
            "unit tests/outputs/test_sampling_sample_disk_uniform_alt_hammersley.png",
            sample_disk_uniform_alt<double>, 768);
    }

    TEST_CASE(SampleDiskUniformAltHalton_GenerateImage)
    {
        visualize_2d_function_as_image_halton(
            "unit tests/outputs/test_sampling_sample_disk_uniform_alt_halton.png",
            sample_disk_uniform_alt<double>, 768);
    }

    TEST_CASE(SampleConeUniform_GenerateVPythonProgram)
    {
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_cone_uniform_30deg.py",
            sample_cone_uniform_30deg, 256);
    }

    TEST_CASE(SampleTriangleUniform_GenerateVPythonProgram)
    {
        // The mapping returns three barycentrics, which are drawn here as a point in space. The
        // cloud lies in the plane x + y + z = 1.
        visualize_3d_function_as_vpython_program(
            "unit tests/outputs/test_sampling_sample_triangle_uniform.py",
            sample_triangle_uniform<double>, 256);
    }

    TEST_CASE(SampleTriangleUniformRegular_GenerateImage)
    {
        visualize_2d_function_as_image_regular(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_regular.png",
            sample_triangle_uniform_2d, 768);
    }

    TEST_CASE(SampleTriangleUniformHammersley_GenerateImage)
    {
        visualize_2d_function_as_image_hammersley(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_hammersley.png",
            sample_triangle_uniform_2d, 768);
    }

    TEST_CASE(SampleTriangleUniformHalton_GenerateImage)
    {
        visualize_2d_function_as_image_halton(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_halton.png",
            sample_triangle_uniform_2d, 768);
    }

    // Same input and triangle as the square root version, so the two sets of images show how each
    // mapping distorts a point pattern.
    TEST_CASE(SampleTriangleUniformHeitzRegular_GenerateImage)
    {
        visualize_2d_function_as_image_regular(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_heitz_regular.png",
            sample_triangle_uniform_heitz_2d, 768);
    }

    TEST_CASE(SampleTriangleUniformHeitzHammersley_GenerateImage)
    {
        visualize_2d_function_as_image_hammersley(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_heitz_hammersley.png",
            sample_triangle_uniform_heitz_2d, 768);
    }

    TEST_CASE(SampleTriangleUniformHeitzHalton_GenerateImage)
    {
        visualize_2d_function_as_image_halton(
            "unit tests/outputs/test_sampling_sample_triangle_uniform_heitz_halton.png",
            sample_triangle_uniform_heitz_2d, 768);
    }

    TEST_CASE(SampleRegularPolygonUniformRegular_GenerateImage)
    {
        // The object is passed like a function by const reference, which is why its call operator
        // is const.
        const PolygonSampler sampler;
        visualize_2d_function_as_image_regular(
            "unit tests/outputs/test_sampling_sample_regular_polygon_uniform_regular.png",
            sampler, 768);
    }

    TEST_CASE(SampleRegularPolygonUniformHammersley_GenerateImage)
    {
        const PolygonSampler sampler;
        visualize_2d_function_as_image_hammersley(
            "unit tests/outputs/test_sampling_sample_regular_polygon_uniform_hammersley.png",
            sampler, 768);
    }

    TEST_CASE(SampleRegularPolygonUniformHalton_GenerateImage)
    {
        const PolygonSampler sampler;
        visualize_2d_function_as_image_halton(
            "unit tests/outputs/test_sampling_sample_regular_polygon_uniform_halton.png",
            sampler, 768);
    }

    TEST_CASE(Integration_UniformHemisphereSampling)
    {
        // The density is 1 / (2π), one over the area of the unit hemisphere.
        const double value = integrate(
            sample_hemisphere_uniform<double>,
            [](const Vector3d&) { return 0.1591549430918953; });

        EXPECT_FEQ_EPS(ExpectedIntegralValue, value, 1.0e-3);
    }

    TEST_CASE(Integration_CosineHemisphereSampling)
    {
        // The density is y / π, so each sample contributes π times the fourth power of y.
        const double value = integrate(
            sample_hemisphere_cosine<double>,
            [](const Vector3d& v) { return v.y * 0.3183098861837907; });

        EXPECT_FEQ_EPS(ExpectedIntegralValue, value, 1.0e-3);
    }

    TEST_CASE(Integration_CosinePowerHemisphereSampling)
    {
        // The density is 11 / (2π) times the tenth power of y. Each sample then contributes 0.571
        // divided by the fifth power of y, which grows without bound towards the horizon; the
        // tolerance is ten times that of the other two cases.
        const double value = integrate(
            sample_hemisphere_cosine_power_10,
            [](const Vector3d& v) { return 1.750704374010848 * std::pow(v.y, 10.0); });

        EXPECT_FEQ_EPS(ExpectedIntegralValue, value, 1.0e-2);
    }
}

TEST_SUITE(Foundation_Math_Sampling_QMCSamplingContext_Draws)
{
    typedef QMCSamplingContext<SimdMersenneTwister> QMCSamplingContextType;

    TEST_CASE(Next2_InQMCModeWithZeroOffsets_ReturnsHaltonPoints)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 4);

        // The extra parentheses keep the preprocessor from splitting the argument at the comma
        // between the template arguments.
        EXPECT_EQ(Vector2d(0.0, 0.0), (context.next2<double, 2>()));
        EXPECT_EQ(Vector2d(0.5, 1.0 / 3.0), (context.next2<double, 2>()));
        EXPECT_EQ(Vector2d(0.25, 2.0 / 3.0), (context.next2<double, 2>()));
        // Instance 3 is 11 in base 2 and 10 in base 3. Mirrored behind the point, these are 0.11 =
        // 3/4 and 0.01 = 1/9.
        EXPECT_EQ(Vector2d(0.75, 1.0 / 9.0), (context.next2<double, 2>()));
        // Each draw advanced the instance by one, whatever the number of dimensions.
        EXPECT_EQ(4, context.m_instance);
    }

    TEST_CASE(Next2_InQMCModeFromInstance256_ComputesRadicalInverses)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 1, 256);

        const Vector2d s = context.next2<double, 2>();

        // 256 is a 1 followed by eight zeros in base 2, so its mirror image is 2^-9. The factor
        // just below 1 pins the exact bits of the result.
        EXPECT_EQ(0x1p-9 * (1.0 - 0x1p-52), s.x);
        // The first argument is the index of the base, not the base: 1 stands for the second one,
        // 3.
        EXPECT_EQ(fast_radical_inverse<double>(1, 256), s.y);
    }

    TEST_CASE(Next2_InQMCMode_WrapsOffsetPointsIntoUnitSquare)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 1, 1);
        // Instance 1 is the point (1/2, 1/3). Adding 0.75 gives 1.25 and 1.083, both past 1, so
        // both coordinates wrap. The last two offsets have no part in a draw of two dimensions.
        context.m_offset = Vector4d(0.75, 0.75, 0.0, 0.0);

        const Vector2d s = context.next2<double, 2>();

        EXPECT_EQ(0.25, s.x);
        // Written in the order in which the sum and the wrap are computed, so that it rounds the
        // same way and can be compared exactly.
        EXPECT_EQ(1.0 / 3.0 + 0.75 - 1.0, s.y);
    }

    // A context in QMC mode at a given instance, with given offsets.
    QMCSamplingContextType make_context(SimdMersenneTwister& rng, const Vector4d& offset, const std::size_t instance)
    {
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 4, 1, instance);
        // Replaces the zero offsets the constructor leaves, which gives the tests any shift
        // without having to find a split that produces it.
        context.m_offset = offset;
        return context;
    }

    // The first instance of a split is the origin of every base moved by the offsets,
    // wrapped into [0, 1) in the precision asked for: an offset just below 1 rounds
    // to 1 in single precision and wraps to 0. The next instance is the Halton point
    // 1, as is an instance set explicitly.
    TEST_CASE(Next2_GivesTheShiftedHaltonPointOfTheInstance)
    {
        // Exact as a double, but too close to 1 for the 24 significant bits of a float.
        const double JustBelowOne = 1.0 - 0x1.0p-30;

        // Offsets, the instance to draw, and the expected point in each precision. The two differ
        // in the second row, where only the float wraps to 0.
        struct Row
        {
            Vector4d    m_offset;
            std::size_t m_instance;
            float       m_expected_float[4];
            double      m_expected_double[4];
        };

        // The four coordinates use bases 2, 3, 5 and 7. For offsets of 0.75 at instance 1, the
        // sums are 1.25, 1.083, 0.95 and 0.893, so the first two wrap and the others don't.
        const Row rows[] =
        {
            { Vector4d(0.0, 0.25, 0.5, 0.75), 0, { 0.0f, 0.25f, 0.5f, 0.75f }, { 0.0, 0.25, 0.5, 0.75 } },
            { Vector4d(JustBelowOne, 0.125, 0x1.0p-40, 0.999), 0,
              { 0.0f, 0.125f, 0x1.0p-40f, 0.999f }, { JustBelowOne, 0.125, 0x1.0p-40, 0.999 } },
            { Vector4d(0.0), 1,
              { 0.5f, 1.0f / 3.0f, 0.2f, static_cast<float>(1.0 / 7.0) }, { 0.5, 1.0 / 3.0, 0.2, 1.0 / 7.0 } },
            { Vector4d(0.75, 0.75, 0.75, 0.75), 1,
              { 0.25f, static_cast<float>(0.75 + 1.0 / 3.0) - 1.0f, 0.95f, static_cast<float>(0.75 + 1.0 / 7.0) },
              { 0.25, 0.75 + 1.0 / 3.0 - 1.0, 0.95, 0.75 + 1.0 / 7.0 } },
            { Vector4d(0.0), 3,
              { 0.75f, 1.0f / 9.0f, 0.6f, static_cast<float>(3.0 / 7.0) }, { 0.75, 1.0 / 9.0, 0.6, 3.0 / 7.0 } }
        };

        for (const Row& row : rows)
        {
            SimdMersenneTwister rng(5489);

            // Each draw gets its own context, because drawing advances the instance.
            QMCSamplingContextType float_context = make_context(rng, row.m_offset, row.m_instance);
            const Vector4f f = float_context.next2<float, 4>();
            QMCSamplingContextType double_context = make_context(rng, row.m_offset, row.m_instance);
            const Vector4d d = double_context.next2<double, 4>();
            QMCSamplingContextType pair_context = make_context(rng, row.m_offset, row.m_instance);
            const Vector2f p = pair_context.next2<float, 2>();

            for (std::size_t i = 0; i < 4; ++i)
            {
                EXPECT_FEQ_EPS(row.m_expected_float[i], f[i], 1.0e-6f);
                EXPECT_FEQ_EPS(row.m_expected_double[i], d[i], 1.0e-12);
            }
            // A draw of two dimensions must give exactly the first two coordinates of a draw of
            // four.
            EXPECT_EQ(f[0], p[0]);
            EXPECT_EQ(f[1], p[1]);

            EXPECT_EQ(row.m_instance + 1, float_context.m_instance);
            EXPECT_EQ(row.m_instance + 1, double_context.m_instance);
        }

        // The wrap is exact: the rounded offset itself, or 0 once it reaches 1.
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context = make_context(rng, Vector4d(JustBelowOne, 0.1, 0.0, 0.3), 0);
        const Vector4f f = context.next2<float, 4>();
        EXPECT_EQ(0.0f, f[0]);
        EXPECT_EQ(static_cast<float>(0.1), f[1]);
        EXPECT_EQ(0.0f, f[2]);
        EXPECT_EQ(static_cast<float>(0.3), f[3]);

        // Then the general path: the Halton point 1 moved by the same offsets.
        const Vector4f g = context.next2<float, 4>();
        // The offset has become 1 as a float, so the sum is 1.5 and wraps to 0.5.
        EXPECT_EQ(0.5f, g[0]);
        // Both terms are rounded to float before they are added. The sum is about 0.433, so
        // nothing wraps.
        EXPECT_EQ(static_cast<float>(0.1) + static_cast<float>(1.0 / 3.0), g[1]);
        EXPECT_EQ(0.2f, g[2]);
        EXPECT_EQ(static_cast<float>(0.3) + static_cast<float>(1.0 / 7.0), g[3]);
    }

    TEST_CASE(Next2_InRNGMode_ConsumesTwoGeneratorOutputsPerPoint)
    {
        SimdMersenneTwister rng(5489);
        SimdMersenneTwister reference(5489);

        // Stop one word before the end of the block: the point straddles a refill.
        for (std::size_t i = 0; i < 623; ++i)
        {
            // The two generators share a seed and advance in step, so the reference can predict
            // what the context will draw.
            rng.rand_uint32();
            reference.rand_uint32();
        }

        QMCSamplingContextType context(rng, QMCSamplingContextType::RNGMode, 2, 2);

        for (std::size_t i = 0; i < 2; ++i)
        {
            // Scales 32 bits into [0, 1); the largest output gives 1 - 2^-32. As separate
            // statements, the draws are sure to go to x first and then to y.
            const double x = reference.rand_uint32() * 0x1p-32;
            const double y = reference.rand_uint32() * 0x1p-32;
            EXPECT_EQ(Vector2d(x, y), (context.next2<double, 2>()));
        }

        // Instances are counted in this mode too, though the points don't depend on them.
        EXPECT_EQ(2, context.m_instance);
    }

    TEST_CASE(Split_InQMCMode_SetsFaurePermutedOffsetsThenRandomOnesFromDimension100)
    {
        SimdMersenneTwister rng(5489);
        SimdMersenneTwister reference(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);

        // The child covers dimensions 2, 3 and 4, so offsets 0 and 2 come from the permutations of
        // dimensions 2 and 4, both evaluated at the parent's instance 7.
        const QMCSamplingContextType child = context.split(3, 16);
        EXPECT_EQ(fast_permuted_radical_inverse<double>(2, FaurePermutations[2], 7), child.m_offset[0]);
        EXPECT_EQ(fast_permuted_radical_inverse<double>(4, FaurePermutations[4], 7), child.m_offset[2]);

        // Built directly with base dimension 99 and base instance 5. Its two offsets belong to
        // dimensions 99 and 100, one on each side of the limit.
        const QMCSamplingContextType far_child(rng, QMCSamplingContextType::QMCMode, 99, 5, 2, 1);
        EXPECT_EQ(fast_permuted_radical_inverse<double>(99, FaurePermutations[99], 5), far_child.m_offset[0]);
        // Matches the reference's very first output, so neither the split above nor the offset for
        // dimension 99 drew from the generator.
        EXPECT_EQ(reference.rand_uint32() * 0x1p-32, far_child.m_offset[1]);
    }

    // Contexts and their splits share the cache; the points and the offsets keep
    // their bits.
    TEST_CASE(Split_InQMCModeWithRadicalInverseCache_FillsTheCacheAndKeepsPointsAndOffsets)
    {
        SimdMersenneTwister rng(5489);
        // Handed to the contexts by pointer, so it has to outlive them. It is kept over the three
        // rounds, letting later instances meet entries left by earlier ones.
        RadicalInverseCache cache;
        const std::size_t Instance = 0x9e3779b9;

        for (std::size_t i = 0; i < 3; ++i)
        {
            QMCSamplingContextType cached(rng, QMCSamplingContextType::QMCMode, 2, 1, Instance + i, &cache);
            // The same context without a cache gives the expected values.
            QMCSamplingContextType plain(rng, QMCSamplingContextType::QMCMode, 2, 1, Instance + i);

            EXPECT_EQ((plain.next2<float, 2>()), (cached.next2<float, 2>()));

            QMCSamplingContextType cached_child = cached.split(3, 1);
            QMCSamplingContextType plain_child = plain.split(3, 1);
            cached_child.next2<float, 3>();
            plain_child.next2<float, 3>();
            // The child stood at base dimension 2 with 3 dimensions, so its base moves to 5 and
            // the new offsets belong to dimensions 5 and 6.
            cached_child.split_in_place(2, 1);
            plain_child.split_in_place(2, 1);

            EXPECT_EQ(plain_child.m_offset, cached_child.m_offset);
        }

        // A nonzero block is the sign that an entry was filled. Faure entry 2 comes from the first
        // split, and entry 6 from the split in place.
        EXPECT_NEQ(0u, cache.m_halton[0].m_block);
        EXPECT_NEQ(0u, cache.m_faure[2].m_block);
        EXPECT_NEQ(0u, cache.m_faure[6].m_block);
    }

    TEST_CASE(SplitInPlace_AdvancesBaseDimensionAndBaseInstance)
    {
        SimdMersenneTwister rng(5489);
        QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 2, 64, 7);

        context.split_in_place(3, 1);
        // This draw moves the instance to 1. Without it the next split would leave the base
        // instance at 7.
        context.next2<float, 3>();
        context.split_in_place(1, 1);

        // The first split moves the base to dimension 2 and instance 7; the second adds its 3
        // dimensions and 1 instance, for 5 and 8.
        EXPECT_EQ(5, context.m_base_dimension);
        EXPECT_EQ(8, context.m_base_instance);
        EXPECT_EQ(1, context.m_dimension);
        EXPECT_EQ(0, context.m_instance);
    }

    // Radical inverses of huge indices reach 1 in single precision, and offsets
    // just below 1 round to 1 as floats.
    TEST_CASE(Next2_InSinglePrecision_StaysBelowOne)
    {
        // 3 to the power 13. One less than three times that is fourteen twos in base 3, and its
        // radical inverse falls short of 1 by only 3^-14, about 2.1e-7.
        const std::size_t p3_13 = 1594323;
        const std::size_t Instances[] = { 0, 1, 255, 256, 2 * p3_13 - 1, 3 * p3_13 - 1, 1234567, 0x123456789abULL };
        const double Offsets[] = { 0.0, 0.5, 0.9999999999 };

        SimdMersenneTwister rng(5489);
        // Gathers 72 coordinates, from 8 instances, 3 offsets and 3 dimensions, into one verdict.
        bool below_one = true;

        for (const std::size_t instance : Instances)
        {
            for (const double offset : Offsets)
            {
                QMCSamplingContextType context(rng, QMCSamplingContextType::QMCMode, 3, 1, instance);
                context.m_offset = Vector4d(offset);

                const Vector3f s = context.next2<float, 3>();
                for (std::size_t d = 0; d < 3; ++d)
                    below_one = below_one && s[d] >= 0.0f && s[d] < 1.0f;
            }
        }

        EXPECT_TRUE(below_one);
    }

    TEST_CASE(Next2_InRNGModeInSinglePrecision_StaysBelowOne)
    {
        // The high 32 bits of the first output are all ones.
        struct AllOnesRNG
        {
            // Scaled by 2^-32 this gives 1 - 2^-32, which rounds to 1 as a float. The context has
            // to keep the result below 1 nevertheless.
            std::uint32_t rand_uint32() { return 0xFFFFFFFFU; }
        };

        AllOnesRNG rng;
        QMCSamplingContext<AllOnesRNG> context(rng, QMCSamplingContext<AllOnesRNG>::RNGMode, 1, 1);

        // The limit comes first in this macro too: the drawn value must be less than 1.
        EXPECT_LT(1.0f, (context.next2<float, 1>()[0]));
    }
}

TEST_SUITE(Foundation_Math_Sampling_Mappings_Values)
{
    const std::size_t Bases[] = { 2, 3 };

    TEST_CASE(SampleDiskUniform_MapsCentreToOriginAndStaysInDisk)
    {
        // The centre of the square must map to exactly the origin, a spot where a mapping based on
        // ratios of the coordinates could divide zero by zero.
        EXPECT_EQ(Vector2d(0.0, 0.0), sample_disk_uniform(Vector2d(0.5, 0.5)));

        bool inside = true;
        for (std::size_t i = 0; i < 1024; ++i)
        {
            const Vector2d s = halton_sequence<double, 2>(Bases, i);
            // Points on the rim may exceed the radius by a rounding error. The first Halton point,
            // (0, 0), also brings in a corner of the square.
            inside = inside && square_norm(sample_disk_uniform(s)) <= 1.0 + 1.0e-12;
            inside = inside && square_norm(sample_disk_uniform_alt(s)) <= 1.0 + 1.0e-12;
        }

        EXPECT_TRUE(inside);
    }

    TEST_CASE(SampleTriangleUniform_ReturnsBarycentricCoordinates)
    {
        bool valid = true;
        for (std::size_t i = 0; i < 1024; ++i)
        {
            const Vector2d s = halton_sequence<double, 2>(Bases, i);

            // Runs the same checks on both mappings; the list lives until the loop ends, so
            // binding by reference is fine.
            for (const Vector3d& b : { sample_triangle_uniform(s), sample_triangle_uniform_heitz(s) })
            {
                // Only z may fall below 0, and only by a rounding error.
                valid = valid && b.x >= 0.0 && b.y >= 0.0 && b.z >= -1.0e-15;
                valid = valid && feq(b.x + b.y + b.z, 1.0, 1.0e-12);
            }
        }

        EXPECT_TRUE(valid);
    }

    TEST_CASE(SampleSphereAndHemispheres_ReturnUnitVectorsOnTheirDomains)
    {
        bool valid = true;
        for (std::size_t i = 0; i < 1024; ++i)
        {
            const Vector2d s = halton_sequence<double, 2>(Bases, i);

            valid = valid && feq(norm(sample_sphere_uniform(s)), 1.0, 1.0e-12);

            // The three hemisphere mappings have the same two conditions to meet: unit length and
            // no direction below the horizon.
            const Vector3d h[] =
            {
                sample_hemisphere_uniform(s),
                sample_hemisphere_cosine(s),
                sample_hemisphere_cosine_power(s, 10.0)
            };

            for (const Vector3d& v : h)
                valid = valid && feq(norm(v), 1.0, 1.0e-12) && v.y >= 0.0;

            // 0.5 is the cosine of 60°, so no direction in the cone may have a y below it, apart
            // from rounding.
            const Vector3d c = sample_cone_uniform(s, 0.5);
            valid = valid && feq(norm(c), 1.0, 1.0e-12) && c.y >= 0.5 - 1.0e-12;
        }

        EXPECT_TRUE(valid);
    }
}
