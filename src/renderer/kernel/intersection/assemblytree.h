#pragma once

#include "renderer/kernel/intersection/treerepository.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/utility/alignedvector.h"
#include "foundation/utility/lazy.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace foundation { class Statistics; }
namespace renderer { class Assembly; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class CurveTree; }
namespace renderer { class EmbreeScene; }
namespace renderer { class Scene; }
namespace renderer { class TriangleTree; }

namespace renderer
{

//
// A bounding volume hierarchy over the assembly instances of a scene, flattened through
// nested assemblies, with the child structures of the instanced assemblies: per distinct
// assembly geometry a triangle tree, or, with the Embree back end, an Embree scene, and
// in both back ends a curve tree for its curves. The
// items carry their instance's transform sequence to scene space; the tree itself does
// not move, its item boxes covering the whole motion.
//
// Child structures are built lazily and shared by the assemblies of equal geometry
// hash; the hash covers what a structure holds of its assembly (the objects with their
// versions, the instance transforms and visibility), and an assembly whose triangles
// are filtered by alpha maps shares its structure with no other assembly.
//
// update() runs on one thread while nothing traces; rendering threads then read the
// tree, its items and its maps without locks, and build the child structures that are
// still unbuilt through their lazies, each under its own lock.
//

class AssemblyTree
  : public foundation::bvh::Tree<foundation::AlignedVector<foundation::bvh::Node<foundation::AABB3d>>>
{
  public:
    struct Item
    {
        const Assembly*             m_assembly;
        foundation::UniqueID        m_assembly_uid;
        const AssemblyInstance*     m_assembly_instance;
        TransformSequence           m_transform_sequence;       // from the assembly's space to the scene's

        // Resolved by update(), so that a ray reaches them without a look-up: the
        // assembly's child structures (null where it has none) and, when the sequence
        // does not move, its transform at any time.
        const TriangleTree*         m_triangle_tree;
        const EmbreeScene*          m_embree_scene;
        const CurveTree*            m_curve_tree;
        const foundation::Transformd* m_static_transform;
        bool                        m_static_identity;          // the static transform is the identity
        bool                        m_has_procedural_objects;   // some object instance of the assembly is of one
    };

    typedef foundation::Lazy<TriangleTree> LazyTriangleTree;
    typedef foundation::Lazy<CurveTree> LazyCurveTree;
    typedef foundation::Lazy<EmbreeScene> LazyEmbreeScene;
    typedef std::map<foundation::UniqueID, LazyTriangleTree*> TriangleTreeContainer;
    typedef std::map<foundation::UniqueID, LazyCurveTree*> CurveTreeContainer;
    typedef std::map<foundation::UniqueID, LazyEmbreeScene*> EmbreeSceneContainer;

    explicit AssemblyTree(const Scene& scene);

    ~AssemblyTree();

    // Rebuilds the hierarchy over the scene's assembly instances, keeps the child
    // structures of unchanged assemblies, builds the triangle trees (refreshing their
    // intersection filters), the curve trees and the Embree scenes, and points the items
    // at them. Every assembly instance and object instance must be bound.
    void update();

    // Takes effect at the next update(), which then rebuilds every child structure.
    void set_use_embree(const bool value);
    bool use_embree() const;

    // The threads that build the child structures made from the next update() on, the
    // logical core count at first. The structures are the same whatever the count.
    void set_build_thread_count(const std::size_t thread_count);

    std::size_t get_memory_size() const;

    // Read by the intersector.
    const std::vector<Item>& get_items() const;
    const TriangleTreeContainer& get_triangle_trees() const;
    const CurveTreeContainer& get_curve_trees() const;
    const EmbreeSceneContainer& get_embree_scenes() const;

    // The only item, when it needs nothing but its triangle tree, in a space that is the
    // scene's: one instance of the assembly holding all the scene's object instances,
    // whose transform does not move and is the identity, and whose object instances are
    // all meshes (already in the tree's space). Rays then go straight to that tree, as
    // the walk of this tree, the instance's ray and its other structures would change
    // nothing. Null otherwise, and with the Embree back end. Resolved by update().
    const Item* get_direct_item() const;

  private:
    // What an assembly's child structures were made of.
    struct AssemblyState
    {
        foundation::VersionID   m_version_id;
        std::uint64_t           m_mesh_hash;
        std::uint64_t           m_curve_hash;

        bool operator==(const AssemblyState& rhs) const
        {
            return
                m_version_id == rhs.m_version_id &&
                m_mesh_hash == rhs.m_mesh_hash &&
                m_curve_hash == rhs.m_curve_hash;
        }
    };

    const Scene&                                    m_scene;
    std::vector<Item>                               m_items;
    std::map<foundation::UniqueID, AssemblyState>   m_assembly_versions;
    TreeRepository<TriangleTree>                    m_triangle_tree_repository;
    TriangleTreeContainer                           m_triangle_trees;
    TreeRepository<CurveTree>                       m_curve_tree_repository;
    CurveTreeContainer                              m_curve_trees;
    TreeRepository<EmbreeScene>                     m_embree_scene_repository;
    EmbreeSceneContainer                            m_embree_scenes;
    bool                                            m_use_embree;
    bool                                            m_rebuild_all;
    const Item*                                     m_direct_item;
    std::size_t                                     m_build_thread_count;

    void rebuild_assembly_tree();

    void collect_assembly_instances(
        const AssemblyInstanceContainer&        assembly_instances,
        const TransformSequence&                parent_transform_sequence,
        std::vector<foundation::AABB3d>&        bboxes);

    void store_items_in_leaves(foundation::Statistics& statistics);

    void update_tree_hierarchy();

    void create_child_trees(const Assembly& assembly, const AssemblyState& state);
    void delete_child_trees(const foundation::UniqueID assembly_uid);

    void create_triangle_tree(const Assembly& assembly, const std::uint64_t mesh_hash);
    void create_curve_tree(const Assembly& assembly, const std::uint64_t curve_hash);
    void create_embree_scene(const Assembly& assembly, const std::uint64_t mesh_hash);

    void update_triangle_trees();

    // Builds what is not built yet and points every item at its structures.
    void resolve_child_structures();
};


//
// AssemblyTree class implementation.
//

inline bool AssemblyTree::use_embree() const
{
    return m_use_embree;
}

inline const std::vector<AssemblyTree::Item>& AssemblyTree::get_items() const
{
    return m_items;
}

inline const AssemblyTree::Item* AssemblyTree::get_direct_item() const
{
    return m_direct_item;
}

inline const AssemblyTree::TriangleTreeContainer& AssemblyTree::get_triangle_trees() const
{
    return m_triangle_trees;
}

inline const AssemblyTree::CurveTreeContainer& AssemblyTree::get_curve_trees() const
{
    return m_curve_trees;
}

inline const AssemblyTree::EmbreeSceneContainer& AssemblyTree::get_embree_scenes() const
{
    return m_embree_scenes;
}

}   // namespace renderer
