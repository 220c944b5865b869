#pragma once

namespace renderer { class AOV; }
namespace renderer { class AOVFactoryRegistrar; }
namespace renderer { class Assembly; }
namespace renderer { class AssemblyFactoryRegistrar; }
namespace renderer { class BSDF; }
namespace renderer { class BSDFFactoryRegistrar; }
namespace renderer { class BSSRDF; }
namespace renderer { class BSSRDFFactoryRegistrar; }
namespace renderer { class Camera; }
namespace renderer { class CameraFactoryRegistrar; }
namespace renderer { class EDF; }
namespace renderer { class EDFFactoryRegistrar; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class EnvironmentEDFFactoryRegistrar; }
namespace renderer { class EnvironmentShader; }
namespace renderer { class EnvironmentShaderFactoryRegistrar; }
namespace renderer { class Light; }
namespace renderer { class LightFactoryRegistrar; }
namespace renderer { class Material; }
namespace renderer { class MaterialFactoryRegistrar; }
namespace renderer { class Object; }
namespace renderer { class ObjectFactoryRegistrar; }
namespace renderer { class PostProcessingStage; }
namespace renderer { class PostProcessingStageFactoryRegistrar; }
namespace renderer { class SurfaceShader; }
namespace renderer { class SurfaceShaderFactoryRegistrar; }
namespace renderer { class Texture; }
namespace renderer { class TextureFactoryRegistrar; }
namespace renderer { class Volume; }
namespace renderer { class VolumeFactoryRegistrar; }

namespace renderer
{

//
// What generic code needs to know about an entity kind that is made by model: the
// registrar class of its factories. Defined for the model-based kinds only.
//

template <typename EntityType>
struct EntityTraits;

#define LANTERROW_DECLARE_ENTITY_TRAITS(EntityType)                             \
    template <>                                                                 \
    struct EntityTraits<EntityType>                                             \
    {                                                                           \
        typedef EntityType##FactoryRegistrar FactoryRegistrarType;              \
    }

LANTERROW_DECLARE_ENTITY_TRAITS(AOV);
LANTERROW_DECLARE_ENTITY_TRAITS(Assembly);
LANTERROW_DECLARE_ENTITY_TRAITS(BSDF);
LANTERROW_DECLARE_ENTITY_TRAITS(BSSRDF);
LANTERROW_DECLARE_ENTITY_TRAITS(Camera);
LANTERROW_DECLARE_ENTITY_TRAITS(EDF);
LANTERROW_DECLARE_ENTITY_TRAITS(EnvironmentEDF);
LANTERROW_DECLARE_ENTITY_TRAITS(EnvironmentShader);
LANTERROW_DECLARE_ENTITY_TRAITS(Light);
LANTERROW_DECLARE_ENTITY_TRAITS(Material);
LANTERROW_DECLARE_ENTITY_TRAITS(Object);
LANTERROW_DECLARE_ENTITY_TRAITS(PostProcessingStage);
LANTERROW_DECLARE_ENTITY_TRAITS(SurfaceShader);
LANTERROW_DECLARE_ENTITY_TRAITS(Texture);
LANTERROW_DECLARE_ENTITY_TRAITS(Volume);

#undef LANTERROW_DECLARE_ENTITY_TRAITS

}   // namespace renderer
