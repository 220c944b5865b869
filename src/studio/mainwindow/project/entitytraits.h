/*
 * Maps an entity type, at compile time, to the strings and the parent container that generic tree
 * code needs for it. The primary template is declared but not defined, so using a type without a
 * specialization stops the build instead of falling back to a wrong default. A macro writes the
 * specializations that follow the common naming pattern, and the two that depart from it are
 * written by hand. Code templated on an entity type can thus get from a parent object to the right
 * container through ParentType and get_entity_container(), without switching on the kind.
 */
#pragma once

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/volume.h"

#include "foundation/utility/dictionary.h"

namespace lanterrow {
namespace studio {

//
// What the project tree needs to know of each entity kind: its names, the container
// of its parent that holds it, and the values its forms show.
//

template <typename Entity>
struct EntityTraits;

// The entity's parameters, plus its model under "__model" for kinds with models.
foundation::Dictionary get_multi_model_entity_values(const renderer::Entity& entity, const char* model);

// Writes one full specialization. Entity and Parent become names in the renderer namespace, and
// Entity##Container is pasted into the container type, so a kind fits here only if its container
// is called exactly that. Accessor is a member function of the parent; it is called on a const
// parent but has to yield a non-const reference. The strings are literals, so the returned
// pointers stay valid for the whole run. The closing semicolon comes from each use.
#define LANTERROW_STUDIO_ENTITY_TRAITS(Entity, Parent, Accessor, DisplayName, CollectionName, Prefix)   \
    template <>                                                                                       \
    struct EntityTraits<renderer::Entity>                                                             \
    {                                                                                                 \
        typedef renderer::Parent ParentType;                                                          \
        typedef renderer::Entity##Container ContainerType;                                            \
        static const char* get_display_name() { return DisplayName; }                                 \
        static const char* get_collection_name() { return CollectionName; }                           \
        static const char* get_name_prefix() { return Prefix; }                                       \
        static ContainerType& get_entity_container(const renderer::Parent& parent)                    \
        {                                                                                             \
            return parent.Accessor();                                                                 \
        }                                                                                             \
    }

// This line, for example, gives renderer::BSDF the parent renderer::Assembly, the container type
// renderer::BSDFContainer and a lookup that returns parent.bsdfs().
LANTERROW_STUDIO_ENTITY_TRAITS(BSDF, Assembly, bsdfs, "BSDF", "BSDFs", "bsdf");
LANTERROW_STUDIO_ENTITY_TRAITS(BSSRDF, Assembly, bssrdfs, "BSSRDF", "BSSRDFs", "bssrdf");
LANTERROW_STUDIO_ENTITY_TRAITS(EDF, Assembly, edfs, "EDF", "EDFs", "edf");
LANTERROW_STUDIO_ENTITY_TRAITS(SurfaceShader, Assembly, surface_shaders, "Surface Shader", "Surface Shaders", "surface_shader");
LANTERROW_STUDIO_ENTITY_TRAITS(Material, Assembly, materials, "Material", "Materials", "material");
LANTERROW_STUDIO_ENTITY_TRAITS(Light, Assembly, lights, "Light", "Lights", "light");
LANTERROW_STUDIO_ENTITY_TRAITS(Volume, Assembly, volumes, "Volume", "Volumes", "volume");
LANTERROW_STUDIO_ENTITY_TRAITS(Object, Assembly, objects, "Object", "Objects", "object");
LANTERROW_STUDIO_ENTITY_TRAITS(ObjectInstance, Assembly, object_instances, "Object Instance", "Object Instances", "object_instance");
// The parent changes to Scene for this kind and the two environment kinds below.
LANTERROW_STUDIO_ENTITY_TRAITS(Camera, Scene, cameras, "Camera", "Cameras", "camera");
LANTERROW_STUDIO_ENTITY_TRAITS(EnvironmentEDF, Scene, environment_edfs, "Environment EDF", "Environment EDFs", "environment_edf");
LANTERROW_STUDIO_ENTITY_TRAITS(EnvironmentShader, Scene, environment_shaders, "Environment Shader", "Environment Shaders", "environment_shader");
// Stages belong to the frame, so code that looks up their container needs a Frame, not the scene.
LANTERROW_STUDIO_ENTITY_TRAITS(PostProcessingStage, Frame, post_processing_stages, "Post-Processing Stage", "Post-Processing Stages", "post_processing_stage");
// From here on the parent is BaseGroup, so an object of any class derived from it can be passed to
// get_entity_container().
LANTERROW_STUDIO_ENTITY_TRAITS(Texture, BaseGroup, textures, "Texture", "Textures", "texture");
LANTERROW_STUDIO_ENTITY_TRAITS(TextureInstance, BaseGroup, texture_instances, "Texture Instance", "Texture Instances", "texture_instance");
LANTERROW_STUDIO_ENTITY_TRAITS(ShaderGroup, BaseGroup, shader_groups, "Shader Group", "Shader Groups", "shader_group");
// Assembly is the entity here and the parent in the first rows: these traits tell where an
// assembly is stored, not what it holds.
LANTERROW_STUDIO_ENTITY_TRAITS(Assembly, BaseGroup, assemblies, "Assembly", "Assemblies", "assembly");
LANTERROW_STUDIO_ENTITY_TRAITS(AssemblyInstance, BaseGroup, assembly_instances, "Assembly Instance", "Assembly Instances", "assembly_instance");

#undef LANTERROW_STUDIO_ENTITY_TRAITS

// Written out because the macro would paste ColorEntityContainer, while the container type is
// ColorContainer. Its members have to match those of the macro, or templates that work for the
// other kinds fail to compile for colors.
template <>
struct EntityTraits<renderer::ColorEntity>
{
    typedef renderer::BaseGroup ParentType;
    typedef renderer::ColorContainer ContainerType;
    static const char* get_display_name() { return "Color"; }
    static const char* get_collection_name() { return "Colors"; }
    static const char* get_name_prefix() { return "color"; }
    static ContainerType& get_entity_container(const renderer::BaseGroup& parent) { return parent.colors(); }
};

// The scene's one environment: no container holds it.
template <>
struct EntityTraits<renderer::Environment>
{
    // With no ContainerType, collection name, prefix or accessor, a template that uses one of them
    // does not compile for the environment.
    typedef renderer::Scene ParentType;
    static const char* get_display_name() { return "Environment"; }
};

}   // namespace studio
}   // namespace lanterrow
