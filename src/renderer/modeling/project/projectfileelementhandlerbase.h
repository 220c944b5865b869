#pragma once

#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/entity/modelnames.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilecontenthandler.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/sax2contenthandler.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <string>
#include <vector>

//
// What the element handlers of the project file reader share: the identifiers of the
// elements, the base of every handler, text and parameter reading, and the handlers of
// named and model-based entities. Included only by the reader's element handlers, which
// parse XML.
//

namespace renderer {
namespace project_file {

// Formats like printf.
std::string format_message(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The identifiers of the elements of the format.
enum ProjectElementID
{
    ElementAlpha,
    ElementAOV,
    ElementAOVs,
    ElementAssembly,
    ElementAssemblyInstance,
    ElementAssignMaterial,
    ElementBSDF,
    ElementBSSRDF,
    ElementCamera,
    ElementColor,
    ElementConfiguration,
    ElementConfigurations,
    ElementDisplay,
    ElementEDF,
    ElementEnvironment,
    ElementEnvironmentEDF,
    ElementEnvironmentShader,
    ElementFrame,
    ElementLight,
    ElementLookAt,
    ElementMaterial,
    ElementMatrix,
    ElementObject,
    ElementObjectInstance,
    ElementOSLCode,
    ElementOutput,
    ElementParameter,
    ElementParameters,
    ElementPostProcessingStage,
    ElementPostProcessingStages,
    ElementProject,
    ElementRotation,
    ElementScaling,
    ElementScene,
    ElementSearchPath,
    ElementSearchPaths,
    ElementShader,
    ElementShaderConnection,
    ElementShaderGroup,
    ElementSurfaceShader,
    ElementTexture,
    ElementTextureInstance,
    ElementTransform,
    ElementTranslation,
    ElementValues,
    ElementVolume
};

typedef foundation::IElementHandler<ProjectElementID> ElementHandlerType;

//
// Base of every handler: the parse context and the line where the element starts.
//

class HandlerBase
  : public foundation::ElementHandlerBase<ProjectElementID>
{
  public:
    explicit HandlerBase(ParseContext& context)
      : m_context(context)
      , m_line(context.m_line)
    {
    }

    ~HandlerBase() override
    {
        leave_entity();
    }

    std::size_t get_line() const
    {
        return m_line;
    }

  protected:
    ParseContext&       m_context;
    const std::size_t   m_line;

    const Project& project() const
    {
        return m_context.m_project;
    }

    void signal_error(const std::string& message)
    {
        m_context.signal_error(m_line, message);
    }

    void signal_element_error(const std::string& message)
    {
        m_context.signal_element_error(m_line, message);
    }

    // Names this element's entity in the messages of the elements inside it.
    void enter_entity(const char* kind, const std::string& name)
    {
        leave_entity();
        m_context.m_entities.push_back(format_message("%s \"%s\"", kind, name.c_str()));
        m_context.m_entity_names.push_back(name);
        m_entered = true;
    }

    void leave_entity()
    {
        if (m_entered)
        {
            m_context.m_entities.pop_back();
            m_context.m_entity_names.pop_back();
            m_entered = false;
        }
    }

  private:
    bool m_entered = false;
};

// Moves the entity into the container unless the container holds one of that name;
// the error names the entity as the kind, such as "an entity".
template <typename Container, typename EntityType>
void insert_checked(
    ParseContext&                               context,
    const std::size_t                           line,
    Container&                                  container,
    foundation::auto_release_ptr<EntityType>    entity,
    const char*                                 kind = "an entity")
{
    if (entity.get() == nullptr)
        return;

    // The entities of the container may have no parent yet: the path is made of the
    // names of the enclosing elements' entities.
    if (container.get_by_name(entity->get_name()) != nullptr)
    {
        std::string path;
        for (const std::string& name : context.m_entity_names)
            path += "/" + name;
        path += "/";
        path += entity->get_name();

        context.signal_error(
            line,
            format_message("%s with the path \"%s\" already exists; this second one is dropped.", kind, path.c_str()));
        return;
    }

    container.insert(entity);
}

//
// Text: the whole text of an element, however many pieces it came in.
//

class TextElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override
    {
        m_text.clear();
    }

    void characters(const XMLCh* chars, const std::size_t length) override
    {
        m_text.append(chars, length);
    }

  protected:
    std::string get_text() const
    {
        return foundation::transcode(m_text.c_str());
    }

  private:
    std::basic_string<XMLCh> m_text;
};

//
// <parameter>, <parameters> and the elements that take them.
//

class ParameterElementHandler
  : public TextElementHandler
{
  public:
    using TextElementHandler::TextElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    const std::string& get_name() const { return m_name; }
    const std::string& get_value_text() const { return m_value; }

  private:
    std::string m_name;
    std::string m_value;
};

class ParametrizedElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override
    {
        m_params.clear();
    }

    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;

    const ParamArray& get_parameters() const
    {
        return m_params;
    }

  protected:
    ParamArray m_params;
};

// "required parameter "<name>" missing.", naming a given parameter whose name is close,
// which is likely misspelt.
std::string describe_missing_parameter(const char* name, const ParamArray& params);

// The parameters an element gave, for the handlers that read them; none for the others.
inline const ParamArray& get_given_parameters(const ParametrizedElementHandler& handler)
{
    return handler.get_parameters();
}

inline const ParamArray& get_given_parameters(const HandlerBase& handler)
{
    static const ParamArray none;
    return none;
}

class ParametersElementHandler
  : public ParametrizedElementHandler
{
  public:
    using ParametrizedElementHandler::ParametrizedElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;

    const std::string& get_name() const { return m_name; }

  private:
    std::string m_name;
};

//
// Numbers.
//

// Converts each blank-separated token of the text; false at the first token that
// does not convert, after the earlier ones were appended.
template <typename Container>
bool parse_numbers(const std::string& text, Container& numbers)
{
    try
    {
        foundation::tokenize(text, foundation::Blanks, numbers);
        return true;
    }
    catch (const foundation::ExceptionStringConversionError&)
    {
        return false;
    }
}

//
// Named entities.
//

// Reads the name and the model of the element's entity, which names it in the
// messages of the elements inside it; the entity's own messages begin with
// "while defining <label> "<name>": ".
template <typename Base>
class NamedElementHandler
  : public Base
{
  public:
    NamedElementHandler(ParseContext& context, const char* label, const char* default_model = "")
      : Base(context)
      , m_label(label)
      , m_default_model(default_model)
    {
    }

    void start_element(const xercesc::Attributes& attrs) override
    {
        Base::start_element(attrs);
        m_name = Base::get_value(attrs, "name");
        m_model = Base::get_value(attrs, "model", m_default_model);
        Base::enter_entity(m_label, m_name);
    }

    void end_element() override
    {
        Base::leave_entity();
        Base::end_element();
    }

  protected:
    const char* const   m_label;
    const char* const   m_default_model;
    std::string         m_name;
    std::string         m_model;

    void signal_entity_error(const std::string& problem)
    {
        Base::signal_error(format_message("while defining %s \"%s\": %s", m_label, m_name.c_str(), problem.c_str()));
    }

    void signal_invalid_model(const std::vector<std::string>& models)
    {
        signal_entity_error(describe_invalid_model(m_model, m_label, models));
    }

    // What the factory call made, or nothing after naming what it missed.
    template <typename Create>
    auto create_entity(const Create& create) -> decltype(create())
    {
        try
        {
            return create();
        }
        catch (const foundation::ExceptionDictionaryKeyNotFound& e)
        {
            signal_entity_error(describe_missing_parameter(e.get_string(), get_given_parameters(*this)));
        }
        catch (const ExceptionUnknownEntity& e)
        {
            signal_entity_error(format_message("unknown entity \"%s\".", e.get_string()));
        }

        return decltype(create())();
    }
};

typedef NamedElementHandler<ParametrizedElementHandler> NamedParametrizedElementHandler;

// A model-based entity, made by the project's factory of its model.
template <typename EntityType, typename Base>
class EntityElementHandler
  : public NamedElementHandler<Base>
{
  public:
    using NamedElementHandler<Base>::NamedElementHandler;

    void start_element(const xercesc::Attributes& attrs) override
    {
        NamedElementHandler<Base>::start_element(attrs);
        m_entity.reset();
    }

    void end_element() override
    {
        NamedElementHandler<Base>::end_element();

        const auto* factory =
            this->project().template get_factory_registrar<EntityType>().lookup(this->m_model.c_str());

        if (factory == nullptr)
        {
            this->signal_invalid_model(
                get_model_names(this->project().template get_factory_registrar<EntityType>()));
            return;
        }

        m_entity = this->create_entity([&]() { return factory->create(this->m_name.c_str(), this->m_params); });
    }

    foundation::auto_release_ptr<EntityType> take_entity()
    {
        return foundation::auto_release_ptr<EntityType>(m_entity.release());
    }

  protected:
    foundation::auto_release_ptr<EntityType> m_entity;
};

template <typename EntityType>
using PlainEntityElementHandler = EntityElementHandler<EntityType, ParametrizedElementHandler>;

// Declares the handler of a model-based entity: its base with the entity's label.
#define LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(Handler, Base, Label)         \
    class Handler                                                               \
      : public Base                                                             \
    {                                                                           \
      public:                                                                   \
        explicit Handler(ParseContext& context)                                 \
          : Base(context, Label)                                                \
        {                                                                       \
        }                                                                       \
    }

}   // namespace project_file
}   // namespace renderer
