#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/basis.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"
#include "foundation/math/voxel/voxeltree.h"

#include <cstddef>

namespace renderer { class Scene; }

namespace renderer
{

//
// The triangles of the scene's mesh objects, voxelised once at the middle of the active
// camera's shutter into solid voxels no longer than a fraction of the scene's largest
// extent, for fast approximate ambient occlusion. Read-only once built: any number of
// threads may trace it through their own intersectors. Instances nested in assemblies
// are not visited.
//

class AOVoxelTree
  : public foundation::NonCopyable
{
  public:
    using TreeType = foundation::voxel::Tree<float, 3>;

    AOVoxelTree(const Scene& scene, const float max_extent_fraction);

    const TreeType& get_tree() const { return m_tree; }

    // The solid voxels as an OBJ mesh of boxes; false (logged) when the file cannot be
    // written.
    bool dump_solid_leaves_to_disk(const char* filename) const;

    // The nodes in binary; false (logged) when the file cannot be opened.
    bool dump_tree_to_disk(const char* filename) const;

  private:
    TreeType m_tree;
};

class AOVoxelTreeIntersector
  : public foundation::NonCopyable
{
  public:
    explicit AOVoxelTreeIntersector(const AOVoxelTree& tree);

    // The first leaf along the ray whose solid flag is the one asked for, and the
    // distance at which the ray enters it.
    bool trace(const foundation::Ray3d& ray, const bool solid, double& distance) const;

  private:
    const foundation::voxel::Intersector<AOVoxelTree::TreeType> m_intersector;
};

// The fraction of cosine-distributed rays of length max_distance, from the point over
// the hemisphere of the shading basis, that end in a solid voxel; rays under the
// geometric surface are not cast. min_distance receives the nearest hit (max_distance
// without one). 0 without samples.
double compute_fast_ambient_occlusion(
    const SamplingContext&          sampling_context,
    const AOVoxelTreeIntersector&   intersector,
    const foundation::Vector3d&     point,
    const foundation::Vector3d&     geometric_normal,
    const foundation::Basis3d&      shading_basis,
    const double                    max_distance,
    const std::size_t               sample_count,
    double&                         min_distance);

}   // namespace renderer
