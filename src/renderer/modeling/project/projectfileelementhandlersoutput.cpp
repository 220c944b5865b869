/*
 * Builds the display, the configurations, the AOVs and the frame when their closing tags are
 * reached, and hands them to the project. Entities travel upwards: a child handler creates one in
 * end_element(), and its parent takes it in end_child_element(). The frame works the other way
 * round for its lists, giving its child list handlers pointers to its own containers before they
 * are filled. Configurations depend on document order, because a base is looked up among those
 * already inserted in the project.
 */
#include "renderer/modeling/project/projectfileelementhandlersoutput.h"

#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/display/display.h"

using namespace foundation;

namespace renderer {
namespace project_file {

//
// <display>.
//

void DisplayElementHandler::end_element()
{
    // The base handler completes its own work before m_name and m_params are used to create the
    // display.
    NamedParametrizedElementHandler::end_element();
    m_context.m_project.set_display(DisplayFactory::create(m_name.c_str(), m_params));
}

//
// <configuration> and <configurations>.
//

void ConfigurationElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedParametrizedElementHandler::start_element(attrs);
    // Stored as a name here and resolved in end_element(), once the configuration it belongs to
    // exists.
    m_base = get_value(attrs, "base");
}

void ConfigurationElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();
    m_configuration = ConfigurationFactory::create(m_name.c_str(), m_params);

    // An empty name means that there is no base to look up, and the configuration is kept as
    // created.
    if (m_base.empty())
        return;

    // Only the configurations known at this point can be the base.
    const Configuration* base = project().configurations().get_by_name(m_base.c_str());
    // With "final" defined first and "preview" naming it as base, "final" is already in the
    // project when "preview" ends, so the lookup succeeds. In the opposite order it returns null
    // and the error below is signalled. A configuration cannot find itself either, since it is
    // inserted after this method has returned.
    if (base != nullptr)
        m_configuration->set_base(base);
    else
    {
        signal_error(
            format_message(
                "while defining configuration \"%s\": the configuration \"%s\" does not exist.",
                m_configuration->get_path().c_str(), m_base.c_str()));
    }
}

void ConfigurationsElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (element == ElementConfiguration)
    {
        // The cast is unchecked: the element identifier tested above is what tells the handler's
        // type.
        ConfigurationElementHandler* child = static_cast<ConfigurationElementHandler*>(handler);
        insert_checked(m_context, child->get_line(), project().configurations(), child->take_configuration(), "a configuration");
    }
}

//
// <aov>.
//

void AOVElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedParametrizedElementHandler::start_element(attrs);
    // Must follow the base call, which would otherwise overwrite the name, and precede
    // enter_entity(), which is given it.
    m_name = m_model;
    enter_entity(m_label, m_name);
}

void AOVElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();

    const IAOVFactory* factory = project().get_factory_registrar<AOV>().lookup(m_model.c_str());
    if (factory == nullptr)
    {
        signal_error(
            "while defining aov: " +
            describe_invalid_model(m_model, m_label, get_model_names(project().get_factory_registrar<AOV>())));
        // No AOV is created on this path, so m_aov is not assigned and there is no entity for the
        // enclosing list.
        return;
    }

    m_aov = create_entity([&]() { return factory->create(m_params); });
}

//
// <frame> and <output>.
//

void FrameElementHandler::start_element(const xercesc::Attributes& attrs)
{
    NamedParametrizedElementHandler::start_element(attrs);
    // The handler starts with empty lists. This matters for m_stages in particular, since the swap
    // in end_element() leaves in it whatever the new frame's container held.
    m_aovs.clear();
    m_stages.clear();
}

void FrameElementHandler::start_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // The list has to be set before the child's own children end, because a list handler without
    // one drops its entities. The pointers refer to members of this handler, which must therefore
    // outlive the child's parsing.
    if (element == ElementAOVs)
        static_cast<AOVsElementHandler*>(handler)->set_list(&m_aovs);
    else if (element == ElementPostProcessingStages)
        static_cast<PostProcessingStagesElementHandler*>(handler)->set_list(&m_stages);
}

void FrameElementHandler::end_element()
{
    NamedParametrizedElementHandler::end_element();

    // The AOVs go in as a factory argument, so they must be complete by now; the stages are not an
    // argument and are swapped in once the frame exists.
    m_frame =
        FrameFactory::create(
            m_name.c_str(),
            m_params,
            m_aovs,
            project().search_paths(),
            project().get_factory_registrar<AOV>());

    m_frame->post_processing_stages().swap(m_stages);
}

void OutputElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    if (element == ElementFrame)
        m_context.m_project.set_frame(static_cast<FrameElementHandler*>(handler)->take_frame());
}

}   // namespace project_file
}   // namespace renderer
