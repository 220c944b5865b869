#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace renderer {
namespace intersection_test {

// An alpha map of w x h texels whose alpha is a function of the texel, row 0 at the top
// (v = 1) as in textures. Its signature is what the test sets.
class TexelAlphaSource
  : public Source
{
  public:
    typedef std::function<float (std::size_t x, std::size_t y)> AlphaFunction;

    TexelAlphaSource(
        const std::size_t       width,
        const std::size_t       height,
        const AlphaFunction&    alpha,
        const std::uint64_t     signature = 1);

    std::uint64_t compute_signature() const override;

    Hints get_hints() const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        foundation::Color<float, 1>& alpha) const override;

  private:
    const std::size_t       m_width;
    const std::size_t       m_height;
    const AlphaFunction     m_alpha;
    const std::uint64_t     m_signature;
};

// A mesh of one triangle per three vertices, of material slot 0 ("default"), with the
// texture coordinates of its vertices when given. With motion offsets, the mesh has one
// segment per offset: pose k is the vertices moved by offset k.
foundation::auto_release_ptr<MeshObject> make_mesh(
    const char*                                 name,
    const std::vector<foundation::Vector3f>&    vertices,
    const std::vector<foundation::Vector2f>&    tex_coords = std::vector<foundation::Vector2f>(),
    const std::vector<foundation::Vector3f>&    motion_offsets = std::vector<foundation::Vector3f>());

// A curve object of that basis holding the cubic curves (converted to Bezier form as
// the basis says), then the linear ones.
foundation::auto_release_ptr<CurveObject> make_curves(
    const char*                                 name,
    const foundation::CurveBasis                basis,
    const std::vector<foundation::BezierCurve3f>& curves3,
    const std::vector<foundation::BezierCurve1f>& curves1 = std::vector<foundation::BezierCurve1f>());

// The straight curve from a to b, its control points evenly spaced, of one width, opaque
// and white.
template <typename Curve>
Curve make_straight_curve(const foundation::Vector3f& a, const foundation::Vector3f& b, const float width)
{
    foundation::Vector3f points[Curve::ControlPointCount];
    for (std::size_t i = 0; i < Curve::ControlPointCount; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(Curve::Degree);
        points[i] = (1.0f - f) * a + f * b;
    }
    return Curve(points, width, 1.0f, foundation::Color3f(1.0f));
}

// The two triangles of the unit square [0, 1] x [0, 1] at height z, facing +z, with
// texture coordinates equal to x and y.
std::vector<foundation::Vector3f> square_vertices(const float z = 0.0f);

std::vector<foundation::Vector2f> square_tex_coords();

// Binds the assembly's object instances to its objects and materials, for structures
// built over the assembly without the rest of the scene.
void bind_object_instances(Assembly& assembly);

// The ray tracing of a test scene: the scene bound and begun, its trace context built
// with the chosen back end, and one intersector over it.
class SceneTracer
{
  public:
    SceneTracer(TestSceneBase& base, const bool use_embree);

    // Rebuilds the structures after scene edits, with a new intersector.
    void update(const bool use_embree);

    const Intersector& intersector() const;

    TraceContext& trace_context();

    ShadingPoint trace(const ShadingRay& ray, const ShadingPoint* parent = nullptr) const;

    bool trace_probe(const ShadingRay& ray, const ShadingPoint* parent = nullptr) const;

  private:
    TestSceneContext                m_context;
    TraceContext                    m_trace_context;
    TextureStore                    m_texture_store;
    TextureCache                    m_texture_cache;
    std::unique_ptr<Intersector>    m_intersector;
};

// A ray of that type, at that normalized (and absolute) time.
ShadingRay make_ray(
    const foundation::Vector3d&     org,
    const foundation::Vector3d&     dir,
    const double                    tmax = 1.0e10,
    const VisibilityFlags::Type     flags = VisibilityFlags::CameraRay,
    const float                     time = 0.0f,
    const double                    tmin = 0.0);

}   // namespace intersection_test
}   // namespace renderer
