#pragma once

#include "renderer/modeling/object/proceduralobjecthelpers.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class ParamArray; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// A disk of radius "radius" centred at the origin in the XZ plane, facing +Y. At a hit,
// u is the angle around Y from +Z towards +X over 2 pi and v is 1 at the centre and 0 on
// the rim. The radius is read when a frame begins; before that the disk has radius 0,
// and a radius that is not positive is never hit.
//

class DiskObject
  : public procedural_object::Shape
{
  public:
    // Flat: (-r, 0, -r) to (r, 0, r), from the parameters.
    foundation::AABB3f compute_local_bbox() const override;

    void intersect(
        const ShadingRay&           ray,
        IntersectionResult&         result) const override;

    bool intersect(const ShadingRay& ray) const override;

    // These read the parameters at each call.
    double get_uncached_radius() const;
    foundation::Vector3d get_uncached_center() const;
    void get_axes(foundation::Vector3d& x, foundation::Vector3d& y, foundation::Vector3d& n) const;

  private:
    friend class DiskObjectFactory;

    double m_radius;

    DiskObject(const char* name, const ParamArray& params);

    ~DiskObject() override;

    void cache_sizes() override;

    // The hit point's x and z when the ray meets the disk in its interval.
    bool hit(const ShadingRay& ray, double& t, double& x, double& z) const;
};


//
// The factory of the "disk_object" model.
//

class DiskObjectFactory
  : public procedural_object::ShapeFactory
{
  public:
    DiskObjectFactory();

    using ShapeFactory::create;

    foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const override;
};

}   // namespace renderer
