/*
 * Flattens the scene's nested assembly instances into a list of items, builds a bounding volume
 * hierarchy over their boxes, and gives each item pointers to the structures that hold its
 * assembly's geometry. An update runs in two stages: the hierarchy and the item list are rebuilt
 * from nothing, then the child structures are brought up to date, reusing those of assemblies
 * whose recorded version and hashes still match. Structures are looked up by geometry hash in
 * repositories, so several assemblies can refer to one. The pointers are resolved last, once the
 * items are in leaf order and stay where they are in memory.
 */
#include "renderer/kernel/intersection/assemblytree.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/intersection/embreescene.h"
#include "renderer/kernel/intersection/intersectionfilter.h"
#include "renderer/kernel/intersection/intersectionsettings.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/math/bvh/bvh_builder.h"
#include "foundation/math/bvh/bvh_sahpartitioner.h"
#include "foundation/math/bvh/bvh_statistics.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/memory.h"
#include "foundation/utility/siphash.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    bool has_object_instances_of_type(const Assembly& assembly, const char* model)
    {
        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            if (is_object_of_model(object_instance, model))
                return true;
        }

        return false;
    }

    // Only objects that are curve objects give a curve tree anything to hold.
    bool has_curve_object_instances(const Assembly& assembly)
    {
        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            if (get_curve_object(object_instance) != nullptr)
                return true;
        }

        return false;
    }

    // The objects that the assembly intersects one by one at each ray, beside its trees.
    bool has_procedural_objects(const Assembly& assembly)
    {
        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            // The cast also accepts classes derived from ProceduralObject, and yields null for an
            // instance whose object pointer is null, which then counts as not procedural.
            if (dynamic_cast<const ProceduralObject*>(object_instance.get_object()) != nullptr)
                return true;
        }

        return false;
    }

    // The hash chained over one object instance: the object's id and version, the
    // instance's transform and visibility flags.
    std::uint64_t hash_object_instance(const std::uint64_t hash, const Object& object, const ObjectInstance& object_instance)
    {
        // Room for three 8-byte words (previous hash, id, version), sixteen 8-byte matrix entries
        // and 4 bytes of flags: 24 + 128 + 4 = 156 bytes. A field added below needs its size added
        // here.
        std::uint8_t record[3 * 8 + 16 * 8 + 4];
        MemoryWriter writer(record);
        // Starting each record with the previous hash makes the result depend on the order of the
        // instances: for A then B it is H(H(0, A), B), which differs from the chain for B then A.
        writer.write(hash);
        // The casts fix the width of each field, so that the bytes written add up to the size of
        // the record whatever the types behind the getters.
        writer.write(static_cast<std::uint64_t>(object.get_uid()));
        writer.write(static_cast<std::uint64_t>(object.get_version_id()));

        const Matrix4d& m = object_instance.get_transform().get_local_to_parent();
        for (std::size_t i = 0; i < 16; ++i)
            writer.write(m[i]);

        writer.write(static_cast<std::uint32_t>(object_instance.get_vis_flags()));

        return siphash24(record, sizeof(record), 0, 0);
    }

    //
    // The hash of what a child structure holds of an assembly's meshes: the chain over
    // its mesh object instances in order. Assemblies of equal hashes share their
    // structures, so a tree filtered by alpha maps, whose filters belong to one assembly,
    // also hashes that assembly's id. An assembly without meshes hashes to 0.
    //

    std::uint64_t hash_assembly_geometry(const Assembly& assembly)
    {
        std::uint64_t hash = 0;
        bool filtered = false;

        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            const MeshObject* object = get_mesh_object(object_instance);
            if (object == nullptr)
                continue;

            hash = hash_object_instance(hash, *object, object_instance);

            // A single alpha-mapped mesh is enough to make the whole structure private to this
            // assembly.
            if (IntersectionFilter::has_alpha_map(*object, object_instance.get_front_materials()))
                filtered = true;
        }

        if (filtered)
        {
            const std::uint64_t words[2] = { hash, assembly.get_uid() };
            hash = siphash24(words, sizeof(words), 0, 0);
        }

        return hash;
    }

    // The same for what a curve tree holds: the chain over the curve object instances.
    std::uint64_t hash_assembly_curves(const Assembly& assembly)
    {
        std::uint64_t hash = 0;

        for (const ObjectInstance& object_instance : assembly.object_instances())
        {
            if (const CurveObject* object = get_curve_object(object_instance))
                hash = hash_object_instance(hash, *object, object_instance);
        }

        return hash;
    }

    // The assembly-space box of all the assembly's object instances.
    AABB3f compute_parent_bbox(const Assembly& assembly)
    {
        // Inserting into an invalid box gives the inserted box itself, so no first element needs
        // special handling. Without object instances the result stays invalid.
        AABB3f bbox = AABB3f::invalid();

        for (const ObjectInstance& object_instance : assembly.object_instances())
            bbox.insert(object_instance.compute_parent_bbox());

        return bbox;
    }

    // Gives back the assembly's reference to its structure and forgets the entry. Does nothing
    // when the assembly has no entry, so callers need not know which kinds of structure it had.
    template <typename T>
    void delete_child_tree(
        TreeRepository<T>&                          repository,
        std::map<UniqueID, foundation::Lazy<T>*>&   trees,
        const UniqueID                              assembly_uid)
    {
        const auto i = trees.find(assembly_uid);
        if (i != trees.end())
        {
            // The holder is read from the entry, so the release comes before the erase.
            repository.release(i->second);
            trees.erase(i);
        }
    }

    // The structure of the assembly, built now if it was not; null when the assembly
    // has none. It lives as long as its lazy holder, whatever the accesses.
    template <typename T>
    const T* get_child_tree(const std::map<UniqueID, foundation::Lazy<T>*>& trees, const UniqueID assembly_uid)
    {
        const auto i = trees.find(assembly_uid);
        return i != trees.end() ? Access<T>(i->second).get() : nullptr;
    }

    // Gives the assembly a reference to the structure filed under this hash, making a lazy holder
    // when there is none yet. The assembly must have no entry in the map: emplace() leaves an
    // existing one as it is, which would keep the old holder there.
    template <typename T, typename MakeFactory>
    void create_child_tree(
        TreeRepository<T>&                          repository,
        std::map<UniqueID, foundation::Lazy<T>*>&   trees,
        const UniqueID                              assembly_uid,
        const std::uint64_t                         hash,
        const MakeFactory&                          make_factory)
    {
        foundation::Lazy<T>* lazy = repository.acquire(hash);

        // The factory is made only when no holder is found, so an assembly that shares a structure
        // does not pay for computing its arguments.
        if (lazy == nullptr)
            lazy = repository.insert(hash, std::unique_ptr<foundation::Lazy<T>>(new foundation::Lazy<T>(make_factory())));

        trees.emplace(assembly_uid, lazy);
    }
}

AssemblyTree::AssemblyTree(const Scene& scene)
  : m_scene(scene)
  , m_use_embree(false)
  , m_rebuild_all(false)
  , m_direct_item(nullptr)
  , m_build_thread_count(System::get_logical_cpu_core_count())
{
}

AssemblyTree::~AssemblyTree()
{
    LOG_INFO(global_logger(), "deleting assembly tree...");
}

void AssemblyTree::update()
{
    // The order matters: the second step finds the assemblies to process through the items that
    // the first one collects.
    rebuild_assembly_tree();
    update_tree_hierarchy();
}

void AssemblyTree::set_use_embree(const bool value)
{
    // The recorded assembly states say nothing of the back end, so they would still compare equal
    // after a switch and the old structures would stay. The flag makes the next update replace
    // them regardless.
    if (value != m_use_embree)
    {
        m_use_embree = value;
        m_rebuild_all = true;
    }
}

void AssemblyTree::set_build_thread_count(const std::size_t thread_count)
{
    m_build_thread_count = thread_count;
}

std::size_t AssemblyTree::get_memory_size() const
{
    // The base class counts its own size, which is part of sizeof(*this) as well, hence the
    // subtraction. Child structures are not included, nor is what the items' transform sequences
    // may allocate.
    return
          Tree::get_memory_size()
        - sizeof(Tree)
        + sizeof(*this)
        + m_items.capacity() * sizeof(Item)
        + m_assembly_versions.size() * (sizeof(UniqueID) + sizeof(AssemblyState));
}

void AssemblyTree::rebuild_assembly_tree()
{
    // Clearing the items leaves m_direct_item pointing at a destroyed element until
    // resolve_child_structures() sets it again, so nothing may trace in between.
    m_nodes.clear();
    m_items.clear();

    LOG_INFO(global_logger(), "collecting assembly instances...");

    // The scene is the root space: top-level instances are composed with this empty sequence,
    // which leaves their own transforms unchanged.
    TransformSequence identity;
    identity.prepare();

    std::vector<AABB3d> bboxes;
    // Items and boxes are appended in pairs, so index i means the same instance in both vectors.
    // The builder partitions the boxes alone and relies on this.
    collect_assembly_instances(m_scene.assembly_instances(), identity, bboxes);

    const std::size_t item_count = m_items.size();

    LOG_INFO(
        global_logger(),
        "building assembly tree (%s assembly instance%s)...",
        pretty_uint(item_count).c_str(),
        item_count > 1 ? "s" : "");

    typedef bvh::SAHPartitioner<std::vector<AABB3d>> Partitioner;
    Partitioner partitioner(bboxes, 1, 1.0, 10.0);

    bvh::Builder<AssemblyTree, Partitioner> builder;
    builder.build<DefaultWallclockTimer>(*this, partitioner, item_count, 1);

    Statistics statistics;
    statistics.insert_time("build time", builder.get_build_time());
    statistics.merge(bvh::TreeStatistics<AssemblyTree>(*this, AABB3d(m_scene.compute_bbox())).get_statistics());

    if (item_count > 0)
    {
        // Leaves refer to ranges of the partitioner's ordering, not of the collection order.
        // Moving the items into that order lets a leaf index m_items directly: with an ordering of
        // {2, 0, 1}, the item collected third comes first and the leaf covering position 0 finds
        // it there.
        const std::vector<std::size_t>& ordering = partitioner.get_item_ordering();

        std::vector<Item> items;
        items.reserve(item_count);
        for (std::size_t i = 0; i < item_count; ++i)
            items.push_back(std::move(m_items[ordering[i]]));
        m_items.swap(items);

        store_items_in_leaves(statistics);
    }

    LOG_DEBUG(
        global_logger(),
        "%s",
        StatisticsVector::make("assembly tree statistics", statistics).to_string(30).c_str());
}

// Depth-first walk that appends one item per path from the scene to an assembly with object
// instances. An assembly instanced three times, itself holding two instances of another, gives
// three items for itself and six for the nested one, if both have objects.
void AssemblyTree::collect_assembly_instances(
    const AssemblyInstanceContainer&    assembly_instances,
    const TransformSequence&            parent_transform_sequence,
    std::vector<AABB3d>&                bboxes)
{
    for (const AssemblyInstance& assembly_instance : assembly_instances)
    {
        const Assembly* assembly = assembly_instance.get_assembly();
        if (assembly == nullptr)
            continue;

        // Composing needs prepared sequences; the scene normally prepared this one.
        const TransformSequence* own_sequence = &assembly_instance.transform_sequence();
        // Declared outside the branch because own_sequence may point to it until the composition
        // below.
        TransformSequence prepared_sequence;
        if (!own_sequence->is_prepared())
        {
            prepared_sequence = *own_sequence;
            prepared_sequence.prepare();
            own_sequence = &prepared_sequence;
        }

        // The result is prepared at once, since it serves both as the parent of the nested
        // instances and for the box of this one.
        TransformSequence cumulated_sequence = *own_sequence * parent_transform_sequence;
        cumulated_sequence.prepare();

        // This comes before the test for object instances, so that an assembly that only groups
        // other assemblies still contributes them while getting no item itself.
        collect_assembly_instances(assembly->assembly_instances(), cumulated_sequence, bboxes);

        if (assembly->object_instances().empty())
            continue;

        // The box covers the whole motion, with a relative margin against rounding.
        AABB3d bbox(cumulated_sequence.to_parent(assembly->compute_non_hierarchical_local_bbox()));
        bbox.robust_grow(1.0e-15);
        bboxes.push_back(bbox);

        // The sequence is moved away here, so this must stay its last use, after the recursion and
        // the box. The null pointers and false flags are placeholders that
        // resolve_child_structures() fills in.
        m_items.push_back(
            Item{ assembly, assembly->get_uid(), &assembly_instance, std::move(cumulated_sequence), nullptr, nullptr, nullptr, nullptr, false, false });
    }
}

// Only reads the nodes and adds to the statistics; the items were already put in leaf order by the
// caller.
void AssemblyTree::store_items_in_leaves(Statistics& statistics)
{
    std::size_t leaf_count = 0;
    std::size_t fat_leaf_count = 0;

    for (const NodeType& node : m_nodes)
    {
        if (node.is_leaf())
        {
            ++leaf_count;
            if (node.get_item_count() <= 1)
                ++fat_leaf_count;
        }
    }

    statistics.insert_percent("fat leaves", fat_leaf_count, leaf_count);
}

// Brings the child structures in line with the collected items: drops those of assemblies that
// left, keeps those of unchanged ones, replaces the others, then refreshes the triangle trees and
// the items' pointers.
void AssemblyTree::update_tree_hierarchy()
{
    std::vector<const Assembly*> assemblies;
    assemblies.reserve(m_items.size());
    for (const Item& item : m_items)
        assemblies.push_back(item.m_assembly);

    // Several items can share an assembly. Sorting by address brings duplicates together for
    // std::unique, so each assembly is handled once below however often it is instanced.
    std::sort(assemblies.begin(), assemblies.end());
    assemblies.erase(std::unique(assemblies.begin(), assemblies.end()), assemblies.end());

    // The structures of assemblies that are no longer instanced.
    std::set<UniqueID> assembly_uids;
    // The recorded states are keyed by id and hold no assembly pointers, so an assembly that no
    // longer exists can be dropped without being touched.
    for (const Assembly* assembly : assemblies)
        assembly_uids.insert(assembly->get_uid());

    for (auto i = m_assembly_versions.begin(); i != m_assembly_versions.end(); )
    {
        if (assembly_uids.count(i->first) == 0)
        {
            // The structures go first, as the id is taken from the entry that the next line
            // erases. erase() returns the following entry, hence no increment in this branch.
            delete_child_trees(i->first);
            i = m_assembly_versions.erase(i);
        }
        else ++i;
    }

    for (const Assembly* assembly : assemblies)
    {
        const UniqueID uid = assembly->get_uid();
        // Both hashes are computed anew at each update, so a changed object, transform or
        // visibility flag is noticed even when the assembly's own version id has not moved.
        const AssemblyState state{ assembly->get_version_id(), hash_assembly_geometry(*assembly), hash_assembly_curves(*assembly) };

        const auto existing = m_assembly_versions.find(uid);
        if (existing != m_assembly_versions.end())
        {
            if (existing->second == state && !m_rebuild_all)
                continue;

            // The old entries must be gone before the new ones are created, because
            // create_child_tree() does not overwrite them.
            delete_child_trees(uid);
        }

        create_child_trees(*assembly, state);
        // Recorded even when the assembly got no structure at all, so that the next update can
        // skip it too while nothing changes.
        m_assembly_versions[uid] = state;
    }

    // Both steps wait until the loops above have settled who shares what. The filters depend on
    // the final reference counts: a tree shared by two assemblies now is refreshed without
    // filters, and with them at a later update if just one assembly still refers to it.
    update_triangle_trees();
    resolve_child_structures();

    m_rebuild_all = false;
}

// With Embree, every assembly gets a scene, even one without meshes, whose mesh hash is 0.
// Otherwise a triangle tree is made only where there are meshes, and the item's pointer stays null
// elsewhere.
void AssemblyTree::create_child_trees(const Assembly& assembly, const AssemblyState& state)
{
    if (m_use_embree)
        create_embree_scene(assembly, state.m_mesh_hash);
    else if (has_object_instances_of_type(assembly, MeshObjectModel))
        create_triangle_tree(assembly, state.m_mesh_hash);

    // Embree scenes hold no curves: they are traced beside them in both back ends.
    if (has_curve_object_instances(assembly))
        create_curve_tree(assembly, state.m_curve_hash);
}

// Tries all three kinds whatever the current back end, since the structures may date from before a
// switch.
void AssemblyTree::delete_child_trees(const UniqueID assembly_uid)
{
    delete_child_tree(m_triangle_tree_repository, m_triangle_trees, assembly_uid);
    delete_child_tree(m_curve_tree_repository, m_curve_trees, assembly_uid);
    delete_child_tree(m_embree_scene_repository, m_embree_scenes, assembly_uid);
}

void AssemblyTree::create_triangle_tree(const Assembly& assembly, const std::uint64_t mesh_hash)
{
    // The lambda may capture the assembly by reference because create_child_tree() calls it, if at
    // all, before returning.
    create_child_tree(
        m_triangle_tree_repository, m_triangle_trees, assembly.get_uid(), mesh_hash,
        [this, &assembly]()
        {
            // The box spans all object instances of the assembly, not just its meshes. The thread
            // count is read now, so a later change does not reach a factory that already exists.
            const TriangleTree::Arguments arguments(
                m_scene, assembly.get_uid(), compute_parent_bbox(assembly), assembly, m_build_thread_count);
            return std::unique_ptr<ILazyFactory<TriangleTree>>(new TriangleTreeFactory(arguments));
        });
}

void AssemblyTree::create_curve_tree(const Assembly& assembly, const std::uint64_t curve_hash)
{
    create_child_tree(
        m_curve_tree_repository, m_curve_trees, assembly.get_uid(), curve_hash,
        [this, &assembly]()
        {
            const CurveTree::Arguments arguments(m_scene, assembly.get_uid(), compute_parent_bbox(assembly), assembly);
            return std::unique_ptr<ILazyFactory<CurveTree>>(new CurveTreeFactory(arguments));
        });
}

void AssemblyTree::create_embree_scene(const Assembly& assembly, const std::uint64_t mesh_hash)
{
    create_child_tree(
        m_embree_scene_repository, m_embree_scenes, assembly.get_uid(), mesh_hash,
        [this, &assembly]()
        {
            const EmbreeScene::Arguments arguments(m_scene.get_embree_device(), assembly);
            return std::unique_ptr<ILazyFactory<EmbreeScene>>(new EmbreeSceneFactory(arguments));
        });
}

// Looking up a structure through its lazy builds it if needed, so after this loop the items point
// at finished structures and rays pay for neither the map look-up nor the build. Items of the same
// assembly get the same pointers.
void AssemblyTree::resolve_child_structures()
{
    for (Item& item : m_items)
    {
        item.m_triangle_tree = get_child_tree(m_triangle_trees, item.m_assembly_uid);
        item.m_embree_scene = get_child_tree(m_embree_scenes, item.m_assembly_uid);
        item.m_curve_tree = get_child_tree(m_curve_trees, item.m_assembly_uid);

        // The items no longer move in memory: the pointer into the sequence holds.
        Transformd scratch;
        item.m_static_transform =
            item.m_transform_sequence.size() <= 1
                ? &item.m_transform_sequence.evaluate(0.0f, scratch)
                : nullptr;
        // The null test comes first: a sequence of two or more transforms has no static one, so
        // such an item is never marked as identity.
        item.m_static_identity = item.m_static_transform != nullptr && item.m_static_transform->is_identity();
        item.m_has_procedural_objects = has_procedural_objects(*item.m_assembly);
    }

    // Reset first, as the old value refers to an item of the previous update. Just one item can
    // qualify: with two instances the walk is needed to choose between them. With Embree no
    // triangle tree exists, so the pointer stays null.
    m_direct_item = nullptr;
    if (m_items.size() == 1)
    {
        const Item& item = m_items.front();
        if (item.m_static_identity &&
            item.m_triangle_tree != nullptr &&
            item.m_curve_tree == nullptr &&
            !item.m_has_procedural_objects)
            m_direct_item = &item;
    }
}

// Runs at each update over the trees that were kept as well as the new ones, so what lies outside
// the geometry is refreshed without a rebuild. Accessing a tree builds it if it was not built yet.
void AssemblyTree::update_triangle_trees()
{
    // A tree that several assemblies share gets no filters: they belong to one assembly.
    m_triangle_tree_repository.for_each(
        [](LazyTriangleTree& lazy, const std::size_t ref_count)
        {
            Access<TriangleTree> access(&lazy);
            if (access.get() != nullptr)
                access->update_non_geometry(ref_count == 1);
        });
}

}   // namespace renderer
