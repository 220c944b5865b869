/*
 * Intersects rays with a flat disk in the plane y = 0. Both intersect() overloads go through
 * hit(), which solves for the ray parameter and tests the point against the radius cached by
 * cache_sizes(); the detailed overload then derives the texture coordinates from that same point.
 * The bounding box and the axes read the parameters instead, so they don't depend on the cached
 * value.
 */
#include "renderer/modeling/object/diskobject.h"

#include "renderer/kernel/shading/shadingray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

DiskObject::DiskObject(const char* name, const ParamArray& params)
  : Shape(name, params, "disk_object")
  , m_radius(0.0)
{
}

DiskObject::~DiskObject() = default;

void DiskObject::cache_sizes()
{
    m_radius = procedural_object::read_size_for_frame(*this, "disk object", "radius");
}

AABB3f DiskObject::compute_local_bbox() const
{
    const float r = static_cast<float>(get_uncached_radius());
    return AABB3f(Vector3f(-r, 0.0f, -r), Vector3f(r, 0.0f, r));
}

bool DiskObject::hit(const ShadingRay& ray, double& t, double& x, double& z) const
{
    // A disk of radius 0 would be hit at its centre, where v has no value.
    if (!(m_radius > 0.0))
        return false;

    // Negated tests, so that a ray in the disk's plane (a NaN or infinite t) misses.
    t = -ray.m_org.y / ray.m_dir.y;
    // With an origin at y = 2 and a direction of y = -0.5, t is 4. The interval includes m_tmin
    // and excludes m_tmax.
    if (!(t >= ray.m_tmin && t < ray.m_tmax))
        return false;

    x = ray.m_org.x + t * ray.m_dir.x;
    z = ray.m_org.z + t * ray.m_dir.z;
    return x * x + z * z <= m_radius * m_radius;
}

void DiskObject::intersect(const ShadingRay& ray, IntersectionResult& result) const
{
    double t, x, z;
    result.m_hit = hit(ray, t, x, z);

    if (!result.m_hit)
        return;

    // With x as the first argument the angle starts at +Z: a point on +X gives pi / 2 and u =
    // 0.25, and one on -X gives -pi / 2, which wraps to 3 pi / 2 and u = 0.75.
    double angle = std::atan2(x, z);
    if (angle < 0.0)
        angle += TwoPi<double>();

    result.m_distance = t;
    result.m_geometric_normal = Vector3d(0.0, 1.0, 0.0);
    result.m_shading_normal = result.m_geometric_normal;
    // hit() has refused a zero radius, so the division is defined. With radius 2, a point 0.5 from
    // the centre gets v = 0.75.
    result.m_uv =
        Vector2f(
            static_cast<float>(angle / TwoPi<double>()),
            static_cast<float>(1.0 - std::sqrt(x * x + z * z) / m_radius));
    result.m_material_slot = 0;
}

bool DiskObject::intersect(const ShadingRay& ray) const
{
    double t, x, z;
    return hit(ray, t, x, z);
}

double DiskObject::get_uncached_radius() const
{
    return procedural_object::read_size(get_parameters(), "radius");
}

Vector3d DiskObject::get_uncached_center() const
{
    return Vector3d(0.0);
}

void DiskObject::get_axes(Vector3d& x, Vector3d& y, Vector3d& n) const
{
    const double r = get_uncached_radius();
    x = Vector3d(r, 0.0, 0.0);
    y = Vector3d(0.0, 0.0, r);
    n = Vector3d(0.0, 1.0, 0.0);
}


//
// DiskObjectFactory class implementation.
//

DiskObjectFactory::DiskObjectFactory()
  : ShapeFactory("disk_object", "Disk Object", { { "radius", "Radius" } })
{
}

auto_release_ptr<Object> DiskObjectFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Object>(new DiskObject(name, params));
}

}   // namespace renderer
