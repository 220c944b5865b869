/*
 * Assembles the scene hierarchy from the entities its child handlers produce. A scene is created
 * at its opening tag and its children are inserted straight into it, whereas an assembly is
 * created at its closing tag, so its children wait in the handler's containers and are swapped in
 * afterwards. One template routes the children that both can hold, working on either a scene or an
 * assembly handler. When the scene ends, its instance graph is checked before the bounding box is
 * computed and logged.
 */
#include "renderer/modeling/project/projectfileelementhandlersscene.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/projectfileelementhandlersobjects.h"
#include "renderer/modeling/project/projectfileelementhandlersshading.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

using namespace foundation;

namespace renderer {
namespace project_file {

//
// What scenes and assemblies both hold.
//

template <typename Group>
bool BaseGroupElementHandler::insert_base_group_child(
    const ProjectElementID  element,
    ElementHandlerType*     handler,
    Group&                  group)
{
    // True means that the child was dealt with, and false that the caller should try its own
    // cases. Group needs nothing but accessors of these names, which is how a Scene and an
    // AssemblyElementHandler can both be passed. The template is defined in this source file, so
    // its uses must be here too.
    switch (element)
    {
      case ElementAssembly:
        // Assemblies nest: an inner one has already ended, and so is complete, when it is inserted
        // into the outer one.
        insert_child<AssemblyElementHandler>(handler, group.assemblies());
        return true;

      case ElementAssemblyInstance:
        insert_child<AssemblyInstanceElementHandler>(handler, group.assembly_instances());
        return true;

      case ElementColor:
        insert_child<ColorElementHandler>(handler, group.colors());
        return true;

      case ElementShaderGroup:
        insert_child<ShaderGroupElementHandler>(handler, group.shader_groups());
        return true;

      case ElementTexture:
        insert_child<TextureElementHandler>(handler, group.textures());
        return true;

      case ElementTextureInstance:
        insert_child<TextureInstanceElementHandler>(handler, group.texture_instances());
        return true;

      default:
        return false;
    }
}

//
// <assembly>.
//

void AssemblyElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // The handler passes itself as the group because the assembly does not exist yet, so shared
    // children land in its own containers.
    if (insert_base_group_child(element, handler, *this))
        return;

    switch (element)
    {
      case ElementBSDF:
        insert_child<BSDFElementHandler>(handler, m_bsdfs);
        break;

      case ElementBSSRDF:
        insert_child<BSSRDFElementHandler>(handler, m_bssrdfs);
        break;

      case ElementEDF:
        insert_child<EDFElementHandler>(handler, m_edfs);
        break;

      case ElementLight:
        insert_child<LightElementHandler>(handler, m_lights);
        break;

      case ElementMaterial:
        insert_child<MaterialElementHandler>(handler, m_materials);
        break;

      case ElementObject:
        // Objects do not go through insert_child(): one element can yield several, and their
        // handler inserts them itself.
        static_cast<ObjectElementHandler*>(handler)->insert_into(m_objects);
        break;

      case ElementObjectInstance:
        insert_child<ObjectInstanceElementHandler>(handler, m_object_instances);
        break;

      case ElementSurfaceShader:
        insert_child<SurfaceShaderElementHandler>(handler, m_surface_shaders);
        break;

      case ElementVolume:
        insert_child<VolumeElementHandler>(handler, m_volumes);
        break;

      default:
        // Children that are not entities of an assembly are left to the base handler.
        BaseGroupElementHandler::end_child_element(element, handler);
        break;
    }
}

void AssemblyElementHandler::end_element()
{
    NamedElementHandler<BaseGroupElementHandler>::end_element();

    // The project's registrar is searched, so the accepted models are those registered with this
    // project.
    const IAssemblyFactory* factory = project().get_factory_registrar<Assembly>().lookup(m_model.c_str());
    if (factory == nullptr)
    {
        signal_invalid_model(get_model_names(project().get_factory_registrar<Assembly>()));
        // Nothing is swapped on this path: the children stay in this handler's containers and
        // m_assembly is not assigned.
        return;
    }

    // Creation waits until here because the factory takes the complete parameters.
    m_assembly = factory->create(m_name.c_str(), m_params);

    // Swapping hands over the children without copying them. Each container member of the handler
    // needs its line here: one that is filled but not swapped would keep its entities out of the
    // assembly without any error.
    m_assembly->assemblies().swap(m_assemblies);
    m_assembly->assembly_instances().swap(m_assembly_instances);
    m_assembly->bsdfs().swap(m_bsdfs);
    m_assembly->bssrdfs().swap(m_bssrdfs);
    m_assembly->colors().swap(m_colors);
    m_assembly->edfs().swap(m_edfs);
    m_assembly->lights().swap(m_lights);
    m_assembly->materials().swap(m_materials);
    m_assembly->objects().swap(m_objects);
    m_assembly->object_instances().swap(m_object_instances);
    m_assembly->volumes().swap(m_volumes);
    m_assembly->shader_groups().swap(m_shader_groups);
    m_assembly->surface_shaders().swap(m_surface_shaders);
    m_assembly->textures().swap(m_textures);
    m_assembly->texture_instances().swap(m_texture_instances);
}

//
// <environment>.
//

void EnvironmentElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();

    // There is a single environment model, so a comparison takes the place of a registrar lookup.
    // For another model, m_environment is not assigned and the list of valid models has one entry.
    if (m_model == EnvironmentFactory::get_model())
        m_environment = EnvironmentFactory::create(m_name.c_str(), m_params);
    else signal_invalid_model({ EnvironmentFactory::get_model() });
}

//
// <scene>.
//

void SceneElementHandler::start_element(const xercesc::Attributes& attrs)
{
    BaseGroupElementHandler::start_element(attrs);

    // Plug-in models must be known before the scene's entities are defined.
    project().get_plugin_store().load_all_plugins_from_paths(project().search_paths());

    // Must exist before the first child ends, since end_child_element() dereferences it to insert
    // the children.
    m_scene = SceneFactory::create();
    // Pushed for as long as the scene's children are parsed. The pop in end_element() matches it,
    // and the two must stay paired or the names of enclosing entities would be wrong afterwards.
    m_context.m_entity_names.push_back(m_scene->get_name());
}

void SceneElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (insert_base_group_child(element, handler, *m_scene))
        return;

    switch (element)
    {
      case ElementCamera:
        {
            // Cameras of the same name are all kept.
            auto_release_ptr<Camera> camera = static_cast<CameraElementHandler*>(handler)->take_entity();
            // The camera handler may have no entity to give, and this insertion bypasses
            // insert_checked(), so null is tested here.
            if (camera.get() != nullptr)
                m_scene->cameras().insert(camera);
        }
        break;

      case ElementEnvironmentEDF:
        insert_child<EnvironmentEDFElementHandler>(handler, m_scene->environment_edfs());
        break;

      case ElementEnvironmentShader:
        insert_child<EnvironmentShaderElementHandler>(handler, m_scene->environment_shaders());
        break;

      case ElementEnvironment:
        {
            // An environment is already present if an earlier <environment> element produced one.
            // The error carries the line of the later element.
            if (m_scene->get_environment() != nullptr)
            {
                m_context.signal_error(
                    static_cast<EnvironmentElementHandler*>(handler)->get_line(),
                    "cannot define multiple environments.");
            }

            m_scene->set_environment(static_cast<EnvironmentElementHandler*>(handler)->take_entity());
        }
        break;

      default:
        BaseGroupElementHandler::end_child_element(element, handler);
        break;
    }
}

void SceneElementHandler::end_element()
{
    // Removes the name pushed by start_element(). This comes before the early return below, so the
    // stack is restored on both paths.
    m_context.m_entity_names.pop_back();
    // The scene was created before its parameters were read, so they are assigned now.
    m_scene->get_parameters() = m_params;

    // Bounding and rendering the scene would follow a cycle of assembly instances
    // without end, and a chain deeper than they go.
    const std::string fault = describe_instance_fault(m_scene->assemblies());
    // An empty description means that the instances can be followed to their end.
    if (!fault.empty())
    {
        signal_error(fault + ".");
        // The bounding box is skipped, but m_scene stays set, so take_scene() still returns the
        // scene.
        return;
    }

    // For a box from (0, 0, 0) to (2, 4, 4), the center is (1, 2, 2) and the diameter is the
    // length of the diagonal, sqrt(4 + 16 + 16) = 6. These values are logged and not stored.
    const AABB3f bbox = m_scene->compute_bbox();
    const Vector3f center = (bbox.min + bbox.max) * 0.5f;
    const float diameter = norm(bbox.max - bbox.min);

    LOG_INFO(
        global_logger(),
        "scene bounding box: (%f, %f, %f)-(%f, %f, %f).\n"
        "scene bounding sphere: center (%f, %f, %f), diameter %f.",
        bbox.min.x, bbox.min.y, bbox.min.z,
        bbox.max.x, bbox.max.y, bbox.max.z,
        center.x, center.y, center.z,
        diameter);
}

}   // namespace project_file
}   // namespace renderer
