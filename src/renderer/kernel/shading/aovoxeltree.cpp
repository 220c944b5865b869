/*
 * Builds a voxel tree from the scene's mesh triangles and estimates ambient occlusion by tracing
 * rays through that tree instead of through the geometry. Construction runs in a fixed order:
 * scene box, voxel size, insertion of the triangles' world-space boxes, completion, statistics.
 * From then on the tree is only read, by the two dump methods and by the intersectors built from
 * it. The occlusion function draws its directions from a split of the caller's sampling context
 * and counts the rays that meet a solid voxel.
 */
#include "renderer/kernel/shading/aovoxeltree.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    using TreeType = AOVoxelTree::TreeType;
    using BuilderType = voxel::Builder<TreeType, DefaultWallclockTimer>;

    // A world-space triangle given to the builder, which uses only its box.
    struct TriangleIntersector
    {
        Vector3f    m_v0, m_v1, m_v2;
        AABB3f      m_bbox;

        TriangleIntersector(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
          : m_v0(v0), m_v1(v1), m_v2(v2)
          , m_bbox(AABB3f::invalid())
        {
            // The box starts out invalid, so the first insertion makes it a single point and the
            // other two grow it around the triangle.
            m_bbox.insert(v0);
            m_bbox.insert(v1);
            m_bbox.insert(v2);
        }
    };

    // Works in double precision and rounds to float once at the end, so that the products of large
    // translations and small coordinates lose less.
    Vector3f transform_point(const Matrix4d& m, const Vector3f& p)
    {
        const double x = p.x, y = p.y, z = p.z;
        double rx = m(0, 0) * x + m(0, 1) * y + m(0, 2) * z + m(0, 3);
        double ry = m(1, 0) * x + m(1, 1) * y + m(1, 2) * z + m(1, 3);
        double rz = m(2, 0) * x + m(2, 1) * y + m(2, 2) * z + m(2, 3);
        const double w = m(3, 0) * x + m(3, 1) * y + m(3, 2) * z + m(3, 3);

        // An affine matrix has 0 0 0 1 as its last row, which gives w = 1 exactly; the divisions
        // are needed for projective matrices only.
        if (w != 1.0)
        {
            rx /= w;
            ry /= w;
            rz /= w;
        }

        return Vector3f(static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz));
    }

    void voxelize(const Scene& scene, BuilderType& builder)
    {
        const Camera* camera = scene.get_active_camera();
        // The middle of the shutter interval: opening at 0.0 and closing at 0.5 gives 0.25.
        // Without an active camera the transforms are taken at time 0.
        const float time =
            camera != nullptr
                ? (camera->get_shutter_open_begin_time() + camera->get_shutter_close_end_time()) * 0.5f
                : 0.0f;

        for (const AssemblyInstance& assembly_instance : scene.assembly_instances())
        {
            const Assembly* assembly = assembly_instance.find_assembly();
            if (assembly == nullptr)
                continue;

            const Transformd assembly_transform = assembly_instance.transform_sequence().evaluate(time);

            for (const ObjectInstance& object_instance : assembly->object_instances())
            {
                const Object* object = object_instance.find_object();
                // The model name guards the static_cast to MeshObject below; objects of another
                // model are left out of the tree, as are instances whose object is not found.
                if (object == nullptr || std::strcmp(object->get_model(), MeshObjectFactory().get_model()) != 0)
                    continue;

                // The rightmost matrix applies first: object space to assembly space, then
                // assembly space to world space. Swapping the factors would misplace every
                // instance whose two transforms do not commute.
                const Matrix4d m =
                    assembly_transform.get_local_to_parent() * object_instance.get_transform().get_local_to_parent();

                const StaticTriangleTess& tess = static_cast<const MeshObject*>(object)->get_static_triangle_tess();

                for (const Triangle& triangle : tess.m_primitives)
                {
                    const TriangleIntersector t(
                        transform_point(m, tess.m_vertices[triangle.m_v0]),
                        transform_point(m, tess.m_vertices[triangle.m_v1]),
                        transform_point(m, tess.m_vertices[triangle.m_v2]));
                    builder.insert(t.m_bbox);
                }
            }
        }
    }

    // A share as text, where 1 of 4 gives 25 percent. A zero whole gets a word instead of a
    // division by zero.
    std::string percent(const double part, const double whole)
    {
        if (whole == 0.0)
            return part == 0.0 ? "n/a" : "infinite";

        return pretty_scalar(100.0 * part / whole, 1) + "%";
    }

    void log_statistics(const TreeType& tree, const double build_time)
    {
        // One traversal gathers the leaf figures; interior nodes are then the total less the
        // leaves. A tree with an invalid box counts as volume 0, which percent() handles.
        const voxel::TreeStatistics<TreeType> stats(tree);

        LOG_DEBUG(
            global_logger(),
            "ambient occlusion voxel tree statistics:\n"
            "  build time       %s\n"
            "  size             %s\n"
            "  nodes            total %s  interior %s  leaves %s\n"
            "  empty leaves     leaves %s  volume %s\n"
            "  leaf depth       avg %.1f  min %s  max %s  dev %.1f",
            pretty_time(build_time, 1).c_str(),
            pretty_size(tree.get_memory_size()).c_str(),
            pretty_uint(tree.m_nodes.size()).c_str(),
            pretty_uint(tree.m_nodes.size() - stats.m_leaf_count).c_str(),
            pretty_uint(stats.m_leaf_count).c_str(),
            percent(static_cast<double>(stats.m_empty_leaf_count), static_cast<double>(stats.m_leaf_count)).c_str(),
            percent(stats.m_empty_volume, tree.m_bbox.is_valid() ? static_cast<double>(tree.m_bbox.volume()) : 0.0).c_str(),
            stats.m_mean_depth,
            pretty_uint(stats.m_min_depth).c_str(),
            pretty_uint(stats.m_max_depth).c_str(),
            stats.get_depth_dev());
    }

    // Writes the boxes of the solid leaves, lower child first; stops at the first line
    // that fails.
    struct SolidLeafWriter
    {
        const TreeType& m_tree;
        std::FILE*      m_file;
        // Vertices written by earlier boxes. OBJ numbers vertices through the whole file, so the
        // faces of a box must be shifted by this count.
        std::size_t     m_vertex_count;
        bool            m_ok;

        bool operator()(const std::size_t index, const AABB3f& box)
        {
            const TreeType::NodeType& node = m_tree.m_nodes[index];
            // Interior and empty nodes write nothing, but must return true so that the visit goes
            // on.
            if (!node.is_leaf() || !node.is_solid())
                return true;

            const Vector3f& a = box.min;
            const Vector3f& b = box.max;
            // The first four corners lie on the low x side and the last four on the high x side.
            // The face table below depends on this order.
            const Vector3f corners[8] =
            {
                Vector3f(a.x, a.y, a.z), Vector3f(a.x, a.y, b.z), Vector3f(a.x, b.y, b.z), Vector3f(a.x, b.y, a.z),
                Vector3f(b.x, a.y, a.z), Vector3f(b.x, a.y, b.z), Vector3f(b.x, b.y, b.z), Vector3f(b.x, b.y, a.z)
            };

            for (const Vector3f& c : corners)
            {
                if (std::fprintf(m_file, "v %f %f %f\n", c.x, c.y, c.z) < 0)
                    return m_ok = false;
            }

            // Corner numbers from 1, as OBJ counts them, for the sides low x, high z, high x, low
            // z, high y and low y.
            static const std::size_t Faces[6][4] =
            {
                { 1, 2, 3, 4 }, { 2, 6, 7, 3 }, { 6, 5, 8, 7 }, { 5, 1, 4, 8 }, { 3, 7, 8, 4 }, { 1, 5, 6, 2 }
            };

            // For the third box n is 16, so its first face reads 17 18 19 20.
            const std::size_t n = m_vertex_count;
            for (const std::size_t* f : Faces)
            {
                if (std::fprintf(m_file, "f %zu %zu %zu %zu\n", n + f[0], n + f[1], n + f[2], n + f[3]) < 0)
                    return m_ok = false;
            }

            m_vertex_count += 8;
            return true;
        }
    };

    // Wraps a writer in log messages. The writer reports failure by returning false, and its
    // result is passed on to the caller.
    bool dump(const char* filename, const std::function<bool ()>& write)
    {
        LOG_INFO(global_logger(), "writing ambient occlusion voxel tree file %s...", filename);

        if (!write())
        {
            LOG_ERROR(global_logger(), "failed to write ambient occlusion voxel tree file %s: i/o error.", filename);
            return false;
        }

        LOG_INFO(global_logger(), "wrote ambient occlusion voxel tree file %s.", filename);
        return true;
    }
}


//
// AOVoxelTree class implementation.
//

AOVoxelTree::AOVoxelTree(const Scene& scene, const float max_extent_fraction)
{
    LOG_INFO(global_logger(), "building ambient occlusion voxel tree...");

    const AABB3f scene_bbox = scene.compute_bbox();
    // A scene without geometry has an invalid box, whose extent means nothing; 0 stands in for it.
    const Vector3f extent = scene_bbox.is_valid() ? scene_bbox.extent() : Vector3f(0.0f);
    // The largest side sets the scale: extents of 10, 4 and 2 with a fraction of 0.01 limit voxels
    // to 0.1.
    const float max_voxel_extent = std::max(extent.x, std::max(extent.y, extent.z)) * max_extent_fraction;

    BuilderType builder(m_tree, scene_bbox, max_voxel_extent);
    voxelize(scene, builder);
    builder.complete();

    log_statistics(m_tree, builder.get_build_time());
}

bool AOVoxelTree::dump_solid_leaves_to_disk(const char* filename) const
{
    return dump(filename, [&]()
    {
        std::FILE* file = std::fopen(filename, "wt");
        if (file == nullptr)
            return false;

        SolidLeafWriter writer{ m_tree, file, 0, true };
        m_tree.visit(writer);

        // Closed whether or not the visit succeeded. Buffered output may reach the disk only here,
        // so a failed close counts as a failed write.
        const bool closed = std::fclose(file) == 0;
        return writer.m_ok && closed;
    });
}

bool AOVoxelTree::dump_tree_to_disk(const char* filename) const
{
    return dump(filename, [&]() { return m_tree.dump_tree_to_disk(filename); });
}


//
// AOVoxelTreeIntersector class implementation.
//

AOVoxelTreeIntersector::AOVoxelTreeIntersector(const AOVoxelTree& tree)
  : m_intersector(tree.get_tree())
{
}

bool AOVoxelTreeIntersector::trace(const Ray3d& ray, const bool solid, double& distance) const
{
    return m_intersector.trace(ray, solid, distance);
}


//
// compute_fast_ambient_occlusion() function implementation.
//

double compute_fast_ambient_occlusion(
    const SamplingContext&          sampling_context,
    const AOVoxelTreeIntersector&   intersector,
    const Vector3d&                 point,
    const Vector3d&                 geometric_normal,
    const Basis3d&                  shading_basis,
    const double                    max_distance,
    const std::size_t               sample_count,
    double&                         min_distance)
{
    SamplingContext child_sampling_context = sampling_context.split(2, sample_count);

    // Set before any ray is cast, so that it holds the full length when nothing is hit and the
    // loop only has to lower it.
    min_distance = max_distance;

    std::size_t cast = 0;
    std::size_t occluded = 0;

    for (std::size_t i = 0; i < sample_count; ++i)
    {
        const Vector2d s = child_sampling_context.next2<double, 2>();
        // Maps the sample to a unit disc and lifts it to the hemisphere, which gives the cosine
        // distribution. The second component is the height: s = (0, 0.25) gives r = 0.5, height
        // 0.866 and the unit vector (0.5, 0.866, 0).
        const double phi = TwoPi<double>() * s.x;
        const double r = std::sqrt(s.y);
        const Vector3d local(r * std::cos(phi), std::sqrt(1.0 - s.y), r * std::sin(phi));
        const Vector3d direction = shading_basis.transform_to_parent(local);

        // The shading basis may lean away from the true surface. Directions that fall below it
        // leave both counts alone: of 8 samples with 2 skipped and 3 hits, the result is 3 / 6 =
        // 0.5.
        if (dot(direction, geometric_normal) <= 0.0)
            continue;

        ++cast;

        double distance;
        if (intersector.trace(Ray3d(point, direction, 0.0, max_distance), true, distance))
        {
            ++occluded;
            if (distance < min_distance)
                min_distance = distance;
        }
    }

    // With one ray the count is already the fraction, 0 or 1; with none it is 0, and 0 / 0 is
    // avoided.
    return cast >= 2 ? static_cast<double>(occluded) / cast : static_cast<double>(occluded);
}

}   // namespace renderer
