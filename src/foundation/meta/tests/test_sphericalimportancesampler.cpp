/*
 * Tessellates the unit sphere, picks triangles of the tessellation by probability and places
 * points inside them. The first case writes an OBJ file and a VPython script that shows the
 * triangles with 20000 sample points, for inspection by eye. The second suite checks the same
 * steps by number: vertex and triangle counts, shared vertices, the text of the OBJ file, and
 * where sample_spherical_triangle_uniform puts its points. The cases that write files share one
 * output directory, which has to exist beforehand.
 */
#include "foundation/math/qmc.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/sampling/sphericalimportancesampler.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/vpythonfile.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Sampling_SphericalImportanceSampler)
{
    TEST_CASE(Test)
    {
        const SphericalImportanceSampler<double> sampler(2);

        EXPECT_TRUE(sampler.dump_as_obj("unit tests/outputs/test_sphericalimportancesampler.obj"));

        VPythonFile file("unit tests/outputs/test_sphericalimportancesampler.py");
        file.draw_axes(0.001);

        const std::vector<Vector3d>& vertices = sampler.get_vertices();

        for (const SphericalImportanceSampler<double>::Triangle& t : sampler.get_triangles())
        {
            // Triangles store indices into the vertex array, not positions, so each corner is
            // looked up here.
            const Vector3d corners[3] = { vertices[t.m_v[0]], vertices[t.m_v[1]], vertices[t.m_v[2]] };
            file.draw_triangle(corners[0], corners[1], corners[2], "color.white");
            file.draw_polyline(3, corners, "color.white", 0.001);
        }

        static const std::size_t Bases[] = { 2, 3 };

        for (std::size_t i = 0; i < 20000; ++i)
        {
            const Vector2d s = halton_sequence<double, 2>(Bases, i);
            // The triangle comes from i / 20000, which climbs evenly from 0 and stays below 1,
            // while the position inside the triangle comes from the Halton point of the same
            // index.
            const SphericalImportanceSampler<double>::Triangle& t =
                sampler.get_triangles()[sampler.choose_triangle(static_cast<double>(i) / 20000.0)];
            const Vector3d p = sample_spherical_triangle_uniform(vertices[t.m_v[0]], vertices[t.m_v[1]], vertices[t.m_v[2]], s);
            file.draw_point(p, "color.white", 1);
        }
    }
}

TEST_SUITE(Foundation_Math_Sampling_SphericalImportanceSampler_Tessellation)
{
    TEST_CASE(Construct_GivenZeroSubdivisions_BuildsIcosahedronOfEqualTriangles)
    {
        const SphericalImportanceSampler<double> sampler(0);

        // An icosahedron has 12 vertices and 20 faces; by symmetry each face covers the same area,
        // so each must be chosen with probability 1/20.
        EXPECT_EQ(12, sampler.get_vertices().size());
        EXPECT_EQ(20, sampler.get_triangles().size());

        bool equal = true;
        for (std::size_t i = 0; i < 20; ++i)
            equal = equal && feq(sampler.get_triangle_probability(i), 1.0 / 20.0, 1.0e-12);
        EXPECT_TRUE(equal);
    }

    TEST_CASE(Construct_GivenTwoSubdivisions_SharesEdgeMiddleVertices)
    {
        const SphericalImportanceSampler<double> sampler(2);

        // Each subdivision splits a triangle into four: 20 * 4 * 4 = 320 triangles with 320 * 3 /
        // 2 = 480 edges, and Euler's formula gives 2 + 480 - 320 = 162 vertices. If neighbours did
        // not share the vertex in the middle of their common edge, there would be 12 + 60 + 240 =
        // 312.
        EXPECT_EQ(162, sampler.get_vertices().size());
        EXPECT_EQ(320, sampler.get_triangles().size());

        // Vertices are compared by their printed coordinates; 162 different texts mean that no
        // position is stored twice.
        std::set<std::string> distinct;
        bool unit = true;
        for (const Vector3d& v : sampler.get_vertices())
        {
            unit = unit && feq(norm(v), 1.0, 1.0e-12);
            distinct.insert(to_string(v.x) + " " + to_string(v.y) + " " + to_string(v.z));
        }

        EXPECT_TRUE(unit);
        EXPECT_EQ(162, distinct.size());
    }

    TEST_CASE(DumpAsObj_GivenMissingDirectory_ReturnsFalse)
    {
        const SphericalImportanceSampler<double> sampler(0);

        // The directory is not created on demand: the failure to open the file is reported through
        // the return value.
        EXPECT_FALSE(sampler.dump_as_obj("unit tests/outputs/no such directory/sampler.obj"));
    }

    TEST_CASE(DumpAsObj_WritesVerticesThenOneBasedFaces)
    {
        const SphericalImportanceSampler<double> sampler(0);
        const char* Path = "unit tests/outputs/test_sphericalimportancesampler_icosahedron.obj";
        // The rest of the case reads this file back, so it cannot go on without it.
        ASSERT_TRUE(sampler.dump_as_obj(Path));

        std::FILE* file = std::fopen(Path, "rt");
        ASSERT_TRUE(file != nullptr);

        char line[256];
        std::size_t vertex_lines = 0;
        std::string first_face;
        while (std::fgets(line, sizeof(line), file) != nullptr)
        {
            // Lines such as "vn" or "vt" would count here too, so the expected 12 also rules out
            // normals and texture coordinates.
            if (line[0] == 'v')
                ++vertex_lines;
            else if (line[0] == 'f' && first_face.empty())
                first_face = line;
        }
        std::fclose(file);

        EXPECT_EQ(12, vertex_lines);
        // OBJ indices start at 1, so this is the triangle with the vertex indices 0, 11 and 5. The
        // newline is part of the text because fgets keeps it.
        EXPECT_EQ("f 1 12 6\n", first_face);
    }

    TEST_CASE(SampleSphericalTriangleUniform_GivenZeroSample_ReturnsSecondVertex)
    {
        const Vector3d a(1.0, 0.0, 0.0);
        const Vector3d b(0.0, 1.0, 0.0);
        const Vector3d c(0.0, 0.0, 1.0);

        EXPECT_FEQ(b, sample_spherical_triangle_uniform(a, b, c, Vector2d(0.0, 0.0)));
    }

    TEST_CASE(SampleSphericalTriangleUniform_ReturnsUnitVectorsInsideTheTriangle)
    {
        // The three axes bound the octant where no coordinate is negative, so testing the signs of
        // x, y and z is enough to tell whether a point is inside. The small negative limit allows
        // for rounding on the edges.
        const Vector3d a(1.0, 0.0, 0.0);
        const Vector3d b(0.0, 1.0, 0.0);
        const Vector3d c(0.0, 0.0, 1.0);
        static const std::size_t Bases[] = { 2, 3 };

        bool inside = true;
        for (std::size_t i = 0; i < 1000; ++i)
        {
            const Vector3d p = sample_spherical_triangle_uniform(a, b, c, halton_sequence<double, 2>(Bases, i));
            inside = inside && feq(norm(p), 1.0, 1.0e-9) && p.x >= -1.0e-9 && p.y >= -1.0e-9 && p.z >= -1.0e-9;
        }

        EXPECT_TRUE(inside);
    }

    TEST_CASE(SampleSphericalTriangleUniform_GivenSecondComponentOne_ReturnsPointOnArcFromFirstToThird)
    {
        const Vector3d a(1.0, 0.0, 0.0);
        const Vector3d b(0.0, 1.0, 0.0);
        const Vector3d c(0.0, 0.0, 1.0);

        // The arc from a to c lies in the plane y = 0.
        const Vector3d p = sample_spherical_triangle_uniform(a, b, c, Vector2d(0.3, 1.0));
        EXPECT_FEQ_EPS(0.0, p.y, 1.0e-9);
    }
}
