#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/poison.h"

#include <OSL/oslversion.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

OSL_NAMESPACE_ENTER
class RendererServices;
struct ShaderGlobals;
OSL_NAMESPACE_EXIT
namespace renderer { class Assembly; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class Material; }
namespace renderer { class MeshObject; }
namespace renderer { class Object; }
namespace renderer { class ProceduralObject; }
namespace renderer { class Scene; }
namespace renderer { class ShaderGroup; }
namespace renderer { class TextureCache; }
namespace renderer { class Triangle; }
namespace renderer { class TransformSequence; }
namespace renderer { struct TessShadingView; }

namespace renderer
{

//
// The record of one ray query and the lazy cache of everything shading derives from
// it. A trace fills the small hit record (the ray, whose tmax is the hit distance, the
// kind of primitive hit, its barycentric coordinates, the assembly instance with its
// transform at the ray's time, the object instance and primitive indices, and for
// triangles their plane); every other quantity is computed the first time it is asked
// for and kept, a bit of the cache flags marking it, until the point is reused.
//
// Points, normals and derivatives are in world space unless told otherwise; the
// refined normal and the offset points are in the space of the assembly instance.
//
// A shading point belongs to one thread and is reused from ray to ray; its accessors
// are const and fill the cache in place. The accessors beyond the hit record are only
// meaningful on a hit (a volume point has no source geometry). The entities it points
// to live for the whole render.
//

class ShadingPoint
{
  public:
    enum PrimitiveType : std::uint32_t
    {
        PrimitiveNone               = 0,
        PrimitiveTriangle           = 2,
        PrimitiveProceduralSurface  = 4,
        PrimitiveCurve1             = 8,    // linear curve
        PrimitiveCurve3             = 9,    // cubic curve
        PrimitiveVolume             = 16
    };

    // A cleared point.
    ShadingPoint();

    // Before a trace: no hit, nothing computed, no scene, no texture cache and a ray
    // without differentials.
    void clear();

    // What was hit: any primitive (a surface or a volume), a surface only, a volume.
    bool is_valid() const;
    bool hit_surface() const;
    bool hit_volume() const;

    PrimitiveType get_primitive_type() const;
    bool is_triangle_primitive() const;
    bool is_curve_primitive() const;
    bool is_procedural_surface_primitive() const;

    // The hit record.
    const Scene& get_scene() const;
    TextureCache& get_texture_cache() const;
    const ShadingRay& get_ray() const;
    double get_distance() const;

    // The hit's distance along the ray from the point its distances count from: from the
    // camera for a camera ray, from the origin for other rays.
    double get_distance_from_ray_start() const;

    const foundation::Vector2f& get_bary() const;
    const AssemblyInstance& get_assembly_instance() const;
    const foundation::Transformd& get_assembly_instance_transform() const;
    const TransformSequence& get_assembly_instance_transform_sequence() const;
    std::size_t get_object_instance_index() const;
    std::size_t get_primitive_index() const;

    // The plane of a hit triangle in the assembly's space, at the ray's time.
    const foundation::TriangleMTSupportPlaned& get_triangle_support_plane() const;

    // The source geometry of the hit.
    const Assembly& get_assembly() const;
    const ObjectInstance& get_object_instance() const;
    Object& get_object() const;

    // The material slot of the primitive: 0 for curves, Triangle::NoIndex for a
    // triangle without one.
    std::uint32_t get_primitive_attribute_index() const;

    // A triangle's vertices in object space at the ray's time (i in 0 .. 2).
    const foundation::Vector3f& get_vertex(const std::size_t i) const;

    // A triangle's vertices in world space at the ray's time.
    const foundation::Vector3d& get_world_space_vertex(const std::size_t i) const;

    // The world-space displacement of the surface hit point over the active camera's
    // shutter interval, from the mesh's motion poses and the assembly instance's
    // transform keys; zero for a static point or a scene without active camera.
    const foundation::Vector3d& get_world_space_point_velocity() const;

    // Texture coordinates and their screen-space derivatives. There is one set; the
    // index is not consulted.
    const foundation::Vector2f& get_uv(const std::size_t uvset) const;
    const foundation::Vector2f& get_duvdx(const std::size_t uvset) const;
    const foundation::Vector2f& get_duvdy(const std::size_t uvset) const;

    const foundation::Vector3d& get_point() const;

    // The origin of a new ray leaving the point in the direction, by the object
    // instance's ray bias method and distance.
    foundation::Vector3d get_biased_point(const foundation::Vector3d& direction) const;

    // Partial derivatives of the point and of the shading normal with respect to the
    // texture coordinates, and of the point with respect to the screen.
    const foundation::Vector3d& get_dpdu(const std::size_t uvset) const;
    const foundation::Vector3d& get_dpdv(const std::size_t uvset) const;
    const foundation::Vector3d& get_dndu(const std::size_t uvset) const;
    const foundation::Vector3d& get_dndv(const std::size_t uvset) const;
    const foundation::Vector3d& get_dpdx() const;
    const foundation::Vector3d& get_dpdy() const;

    // The geometric normal always faces the ray's origin; the unperturbed shading
    // normal lies on its side. Both have unit length.
    const foundation::Vector3d& get_geometric_normal() const;
    const foundation::Vector3d& get_original_shading_normal() const;
    ObjectInstance::Side get_side() const;

    // The shading basis and its normal.
    const foundation::Basis3d& get_shading_basis() const;
    const foundation::Vector3d& get_shading_normal() const;

    // The materials of the hit side and of the other side, null where there is none.
    const Material* get_material() const;
    const Material* get_opposite_material() const;

    const Alpha& get_alpha() const;
    const foundation::Color3f& get_per_vertex_color() const;

    // The refined hit point's neighbours on either side of the surface and the
    // assembly-space geometric normal facing the incoming ray, the origins of rays
    // leaving the point; computed once per hit, each side when first asked for.
    void refine_and_offset() const;
    const foundation::Vector3d& get_refined_normal() const;
    const foundation::Vector3d& get_front_point() const;
    const foundation::Vector3d& get_back_point() const;

    // The front point for an assembly-space direction leaving on the incoming ray's
    // side, the back point otherwise.
    const foundation::Vector3d& get_offset_point(const foundation::Vector3d& direction) const;

    // The same hit seen from the other side: the ray now arrives along the reversed
    // direction, and every cached quantity is dropped. Seen from its front side, the
    // hit is reached from outside the object instance, whose medium leaves the ray's
    // stack; seen from its back side, the stack stays as it was.
    void flip_side();

    //
    // OSL state: the shader globals of the point, the object transforms that the renderer
    // services hand to OSL through them, and the record of the last trace that a shader
    // made from the point.
    //

    // The object-to-world transforms of the hit: the object instance's transform, then
    // the assembly instance's at the given time (at its earliest key without a time), as
    // float matrices in OSL's layout (the transpose of the library's).
    class OSLObjectTransformInfo
    {
      public:
        // True when the assembly instance has at least one transform key.
        bool is_animated() const;

        foundation::Matrix4f get_transform() const;
        foundation::Matrix4f get_transform(const float t) const;
        foundation::Matrix4f get_inverse_transform() const;
        foundation::Matrix4f get_inverse_transform(const float t) const;

      private:
        friend class ShadingPoint;
        friend class foundation::PoisonImpl<ShadingPoint>;

        const TransformSequence*        m_assembly_instance_transform;
        const foundation::Transformd*   m_object_instance_transform;

        // The object instance's transform, then the assembly instance's.
        foundation::Transformd object_to_world(const foundation::Transformd& assembly_instance_transform) const;
    };

    struct OSLTraceData
    {
        bool                    m_traced;
        bool                    m_hit;
        float                   m_hit_distance;
        foundation::Vector3f    m_P;
        foundation::Vector3f    m_N;
        foundation::Vector3f    m_Ng;
        float                   m_u;
        float                   m_v;
    };

    // Fills the shader globals before the group runs with that ray type (a
    // VisibilityFlags type bit); the point's geometry goes in once per hit, the ray type,
    // the surface area and an empty closure tree at every call. Only on a surface hit.
    void initialize_osl_shader_globals(
        const ShaderGroup&          shader_group,
        const std::uint32_t         ray_type,
        OSL::RendererServices*      renderer) const;

    // Meaningful once initialized; the closure tree of the last group run at the point
    // is their Ci.
    OSL::ShaderGlobals& get_osl_shader_globals() const;

    // Replaces the shading basis, as a chosen closure or a restored basis does; the
    // screen-space derivatives are computed again when next asked for.
    void set_shading_basis(const foundation::Basis3d& basis) const;

  private:
    friend class AssemblyLeafProbeVisitor;
    friend class AssemblyLeafVisitor;
    friend class CurveLeafVisitor;
    friend class EmbreeScene;
    friend class Intersector;
    friend class TriangleLeafVisitor;

    enum Members : std::uint32_t
    {
        HasSourceGeometry               = 1u << 0,
        HasTriangleVertexNormals        = 1u << 1,
        HasTriangleVertexTangents       = 1u << 2,
        HasUV0                          = 1u << 3,
        HasPoint                        = 1u << 4,
        HasBiasedPoint                  = 1u << 5,
        HasRefinedPoint                 = 1u << 6,
        HasWorldSpaceDpdu               = 1u << 7,
        HasGeometricNormal              = 1u << 8,
        HasOriginalShadingNormal        = 1u << 9,
        HasShadingBasis                 = 1u << 10,
        HasWorldSpaceTriangleVertices   = 1u << 11,
        HasMaterials                    = 1u << 12,
        HasWorldSpacePointVelocity      = 1u << 13,
        HasAlpha                        = 1u << 14,
        HasPerVertexColor               = 1u << 15,
        HasScreenSpaceDerivatives       = 1u << 16,
        HasOSLShaderGlobals             = 1u << 17,
        HasTriangleSupportPlane         = 1u << 18,    // set with the hit when its kernel gives it
        HasFrontPoint                   = 1u << 19,
        HasBackPoint                    = 1u << 20,
        HasNormalDerivatives            = 1u << 21,
        HasAssemblyGeometricNormal      = 1u << 22,
        HasWorldSpaceDpdv               = 1u << 23,
        HasTriangleVertexUVs            = 1u << 24
    };

    // The hit record, written by the intersector.
    TextureCache*                           m_texture_cache;
    const Scene*                            m_scene;
    ShadingRay                              m_ray;
    PrimitiveType                           m_primitive_type;
    foundation::Vector2f                    m_bary;
    const AssemblyInstance*                 m_assembly_instance;
    // The instance's transform at the ray's time: the static one, which outlives the
    // render, through a pointer; one evaluated for the ray's time is kept here.
    const foundation::Transformd*           m_assembly_instance_static_transform;
    foundation::Transformd                  m_assembly_instance_transform;
    bool                                    m_assembly_instance_transform_is_identity;
    const TransformSequence*                m_assembly_instance_transform_seq;
    std::size_t                             m_object_instance_index;
    std::size_t                             m_primitive_index;
    mutable foundation::TriangleMTSupportPlaned m_triangle_support_plane;
    mutable std::uint32_t                   m_members;

    // What the intersector also stores for procedural surfaces: the material slot (in
    // m_primitive_pa), the texture coordinates (in m_uv) and these normals, in the
    // assembly instance's space and not normalized.
    foundation::Vector3d                    m_procedural_geometric_normal;
    foundation::Vector3d                    m_procedural_shading_normal;

    // The cached quantities.
    mutable const Assembly*                 m_assembly;
    mutable const ObjectInstance*           m_object_instance;
    mutable Object*                         m_object;
    // The object instance's transform, null when it is the identity.
    mutable const foundation::Transformd*   m_object_instance_transform;
    mutable std::uint32_t                   m_primitive_pa;
    mutable foundation::Vector2f            m_v0_uv, m_v1_uv, m_v2_uv;
    mutable foundation::Vector3f            m_v0, m_v1, m_v2;
    mutable foundation::Vector3f            m_n0, m_n1, m_n2;
    mutable foundation::Vector3f            m_t0, m_t1, m_t2;
    mutable foundation::Vector2f            m_uv;
    mutable foundation::Vector2f            m_duvdx, m_duvdy;
    mutable foundation::Vector3d            m_point;
    mutable foundation::Vector3d            m_biased_point;
    mutable foundation::Vector3d            m_dpdu, m_dpdv, m_dndu, m_dndv;
    mutable foundation::Vector3d            m_dpdx, m_dpdy;
    mutable foundation::Vector3d            m_geometric_normal;
    mutable foundation::Vector3d            m_original_shading_normal;
    mutable foundation::Basis3d             m_shading_basis;
    mutable ObjectInstance::Side            m_side;
    mutable foundation::Vector3d            m_v0_w, m_v1_w, m_v2_w;
    mutable foundation::Vector3d            m_point_velocity;
    mutable const Material*                 m_material;
    mutable const Material*                 m_opposite_material;
    mutable Alpha                           m_alpha;
    mutable foundation::Color3f             m_color;
    mutable foundation::Vector3d            m_refined_point;
    mutable foundation::Vector3d            m_refined_normal;
    mutable foundation::Vector3d            m_front_point;
    mutable foundation::Vector3d            m_back_point;

    // A hit triangle's normal in the assembly's space, not normalized nor flipped.
    mutable foundation::Vector3d            m_assembly_geometric_normal;

    void fetch_source_geometry() const;
    // The body of fetch_source_geometry(), inlined into fetch_materials().
    void fill_source_geometry() const;
    void fetch_triangle_source_geometry(const MeshObject& mesh, const TessShadingView& view) const;
    // The vertices, normals and tangents fetched at rest taken to the ray's time.
    void pose_triangle_source_geometry(const Triangle& triangle, const TessShadingView& view) const;

    void compute_normals() const;
    // The body of compute_normals(), inlined into fetch_materials(), which asks for the
    // side first at every hit.
    void fill_normals() const;
    void compute_triangle_normals() const;
    void compute_shading_basis() const;
    void compute_uv() const;
    // One of the two derivatives, marked by its member bit; each is computed when read.
    void compute_world_space_partial_derivative(const Members member) const;
    void compute_normal_partial_derivatives() const;
    const foundation::Vector3d& get_assembly_geometric_normal() const;
    void compute_screen_space_partial_derivatives() const;
    void compute_world_space_triangle_vertices() const;
    // The body of compute_world_space_partial_derivative(), inlined where the shading
    // basis asks for dpdu at every hit.
    void fill_world_space_partial_derivative(const Members member) const;
    void compute_world_space_point_velocity() const;
    void compute_triangle_support_plane() const;
    // The alpha maps of the object and of the material, multiplied into the alpha.
    void apply_alpha_maps() const;
    void compute_per_vertex_color() const;
    void fetch_materials() const;
    void refine() const;
    void compute_front_point() const;
    void compute_back_point() const;
    // The refined point of a procedural surface pushed off it along n.
    foundation::Vector3d offset_procedural_surface_point(const foundation::Vector3d& n) const;
    // The hit object of a procedural surface, once the source geometry is fetched.
    const ProceduralObject& get_procedural_object() const;
    foundation::Vector3d compute_biased_point(const foundation::Vector3d& direction) const;

    const foundation::Transformd& assembly_instance_transform() const;

    // Object-space quantities in world space and world-space quantities in the
    // assembly's space, through the instances' transforms; identities are skipped.
    foundation::Vector3d object_point_to_world(const foundation::Vector3d& p) const;
    foundation::Vector3d object_vector_to_world(const foundation::Vector3d& v) const;
    foundation::Vector3d object_normal_to_world(const foundation::Vector3d& n) const;
    foundation::Vector3d object_normal_to_assembly(const foundation::Vector3d& n) const;
    foundation::Vector3d world_point_to_assembly(const foundation::Vector3d& p) const;
    foundation::Vector3d world_vector_to_assembly(const foundation::Vector3d& v) const;

    // OSL state.
    friend class NPRSurfaceShaderHelper;
    friend class RendererServices;
    friend class ShadingPointBuilder;
    friend class foundation::PoisonImpl<ShadingPoint>;

    mutable OSLObjectTransformInfo          m_obj_transform_info;
    mutable OSLTraceData                    m_osl_trace_data;
    // OSL's shader globals, held as bytes so that this header does without OSL's own
    // (shadingpoint.cpp checks their size and alignment).
    alignas(8) mutable unsigned char        m_shader_globals[296];

    // What the NPR helper leaves for the attribute queries of OSL shaders.
    mutable foundation::Color3f             m_surface_shader_diffuse;
    mutable foundation::Color3f             m_surface_shader_glossy;
    mutable foundation::Color3f             m_surface_shader_emission;
};


//
// Builds shading points by hand, for tests: each setter stores one part of the hit
// record or one cached quantity, marking it as computed where it is a cached quantity.
//

class ShadingPointBuilder
{
  public:
    explicit ShadingPointBuilder(ShadingPoint& shading_point);

    void set_scene(const Scene* scene);
    void set_ray(const ShadingRay& ray);
    void set_primitive_type(const ShadingPoint::PrimitiveType primitive_type);
    void set_distance(const double distance);
    void set_bary(const foundation::Vector2f& bary);
    void set_point(const foundation::Vector3d& point);

    // The unperturbed shading normal is still computed when asked for.
    void set_geometric_normal(const foundation::Vector3d& n);

    void set_side(const ObjectInstance::Side side);
    void set_shading_basis(const foundation::Basis3d& basis);
    void set_uvs(const foundation::Vector2f& uv);

  private:
    ShadingPoint& m_shading_point;
};

}   // namespace renderer


//
// Debug poisoning of a shading point: every member gets a pattern that shows misuse.
//

namespace foundation
{

template <>
class PoisonImpl<renderer::ShadingPoint>
{
  public:
    static void do_poison(renderer::ShadingPoint& point);
};

}   // namespace foundation

namespace renderer
{


//
// ShadingPoint class implementation.
//

inline ShadingPoint::ShadingPoint()
{
    clear();
}

inline void ShadingPoint::clear()
{
    m_texture_cache = nullptr;
    m_scene = nullptr;
    m_assembly_instance_static_transform = nullptr;
    m_assembly_instance_transform_is_identity = false;
    m_ray.m_has_differentials = false;
    m_primitive_type = PrimitiveNone;
    m_members = 0;
}

inline bool ShadingPoint::is_valid() const
{
    return m_primitive_type != PrimitiveNone;
}

inline bool ShadingPoint::hit_surface() const
{
    return m_primitive_type != PrimitiveNone && m_primitive_type != PrimitiveVolume;
}

inline bool ShadingPoint::hit_volume() const
{
    return m_primitive_type == PrimitiveVolume;
}

inline ShadingPoint::PrimitiveType ShadingPoint::get_primitive_type() const
{
    return m_primitive_type;
}

inline bool ShadingPoint::is_triangle_primitive() const
{
    return m_primitive_type == PrimitiveTriangle;
}

inline bool ShadingPoint::is_curve_primitive() const
{
    return m_primitive_type == PrimitiveCurve1 || m_primitive_type == PrimitiveCurve3;
}

inline bool ShadingPoint::is_procedural_surface_primitive() const
{
    return m_primitive_type == PrimitiveProceduralSurface;
}

inline const Scene& ShadingPoint::get_scene() const
{
    assert(m_scene != nullptr);
    return *m_scene;
}

inline TextureCache& ShadingPoint::get_texture_cache() const
{
    assert(m_texture_cache != nullptr);
    return *m_texture_cache;
}

inline const ShadingRay& ShadingPoint::get_ray() const
{
    return m_ray;
}

inline double ShadingPoint::get_distance() const
{
    return m_ray.m_tmax;
}

inline double ShadingPoint::get_distance_from_ray_start() const
{
    return m_ray.m_tmax + m_ray.m_origin_distance;
}

inline const foundation::Vector2f& ShadingPoint::get_bary() const
{
    return m_bary;
}

inline const AssemblyInstance& ShadingPoint::get_assembly_instance() const
{
    assert(hit_surface());
    return *m_assembly_instance;
}

inline const foundation::Transformd& ShadingPoint::get_assembly_instance_transform() const
{
    assert(hit_surface());
    return assembly_instance_transform();
}

inline const foundation::Transformd& ShadingPoint::assembly_instance_transform() const
{
    return m_assembly_instance_static_transform != nullptr
        ? *m_assembly_instance_static_transform
        : m_assembly_instance_transform;
}

inline const TransformSequence& ShadingPoint::get_assembly_instance_transform_sequence() const
{
    assert(hit_surface());
    return *m_assembly_instance_transform_seq;
}

inline std::size_t ShadingPoint::get_object_instance_index() const
{
    return m_object_instance_index;
}

inline std::size_t ShadingPoint::get_primitive_index() const
{
    return m_primitive_index;
}

inline const foundation::TriangleMTSupportPlaned& ShadingPoint::get_triangle_support_plane() const
{
    if (!(m_members & HasTriangleSupportPlane))
        compute_triangle_support_plane();
    return m_triangle_support_plane;
}

inline const Assembly& ShadingPoint::get_assembly() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();
    return *m_assembly;
}

inline const ObjectInstance& ShadingPoint::get_object_instance() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();
    return *m_object_instance;
}

inline Object& ShadingPoint::get_object() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();
    return *m_object;
}

inline std::uint32_t ShadingPoint::get_primitive_attribute_index() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();
    return m_primitive_pa;
}

inline const foundation::Vector3f& ShadingPoint::get_vertex(const std::size_t i) const
{
    assert(is_triangle_primitive() && i < 3);
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();
    return i == 0 ? m_v0 : i == 1 ? m_v1 : m_v2;
}

inline const foundation::Vector3d& ShadingPoint::get_world_space_vertex(const std::size_t i) const
{
    assert(is_triangle_primitive() && i < 3);
    if (!(m_members & HasWorldSpaceTriangleVertices))
        compute_world_space_triangle_vertices();
    return i == 0 ? m_v0_w : i == 1 ? m_v1_w : m_v2_w;
}

inline const foundation::Vector3d& ShadingPoint::get_world_space_point_velocity() const
{
    assert(hit_surface());
    if (!(m_members & HasWorldSpacePointVelocity))
        compute_world_space_point_velocity();
    return m_point_velocity;
}

inline const foundation::Vector2f& ShadingPoint::get_uv(const std::size_t uvset) const
{
    if (!(m_members & HasUV0))
        compute_uv();
    return m_uv;
}

inline const foundation::Vector2f& ShadingPoint::get_duvdx(const std::size_t uvset) const
{
    if (!(m_members & HasScreenSpaceDerivatives))
        compute_screen_space_partial_derivatives();
    return m_duvdx;
}

inline const foundation::Vector2f& ShadingPoint::get_duvdy(const std::size_t uvset) const
{
    if (!(m_members & HasScreenSpaceDerivatives))
        compute_screen_space_partial_derivatives();
    return m_duvdy;
}

inline const foundation::Vector3d& ShadingPoint::get_point() const
{
    if (!(m_members & HasPoint))
    {
        m_point = m_ray.point_at(m_ray.m_tmax);
        m_members |= HasPoint;
    }

    return m_point;
}

inline foundation::Vector3d ShadingPoint::get_biased_point(const foundation::Vector3d& direction) const
{
    // Without a bias, the point itself: the common case, with no call.
    return get_object_instance().get_ray_bias_method() == ObjectInstance::RayBiasMethodNone
        ? get_point()
        : compute_biased_point(direction);
}

inline const foundation::Vector3d& ShadingPoint::get_dpdu(const std::size_t uvset) const
{
    if (!(m_members & HasWorldSpaceDpdu))
        compute_world_space_partial_derivative(HasWorldSpaceDpdu);
    return m_dpdu;
}

inline const foundation::Vector3d& ShadingPoint::get_dpdv(const std::size_t uvset) const
{
    if (!(m_members & HasWorldSpaceDpdv))
        compute_world_space_partial_derivative(HasWorldSpaceDpdv);
    return m_dpdv;
}

inline const foundation::Vector3d& ShadingPoint::get_dndu(const std::size_t uvset) const
{
    if (!(m_members & HasNormalDerivatives))
        compute_normal_partial_derivatives();
    return m_dndu;
}

inline const foundation::Vector3d& ShadingPoint::get_dndv(const std::size_t uvset) const
{
    if (!(m_members & HasNormalDerivatives))
        compute_normal_partial_derivatives();
    return m_dndv;
}

inline const foundation::Vector3d& ShadingPoint::get_dpdx() const
{
    if (!(m_members & HasScreenSpaceDerivatives))
        compute_screen_space_partial_derivatives();
    return m_dpdx;
}

inline const foundation::Vector3d& ShadingPoint::get_dpdy() const
{
    if (!(m_members & HasScreenSpaceDerivatives))
        compute_screen_space_partial_derivatives();
    return m_dpdy;
}

inline const foundation::Vector3d& ShadingPoint::get_geometric_normal() const
{
    if (!(m_members & HasGeometricNormal))
        compute_normals();
    return m_geometric_normal;
}

inline const foundation::Vector3d& ShadingPoint::get_original_shading_normal() const
{
    if (!(m_members & HasOriginalShadingNormal))
        compute_normals();
    return m_original_shading_normal;
}

inline ObjectInstance::Side ShadingPoint::get_side() const
{
    if (!(m_members & HasGeometricNormal))
        compute_normals();
    return m_side;
}

inline const foundation::Basis3d& ShadingPoint::get_shading_basis() const
{
    if (!(m_members & HasShadingBasis))
        compute_shading_basis();
    return m_shading_basis;
}

inline const foundation::Vector3d& ShadingPoint::get_shading_normal() const
{
    return get_shading_basis().get_normal();
}

inline const Material* ShadingPoint::get_material() const
{
    if (!(m_members & HasMaterials))
        fetch_materials();
    return m_material;
}

inline const Material* ShadingPoint::get_opposite_material() const
{
    if (!(m_members & HasMaterials))
        fetch_materials();
    return m_opposite_material;
}

inline const Alpha& ShadingPoint::get_alpha() const
{
    if (!(m_members & HasAlpha))
    {
        m_alpha[0] = 1.0f;

        // Within a frame, an instance without alpha maps is opaque with no look at its
        // object or its materials.
        if ((is_triangle_primitive() || is_procedural_surface_primitive()) && !get_object_instance().has_no_alpha_map())
            apply_alpha_maps();

        m_members |= HasAlpha;
    }

    return m_alpha;
}

inline const foundation::Color3f& ShadingPoint::get_per_vertex_color() const
{
    if (!(m_members & HasPerVertexColor))
        compute_per_vertex_color();
    return m_color;
}

inline const foundation::Vector3d& ShadingPoint::get_refined_normal() const
{
    if (!(m_members & HasRefinedPoint))
        refine();
    return m_refined_normal;
}

inline const foundation::Vector3d& ShadingPoint::get_front_point() const
{
    if (!(m_members & HasFrontPoint))
        compute_front_point();
    return m_front_point;
}

inline const foundation::Vector3d& ShadingPoint::get_back_point() const
{
    if (!(m_members & HasBackPoint))
        compute_back_point();
    return m_back_point;
}

inline const foundation::Vector3d& ShadingPoint::get_offset_point(const foundation::Vector3d& direction) const
{
    return foundation::dot(direction, get_refined_normal()) > 0.0 ? get_front_point() : get_back_point();
}

inline OSL::ShaderGlobals& ShadingPoint::get_osl_shader_globals() const
{
    return reinterpret_cast<OSL::ShaderGlobals&>(m_shader_globals);
}

}   // namespace renderer
