#pragma once

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

#include <memory>

namespace renderer { class Assembly; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class BSDF; }
namespace renderer { class BSSRDF; }
namespace renderer { class Camera; }
namespace renderer { class EDF; }
namespace renderer { class Material; }
namespace renderer { class Object; }
namespace renderer { class Project; }
namespace renderer { class SurfaceShader; }

namespace renderer
{

//
// What lies under a point of the image: one camera ray through the project's active
// camera into the scene that the last render prepared (the project's trace context).
// Renders nothing and changes nothing. Used from one thread at a time; the trace context
// must not be rebuilt while it picks.
//

class ScenePicker
  : public foundation::NonCopyable
{
  public:
    struct PickingResult
    {
        foundation::Vector2d            m_ndc;
        bool                            m_hit;
        ShadingPoint::PrimitiveType     m_primitive_type;
        double                          m_distance;
        foundation::Vector2f            m_bary;
        foundation::Vector2f            m_uv;
        foundation::Vector2f            m_duvdx;
        foundation::Vector2f            m_duvdy;
        foundation::Vector3d            m_point;
        foundation::Vector3d            m_dpdu;
        foundation::Vector3d            m_dpdv;
        foundation::Vector3d            m_dndu;
        foundation::Vector3d            m_dndv;
        foundation::Vector3d            m_dpdx;
        foundation::Vector3d            m_dpdy;
        foundation::Vector3d            m_geometric_normal;
        foundation::Vector3d            m_shading_normal;
        ObjectInstance::Side            m_side;
        const Camera*                   m_camera;
        const AssemblyInstance*         m_assembly_instance;
        foundation::Transformd          m_assembly_instance_transform;
        const Assembly*                 m_assembly;
        const ObjectInstance*           m_object_instance;
        const Object*                   m_object;
        const Material*                 m_material;
        const SurfaceShader*            m_surface_shader;
        const BSDF*                     m_bsdf;
        const BSSRDF*                   m_bssrdf;
        const EDF*                      m_edf;
    };

    // Whether a render has built the ray tracing structures that pick() traces: a
    // render that failed before building them (its shaders did not compile, say) leaves
    // the project's trace context empty.
    static bool can_pick(const Project& project);

    explicit ScenePicker(const Project& project);

    ~ScenePicker();

    // The point in normalised device coordinates; nothing is hit outside [0, 1]^2, nor
    // anywhere while can_pick() is false.
    PickingResult pick(const foundation::Vector2d& ndc) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
