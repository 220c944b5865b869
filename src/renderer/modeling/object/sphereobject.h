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
// A sphere of radius "radius" centred at the origin, intersected by rays of unit-length
// direction. At a hit, u = atan2(-z, x) / (2 pi), in (-0.5, 0.5], and v runs from 0 at
// the -Y pole to 1 at the +Y pole. The radius is read when a frame begins; before that
// the sphere has radius 0, and a radius that is not positive is never hit.
//

class SphereObject
  : public procedural_object::Shape
{
  public:
    // (-r, -r, -r) to (r, r, r), from the parameters.
    foundation::AABB3f compute_local_bbox() const override;

    void intersect(
        const ShadingRay&           ray,
        IntersectionResult&         result) const override;

    bool intersect(const ShadingRay& ray) const override;

    // These read the parameters at each call.
    foundation::Vector3d get_uncached_center() const;
    double get_uncached_radius() const;

  private:
    friend class SphereObjectFactory;

    foundation::Vector3d    m_center;
    double                  m_radius;
    double                  m_rcp_radius;

    SphereObject(const char* name, const ParamArray& params);

    ~SphereObject() override;

    void cache_sizes() override;

    // The ray parameter of the nearest intersection in the ray's interval.
    bool hit(const ShadingRay& ray, double& t) const;
};


//
// The factory of the "sphere_object" model.
//

class SphereObjectFactory
  : public procedural_object::ShapeFactory
{
  public:
    SphereObjectFactory();

    using ShapeFactory::create;

    foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const override;
};

}   // namespace renderer
