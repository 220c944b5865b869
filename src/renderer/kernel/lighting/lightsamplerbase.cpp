/*
 * Gathers what a scene's light sampling draws from: non-physical lights and emitting shapes, found
 * by a recursive walk over assembly instances that accumulates transforms on the way down.
 * Collection hands candidates to caller-supplied callbacks, and accepted shapes are appended to
 * m_emitting_shapes. The two insert methods fill CDFs whose item indices are positions in the
 * light and shape arrays, so both must grow in step. Once the shapes are complete, their
 * probabilities are copied back from the CDF and a hash table is built over them, through which a
 * shading point is traced back to the shape it lies on. At render time a chosen light is turned
 * into a light sample at the ray's time.
 */
#include "renderer/kernel/lighting/lightsamplerbase.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/hash.h"
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

#include <cmath>
#include <cstring>

using namespace foundation;

namespace renderer
{

//
// EmittingShapeKey.
//

EmittingShapeKey::EmittingShapeKey(
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const std::size_t           primitive_index)
  : m_assembly_instance_uid(static_cast<std::uint32_t>(assembly_instance->get_uid()))
  , m_object_instance_index(static_cast<std::uint32_t>(object_instance_index))
  , m_primitive_index(static_cast<std::uint32_t>(primitive_index))
{
}

// Must read the same three identifiers as the overload for shading points, since a lookup succeeds
// when the key of the hit equals the key stored for the shape.
EmittingShapeKey EmittingShapeKey::make(const EmittingShape& shape)
{
    return EmittingShapeKey(shape.get_assembly_instance(), shape.get_object_instance_index(), shape.get_primitive_index());
}

EmittingShapeKey EmittingShapeKey::make(const ShadingPoint& shading_point)
{
    return
        EmittingShapeKey(
            &shading_point.get_assembly_instance(),
            shading_point.get_object_instance_index(),
            shading_point.get_primitive_index());
}

// Folds the three fields in one after the other, hashing between additions. Swapped indices, such
// as object 1 with primitive 2 and object 2 with primitive 1, therefore do not cancel out as they
// would in a plain sum. Different keys may still share a hash.
std::uint32_t EmittingShapeKeyHasher::operator()(const EmittingShapeKey& key) const
{
    std::uint32_t h = hash_uint32(static_cast<std::uint32_t>(key.m_assembly_instance_uid));
    h = hash_uint32(h + key.m_object_instance_index);
    h = hash_uint32(h + key.m_primitive_index);
    return h;
}


//
// LightSamplerBase.
//

LightSamplerBase::Parameters::Parameters(const ParamArray& params)
  : m_importance_sampling(params.get_optional<bool>("enable_importance_sampling", false))
{
}

LightSamplerBase::LightSamplerBase(const ParamArray& params)
  : m_params(params)
  , m_non_physical_light_count(0)
{
}

// The key and the default given here have to match those read by the Parameters constructor; the
// two are separate literals that nothing ties together.
Dictionary LightSamplerBase::get_params_metadata()
{
    return
        Dictionary()
            .insert(
                "enable_importance_sampling",
                Dictionary()
                    .insert("type", "bool")
                    .insert("default", "false")
                    .insert("label", "Enable Importance Sampling")
                    .insert("help", "Enable Importance Sampling"));
}

namespace
{
    // Returns the instance's transform sequence composed with that of its parents, child on the
    // left and parent on the right, the order used by the other compositions in this code. The
    // product is a new sequence, so it is prepared here before callers read transforms from it.
    TransformSequence accumulate(const AssemblyInstance& assembly_instance, const TransformSequence& parent)
    {
        TransformSequence sequence = assembly_instance.transform_sequence() * parent;
        sequence.prepare();
        return sequence;
    }

    // Whether two scale factors are equal within a relative tolerance.
    bool same_scale(const double a, const double b)
    {
        // Zero is handled apart because the ratio below would divide by it. Here the tolerance is
        // absolute: 0 and 1e-15 count as equal, 0 and 0.001 do not.
        if (a == 0.0 || b == 0.0)
            return std::abs(a) < 1.0e-14 && std::abs(b) < 1.0e-14;

        // Factors of opposite sign give a negative ratio and so count as different, which makes a
        // mirrored axis non-uniform.
        const double ratio = a / b;
        return ratio >= 0.99999999999999 && ratio <= 1.00000000000001;
    }

    // The radius of a sphere or disk under the object's transform, or -1 after a
    // warning when the transform does not scale uniformly.
    double scaled_radius(const Matrix4d& m, const double radius, const char* kind, const char* name)
    {
        Vector3d scaling;
        Quaterniond rotation;
        m.extract_matrix3().decompose(scaling, rotation);

        // Comparing the first factor with the other two is enough to accept the scale as uniform,
        // and any one factor then serves. With factors 2, 2, 2 and a radius of 3 the result is 6.
        if (same_scale(scaling[0], scaling[1]) && same_scale(scaling[0], scaling[2]))
            return radius * scaling[0];

        LOG_WARNING(
            global_logger(),
            "transform of %s object \"%s\" has a non-uniform scale factor; scale will be ignored.",
            kind,
            name);

        // The object's own radius is returned unscaled, as the warning says, so the caller goes on
        // to build a shape from it.
        return radius;
    }

    // Rectangles, spheres and disks take their material from slot 0; an empty array gives null,
    // which emits() accepts.
    const Material* first_material(const MaterialArray& materials)
    {
        return materials.size() > 0 ? materials[0] : nullptr;
    }

    bool emits(const Material* material)
    {
        return material != nullptr && material->has_emission();
    }

    // Applies the object transform and then the assembly transform, and normalizes last because
    // scaling can change a normal's length.
    Vector3d transform_normal(const Transformd& o, const Transformd& a, const Vector3f& n)
    {
        return normalize(a.normal_to_parent(o.normal_to_parent(Vector3d(n))));
    }
}

// Walks the instance tree depth first, so lights of nested assemblies are reported before those of
// the assembly that holds them. An assembly instanced twice reports its lights twice, each time
// with a different accumulated sequence.
void LightSamplerBase::collect_non_physical_lights(
    const AssemblyInstanceContainer&    assembly_instances,
    const TransformSequence&            parent_transform_seq,
    const LightHandlingFunction&        light_handling)
{
    for (const AssemblyInstance& assembly_instance : assembly_instances)
    {
        const TransformSequence sequence = accumulate(assembly_instance, parent_transform_seq);

        // An instance whose assembly cannot be found is skipped along with everything below it.
        const Assembly* assembly = assembly_instance.find_assembly();
        if (assembly == nullptr)
            continue;

        collect_non_physical_lights(assembly->assembly_instances(), sequence, light_handling);

        for (const Light& light : assembly->lights())
        {
            // The whole transform sequence is kept rather than one transform, because
            // fill_light_sample() evaluates it at the time of the ray. The light is held by plain
            // pointer and must outlive the info.
            NonPhysicalLightInfo info;
            info.m_transform_sequence = sequence;
            info.m_light = &light;
            light_handling(info);
        }
    }
}

// Recurses into nested instances first, then handles the objects of this assembly through the
// overload below. This order fixes the indices that shapes get in m_emitting_shapes.
void LightSamplerBase::collect_emitting_shapes(
    const AssemblyInstanceContainer&    assembly_instances,
    const TransformSequence&            parent_transform_seq,
    const ShapeFilterFunction&          shape_filter)
{
    for (const AssemblyInstance& assembly_instance : assembly_instances)
    {
        const TransformSequence sequence = accumulate(assembly_instance, parent_transform_seq);

        const Assembly* assembly = assembly_instance.find_assembly();
        if (assembly == nullptr)
            continue;

        collect_emitting_shapes(assembly->assembly_instances(), sequence, shape_filter);
        collect_emitting_shapes(assembly_instance, sequence, shape_filter);
    }
}

// Turns the emitting objects of one assembly instance into shapes. The instance's assembly must
// exist: it is dereferenced without a test, the recursive overload having checked it.
void LightSamplerBase::collect_emitting_shapes(
    const AssemblyInstance&             assembly_instance,
    const TransformSequence&            transform_sequence,
    const ShapeFilterFunction&          shape_filter)
{
    const Assembly& assembly = *assembly_instance.find_assembly();
    const ObjectInstanceContainer& object_instances = assembly.object_instances();

    for (std::size_t i = 0, e = object_instances.size(); i < e; ++i)
    {
        const ObjectInstance* object_instance = object_instances.get_by_index(i);
        const MaterialArray& front_materials = object_instance->get_front_materials();
        const MaterialArray& back_materials = object_instance->get_back_materials();

        // A cheap rejection before any geometry is touched. One emitting material on either side
        // is enough to go on; the branches below then decide per triangle or per side.
        if (!has_emitting_materials(front_materials) && !has_emitting_materials(back_materials))
            continue;

        const Object* object = object_instance->get_object();
        if (object == nullptr)
            continue;

        const Transformd& o = object_instance->get_transform();
        // Shapes are placed once, at the earliest transform of the sequence, so positions, normals
        // and areas do not follow a moving assembly. Non-physical lights differ: their transform
        // is evaluated per sample.
        const Transformd& a = transform_sequence.get_earliest_transform();
        const Transformd m = o * a;
        const bool flip = object_instance->must_flip_normals();
        const double sign = flip ? -1.0 : 1.0;
        const char* model = object->get_model();

        // Sums the area of the sides accepted by the filter. A triangle of area 2 that emits from
        // both sides adds 4; an object whose sides are all refused ends with 0.
        double object_area = 0.0;

        if (std::strcmp(model, "mesh_object") == 0)
        {
            const StaticTriangleTess& tess = static_cast<const MeshObject*>(object)->get_static_triangle_tess();

            for (std::size_t t = 0, te = tess.m_primitives.size(); t < te; ++t)
            {
                const Triangle& triangle = tess.m_primitives[t];
                if (triangle.m_pa == Triangle::NoIndex)
                    continue;

                // The triangle's m_pa selects its slot in both material arrays. A slot past the
                // end of an array yields null, so that side simply does not emit.
                const Material* front = triangle.m_pa < front_materials.size() ? front_materials[triangle.m_pa] : nullptr;
                const Material* back = triangle.m_pa < back_materials.size() ? back_materials[triangle.m_pa] : nullptr;
                if (!emits(front) && !emits(back))
                    continue;

                // Vertices go to world space in two steps because the intermediate assembly-space
                // floats are needed again for the support plane below.
                const Vector3f p0 = o.point_to_parent(tess.m_vertices[triangle.m_v0]);
                const Vector3f p1 = o.point_to_parent(tess.m_vertices[triangle.m_v1]);
                const Vector3f p2 = o.point_to_parent(tess.m_vertices[triangle.m_v2]);
                const Vector3d v0(a.point_to_parent(p0));
                const Vector3d v1(a.point_to_parent(p1));
                const Vector3d v2(a.point_to_parent(p2));

                const Vector3d c = cross(v1 - v0, v2 - v0);
                const double length = norm(c);
                // A degenerate triangle has no normal, and the divisions by this length below
                // would fail. The length is twice the area: a cross product of length 4 gives an
                // area of 2.
                if (length == 0.0)
                    continue;

                const Vector3d ng = sign * (c / length);
                const double area = 0.5 * length;

                Vector3d n0 = ng, n1 = ng, n2 = ng;
                // Vertex normals are used when all three are present; otherwise the geometric
                // normal stands in at all three corners, which gives flat shading.
                if (triangle.m_n0 != Triangle::NoIndex && triangle.m_n1 != Triangle::NoIndex && triangle.m_n2 != Triangle::NoIndex)
                {
                    n0 = sign * transform_normal(o, a, tess.m_vertex_normals[triangle.m_n0]);
                    n1 = sign * transform_normal(o, a, tess.m_vertex_normals[triangle.m_n1]);
                    n2 = sign * transform_normal(o, a, tess.m_vertex_normals[triangle.m_n2]);
                }

                // The plane that the triangle trees intersect, of edges rounded to floats:
                // rays leaving a point of the shape are offset off that plane.
                const TriangleMTSupportPlaned support_plane(TriangleMTf(p0, p1, p2));
                // The reciprocal of the area 0.5 * length, computed directly: a length of 4 gives
                // 0.5.
                const float rcp_area = static_cast<float>(2.0 / length);

                const auto add_side = [&](const Material* material, const double side_sign)
                {
                    // The filter runs last, for emitting materials alone, because it may record a
                    // weight for the index it is given. That index is where the shape will land:
                    // with 5 shapes stored it receives 5, and on acceptance the push below fills
                    // slot 5. A filter that returns true must therefore always be followed by
                    // exactly one push.
                    if (!emits(material) || !shape_filter(material, static_cast<float>(area), m_emitting_shapes.size()))
                        return;

                    EmittingShape shape =
                        EmittingShape::create_triangle_shape(
                            &assembly_instance, i, t, material, area,
                            v0, v1, v2,
                            side_sign * n0, side_sign * n1, side_sign * n2,
                            side_sign * ng);
                    // The shape is completed before push_back, which stores a copy; changes made
                    // to the local afterwards would be lost.
                    shape.set_triangle_support_plane(support_plane, rcp_area);
                    shape.estimate_flux();
                    m_emitting_shapes.push_back(shape);
                    object_area += area;
                };

                add_side(front, 1.0);
                // The back side is a separate shape with the same vertices and area but negated
                // normals, so a two-sided triangle takes up two entries.
                add_side(back, -1.0);
            }
        }
        else if (std::strcmp(model, "rectangle_object") == 0)
        {
            const Material* front0 = first_material(front_materials);
            const Material* back0 = first_material(back_materials);
            if (!emits(front0) && !emits(back0))
                continue;

            Vector3d origin, x, y, n;
            static_cast<const RectangleObject*>(object)->get_origin_and_axes(origin, x, y, n);
            // A flipped instance reverses the normal before the front and back shapes are built,
            // so the back shape below, which negates it again, stays opposite to the front one.
            n *= sign;

            origin = m.point_to_parent(origin);
            x = m.vector_to_parent(x);
            y = m.vector_to_parent(y);
            n = m.normal_to_parent(n);

            // Uses the transformed axes, so scale is already included: axes of length 2 and 3 give
            // an area of 6.
            const double area = norm(x) * norm(y);
            if (area == 0.0)
            {
                LOG_WARNING(
                    global_logger(),
                    "rectangle object \"%s\" has zero area; it will be ignored.",
                    object->get_name());
                continue;
            }

            if (emits(front0) && shape_filter(front0, static_cast<float>(area), m_emitting_shapes.size()))
            {
                EmittingShape shape = EmittingShape::create_rectangle_shape(&assembly_instance, i, front0, area, origin, x, y, n);
                shape.estimate_flux();
                m_emitting_shapes.push_back(shape);
                object_area = area;
            }

            if (emits(back0) && shape_filter(back0, static_cast<float>(area), m_emitting_shapes.size()))
            {
                EmittingShape shape = EmittingShape::create_rectangle_shape(&assembly_instance, i, back0, area, origin, x, y, -n);
                shape.estimate_flux();
                m_emitting_shapes.push_back(shape);
                object_area += area;
            }
        }
        else if (std::strcmp(model, "sphere_object") == 0 || std::strcmp(model, "disk_object") == 0)
        {
            // The first letter is enough to tell the two apart, since this branch is entered for
            // these two model names alone.
            const bool sphere = model[0] == 's';
            // Spheres and disks emit through their front material; one with an emitting back
            // material alone is left out here.
            const Material* material = first_material(front_materials);
            if (!emits(material))
                continue;

            const double radius = sphere
                ? static_cast<const SphereObject*>(object)->get_uncached_radius()
                : static_cast<const DiskObject*>(object)->get_uncached_radius();
            const double r = scaled_radius(m.get_local_to_parent(), radius, sphere ? "sphere" : "disk", object->get_name());

            // Zero comes from a zero radius or a zero uniform scale. Such a shape would have zero
            // area, and no density per unit area can be formed from that.
            if (r == 0.0)
            {
                LOG_WARNING(
                    global_logger(),
                    "%s object \"%s\" has zero radius; it will be ignored.",
                    sphere ? "sphere" : "disk",
                    object->get_name());
                continue;
            }

            const Vector3d center = m.point_to_parent(Vector3d(0.0));

            if (sphere)
            {
                // The radius is already scaled, so this is the world-space area: r = 0.5 gives Pi.
                const double area = r * r * (4.0 * Pi<double>());
                if (shape_filter(material, static_cast<float>(area), m_emitting_shapes.size()))
                {
                    EmittingShape shape = EmittingShape::create_sphere_shape(&assembly_instance, i, material, area, center, r);
                    shape.estimate_flux();
                    m_emitting_shapes.push_back(shape);
                    object_area = area;
                }
            }
            else
            {
                Vector3d x, y, n;
                static_cast<const DiskObject*>(object)->get_axes(x, y, n);
                n *= sign;
                x = m.vector_to_parent(x);
                y = m.vector_to_parent(y);
                n = m.normal_to_parent(n);

                const double area = r * r * Pi<double>();
                if (shape_filter(material, static_cast<float>(area), m_emitting_shapes.size()))
                {
                    EmittingShape shape = EmittingShape::create_disk_shape(&assembly_instance, i, material, area, center, r, n, x, y);
                    shape.estimate_flux();
                    m_emitting_shapes.push_back(shape);
                    object_area = area;
                }
            }
        }
        else continue;

        // Reached once the object's shapes are all collected, so that shader groups get the total
        // rather than a partial sum. Both material arrays receive the same figure; objects dropped
        // by a continue above never get here.
        store_object_area_in_shadergroups(&assembly_instance, object_instance, static_cast<float>(object_area), front_materials);
        store_object_area_in_shadergroups(&assembly_instance, object_instance, static_cast<float>(object_area), back_materials);
    }
}

// Gives the object's whole emitting area to the shader groups with emission closures, keyed by
// assembly instance and object instance. The area is not split between materials, and a material
// present in several slots just has the same value set again.
void LightSamplerBase::store_object_area_in_shadergroups(
    const AssemblyInstance*     assembly_instance,
    const ObjectInstance*       object_instance,
    const float                 object_area,
    const MaterialArray&        materials)
{
    for (std::size_t i = 0, e = materials.size(); i < e; ++i)
    {
        const Material* material = materials[i];
        if (material == nullptr)
            continue;

        const ShaderGroup* shader_group = material->get_uncached_osl_surface();
        if (shader_group != nullptr && shader_group->has_emission_closures())
            shader_group->set_surface_area(assembly_instance, object_instance, object_area);
    }
}

// The CDF item carries the light's position in the array, taken before the push, so that a draw
// from the CDF leads straight back to its light.
void LightSamplerBase::insert_non_physical_light(const NonPhysicalLightInfo& info)
{
    const std::size_t index = m_non_physical_lights.size();
    m_non_physical_lights.push_back(info);
    m_non_physical_lights_cdf.insert(index, info.m_light->get_uncached_importance_multiplier());
}

// Meant to be given the index that the shape will have in m_emitting_shapes. The material must not
// be null.
void LightSamplerBase::insert_emitting_shape_weight(
    const Material*             material,
    const float                 area,
    const std::size_t           index)
{
    const EDF* edf = material->get_uncached_edf();
    // A material without an EDF weighs 1. With a multiplier of 2 and an area of 3, the weight is 6
    // when importance sampling is on and 2 when it is off.
    float weight = edf != nullptr ? edf->get_uncached_importance_multiplier() : 1.0f;
    if (m_params.m_importance_sampling)
        weight *= area;
    m_emitting_shapes_cdf.insert(index, weight);
}

// The table stores pointers to elements of m_emitting_shapes, so build it after the last shape has
// been added: growing the array may move the elements. Setting probabilities in place afterwards
// does no harm.
void LightSamplerBase::build_emitting_shape_hash_table()
{
    const std::size_t count = m_emitting_shapes.size();

    if (count == 0)
    {
        // Keeps a one-slot table for a scene without emitting shapes instead of rounding a count
        // of zero.
        m_shape_hash_table.resize(1);
        return;
    }

    // The size is rounded up to a power of two: 5 shapes give 8 slots.
    m_shape_hash_table.resize(next_pow2(count));

    for (const EmittingShape& shape : m_emitting_shapes)
        m_shape_hash_table.insert(EmittingShapeKey::make(shape), &shape);
}

// Relies on entry i of the CDF belonging to shape i, which holds when a weight was inserted for
// every shape in the order they were stored. It must run after the CDF's values have become
// probabilities.
void LightSamplerBase::store_shape_probabilities()
{
    for (std::size_t i = 0, e = m_emitting_shapes.size(); i < e; ++i)
        m_emitting_shapes[i].set_shape_prob(m_emitting_shapes_cdf[i].second);
}

// Returns null when the point is not on a surface or its primitive was not collected as an
// emitter. The surface test comes first because the key is built from the instance and primitive
// that were hit.
const EmittingShape* LightSamplerBase::find_emitting_shape(const ShadingPoint& shading_point) const
{
    if (!shading_point.hit_surface())
        return nullptr;

    // The table returns the address of its stored pointer, or null on a miss, hence the second
    // dereference.
    const EmittingShape* const* shape = m_shape_hash_table.get(EmittingShapeKey::make(shading_point));
    return shape != nullptr ? *shape : nullptr;
}

// The index must be a valid position in m_non_physical_lights; it is not checked. The probability
// is the caller's and is passed through unchanged.
void LightSamplerBase::sample_non_physical_light(
    const ShadingRay::Time&     time,
    const std::size_t           light_index,
    LightSample&                light_sample,
    const float                 light_prob) const
{
    fill_light_sample(m_non_physical_lights[light_index], time, light_prob, light_sample);
}

// Writes the light half of the sample and leaves the shape pointer as it was, so a sample being
// reused must have that pointer cleared beforehand.
void LightSamplerBase::fill_light_sample(
    const NonPhysicalLightInfo& info,
    const ShadingRay::Time&     time,
    const float                 light_prob,
    LightSample&                light_sample)
{
    light_sample.m_light = info.m_light;

    // Gives evaluate() storage for a transform computed at this time. The returned reference may
    // point into it, so it has to live until the product below is formed.
    Transformd scratch;
    const Transformd& assembly_transform = info.m_transform_sequence.evaluate(time.m_absolute, scratch);
    light_sample.m_light_transform = info.m_light->get_effective_transform() * assembly_transform;
    light_sample.m_probability = light_prob;
}

}   // namespace renderer
