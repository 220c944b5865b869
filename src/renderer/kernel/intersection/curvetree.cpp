/*
 * Builds the curve hierarchy of one assembly. Collection turns the curves into three parallel
 * lists (curves split by degree, keys and boxes), and the builder partitions the boxes alone. The
 * resulting item order is then applied to the keys, next to the curves through their keys, and
 * last to the leaves, which receive the ranges of curves they cover. Each of these steps reads
 * what the one before it wrote, so their order is fixed.
 */
#include "renderer/kernel/intersection/curvetree.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersectionsettings.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/bvh/bvh_statistics.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/memory.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Appends one key and one box per curve, so that an item's position is the same in both arrays
    // whatever its degree. The partitioner's item numbers can therefore index the keys directly.
    template <typename Curve>
    void append_curves(
        const std::size_t           object_instance_index,
        const std::uint32_t         vis_flags,
        const Matrix4f&             xfm,
        const std::size_t           count,
        const Curve&                (CurveObject::*get)(const std::size_t) const,
        const CurveObject&          object,
        std::vector<Curve>&         curves,
        std::vector<CurveKey>&      keys,
        std::vector<AABB3f>&        bboxes)
    {
        for (std::size_t j = 0; j < count; ++j)
        {
            const Curve curve((object.*get)(j), xfm);
            // The curve's place in the tree is the array's size before the curve is pushed, so the
            // key has to be made first.
            keys.emplace_back(object_instance_index, j, curves.size(), Curve::Degree, vis_flags);
            bboxes.push_back(curve.compute_ribbon_bbox());
            curves.push_back(curve);
        }
    }

    // The curves of the keys, in the keys' order, into new arrays; each key learns its
    // curve's new place.
    template <typename Curve>
    void gather_curves(
        std::vector<Curve>&         curves,
        std::vector<CurveKey>&      keys,
        const std::size_t           degree)
    {
        std::vector<Curve> gathered;
        gathered.reserve(curves.size());

        // Walking the keys in their final order lays the curves out in that order. If the linear
        // keys hold places 2, 0, 1, the new array receives old curves 2, 0, 1 and the keys then
        // hold 0, 1, 2.
        for (CurveKey& key : keys)
        {
            if (key.m_curve_degree == degree)
            {
                // The old place must be read before the next statement overwrites it with the new
                // one.
                gathered.push_back(curves[key.m_curve_index_in_tree]);
                key.m_curve_index_in_tree = static_cast<std::uint32_t>(gathered.size() - 1);
            }
        }

        curves.swap(gathered);
    }
}

// The scene and the assembly are held by reference and must outlive these arguments and their
// copies, including the one kept in the tree; the identifier and the box are copied.
CurveTree::Arguments::Arguments(
    const Scene&            scene,
    const UniqueID          curve_tree_uid,
    const AABB3f&           bbox,
    const Assembly&         assembly)
  : m_scene(scene)
  , m_curve_tree_uid(curve_tree_uid)
  , m_bbox(bbox)
  , m_assembly(assembly)
{
}

CurveTree::CurveTree(const Arguments& arguments)
  : m_arguments(arguments)
{
    const MessageContext context(
        format("while building curve tree for assembly \"{0}\": ", m_arguments.m_assembly.get_path()).c_str());

    const ParamArray& params = m_arguments.m_assembly.get_parameters().child("acceleration_structure");

    const std::string algorithm = params.get_optional<std::string>("algorithm", "bvh", { "bvh", "sbvh" }, context);

    // Spatial splits apply to triangles: the setting serves the assembly's triangle tree.
    if (algorithm == "sbvh")
    {
        // The warning is all that happens here: the value is not read again, and construction goes
        // on as for "bvh".
        LOG_WARNING(
            global_logger(),
            "%scurve trees have no \"sbvh\" algorithm; continuing using value \"bvh\".",
            context.get());
    }

    // Read only so that an invalid value is reported: curves do not move.
    const double time = params.get_optional<double>("time", 0.5);

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    Statistics statistics;
    build_bvh(params, time, statistics);

    stopwatch.measure();

    statistics.insert_time("total build time", stopwatch.get_seconds());
    // An address may happen to be aligned far beyond what was requested, so the reported figure is
    // capped at 256.
    statistics.insert_size("nodes alignment", std::min<std::size_t>(alignment(m_nodes.data()), 256));

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make(
            format("curve tree #{0} statistics", m_arguments.m_curve_tree_uid),
            statistics).to_string(30).c_str());
}

void CurveTree::build_bvh(
    const ParamArray&       params,
    const double            time,
    Statistics&             statistics)
{
    LOG_INFO(
        global_logger(),
        "collecting geometry for curve tree #%llu from assembly \"%s\"...",
        static_cast<unsigned long long>(m_arguments.m_curve_tree_uid),
        m_arguments.m_assembly.get_path().c_str());

    std::vector<AABB3f> bboxes;
    collect_curves(bboxes);

    const std::size_t curve_count = m_curve_keys.size();

    LOG_INFO(
        global_logger(),
        "building curve tree #%llu (bvh, %s %s)...",
        static_cast<unsigned long long>(m_arguments.m_curve_tree_uid),
        pretty_uint(curve_count).c_str(),
        plural(curve_count, "curve", "curves"));

    typedef bvh::SAHPartitioner<std::vector<AABB3f>> Partitioner;
    // The first 1 limits a leaf to one curve.
    Partitioner partitioner(bboxes, 1, 1.0, 1.0);

    bvh::Builder<CurveTree, Partitioner> builder;
    builder.build<DefaultWallclockTimer>(*this, partitioner, curve_count, 1);

    statistics.merge(bvh::TreeStatistics<CurveTree>(*this, m_arguments.m_bbox).get_statistics());

    if (curve_count > 0)
    {
        // Entry k is the collection-time number of the item now at position k: with { 2, 0, 1 },
        // the key collected third comes first. Leaves address items by these new positions, so
        // until the keys are permuted a leaf's range would select the wrong ones.
        const std::vector<std::size_t>& ordering = partitioner.get_item_ordering();
        reorder_curve_keys(ordering);
        reorder_curves(ordering);
        reorder_curve_keys_in_leaf_nodes();
    }
    else
    {
        // The single leaf of an empty tree refers to no curve.
        for (NodeType& node : m_nodes)
            node.get_user_data<CurveLeafData>() = CurveLeafData{ 0, 0, 0, 0 };
    }
}

void CurveTree::collect_curves(std::vector<AABB3f>& bboxes)
{
    const ObjectInstanceContainer& object_instances = m_arguments.m_assembly.object_instances();

    for (std::size_t i = 0; i < object_instances.size(); ++i)
    {
        const ObjectInstance& object_instance = *object_instances.get_by_index(i);
        const CurveObject* object = get_curve_object(object_instance);

        // Skipped instances still advance i, so a key's instance index counts all of the
        // assembly's instances, not just those with curves.
        if (object == nullptr)
            continue;

        const Matrix4f xfm(object_instance.get_transform().get_local_to_parent());
        const std::uint32_t vis_flags = object_instance.get_vis_flags();

        // Keys of both degrees share one array while places in the tree count per degree. An
        // instance with two linear curves and one cubic, followed by one with a single linear
        // curve, gives keys with places 0, 1, 0, 2.
        append_curves(
            i, vis_flags, xfm, object->get_curve1_count(), &CurveObject::get_curve1, *object,
            m_curves1, m_curve_keys, bboxes);

        append_curves(
            i, vis_flags, xfm, object->get_curve3_count(), &CurveObject::get_curve3, *object,
            m_curves3, m_curve_keys, bboxes);
    }
}

void CurveTree::reorder_curve_keys(const std::vector<std::size_t>& ordering)
{
    std::vector<CurveKey> keys;
    keys.reserve(ordering.size());

    for (const std::size_t k : ordering)
        keys.push_back(m_curve_keys[k]);

    // The swap comes after the loop because the loop still reads the old order; the old keys are
    // freed on return.
    m_curve_keys.swap(keys);
}

void CurveTree::reorder_curves(const std::vector<std::size_t>& ordering)
{
    gather_curves(m_curves1, m_curve_keys, 1);
    gather_curves(m_curves3, m_curve_keys, 3);
}

void CurveTree::reorder_curve_keys_in_leaf_nodes()
{
    for (NodeType& node : m_nodes)
    {
        if (!node.is_leaf())
            continue;

        // The node's item range indexes the keys directly now that they are in leaf order. The
        // grouping below moves keys only inside this range, so other leaves are unaffected.
        const auto first = m_curve_keys.begin() + node.get_item_index();
        const auto last = first + node.get_item_count();

        // reorder_curves gave the keys of each degree consecutive curves in key order: a
        // stable grouping by degree keeps each run consecutive.
        const auto middle = std::stable_partition(first, last, [](const CurveKey& key) { return key.m_curve_degree == 1; });

        CurveLeafData& data = node.get_user_data<CurveLeafData>();
        // An empty run gets 0 as its start, because its iterator may point at the other degree's
        // key or past the end of the array. A leaf holding one cubic key at place 2 has first
        // equal to middle and stores { 0, 0, 2, 1 }.
        data.m_first_curve1 = first != middle ? first->m_curve_index_in_tree : 0;
        data.m_curve1_count = static_cast<std::uint32_t>(middle - first);
        data.m_first_curve3 = middle != last ? middle->m_curve_index_in_tree : 0;
        data.m_curve3_count = static_cast<std::uint32_t>(last - middle);
    }
}

CurveTreeFactory::CurveTreeFactory(const CurveTree::Arguments& arguments)
  : m_arguments(arguments)
{
}

// Every call builds a complete new tree on the calling thread and hands its ownership to the
// caller.
std::unique_ptr<CurveTree> CurveTreeFactory::create()
{
    return std::unique_ptr<CurveTree>(new CurveTree(m_arguments));
}

}   // namespace renderer
