/*
 * Declares how scenes, assemblies and the entities around them are held while being parsed. Scene
 * and assembly handlers share a base that takes an entity from a finished child and inserts it
 * with a check. An assembly handler collects children in containers that mirror those of the
 * assembly it creates at the end, while a scene handler owns its scene from the opening tag on.
 * Results are passed to the parent by functions that give up ownership.
 */
#pragma once

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/project/projectfileelementhandlerbase.h"
#include "renderer/modeling/project/projectfileelementhandlerstransforms.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/utility/autoreleaseptr.h"

//
// The handlers of <scene>, <assembly>, and the entities that only a scene holds:
// <camera>, <environment>, <environment_edf>, <environment_shader>; and <light>.
//

namespace renderer {
namespace project_file {

// Cameras, environment EDFs and lights use the placed base, and environment shaders the plain one.
// The choice of base is all that these declarations settle besides the class name and the text
// naming the kind of entity.
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(CameraElementHandler, PlacedEntityElementHandler<Camera>, "camera");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EnvironmentEDFElementHandler, PlacedEntityElementHandler<EnvironmentEDF>, "environment edf");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EnvironmentShaderElementHandler, PlainEntityElementHandler<EnvironmentShader>, "environment shader");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(LightElementHandler, PlacedEntityElementHandler<Light>, "light");

// Checked insertion of the entities that scenes and assemblies both hold.
class BaseGroupElementHandler
  : public ParametrizedElementHandler
{
  public:
    using ParametrizedElementHandler::ParametrizedElementHandler;

  protected:
    // Handler must be the type that handles the child's element, since the cast is unchecked; it
    // has to provide get_line() and take_entity(). Ownership moves from the child towards the
    // container, and the line allows a refused insertion to be reported at the child's position.
    template <typename Handler, typename Container>
    void insert_child(ElementHandlerType* handler, Container& container)
    {
        Handler* child = static_cast<Handler*>(handler);
        insert_checked(m_context, child->get_line(), container, child->take_entity());
    }

    // The base-group children; false for another element.
    template <typename Group>
    bool insert_base_group_child(const ProjectElementID element, ElementHandlerType* handler, Group& group);
};

class AssemblyElementHandler
  : public NamedElementHandler<BaseGroupElementHandler>
{
  public:
    explicit AssemblyElementHandler(ParseContext& context)
      : NamedElementHandler<BaseGroupElementHandler>(context, "assembly", AssemblyFactory().get_model())
    {
    }

    // Tries the children shared with scenes first, then those that an assembly alone takes, and
    // leaves the rest to the base handler.
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    // Empty when the model was unknown, because end_element() then returns before creating an
    // assembly. Otherwise the caller becomes the owner and m_assembly is null from then on.
    foundation::auto_release_ptr<Assembly> take_entity()
    {
        return foundation::auto_release_ptr<Assembly>(m_assembly.release());
    }

    // What insert_base_group_child() fills.
    AssemblyContainer& assemblies() { return m_assemblies; }
    // These accessors carry the same names as those of Scene, because the template calls them on
    // either type. Renaming one, or adding a shared kind of entity on one side alone, would break
    // its compilation.
    AssemblyInstanceContainer& assembly_instances() { return m_assembly_instances; }
    ColorContainer& colors() { return m_colors; }
    ShaderGroupContainer& shader_groups() { return m_shader_groups; }
    TextureContainer& textures() { return m_textures; }
    TextureInstanceContainer& texture_instances() { return m_texture_instances; }

  private:
    // The containers hold the children until end_element() swaps them into the new assembly. A new
    // kind of child needs a container here, a case in end_child_element() and a swap in
    // end_element().
    AssemblyContainer                       m_assemblies;
    AssemblyInstanceContainer               m_assembly_instances;
    BSDFContainer                           m_bsdfs;
    BSSRDFContainer                         m_bssrdfs;
    ColorContainer                          m_colors;
    EDFContainer                            m_edfs;
    LightContainer                          m_lights;
    MaterialContainer                       m_materials;
    ObjectContainer                         m_objects;
    ObjectInstanceContainer                 m_object_instances;
    VolumeContainer                         m_volumes;
    ShaderGroupContainer                    m_shader_groups;
    SurfaceShaderContainer                  m_surface_shaders;
    TextureContainer                        m_textures;
    TextureInstanceContainer                m_texture_instances;
    // Assigned in end_element(), after the children have been collected, and emptied by
    // take_entity().
    foundation::auto_release_ptr<Assembly>  m_assembly;
};

class EnvironmentElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit EnvironmentElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "environment")
    {
    }

    void end_element() override;

    // Empty if the model did not match, so the scene can be given an empty environment.
    foundation::auto_release_ptr<Environment> take_entity()
    {
        return foundation::auto_release_ptr<Environment>(m_environment.release());
    }

  private:
    foundation::auto_release_ptr<Environment> m_environment;
};

// Unlike the assembly handler, this one is not built on NamedElementHandler: the name it pushes
// for its children is the one the new scene reports.
class SceneElementHandler
  : public BaseGroupElementHandler
{
  public:
    using BaseGroupElementHandler::BaseGroupElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    // Call it after end_element(), which still works on the scene. It leaves m_scene null, and the
    // other methods dereference m_scene without a test.
    foundation::auto_release_ptr<Scene> take_scene()
    {
        return foundation::auto_release_ptr<Scene>(m_scene.release());
    }

  private:
    // Set from start_element() until take_scene(), so that children can be inserted into it
    // directly.
    foundation::auto_release_ptr<Scene> m_scene;
};

}   // namespace project_file
}   // namespace renderer
