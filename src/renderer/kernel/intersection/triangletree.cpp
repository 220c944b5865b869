/*
 * Builds the triangle hierarchy of one assembly and keeps the alpha filters that go with it.
 * Construction collects the triangles of the mesh instances in assembly space, orders them with a
 * surface area or a spatial split partitioner, then stores the result in one or both of two forms:
 * nodes with leaf records, and compact nodes with triangle packets. The compact form is derived
 * for trees without moving triangles, and the nodes are then dropped unless the arguments ask to
 * keep them. An ordering, from positions in the hierarchy to collected triangles, links the steps,
 * so the collected arrays must stay parallel. Intersection filters are a separate stage, run
 * through update_non_geometry() on a finished tree.
 */
#include "renderer/kernel/intersection/triangletree.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersectionfilter.h"
#include "renderer/kernel/intersection/intersectionsettings.h"
#include "renderer/kernel/intersection/motionstep.h"
#include "renderer/kernel/intersection/triangleitemhandler.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/bvh/bvh_sbvhpartitioner.h"
#include "foundation/math/bvh/bvh_spatialbuilder.h"
#include "foundation/math/bvh/bvh_statistics.h"
#include "foundation/math/intersection/aabbtriangle.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/alignedallocator.h"
#include "foundation/utility/job/parallelloop.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/memory.h"
#include "foundation/utility/siphash.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>

using namespace foundation;

namespace renderer
{

// Each node of the array that the parallel build sizes is written by the thread that
// copies it there.
class TriangleTree::BinaryTree
  : public bvh::Tree<std::vector<bvh::Node<AABB3f>, UnwrittenAlignedAllocator<bvh::Node<AABB3f>>>>
{
};

namespace
{
    typedef Stopwatch<DefaultWallclockTimer> BuildStopwatch;

    // Interpolating the corners gives a box that holds a triangle whose vertices move in straight
    // lines between the two steps: with minimums of 0 and 4 on an axis and f = 0.25, the new
    // minimum is 1.
    AABB3f lerp(const AABB3f& a, const AABB3f& b, const float f)
    {
        return AABB3f(foundation::lerp(a.min, b.min, f), foundation::lerp(a.max, b.max, f));
    }

    // The cross product's length is twice the area, hence the quarter once squared. A right
    // triangle with legs 3 and 4 gives 0.25 * 144 = 36, the square of its area 6. Callers compare
    // the result with zero, so no square root is needed.
    float square_area(const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
    {
        return 0.25f * square_norm(cross(v1 - v0, v2 - v0));
    }

    // The pose of the mesh's vertex at motion step k (0 is the rest pose).
    Vector3f get_vertex_at_step(const StaticTriangleTess& tess, const std::uint32_t vertex, const std::size_t k)
    {
        // The rest pose lives in the vertex array and not among the poses, so step 1 reads pose 0
        // and step m reads pose m - 1.
        return k == 0 ? tess.m_vertices[vertex] : tess.get_vertex_pose(vertex, k - 1);
    }

    // The vertices of a static triangle in assembly space, as the tree stores them.
    void transform_triangle(
        const Transformd&           transform,
        const StaticTriangleTess&   tess,
        const Triangle&             triangle,
        Vector3f                    vertices[3])
    {
        vertices[0] = transform.point_to_parent(tess.m_vertices[triangle.m_v0]);
        vertices[1] = transform.point_to_parent(tess.m_vertices[triangle.m_v1]);
        vertices[2] = transform.point_to_parent(tess.m_vertices[triangle.m_v2]);
    }

    //
    // Appends the triangles of the assembly's mesh object instances, in assembly space, to
    // the outputs that are not null, on the loop's threads. Static triangles of no area or
    // not touching the tree's box are dropped; so are moving ones whose union of step
    // boxes, or box at the build time, is flat in two axes, or whose union does not touch
    // the tree's box. Collecting twice gives the same triangles in the same order.
    //

    template <typename AABBType>
    void collect_triangles(
        const TriangleTree::Arguments&      arguments,
        const double                        time,
        const bool                          save_temporary_memory,
        ParallelLoop&                       loop,
        std::vector<TriangleKey>*           keys,
        std::vector<TriangleVertexInfo>*    vertex_infos,
        std::vector<Vector3f>*              vertices,
        std::vector<AABBType>*              bboxes)
    {
        const ObjectInstanceContainer& object_instances = arguments.m_assembly.object_instances();
        const std::size_t TrianglesPerIteration = 16384;

        // Both counters run over all the meshes and count what has been kept so far, so on entry
        // to a mesh they are also where its output starts.
        std::size_t item_count = 0;
        std::size_t vertex_count = 0;

        for (std::size_t i = 0; i < object_instances.size(); ++i)
        {
            const ObjectInstance& object_instance = *object_instances.get_by_index(i);
            const MeshObject* mesh = get_mesh_object(object_instance);

            // Skipped instances still use up an index, so that i, which goes into the keys, can be
            // used directly with the assembly's instance container.
            if (mesh == nullptr)
                continue;

            const StaticTriangleTess& tess = mesh->get_static_triangle_tess();
            const Transformd& transform = object_instance.get_transform();
            const std::uint32_t vis_flags = object_instance.get_vis_flags();
            const std::size_t triangle_count = tess.m_primitives.size();

            // A mesh without poses does not move, whatever its segment count says.
            const std::size_t m = tess.has_vertex_poses() ? tess.get_motion_segment_count() : 0;
            // A triangle stores three vertices for each step, and a mesh with m segments has m + 1
            // steps: 3 vertices when static, 9 with two segments. The number is the same for all
            // triangles of a mesh, which makes the offsets below simple products.
            const std::size_t triangle_vertex_count = 3 * (m + 1);

            // A plain resize may grow the capacity well past the request. Reserving first keeps
            // the arrays close to the size needed, at the price of a possible reallocation and
            // copy for each mesh.
            if (save_temporary_memory)
            {
                if (keys) keys->reserve(item_count + triangle_count);
                if (vertex_infos) vertex_infos->reserve(item_count + triangle_count);
                if (bboxes) bboxes->reserve(item_count + triangle_count);
                if (vertices) vertices->reserve(vertex_count + triangle_vertex_count * triangle_count);
            }

            // Room for every triangle: each iteration writes the triangles that it keeps
            // from the start of its own range, and the ranges are closed up after.
            if (keys) keys->resize(item_count + triangle_count);
            if (vertex_infos) vertex_infos->resize(item_count + triangle_count);
            if (bboxes) bboxes->resize(item_count + triangle_count);
            if (vertices) vertices->resize(vertex_count + triangle_vertex_count * triangle_count);

            // Rounded up so that a partial range gets its own iteration: 40000 triangles make 3
            // iterations, of 16384, 16384 and 7232 triangles. A mesh without triangles makes none.
            const std::size_t iteration_count = (triangle_count + TrianglesPerIteration - 1) / TrianglesPerIteration;
            // Each iteration writes its own element, so the threads need no lock. The counts are
            // read once the loop has finished.
            std::vector<std::size_t> kept_counts(iteration_count);

            loop.run(iteration_count, [&](const std::size_t iteration)
            {
                const std::size_t first = iteration * TrianglesPerIteration;
                const std::size_t last = std::min(first + TrianglesPerIteration, triangle_count);
                // The output position trails j by the number of triangles dropped so far in this
                // range. It can't pass j, so an iteration stays within its own part of the arrays
                // and doesn't meet the other threads.
                std::size_t out = item_count + first;

                // The boxes of a moving triangle's steps, for the iteration's triangles.
                std::vector<AABB3f> step_bboxes;

                for (std::size_t j = first; j < last; ++j)
                {
                    const Triangle& triangle = tess.m_primitives[j];
                    const std::uint32_t indices[3] = { triangle.m_v0, triangle.m_v1, triangle.m_v2 };
                    // Derived from out and not from j, so that the vertices stay parallel to the
                    // keys and the boxes. The slot of a dropped triangle is simply offered to the
                    // next one.
                    Vector3f* out_vertices =
                        vertices ? &(*vertices)[vertex_count + triangle_vertex_count * (out - item_count)] : nullptr;

                    AABB3f bbox;

                    if (m == 0)
                    {
                        const Vector3f& v0 = tess.m_vertices[triangle.m_v0];
                        const Vector3f& v1 = tess.m_vertices[triangle.m_v1];
                        const Vector3f& v2 = tess.m_vertices[triangle.m_v2];

                        // The area is tested both here and after the transform. Rounding could
                        // give a flat triangle a tiny area in assembly space, and a transform that
                        // flattens or shrinks could take the area of a sound one away.
                        if (square_area(v0, v1, v2) == 0.0f)
                            continue;

                        Vector3f transformed[3];
                        transform_triangle(transform, tess, triangle, transformed);
                        const Vector3f& t0 = transformed[0];
                        const Vector3f& t1 = transformed[1];
                        const Vector3f& t2 = transformed[2];

                        if (square_area(t0, t1, t2) == 0.0f)
                            continue;

                        // This tests the triangle itself and not its box, so a triangle whose box
                        // reaches into a corner of the tree's box without the triangle doing so is
                        // dropped too.
                        if (!intersect(arguments.m_bbox, t0, t1, t2))
                            continue;

                        bbox = AABB3f::invalid();
                        bbox.insert(t0);
                        bbox.insert(t1);
                        bbox.insert(t2);

                        if (out_vertices)
                        {
                            out_vertices[0] = t0;
                            out_vertices[1] = t1;
                            out_vertices[2] = t2;
                        }
                    }
                    else
                    {
                        // Every triangle must start from empty boxes, since they are only ever
                        // grown by insertion. The vector is declared outside the loop so that its
                        // memory serves all the triangles of the iteration.
                        step_bboxes.assign(m + 1, AABB3f::invalid());
                        AABB3f motion_bbox = AABB3f::invalid();

                        for (std::size_t k = 0; k <= m; ++k)
                        {
                            // The vertices are transformed one by one before they enter the box.
                            // Transforming an object space box would give a looser one under
                            // rotation.
                            for (const std::uint32_t index : indices)
                                step_bboxes[k].insert(transform.point_to_parent(get_vertex_at_step(tess, index, k)));
                            motion_bbox.insert(step_bboxes[k]);
                        }

                        // The union over all steps is tested, not the pose at the build time, so a
                        // triangle that enters the tree's box at some other moment of the motion
                        // is kept.
                        if (motion_bbox.rank() < 2 || !AABB3f::overlap(motion_bbox, arguments.m_bbox))
                            continue;

                        // The boxes run from 0 to m, so the step found must be at most m - 1 for
                        // the access to its successor to be valid. The box at this one time is
                        // what the hierarchy is built on; the boxes of the full motion are made
                        // later by compute_motion_bboxes().
                        const MotionStep step = find_motion_step(time, m);
                        bbox = lerp(step_bboxes[step.m_step], step_bboxes[step.m_step + 1], step.m_fraction);

                        if (bbox.rank() < 2)
                            continue;

                        // The vertices go out step by step, three at a time: corner c of step s is
                        // at 3 * s + c from the triangle's start. compute_motion_bboxes() and
                        // TriangleEncoder::encode() both rely on this order.
                        if (out_vertices)
                        {
                            for (std::size_t k = 0; k <= m; ++k)
                            {
                                for (const std::uint32_t index : indices)
                                    *out_vertices++ = transform.point_to_parent(get_vertex_at_step(tess, index, k));
                            }
                        }
                    }

                    // The key holds j, the triangle's index in its own mesh, because the position
                    // in the output changes when the ranges are closed up.
                    if (keys)
                        (*keys)[out] = TriangleKey(i, triangle.m_pa, j);

                    // The vertex index can't be known yet, as it depends on how many triangles the
                    // earlier ranges keep. It is filled in once the ranges have been closed up.
                    if (vertex_infos)
                        (*vertex_infos)[out] = TriangleVertexInfo{ 0, m, vis_flags };

                    // The caller picks the precision of the boxes: build_bvh() takes floats and
                    // build_sbvh() doubles. The values are computed in float either way.
                    if (bboxes)
                        (*bboxes)[out] = AABBType(bbox);

                    ++out;
                }

                kept_counts[iteration] = out - (item_count + first);
            });

            // Each range moves down to the end of the kept triangles before it.
            const std::size_t mesh_item_begin = item_count;
            // The ranges must be handled in ascending order. Each one moves to a lower position or
            // stays, so it can only overwrite entries that have already been moved or dropped. If
            // the first range keeps 16000 of its 16384 triangles, the second one moves from 16384
            // to 16000.
            for (std::size_t iteration = 0; iteration < iteration_count; ++iteration)
            {
                const std::size_t from = mesh_item_begin + iteration * TrianglesPerIteration;
                const std::size_t count = kept_counts[iteration];

                // As long as nothing has been dropped, a range is already in place and the copy is
                // saved.
                if (from != item_count)
                {
                    if (keys) std::copy_n(keys->begin() + from, count, keys->begin() + item_count);
                    if (vertex_infos) std::copy_n(vertex_infos->begin() + from, count, vertex_infos->begin() + item_count);
                    if (bboxes) std::copy_n(bboxes->begin() + from, count, bboxes->begin() + item_count);
                    if (vertices)
                    {
                        // Vertex positions are the item positions relative to the mesh's start,
                        // scaled by the vertices per triangle. vertex_count still marks the start
                        // of this mesh here, which is why it is advanced only after this loop.
                        std::copy_n(
                            vertices->begin() + vertex_count + triangle_vertex_count * (from - mesh_item_begin),
                            triangle_vertex_count * count,
                            vertices->begin() + vertex_count + triangle_vertex_count * (item_count - mesh_item_begin));
                    }
                }

                item_count += count;
            }

            if (vertex_infos)
            {
                // The items and their vertices have moved in step, so the index follows from the
                // final position. With vertex_count at 300 and 6 vertices per triangle, the third
                // kept triangle of the mesh starts at 300 + 6 * 2 = 312.
                for (std::size_t k = mesh_item_begin; k < item_count; ++k)
                    (*vertex_infos)[k].m_vertex_index = vertex_count + triangle_vertex_count * (k - mesh_item_begin);
            }

            vertex_count += triangle_vertex_count * (item_count - mesh_item_begin);

            // Cuts off the room left by dropped triangles, so that the next mesh is appended right
            // behind the last kept one and the final sizes are exact.
            if (keys) keys->resize(item_count);
            if (vertex_infos) vertex_infos->resize(item_count);
            if (bboxes) bboxes->resize(item_count);
            if (vertices) vertices->resize(vertex_count);
        }
    }

    //
    // Writes and sizes the leaf records of items of an ordering.
    //

    class TriangleEncoder
    {
      public:
        // Must agree to the byte with what encode() writes: store_triangles() sizes the leaf data
        // and advances its offsets by this result, and a difference would make the records of
        // neighbouring leaves overlap.
        static std::size_t compute_size(
            const std::vector<TriangleVertexInfo>&  vertex_infos,
            const std::vector<std::size_t>&         ordering,
            const std::size_t                       first,
            const std::size_t                       count)
        {
            std::size_t size = 0;

            // A record has 8 bytes for the flags and the segment count, then 36 bytes for a static
            // triangle or 36 for each step of a moving one. So a static triangle takes 44 bytes,
            // and one with two segments takes 8 + 3 * 36 = 116 = 44 + 36 * 2.
            for (std::size_t i = 0; i < count; ++i)
                size += 44 + 36 * vertex_infos[ordering[first + i]].m_motion_segment_count;

            return size;
        }

        // Records follow one another without padding or an index. Their length varies with the
        // segment count, so a reader has to walk a leaf from its first record on. The writer must
        // have room for compute_size() bytes.
        static void encode(
            const std::vector<TriangleVertexInfo>&  vertex_infos,
            const std::vector<Vector3f>&            vertices,
            const std::vector<std::size_t>&         ordering,
            const std::size_t                       first,
            const std::size_t                       count,
            MemoryWriter&                           writer)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                const TriangleVertexInfo& info = vertex_infos[ordering[first + i]];
                const std::size_t v = info.m_vertex_index;

                // The header comes first because its segment count tells a reader which of the two
                // payloads follows and how long it is.
                writer.write(static_cast<std::uint32_t>(info.m_vis_flags));
                writer.write(static_cast<std::uint32_t>(info.m_motion_segment_count));

                if (info.m_motion_segment_count == 0)
                    writer.write(GTriangleType(vertices[v], vertices[v + 1], vertices[v + 2]));
                else
                {
                    // A moving triangle keeps its bare vertices, in the step order of
                    // collect_triangles(), since its shape at a ray's time has to be interpolated
                    // before it can be intersected.
                    for (std::size_t k = 0; k < 3 * (info.m_motion_segment_count + 1); ++k)
                        writer.write(vertices[v + k]);
                }
            }
        }
    };

    // What the packets need of the assembly's object instances, by instance index: their
    // transform, their mesh's static tessellation (null for other objects) and their
    // visibility.
    struct PacketSource
    {
        // Both pointers refer to data owned by the assembly's instances and meshes, so a source
        // must not outlive them or be used after they change.
        const Transformd*           m_transform;
        const StaticTriangleTess*   m_tess;
        std::uint32_t               m_vis_flags;
    };

    // Instances without a mesh get an entry as well, which keeps the positions equal to the
    // instance indices held in the keys. Their null tessellation is never reached from a key,
    // because collect_triangles() makes keys for mesh instances alone.
    std::vector<PacketSource> get_packet_sources(const Assembly& assembly)
    {
        const ObjectInstanceContainer& object_instances = assembly.object_instances();
        std::vector<PacketSource> sources;

        for (std::size_t i = 0; i < object_instances.size(); ++i)
        {
            const ObjectInstance& object_instance = *object_instances.get_by_index(i);
            const MeshObject* mesh = get_mesh_object(object_instance);
            sources.push_back(PacketSource{
                &object_instance.get_transform(),
                mesh != nullptr ? &mesh->get_static_triangle_tess() : nullptr,
                object_instance.get_vis_flags() });
        }

        return sources;
    }

    //
    // Derives the compact form of a static tree from a binary hierarchy over its items,
    // whose leaves refer to the items through key_of(position): the packets of a compact
    // leaf hold the items of its binary leaves in order, read again from the meshes, in
    // parallel. Once the compact nodes are made, before the packets, release_hierarchy()
    // may free the binary hierarchy. Returns false, leaving no compact form and the
    // hierarchy untouched, when the tree is too large for the leaf references.
    //

    template <typename BinaryTree, typename KeyOf, typename ReleaseHierarchy>
    bool build_compact_form(
        TriangleTree&               tree,
        const BinaryTree&           binary,
        const KeyOf&                key_of,
        const ReleaseHierarchy&     release_hierarchy,
        ParallelLoop&               loop,
        Statistics&                 statistics)
    {
        typedef typename BinaryTree::NodeType BinaryNodeType;
        const std::size_t Lanes = TrianglePacket::Lanes;

        // Counted from the leaves and not from the collected triangles: with spatial splits a
        // triangle can be in several leaves, and each of these references needs a lane of its own.
        std::size_t item_count = 0;
        for (const BinaryNodeType& node : binary.m_nodes)
        {
            if (node.is_leaf())
                item_count += node.get_item_count();
        }

        // The lane of each item of the hierarchy: the items of a binary leaf go to
        // consecutive lanes. The lanes fit in 32 bits when the leaf references do.
        std::vector<std::uint32_t> lanes(item_count);
        // Atomic because leaves can be made on several of the loop's threads. Relaxed order is
        // enough: the flag only goes from true to false, and it is read after the build has
        // returned.
        std::atomic<bool> fits(true);

        const auto make_leaf =
            [&](const BinaryNodeType* const* leaves, const std::size_t leaf_count, const std::size_t first) -> std::uint32_t
            {
                // Lanes are numbered through all the packets, so packet first starts at first *
                // Lanes. With 4 lanes to a packet, a leaf of 6 items that starts at packet 5 takes
                // lanes 20 to 25 and counts (6 + 3) / 4 = 2 packets.
                std::size_t lane = first * Lanes;

                for (std::size_t i = 0; i < leaf_count; ++i)
                {
                    // Indexed by the item's position in the hierarchy. Leaves cover separate
                    // ranges of positions, so threads that make different leaves write different
                    // elements.
                    for (std::size_t k = 0; k < leaves[i]->get_item_count(); ++k)
                        lanes[leaves[i]->get_item_index() + k] = static_cast<std::uint32_t>(lane++);
                }

                const std::size_t count = (lane - first * Lanes + Lanes - 1) / Lanes;
                // A leaf beyond either limit can't be expressed in a reference. The build is left
                // to run to its end, and the flag then makes the whole form be thrown away.
                if (first >= (std::size_t(1) << TriangleTree::CompactLeafFirstBits) || count > TriangleTree::CompactLeafMaxPackets)
                    fits.store(false, std::memory_order_relaxed);

                // The packet count sits above the index of the first packet: 2 packets from packet
                // 5 on give (2 << CompactLeafFirstBits) | 5. The mask keeps an index that is too
                // large from spilling into the count; such a reference is discarded with the rest.
                return static_cast<std::uint32_t>(
                    (count << TriangleTree::CompactLeafFirstBits) | (first & ((1u << TriangleTree::CompactLeafFirstBits) - 1)));
            };

        // Opening every subtree of more than one item keeps the leaves of the hierarchy apart.
        tree.m_compact_leaves_apart = item_count <= TriangleTree::CompactSmallTreeItems;
        const std::size_t leaf_items = tree.m_compact_leaves_apart ? 1 : Lanes;

        bvh::CompactTreeBuilder<BinaryTree, decltype(make_leaf)> builder(binary, leaf_items, Lanes, make_leaf);
        const std::size_t packet_count = builder.build(tree.m_compact_nodes, loop);

        // This has to be decided before the hierarchy is released, because the caller falls back
        // on that same hierarchy when the compact form can't be had.
        if (!fits.load())
        {
            clear_release_memory(tree.m_compact_nodes);
            return false;
        }

        tree.m_compact_nodes.shrink_to_fit();
        // From here on the binary nodes may be gone. The rest needs only the lanes, the meshes and
        // key_of(), so key_of() must not read the nodes that the callback frees.
        release_hierarchy();

        // Lanes past a leaf's triangles keep no visibility flags.
        tree.m_triangle_packets.reserve(packet_count);
        // The advice needs the address that the reservation has just given, and it must come
        // before the memory is first written, while its pages are still to be mapped.
        System::advise_huge_pages(tree.m_triangle_packets.data(), packet_count * sizeof(TrianglePacket));
        reserve_touched(tree.m_triangle_packets, packet_count, loop);
        tree.m_triangle_packets.resize(packet_count);

        const std::vector<PacketSource> sources = get_packet_sources(tree.m_arguments.m_assembly);
        const std::size_t ItemsPerIteration = 16384;

        // Two iterations can meet in the same packet, when a leaf's items straddle a range
        // boundary. They still write different lanes, which are separate array elements, so no
        // lock is needed.
        loop.run((item_count + ItemsPerIteration - 1) / ItemsPerIteration, [&](const std::size_t iteration)
        {
            const std::size_t end = std::min(item_count, (iteration + 1) * ItemsPerIteration);

            for (std::size_t p = iteration * ItemsPerIteration; p < end; ++p)
            {
                const TriangleKey key = key_of(p);
                const PacketSource& source = sources[key.m_object_instance_index];

                Vector3f vertices[3];
                // The same function made the vertices when the triangles were collected, so the
                // packets hold exactly the positions that the hierarchy was built around, as long
                // as the meshes and transforms haven't changed in between.
                transform_triangle(*source.m_transform, *source.m_tess, source.m_tess->m_primitives[key.m_triangle_index], vertices);
                const GTriangleType triangle(vertices[0], vertices[1], vertices[2]);

                // Splits the lane number back into packet and slot: with 4 lanes to a packet, lane
                // 25 is slot 1 of packet 6.
                TrianglePacket& packet = tree.m_triangle_packets[lanes[p] / Lanes];
                const std::size_t l = lanes[p] % Lanes;

                for (std::size_t a = 0; a < 3; ++a)
                {
                    packet.m_v0[a][l] = triangle.m_p0[a];
                    packet.m_e0[a][l] = triangle.m_e0[a];
                    packet.m_e1[a][l] = triangle.m_e1[a];
                }

                // One word holds both values, the flags in the low bits and the primitive
                // attribute above them. Without the mask, higher flag bits would corrupt the
                // attribute.
                packet.m_vis_flags_pa[l] =
                    (source.m_vis_flags & TrianglePacket::VisFlagsMask) |
                    (static_cast<std::uint32_t>(key.m_triangle_pa) << TrianglePacket::PaShift);
                // These two indices lead from a hit lane back to the instance and to the triangle
                // in its mesh. The compact form has to carry them itself, since the triangle keys
                // may not be kept.
                packet.m_object_instance_index[l] = key.m_object_instance_index;
                packet.m_triangle_index[l] = key.m_triangle_index;
            }
        });

        statistics.insert_size(
            "compact form size",
            tree.m_compact_nodes.capacity() * sizeof(bvh::CompactNode) + tree.m_triangle_packets.capacity() * sizeof(TrianglePacket));

        return true;
    }

    // The fewest triangles that the tree is built for on more than one thread.
    const std::size_t ParallelBuildMinTriangles = 16384;

    // The triangles of the meshes of the assembly's object instances, dropped ones included.
    std::size_t count_mesh_triangles(const Assembly& assembly)
    {
        // An upper bound on what the tree will hold, obtained without looking at a single
        // triangle. Dropped triangles belong in it, because collecting them is work as well.
        std::size_t count = 0;

        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            const MeshObject* mesh = get_mesh_object(object_instance);
            if (mesh != nullptr)
                count += mesh->get_static_triangle_tess().m_primitives.size();
        }

        return count;
    }

    // Turns a configured 0 into 1 and leaves other values alone.
    std::size_t clamp_count(const std::size_t count)
    {
        return std::max<std::size_t>(count, 1);
    }

    // One static and two moving triangles read "1 static triangle, 2 moving triangles".
    std::string pretty_triangle_counts(const std::size_t static_count, const std::size_t moving_count)
    {
        return
            pretty_uint(static_count) + plural(static_count, " static triangle", " static triangles") + ", " +
            pretty_uint(moving_count) + plural(moving_count, " moving triangle", " moving triangles");
    }
}


//
// TriangleTree class implementation.
//

TriangleTree::Arguments::Arguments(
    const Scene&            scene,
    const UniqueID          triangle_tree_uid,
    const AABB3f&           bbox,
    const Assembly&         assembly,
    const std::size_t       thread_count,
    const bool              keep_hierarchy)
  : m_scene(scene)
  , m_triangle_tree_uid(triangle_tree_uid)
  , m_bbox(bbox)
  , m_assembly(assembly)
  , m_thread_count(thread_count)
  , m_keep_hierarchy(keep_hierarchy)
{
}

// The whole build happens here, so a constructed tree is ready to be traversed, but without
// intersection filters: these come from a later call to update_non_geometry().
TriangleTree::TriangleTree(const Arguments& arguments)
  : m_arguments(arguments)
  , m_static_triangle_count(0)
  , m_moving_triangle_count(0)
  , m_compact_nodes(AlignedAllocator<bvh::CompactNode>(alignof(bvh::CompactNode)))
  , m_triangle_packets(AlignedAllocator<TrianglePacket>(alignof(TrianglePacket)))
  , m_compact_leaves_apart(false)
{
    const MessageContext context(
        format("while building triangle tree for assembly \"{0}\": ", m_arguments.m_assembly.get_path()).c_str());

    const ParamArray& params = m_arguments.m_assembly.get_parameters().child("acceleration_structure");

    // With the accepted names limited to these two, the dispatch below can test for "bvh" and
    // treat anything else as "sbvh".
    const std::string algorithm = params.get_optional<std::string>("algorithm", "bvh", { "bvh", "sbvh" }, context);

    // A time of 1 takes the last motion step; times beyond the shutter are brought into it.
    const double time = std::min(std::max(params.get_optional<double>("time", 0.5), 0.0), 1.0);

    const bool save_temporary_memory = params.get_optional<bool>("save_temporary_memory", false);

    BuildStopwatch stopwatch;
    stopwatch.start();

    Statistics statistics;

    LOG_INFO(
        global_logger(),
        "collecting geometry for triangle tree #%llu from assembly \"%s\"...",
        static_cast<unsigned long long>(m_arguments.m_triangle_tree_uid),
        m_arguments.m_assembly.get_path().c_str());

    // Starting the workers costs more than they save on small trees.
    const std::size_t thread_count =
        count_mesh_triangles(m_arguments.m_assembly) < ParallelBuildMinTriangles ? 1 : m_arguments.m_thread_count;
    // The one loop object serves all the parallel stages of the build. An assembly with 16383 mesh
    // triangles is built on one thread, one with 16384 on as many as the arguments ask for.
    ParallelLoop loop(global_logger(), thread_count);

    if (algorithm == "bvh")
        build_bvh(params, time, save_temporary_memory, loop, statistics);
    else build_sbvh(params, time, save_temporary_memory, loop, statistics);

    stopwatch.measure();

    statistics.insert_time("total build time", stopwatch.get_seconds());
    // The nodes are empty when the compact form stands alone, in which case its nodes are measured
    // instead. The cap keeps an address that happens to be aligned to a much larger power of two
    // from giving a meaningless figure.
    statistics.insert_size(
        "nodes alignment",
        std::min<std::size_t>(alignment(m_nodes.empty() ? static_cast<const void*>(m_compact_nodes.data()) : m_nodes.data()), 256));

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make(
            format("triangle tree #{0} statistics", m_arguments.m_triangle_tree_uid),
            statistics).to_string(30).c_str());
}

TriangleTree::~TriangleTree()
{
    LOG_INFO(
        global_logger(),
        "deleting triangle tree #%llu...",
        static_cast<unsigned long long>(m_arguments.m_triangle_tree_uid));
}

// Capacities are used instead of sizes, so memory that is reserved but not filled counts too.
std::size_t TriangleTree::get_memory_size() const
{
    return
          sizeof(*this)
        + m_nodes.capacity() * sizeof(NodeType)
        + m_triangle_keys.capacity() * sizeof(TriangleKey)
        + m_leaf_data.capacity() * sizeof(std::uint8_t)
        + m_compact_nodes.capacity() * sizeof(bvh::CompactNode)
        + m_triangle_packets.capacity() * sizeof(TrianglePacket);
}

// Filters need the consent of both the caller and the assembly, whose parameter defaults to true.
// Otherwise the existing ones are deleted, so that switching filters off takes effect on a tree
// that already has some.
void TriangleTree::update_non_geometry(const bool enable_intersection_filters)
{
    if (enable_intersection_filters &&
        m_arguments.m_assembly.get_parameters().get_optional<bool>("enable_intersection_filters", true))
        update_intersection_filters();
    else delete_intersection_filters();
}

// The builders decide on the compact form from these counts, so this must run after the collection
// and before the vertex infos are released.
void TriangleTree::count_triangles(const std::vector<TriangleVertexInfo>& vertex_infos, const char* algorithm)
{
    m_static_triangle_count = 0;
    for (const TriangleVertexInfo& info : vertex_infos)
    {
        if (info.m_motion_segment_count == 0)
            ++m_static_triangle_count;
    }
    m_moving_triangle_count = vertex_infos.size() - m_static_triangle_count;

    LOG_INFO(
        global_logger(),
        "building triangle tree #%llu (%s, %s)...",
        static_cast<unsigned long long>(m_arguments.m_triangle_tree_uid),
        algorithm,
        pretty_triangle_counts(m_static_triangle_count, m_moving_triangle_count).c_str());
}

// Builds with the surface area partitioner, in parallel. To limit peak memory, the vertices are
// not held while the hierarchy is made: they are read again from the meshes afterwards, either as
// packets or as leaf records.
void TriangleTree::build_bvh(
    const ParamArray&       params,
    const double            time,
    const bool              save_temporary_memory,
    ParallelLoop&           loop,
    Statistics&             statistics)
{
    BuildStopwatch stopwatch;
    stopwatch.start();

    std::vector<TriangleKey> keys;
    std::vector<TriangleVertexInfo> vertex_infos;
    std::vector<AABB3f> bboxes;
    // Passing null for the vertices leaves them out of this first pass. The partitioner works on
    // the boxes alone.
    collect_triangles<AABB3f>(m_arguments, time, save_temporary_memory, loop, &keys, &vertex_infos, nullptr, &bboxes);

    stopwatch.measure();
    const double collection_time = stopwatch.get_seconds();

    count_triangles(vertex_infos, "bvh");

    // Only the leaf records of the hierarchy need the vertex infos: they are collected
    // again for them.
    const bool keep_hierarchy = m_moving_triangle_count > 0 || m_arguments.m_keep_hierarchy;
    // The emptied vector also serves as a signal: if the leaf records turn out to be needed after
    // all, the second collection sees that it is empty and fills it again.
    if (!keep_hierarchy)
        clear_release_memory(vertex_infos);

    // A leaf size of 0 would leave no room for any item.
    const std::size_t max_leaf_size = clamp_count(params.get_optional<std::size_t>("max_leaf_size", TriangleTreeDefaultMaxLeafSize));
    const float interior_node_traversal_cost =
        params.get_optional<float>("interior_node_traversal_cost", TriangleTreeDefaultInteriorNodeTraversalCost);
    const float triangle_intersection_cost =
        params.get_optional<float>("triangle_intersection_cost", TriangleTreeDefaultTriangleIntersectionCost);

    typedef bvh::SAHPartitioner<std::vector<AABB3f>> Partitioner;
    // The partitioner reads the boxes during the build, so they may be released only once the
    // hierarchy is complete.
    Partitioner partitioner(bboxes, max_leaf_size, interior_node_traversal_cost, triangle_intersection_cost, &loop);

    // The hierarchy with the items' own precision, half the size of the tree's nodes.
    // Room for the most nodes that the items can make: the array never moves while it
    // grows, and the pages that it does not fill take no memory. Large pages save most
    // of the page faults of filling it.
    BinaryTree binary;
    // A binary tree with one item in each of its n leaves has 2n - 1 nodes: 1000 items make at
    // most 1999 nodes, within the 2000 reserved.
    binary.m_nodes.reserve(2 * keys.size());
    System::advise_huge_pages(binary.m_nodes.data(), binary.m_nodes.capacity() * sizeof(BinaryTree::NodeType));
    bvh::Builder<BinaryTree, Partitioner> builder;
    builder.build<DefaultWallclockTimer>(binary, partitioner, keys.size(), max_leaf_size, loop);

    // Has to be computed here, because build_compact_form() may free the binary nodes.
    statistics.merge(bvh::TreeStatistics<BinaryTree>(binary, m_arguments.m_bbox).get_statistics());

    stopwatch.start();
    partitioner.release_scratch_memory();
    clear_release_memory(bboxes);

    // This refers to memory inside the partitioner, which must therefore live until the triangles
    // are stored. Position p of the hierarchy holds the collected triangle ordering[p].
    const std::vector<std::size_t>& ordering = partitioner.get_item_ordering();

    // When the hierarchy has to be kept, the form isn't attempted here but after the leaf records
    // are stored. On success the tree is complete, and its ordinary nodes, keys and leaf data stay
    // empty.
    const bool compact_alone =
        !keep_hierarchy &&
        build_compact_form(
            *this, binary, [&keys, &ordering](const std::size_t p) { return keys[ordering[p]]; },
            [&binary]() { clear_release_memory(binary.m_nodes); }, loop, statistics);

    // Two cases lead here: the hierarchy is wanted, for moving triangles or by the arguments, or
    // the tree is too large for the compact leaf references. In the second case the binary
    // hierarchy is still intact.
    if (!compact_alone)
    {
        // The float nodes are freed as soon as they are copied, before the vertices are collected,
        // so that the two don't add to the peak memory.
        copy_hierarchy(binary);
        clear_release_memory(binary.m_nodes);

        std::vector<Vector3f> vertices;
        // The ordering was made for the first collection and still fits, because a second one
        // keeps the same triangles in the same order. The time and the arguments must therefore be
        // the same as in the first call.
        collect_triangles<AABB3f>(
            m_arguments, time, save_temporary_memory, loop,
            nullptr, vertex_infos.empty() ? &vertex_infos : nullptr, &vertices, nullptr);

        store_triangles(ordering, vertex_infos, vertices, keys, statistics);

        // By now store_triangles() has moved the leaves' item indices to the order of
        // m_triangle_keys, so a position leads straight to its key. A false result can be ignored,
        // as the hierarchy remains and nothing is released. Without keep_hierarchy the form has
        // already failed, so it isn't tried again.
        if (keep_hierarchy && m_moving_triangle_count == 0)
            build_compact_form(*this, *this, [this](const std::size_t p) { return m_triangle_keys[p]; }, []() {}, loop, statistics);
    }

    stopwatch.measure();

    statistics.insert_time("collection time", collection_time);
    statistics.insert_time("partition time", builder.get_build_time());
    statistics.insert_time("store time", stopwatch.get_seconds());
}

// Nodes keep their positions, so child indices carry over unchanged. Widening the boxes from float
// to double is exact, so they bound what they did before.
void TriangleTree::copy_hierarchy(const BinaryTree& binary)
{
    m_nodes.clear();
    m_nodes.reserve(binary.m_nodes.size());

    for (const BinaryTree::NodeType& node : binary.m_nodes)
    {
        NodeType copy;
        if (node.is_interior())
        {
            copy.make_interior();
            // One index is enough for both children, because the right one directly follows the
            // left one.
            copy.set_child_node_index(node.get_child_node_index());
            copy.set_left_bbox(AABB3d(node.get_left_bbox()));
            copy.set_right_bbox(AABB3d(node.get_right_bbox()));
        }
        else
        {
            copy.set_item_count(node.get_item_count());
            copy.set_item_index(node.get_item_index());
        }
        m_nodes.push_back(copy);
    }
}

// Builds with spatial splits, straight into the tree's own nodes and without an intermediate
// hierarchy. As a triangle can end up in several leaves, the ordering may be longer than the list
// of collected triangles.
void TriangleTree::build_sbvh(
    const ParamArray&       params,
    const double            time,
    const bool              save_temporary_memory,
    ParallelLoop&           loop,
    Statistics&             statistics)
{
    BuildStopwatch stopwatch;
    stopwatch.start();

    std::vector<TriangleKey> keys;
    std::vector<TriangleVertexInfo> vertex_infos;
    std::vector<Vector3f> vertices;
    std::vector<AABB3d> bboxes;
    // Unlike in build_bvh(), the vertices are collected at once, since the item handler gets them
    // for the partitioner's use.
    collect_triangles<AABB3d>(m_arguments, time, save_temporary_memory, loop, &keys, &vertex_infos, &vertices, &bboxes);

    stopwatch.measure();
    const double collection_time = stopwatch.get_seconds();

    count_triangles(vertex_infos, "sbvh");

    const std::size_t max_leaf_size = clamp_count(params.get_optional<std::size_t>("max_leaf_size", TriangleTreeDefaultMaxLeafSize));
    const std::size_t bin_count = clamp_count(params.get_optional<std::size_t>("bin_count", TriangleTreeDefaultBinCount));
    const double interior_node_traversal_cost =
        params.get_optional<float>("interior_node_traversal_cost", TriangleTreeDefaultInteriorNodeTraversalCost);
    const double triangle_intersection_cost =
        params.get_optional<float>("triangle_intersection_cost", TriangleTreeDefaultTriangleIntersectionCost);

    TriangleItemHandler item_handler(vertex_infos, vertices, bboxes);

    typedef bvh::SBVHPartitioner<TriangleItemHandler, std::vector<AABB3d>> Partitioner;
    Partitioner partitioner(
        item_handler, bboxes, max_leaf_size, bin_count, interior_node_traversal_cost, triangle_intersection_cost);

    // The root's box must be computed before the leaf is handed over to the builder, because the
    // pointer is null after the move.
    std::unique_ptr<Partitioner::LeafType> root_leaf = partitioner.create_root_leaf();
    const AABB3d root_bbox = partitioner.compute_leaf_bbox(*root_leaf);

    bvh::SpatialBuilder<TriangleTree, Partitioner> builder;
    builder.build<DefaultWallclockTimer>(*this, partitioner, std::move(root_leaf), root_bbox);
    m_nodes.shrink_to_fit();

    statistics.merge(bvh::TreeStatistics<TriangleTree>(*this, AABB3d(m_arguments.m_bbox)).get_statistics());

    const std::size_t spatial_splits = partitioner.get_spatial_split_count();
    const std::size_t object_splits = partitioner.get_object_split_count();
    const std::size_t splits = spatial_splits + object_splits;
    // The share of all splits, to one decimal: 30 of 120 gives 25.0%. A tree that was never split,
    // such as a single leaf, has no share to show and gets "n/a".
    const auto share = [splits](const std::size_t count)
    {
        return splits > 0 ? pretty_scalar(100.0 * count / splits, 1) + "%" : std::string("n/a");
    };
    statistics.insert(
        "splits",
        "spatial " + pretty_uint(spatial_splits) + " (" + share(spatial_splits) + ")  " +
        "object " + pretty_uint(object_splits) + " (" + share(object_splits) + ")");

    stopwatch.start();
    // Both the item handler and the partitioner were given these boxes. After this, nothing but
    // the partitioner's ordering is used.
    clear_release_memory(bboxes);

    const std::vector<std::size_t>& ordering = partitioner.get_item_ordering();

    store_triangles(ordering, vertex_infos, vertices, keys, statistics);

    // The compact form alone serves the rays of a static tree.
    if (m_moving_triangle_count == 0 &&
        build_compact_form(*this, *this, [this](const std::size_t p) { return m_triangle_keys[p]; }, []() {}, loop, statistics) &&
        !m_arguments.m_keep_hierarchy)
    {
        // Reached when the compact form exists and nobody asked for the hierarchy. The order of
        // the conditions matters: the form is built even if the hierarchy is kept, and after a
        // failed attempt nothing is released.
        clear_release_memory(m_nodes);
        clear_release_memory(m_triangle_keys);
        clear_release_memory(m_leaf_data);
    }

    stopwatch.measure();

    statistics.insert_time("collection time", collection_time);
    statistics.insert_time("partition time", builder.get_build_time());
    statistics.insert_time("store time", stopwatch.get_seconds());
}

// Returns the boxes of a node's subtree at evenly spaced times across the shutter, and on the way
// stores those of the children of interior nodes in m_motion_bboxes. The ordering is read through
// the leaves' item indices, so these must still be the ones that the builder set.
std::vector<AABB3f> TriangleTree::compute_motion_bboxes(
    const std::vector<std::size_t>&         ordering,
    const std::vector<TriangleVertexInfo>&  vertex_infos,
    const std::vector<Vector3f>&            vertices,
    const std::size_t                       node_index)
{
    const NodeType& node = m_nodes[node_index];

    if (node.is_leaf())
    {
        const std::size_t first = node.get_item_index();
        const std::size_t count = node.get_item_count();

        // A leaf can mix triangles with different segment counts. It gets as many steps as its
        // most finely sampled triangle: segment counts of 0, 1 and 2 give 3 boxes. A leaf with
        // static triangles alone gets one.
        std::size_t max_segment_count = 0;
        for (std::size_t i = 0; i < count; ++i)
            max_segment_count = std::max(max_segment_count, vertex_infos[ordering[first + i]].m_motion_segment_count);

        const std::size_t n = max_segment_count + 1;
        std::vector<AABB3f> bboxes(n, AABB3f::invalid());

        for (std::size_t i = 0; i < count; ++i)
        {
            const TriangleVertexInfo& info = vertex_infos[ordering[first + i]];
            const std::size_t m = info.m_motion_segment_count;
            const Vector3f* steps = &vertices[info.m_vertex_index];

            for (std::size_t k = 0; k < n; ++k)
            {
                // The first and last steps are taken as they are, without interpolation. The test
                // for k == 0 also covers n == 1, so the division by n - 1 below is never a
                // division by zero.
                if (m == 0 || k == 0 || k == n - 1)
                {
                    // A static item stays at rest; a moving one ends at its last step.
                    const std::size_t s = m == 0 || k == 0 ? 0 : m;
                    for (std::size_t c = 0; c < 3; ++c)
                        bboxes[k].insert(steps[3 * s + c]);
                }
                else
                {
                    // The leaf's step is turned into a time and looked up in the triangle's own
                    // motion: step 1 of 3 is time 0.5.
                    const MotionStep step = find_motion_step(static_cast<double>(k) / static_cast<double>(n - 1), m);
                    for (std::size_t c = 0; c < 3; ++c)
                        bboxes[k].insert(foundation::lerp(steps[3 * step.m_step + c], steps[3 * (step.m_step + 1) + c], step.m_fraction));
                }
            }
        }

        return bboxes;
    }

    const std::size_t child_index = node.get_child_node_index();
    const std::vector<AABB3f> left_bboxes = compute_motion_bboxes(ordering, vertex_infos, vertices, child_index);
    const std::vector<AABB3f> right_bboxes = compute_motion_bboxes(ordering, vertex_infos, vertices, child_index + 1);

    // The recursion appends no node: the reference is still good.
    NodeType& interior = m_nodes[node_index];
    // A count of 1 marks a child that doesn't move. The box that the node already holds is enough
    // for it, so nothing is appended and no index is set.
    interior.set_left_bbox_count(left_bboxes.size());
    interior.set_right_bbox_count(right_bboxes.size());

    if (left_bboxes.size() > 1)
    {
        // The index is taken before the boxes are appended and so points to the first of them.
        // Both recursive calls are over by now, which keeps the boxes of one child next to each
        // other.
        interior.set_left_bbox_index(m_motion_bboxes.size());
        for (const AABB3f& bbox : left_bboxes)
            m_motion_bboxes.push_back(AABB3d(bbox));
    }

    if (right_bboxes.size() > 1)
    {
        interior.set_right_bbox_index(m_motion_bboxes.size());
        for (const AABB3f& bbox : right_bboxes)
            m_motion_bboxes.push_back(AABB3d(bbox));
    }

    const std::size_t n = std::max(left_bboxes.size(), right_bboxes.size());
    std::vector<AABB3f> bboxes(n);

    // The parent takes the larger number of steps of its two children. A child with a single box
    // contributes that box at every step, since k * 1 / n is 0 for all k below n.
    for (std::size_t k = 0; k < n; ++k)
    {
        bboxes[k] = left_bboxes[k * left_bboxes.size() / n];
        bboxes[k].insert(right_bboxes[k * right_bboxes.size() / n]);
    }

    return bboxes;
}

// Works in two passes over the nodes: the first adds up the sizes, the second writes the records
// and keys. The second pass also changes the leaves' item indices from positions in the ordering
// to positions in m_triangle_keys.
void TriangleTree::store_triangles(
    const std::vector<std::size_t>&         ordering,
    const std::vector<TriangleVertexInfo>&  vertex_infos,
    const std::vector<Vector3f>&            vertices,
    const std::vector<TriangleKey>&         keys,
    Statistics&                             statistics)
{
    // Before the leaves' item indices move to the keys' order.
    if (m_moving_triangle_count > 0)
        compute_motion_bboxes(ordering, vertex_infos, vertices, 0);

    std::size_t leaf_count = 0;
    std::size_t fat_leaf_count = 0;
    std::size_t leaf_data_size = 0;

    for (const NodeType& node : m_nodes)
    {
        if (node.is_leaf())
        {
            const std::size_t size =
                TriangleEncoder::compute_size(vertex_infos, ordering, node.get_item_index(), node.get_item_count());

            ++leaf_count;

            // Records that fit into the node's spare bytes are kept there and add nothing to the
            // shared array, which saves a memory access when the leaf is visited.
            if (size <= MaxRecordsInNode)
                ++fat_leaf_count;
            else leaf_data_size += size;
        }
    }

    m_triangle_keys.reserve(ordering.size());
    // Sized exactly and in one go, so the array doesn't move while the records are written into
    // it.
    m_leaf_data.resize(leaf_data_size);

    std::size_t leaf_data_offset = 0;

    for (NodeType& node : m_nodes)
    {
        if (node.is_interior())
            continue;

        // The old range is read before the index is replaced, because the records below still have
        // to be found through the ordering.
        const std::size_t first = node.get_item_index();
        const std::size_t count = node.get_item_count();

        // Keys are appended leaf by leaf in node order, so those of a leaf are contiguous. If the
        // first leaf has 3 triangles, its index is 0 and that of the next leaf is 3. Reference
        // counts stay as they are, so a triangle in two leaves has its key twice.
        node.set_item_index(m_triangle_keys.size());
        for (std::size_t i = 0; i < count; ++i)
            m_triangle_keys.push_back(keys[ordering[first + i]]);

        const std::size_t size = TriangleEncoder::compute_size(vertex_infos, ordering, first, count);
        std::uint8_t* user_data = &node.get_user_data<std::uint8_t>();

        if (size <= MaxRecordsInNode)
        {
            // The marker takes the place where other leaves have their offset, and that is how a
            // reader tells the two kinds apart. No offset may therefore be equal to RecordsInNode.
            MemoryWriter writer(user_data);
            writer.write(RecordsInNode);
            TriangleEncoder::encode(vertex_infos, vertices, ordering, first, count, writer);
        }
        else
        {
            // The node holds just the offset of its first record in m_leaf_data. The number of
            // records is the leaf's item count, so it isn't stored again.
            MemoryWriter(user_data).write(static_cast<std::uint32_t>(leaf_data_offset));

            MemoryWriter writer(m_leaf_data.data() + leaf_data_offset);
            TriangleEncoder::encode(vertex_infos, vertices, ordering, first, count, writer);
            leaf_data_offset += size;
        }
    }

    statistics.insert_percent("fat leaves", fat_leaf_count, leaf_count);
}


//
// Intersection filters.
//

namespace
{
    // What a filter is made of: an object and the front materials of its instance.
    struct FilterKey
    {
        const Object*   m_object;
        MaterialArray   m_materials;

        // A strict ordering for use in a std::set. Objects and materials are compared by address,
        // through std::less, because the built-in comparison gives no guaranteed order for
        // pointers to unrelated objects.
        bool operator<(const FilterKey& rhs) const
        {
            if (m_object != rhs.m_object)
                return std::less<const Object*>()(m_object, rhs.m_object);

            // Comparing the sizes first makes the loop below safe, as both arrays then have the
            // same number of elements.
            if (m_materials.size() != rhs.m_materials.size())
                return m_materials.size() < rhs.m_materials.size();

            for (std::size_t i = 0; i < m_materials.size(); ++i)
            {
                if (m_materials[i] != rhs.m_materials[i])
                    return std::less<const Material*>()(m_materials[i], rhs.m_materials[i]);
            }

            return false;
        }

        // Built from signatures and not from addresses, so that it can match filters left from an
        // earlier update. Each signature is hashed together with the result so far, which makes
        // the order of the materials count. Slots without a material leave the hash as it is.
        std::uint64_t hash() const
        {
            std::uint64_t h = m_object->compute_signature();

            for (std::size_t i = 0; i < m_materials.size(); ++i)
            {
                if (m_materials[i] != nullptr)
                {
                    const std::uint64_t words[2] = { h, m_materials[i]->compute_signature() };
                    h = siphash24(words, sizeof(words), 0, 0);
                }
            }

            return h;
        }
    };
}

// Brings the filters in line with the assembly's present objects and materials: filters still in
// use are refreshed, missing ones created and stale ones deleted, and then the table by instance
// index is rebuilt. The repository owns the filters; the table only points to them.
void TriangleTree::update_intersection_filters()
{
    const ObjectInstanceContainer& object_instances = m_arguments.m_assembly.object_instances();

    // The keys of the mesh object instances; instances of equal keys share one.
    std::set<FilterKey> filter_keys;
    // The pointers lead to elements of the set above. They stay valid while more keys are
    // inserted, because a std::set doesn't move its elements.
    std::vector<std::pair<std::size_t, const FilterKey*>> instance_keys;

    for (std::size_t i = 0; i < object_instances.size(); ++i)
    {
        const ObjectInstance& object_instance = *object_instances.get_by_index(i);
        const MeshObject* mesh = get_mesh_object(object_instance);

        if (mesh != nullptr)
        {
            // If an equal key is already there, insert() returns that one, so all instances of an
            // object with the same front materials end up with the same filter.
            const auto inserted = filter_keys.insert(FilterKey{ mesh, object_instance.get_front_materials() });
            instance_keys.emplace_back(i, &*inserted.first);
        }
    }

    // Gathers the hashes of all present keys, against which the repository is pruned below.
    std::set<std::uint64_t> hashes;

    {
        // The texture store and cache are needed only while filters are made or updated. The
        // enclosing block frees them, and the texture memory they hold, before the rest of the
        // work.
        TextureStore texture_store(m_arguments.m_scene);
        TextureCache texture_cache(texture_store);

        for (const FilterKey& key : filter_keys)
        {
            const std::uint64_t hash = key.hash();
            hashes.insert(hash);

            // Without an alpha map there is nothing to filter, so the cost of rasterizing or
            // reading textures is avoided.
            if (!IntersectionFilter::has_alpha_map(*key.m_object, key.m_materials))
                continue;

            const auto existing = m_intersection_filters_repository.find(hash);

            if (existing != m_intersection_filters_repository.end())
            {
                existing->second->update(*key.m_object, key.m_materials, texture_cache);

                LOG_DEBUG(
                    global_logger(),
                    "updated intersection filter with filter key hash 0x%llx.",
                    static_cast<unsigned long long>(hash));
            }
            else
            {
                std::unique_ptr<IntersectionFilter> filter(
                    new IntersectionFilter(*key.m_object, key.m_materials, texture_cache));

                // Having an alpha map doesn't guarantee that masks result. A filter without any is
                // destroyed at the end of this scope, and its instances keep a null entry in the
                // table.
                if (filter->has_alpha_masks())
                {
                    LOG_DEBUG(
                        global_logger(),
                        "created intersection filter for object \"%s\" with %zu material%s "
                        "(masks: %s, uvs: %s, filter key hash: 0x%llx).",
                        key.m_object->get_path().c_str(),
                        key.m_materials.size(),
                        plural(key.m_materials.size(), "", "s"),
                        pretty_size(filter->get_masks_memory_size()).c_str(),
                        pretty_size(filter->get_uv_memory_size()).c_str(),
                        static_cast<unsigned long long>(hash));

                    // The move empties the pointer, so the message above has to be written first.
                    m_intersection_filters_repository[hash] = std::move(filter);
                }
            }
        }
    }

    // Filters that no key has any more.
    for (auto i = m_intersection_filters_repository.begin(); i != m_intersection_filters_repository.end(); )
    {
        if (hashes.count(i->first) == 0)
        {
            LOG_DEBUG(
                global_logger(),
                "deleted intersection filter with filter key hash 0x%llx.",
                static_cast<unsigned long long>(i->first));

            // erase() returns the iterator to the next element. Advancing the erased one would be
            // invalid, which is why the loop header has no increment.
            i = m_intersection_filters_repository.erase(i);
        }
        else ++i;
    }

    // The old entries may point to filters that were just erased, so the table is made anew
    // instead of being patched.
    m_intersection_filters.clear();

    // Without filters the leaf visitors need not look for them.
    if (!instance_keys.empty() && !m_intersection_filters_repository.empty())
    {
        // The instances were visited in ascending order, so the last entry has the highest index.
        // With meshes at instances 0 and 2 out of 5, the table has 3 entries. Triangles come from
        // mesh instances alone, so their instance index always falls inside it.
        m_intersection_filters.assign(instance_keys.back().first + 1, nullptr);

        for (const auto& instance_key : instance_keys)
        {
            // An instance whose key has no filter keeps the null that the table was filled with.
            const auto filter = m_intersection_filters_repository.find(instance_key.second->hash());
            if (filter != m_intersection_filters_repository.end())
                m_intersection_filters[instance_key.first] = filter->second.get();
        }
    }
}

void TriangleTree::delete_intersection_filters()
{
    // The two containers are cleared together, because the table points to filters that the
    // repository owns.
    m_intersection_filters_repository.clear();
    m_intersection_filters.clear();
}


//
// TriangleTreeFactory class implementation.
//

TriangleTreeFactory::TriangleTreeFactory(const TriangleTree::Arguments& arguments)
  : m_arguments(arguments)
{
}

// The tree is built within this call, which can therefore take long. The caller becomes the sole
// owner of the result.
std::unique_ptr<TriangleTree> TriangleTreeFactory::create()
{
    return std::unique_ptr<TriangleTree>(new TriangleTree(m_arguments));
}

}   // namespace renderer
