/*
 * Fixes which container type holds each kind of entity and derives default names that are still
 * free in such a container. Assemblies, assembly instances and configurations are kept in entity
 * maps, the other kinds in entity vectors. The entity classes are only declared here, so code that
 * uses a container's entities must include their headers itself. For naming, the container
 * template gathers the names and leaves the parsing to the overload that takes strings.
 */
#pragma once

#include "renderer/modeling/entity/entitymap.h"
#include "renderer/modeling/entity/entityvector.h"

#include <string>
#include <vector>

namespace renderer { class AOV; }
namespace renderer { class Assembly; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class BSDF; }
namespace renderer { class BSSRDF; }
namespace renderer { class Camera; }
namespace renderer { class ColorEntity; }
namespace renderer { class Configuration; }
namespace renderer { class EDF; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class EnvironmentShader; }
namespace renderer { class Light; }
namespace renderer { class Material; }
namespace renderer { class Object; }
namespace renderer { class ObjectInstance; }
namespace renderer { class PostProcessingStage; }
namespace renderer { class ShaderGroup; }
namespace renderer { class SurfaceShader; }
namespace renderer { class Texture; }
namespace renderer { class TextureInstance; }
namespace renderer { class Volume; }

namespace renderer
{

//
// The container of each entity kind.
//

typedef TypedEntityMap<Assembly>                AssemblyContainer;
typedef TypedEntityMap<AssemblyInstance>        AssemblyInstanceContainer;
typedef TypedEntityMap<Configuration>           ConfigurationContainer;
typedef TypedEntityVector<AOV>                  AOVContainer;
typedef TypedEntityVector<BSDF>                 BSDFContainer;
typedef TypedEntityVector<BSSRDF>               BSSRDFContainer;
typedef TypedEntityVector<Camera>               CameraContainer;
typedef TypedEntityVector<ColorEntity>          ColorContainer;
typedef TypedEntityVector<EDF>                  EDFContainer;
typedef TypedEntityVector<EnvironmentEDF>       EnvironmentEDFContainer;
typedef TypedEntityVector<EnvironmentShader>    EnvironmentShaderContainer;
typedef TypedEntityVector<Light>                LightContainer;
typedef TypedEntityVector<Material>             MaterialContainer;
typedef TypedEntityVector<Object>               ObjectContainer;
// Assembly::get_object_instance() addresses object instances by position, so this kind depends on
// a container that can be indexed.
typedef TypedEntityVector<ObjectInstance>       ObjectInstanceContainer;
typedef TypedEntityVector<PostProcessingStage>  PostProcessingStageContainer;
typedef TypedEntityVector<ShaderGroup>          ShaderGroupContainer;
typedef TypedEntityVector<SurfaceShader>        SurfaceShaderContainer;
typedef TypedEntityVector<Texture>              TextureContainer;
typedef TypedEntityVector<TextureInstance>      TextureInstanceContainer;
typedef TypedEntityVector<Volume>               VolumeContainer;


//
// Default names of new entities.
//

// The names of the entities of the container, in iteration order.
template <typename Container>
std::vector<std::string> collect_entity_names(const Container& container);

// The prefix followed by one more than the largest numeric suffix among the names
// that start with the prefix (1 when there is none). Suffixes that are not a 32-bit
// integer, and negative ones, do not count.
std::string make_unique_name(const std::string& prefix, const std::vector<std::string>& names);

// The name is free only in the container as it stands at the call: two calls with no insertion in
// between return the same name.
template <typename Container>
std::string make_unique_name(const std::string& prefix, const Container& container);


//
// Implementation.
//

template <typename Container>
std::vector<std::string> collect_entity_names(const Container& container)
{
    // The names are copied into strings, so the result stays valid when the container changes or
    // its entities are released.
    std::vector<std::string> names;
    names.reserve(container.size());

    // Calling get_name() needs the complete entity class wherever this template is instantiated;
    // the declarations above are not enough.
    for (const auto& entity : container)
        names.push_back(entity.get_name());

    return names;
}

template <typename Container>
inline std::string make_unique_name(const std::string& prefix, const Container& container)
{
    // The argument is a vector of strings, for which the non-template overload is preferred over
    // this template, so the call does not come back here.
    return make_unique_name(prefix, collect_entity_names(container));
}

}   // namespace renderer
