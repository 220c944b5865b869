#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/lazy.h"

#include <cstddef>
#include <memory>
#include <vector>

// Embree's handles, kept opaque so that Embree's headers stay out of this one.
struct RTCDeviceTy;
struct RTCSceneTy;

namespace renderer { class Assembly; }
namespace renderer { class EmbreeDevice; }
namespace renderer { class ObjectInstance; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// The meshes of one assembly handed to Embree, which builds and traverses its own
// acceleration structure: every mesh object instance becomes one triangle geometry
// whose id is the instance's index, its vertices (and motion poses) taken to the assembly's
// space once, masked by the instance's visibility flags. Other objects are left to
// the structures beside it (procedural objects, curves).
//
// Built once, on the first ray that reaches its assembly (under its lazy holder's
// lock), then read-only: intersect() and occlude() run on any number of rendering
// threads at once. Embree's errors are not queried: a failure shows as missing hits.
//

class EmbreeScene
  : public foundation::NonCopyable
{
  public:
    struct Arguments
    {
        const EmbreeDevice& m_device;
        const Assembly&     m_assembly;

        Arguments(const EmbreeDevice& device, const Assembly& assembly)
          : m_device(device)
          , m_assembly(assembly)
        {
        }
    };

    explicit EmbreeScene(const Arguments& arguments);

    ~EmbreeScene();

    // Writes a hit closer than the shading point's ray tmax into it; the ray is in the
    // assembly's space.
    void intersect(ShadingPoint& shading_point) const;

    // Whether anything blocks the ray, in the assembly's space.
    bool occlude(const ShadingRay& shading_ray) const;

  private:
    struct GeometryData;

    RTCDeviceTy*                                m_device;
    RTCSceneTy*                                 m_scene;
    std::vector<std::unique_ptr<GeometryData>>  m_geometry_container;

    // A mesh object instance as a committed triangle geometry in the assembly's space.
    static std::unique_ptr<GeometryData> make_mesh_geometry(
        RTCDeviceTy*                            device,
        const ObjectInstance&                   object_instance);
};


//
// Builds Embree scenes for the lazy holders of the assembly tree.
//

class EmbreeSceneFactory
  : public foundation::ILazyFactory<EmbreeScene>
{
  public:
    explicit EmbreeSceneFactory(const EmbreeScene::Arguments& arguments);

    std::unique_ptr<EmbreeScene> create() override;

  private:
    const EmbreeScene::Arguments m_arguments;
};

}   // namespace renderer
