/*
 * Holds display, configuration, AOV, post-processing stage and frame data while their elements are
 * parsed. The frame handler owns the AOV and stage containers, and lends them to two list handlers
 * built on one template. Those move entities from their child handlers into the borrowed
 * containers, which the frame handler uses when it creates the frame. Finished entities are handed
 * upwards by take functions that transfer ownership and leave the handler empty.
 */
#pragma once

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/projectfileelementhandlerbase.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/utility/autoreleaseptr.h"

#include <string>

//
// The handlers of <output>, <frame>, <aovs>, <aov>, <post_processing_stages>,
// <post_processing_stage>, <display>, <configurations> and <configuration>.
//

namespace renderer {
namespace project_file {

class DisplayElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit DisplayElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "display")
    {
    }

    void end_element() override;
};

class ConfigurationElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit ConfigurationElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "configuration")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    // Transfers ownership, so it gives a configuration once per element; a further call returns an
    // empty pointer.
    foundation::auto_release_ptr<Configuration> take_configuration()
    {
        return foundation::auto_release_ptr<Configuration>(m_configuration.release());
    }

  private:
    // The base's name, not a pointer, because the lookup is made when the element ends.
    std::string                                 m_base;
    foundation::auto_release_ptr<Configuration> m_configuration;
};

class ConfigurationsElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
};

// Named by its model, since an AOV takes its name from its factory.
class AOVElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit AOVElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "aov")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    // Returns an empty pointer if the model was unknown, since end_element() then creates no AOV.
    foundation::auto_release_ptr<AOV> take_entity()
    {
        return foundation::auto_release_ptr<AOV>(m_aov.release());
    }

  private:
    foundation::auto_release_ptr<AOV> m_aov;
};

// This class serves as the ChildHandler of the stage list below, so it has to provide
// take_entity() and get_line().
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(PostProcessingStageElementHandler, PlainEntityElementHandler<PostProcessingStage>, "post-processing stage");

// A list that the enclosing frame hands over; without one, the entities are dropped.
template <typename Container, ProjectElementID ChildElement, typename ChildHandler>
class EntityListElementHandler
  : public HandlerBase
{
  public:
    // The text is not copied, so it must outlive the handler. The two derived classes pass string
    // literals, which last for the whole run.
    EntityListElementHandler(ParseContext& context, const char* kind)
      : HandlerBase(context)
      , m_kind(kind)
    {
    }

    // Call this before the first child element ends. The container is borrowed: the handler never
    // deletes it, and the caller must keep it alive while the children are parsed.
    void set_list(Container* list)
    {
        m_list = list;
    }

    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
    {
        // Other children are ignored. The test also protects the cast that follows, which is valid
        // for ChildElement alone.
        if (element != ChildElement)
            return;

        ChildHandler* child = static_cast<ChildHandler*>(handler);
        // Taken out of the child even when there is no list, so the entity is then released at the
        // end of this function instead of staying in the child handler.
        auto entity = child->take_entity();

        // The child's line is passed along so that a problem with the insertion can be reported
        // where the entity was defined.
        if (m_list != nullptr)
            insert_checked(m_context, child->get_line(), *m_list, entity, m_kind);
    }

  private:
    const char* const   m_kind;
    // Not owned, and null until set_list() is called.
    Container*          m_list = nullptr;
};

// The three template arguments must agree: the identifier has to belong to elements handled by the
// given handler, whose entities the container has to accept. A mismatched identifier would still
// compile and make the cast in end_child_element() wrong.
class AOVsElementHandler
  : public EntityListElementHandler<AOVContainer, ElementAOV, AOVElementHandler>
{
  public:
    explicit AOVsElementHandler(ParseContext& context)
      : EntityListElementHandler(context, "an aov")
    {
    }
};

class PostProcessingStagesElementHandler
  : public EntityListElementHandler<PostProcessingStageContainer, ElementPostProcessingStage, PostProcessingStageElementHandler>
{
  public:
    explicit PostProcessingStagesElementHandler(ParseContext& context)
      : EntityListElementHandler(context, "a post-processing stage")
    {
    }
};

class FrameElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit FrameElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "frame")
    {
    }

    // Empties both lists, so that they hold nothing but what this frame's own children add.
    void start_element(const xercesc::Attributes& attrs) override;
    void start_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    // To be called after end_element(), which creates the frame; ownership goes to the caller and
    // m_frame becomes null.
    foundation::auto_release_ptr<Frame> take_frame()
    {
        return foundation::auto_release_ptr<Frame>(m_frame.release());
    }

  private:
    // Both containers are filled through pointers handed to the child list handlers, so they must
    // stay at the same address while the children are parsed.
    AOVContainer                        m_aovs;
    PostProcessingStageContainer        m_stages;
    foundation::auto_release_ptr<Frame> m_frame;
};

class OutputElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    // Takes the frame from its handler as soon as <frame> ends and gives it to the project.
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
};

}   // namespace project_file
}   // namespace renderer
