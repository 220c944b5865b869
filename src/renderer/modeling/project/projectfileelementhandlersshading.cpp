/*
 * Creates colors, textures, texture instances and shader groups from their elements. Colors,
 * textures and their instances are created at the closing tag, from the values gathered until
 * then. A shader group is created at its opening tag instead, and its shader and connection
 * handlers add themselves to it one after another as they end. The finished group is then charged
 * to the expansion budget, if the parse has one.
 */
#include "renderer/modeling/project/projectfileelementhandlersshading.h"

#include "renderer/modeling/scene/expansionbudget.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"

#include "foundation/math/transform.h"
#include "foundation/utility/searchpaths.h"

using namespace foundation;

namespace renderer {
namespace project_file {

//
// <values> and <alpha>.
//

void ValuesElementHandler::start_element(const xercesc::Attributes& attrs)
{
    TextElementHandler::start_element(attrs);
    m_values.clear();
}

void ValuesElementHandler::end_element()
{
    // Invalid text is reported and leaves an empty array, so the parent never receives part of a
    // vector.
    if (!parse_numbers(get_text(), m_values))
    {
        signal_element_error("invalid vector format.");
        m_values.clear();
    }
}

//
// <color>.
//

void ColorElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedParametrizedElementHandler::start_element(attrs);
    // Both arrays must start empty: end_element() decides from m_alpha whether the color has an
    // alpha, and one left from an earlier color would be applied to this one.
    m_values.clear();
    m_alpha.clear();
}

void ColorElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // The two elements share a handler class, so the identifier alone tells color values from
    // alpha values.
    if (element == ElementValues)
        m_values = static_cast<ValuesElementHandler*>(handler)->get_values();
    else if (element == ElementAlpha)
        m_alpha = static_cast<ValuesElementHandler*>(handler)->get_values();
    else NamedParametrizedElementHandler::end_child_element(element, handler);
}

void ColorElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();

    // The factory call is wrapped in a function so that create_entity() is the one to run it.
    m_color = create_entity([&]()
    {
        // With values "0.5 0.2 0.1" and no <alpha>, the overload without alpha is called; adding
        // an <alpha> of "0.5" selects the other. An <alpha> whose text was invalid arrives empty,
        // and so counts as absent.
        return m_alpha.empty()
            ? ColorEntityFactory::create(m_name.c_str(), m_params, m_values)
            : ColorEntityFactory::create(m_name.c_str(), m_params, m_values, m_alpha);
    });
}

//
// <texture> and <texture_instance>.
//

void TextureElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();

    // The project's registrar: the built-in models and those of its plug-ins.
    const ITextureFactory* factory = project().get_factory_registrar<Texture>().lookup(m_model.c_str());
    if (factory == nullptr)
    {
        signal_invalid_model(get_model_names(project().get_factory_registrar<Texture>()));
        // No texture is created, and m_texture is not assigned.
        return;
    }

    // The search paths are handed to the factory along with the name and parameters, so they
    // should be in the project before its textures are read.
    m_texture = create_entity([&]() { return factory->create(m_name.c_str(), m_params, project().search_paths()); });
}

void TextureInstanceElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedPlacedElementHandler::start_element(attrs);
    // Kept as a name: this handler passes it on without looking the texture up, so a wrong name is
    // not noticed here.
    m_texture = get_value(attrs, "texture");
}

void TextureInstanceElementHandler::end_element()
{
    NamedPlacedElementHandler::end_element();

    // The factory takes a single transform, so the one from get_earliest_transform() stands for
    // the whole element; it is converted to the type the factory is given.
    m_instance = create_entity([&]()
    {
        return TextureInstanceFactory::create(
            m_name.c_str(),
            m_params,
            m_texture.c_str(),
            Transformf(get_earliest_transform()));
    });
}

//
// <shader_group>, <shader>, <connect_shaders>.
//

void ShaderElementHandler::start_element(const xercesc::Attributes& attrs)
{
    ParametrizedElementHandler::start_element(attrs);
    m_type = get_value(attrs, "type");
    m_name = get_value(attrs, "name");
    m_layer = get_value(attrs, "layer");
    // Cleared because add_to() takes empty code to mean a shader without source; code from an
    // earlier shader would otherwise be attached to this one.
    m_code.clear();
}

void ShaderElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (element == ElementOSLCode)
        m_code = static_cast<OSLCodeElementHandler*>(handler)->get_code();
    else ParametrizedElementHandler::end_child_element(element, handler);
}

// Called by the group's handler when <shader> ends, by which time the parameters and any code have
// been read.
void ShaderElementHandler::add_to(ShaderGroup& group) const
{
    // Without code, the shader is added by its type alone; with code, the source is passed along
    // too. An <osl_code> element that yields an empty string is treated like a missing one.
    if (m_code.empty())
        group.add_shader(m_type.c_str(), m_name.c_str(), m_layer.c_str(), m_params);
    else group.add_source_shader(m_type.c_str(), m_name.c_str(), m_layer.c_str(), m_code.c_str(), m_params);
}

void ShaderConnectionElementHandler::start_element(const xercesc::Attributes& attrs)
{
    // All four strings are assigned afresh, so nothing is carried over from an earlier connection.
    m_src_layer = get_value(attrs, "src_layer");
    m_src_param = get_value(attrs, "src_param");
    m_dst_layer = get_value(attrs, "dst_layer");
    m_dst_param = get_value(attrs, "dst_param");
}

void ShaderConnectionElementHandler::add_to(ShaderGroup& group) const
{
    // The end points are passed as names, and this handler does not check that the layers exist.
    group.add_connection(m_src_layer.c_str(), m_src_param.c_str(), m_dst_layer.c_str(), m_dst_param.c_str());
}

void ShaderGroupElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedElementHandler<HandlerBase>::start_element(attrs);
    // Created at the opening tag because end_child_element() dereferences m_group for the shaders
    // and connections inside.
    m_group = ShaderGroupFactory::create(m_name.c_str());

    // Only a packed project's search paths are confined: its shaders stay inside it
    // when another project renders them.
    if (project().search_paths().is_confined_to_root())
        m_group->set_search_paths(project().search_paths());
}

void ShaderGroupElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // Shaders and connections enter the group in document order, as their elements end.
    if (element == ElementShader)
        static_cast<ShaderElementHandler*>(handler)->add_to(*m_group);
    else if (element == ElementShaderConnection)
        static_cast<ShaderConnectionElementHandler*>(handler)->add_to(*m_group);
}

void ShaderGroupElementHandler::end_element()
{
    NamedElementHandler<HandlerBase>::end_element();

    // May be null, in which case the group is not charged at all.
    ExpansionBudget* budget = m_context.m_expansion_budget;
    std::string refusal;
    // The order of the tests matters: null is ruled out first, and an exhausted budget is not
    // charged again, so later groups do not repeat the error. A failed charge supplies the text in
    // refusal, to which the full stop is added.
    if (budget != nullptr && !budget->is_exhausted() && !budget->charge_shader_group(refusal))
        signal_entity_error(refusal + ".");
}

}   // namespace project_file
}   // namespace renderer
