#include "renderer/modeling/project/projectfilecontenthandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/modeling/volume/ivolumefactory.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/pluginstore.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/platform/snprintf.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/sax2contenthandler.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <xercesc/sax/Locator.hpp>

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

//
// ParseContext class implementation.
//

ParseContext::ParseContext(
    Project&            project,
    const int           options,
    EventCounters&      event_counters,
    const std::string&  filepath)
  : m_project(project)
  , m_options(options)
  , m_event_counters(event_counters)
  , m_filepath(filepath)
  , m_line(0)
{
}

void ParseContext::signal_error(const std::size_t line, const std::string& message)
{
    LOG_ERROR(
        global_logger(),
        "while reading %s, at line %s: %s",
        m_filepath.c_str(),
        pretty_uint(line).c_str(),
        message.c_str());

    m_event_counters.signal_error();
}

void ParseContext::signal_element_error(const std::size_t line, const std::string& message)
{
    if (m_entities.empty())
    {
        signal_error(line, message);
        return;
    }

    LOG_ERROR(
        global_logger(),
        "while reading %s, at line %s, in %s: %s",
        m_filepath.c_str(),
        pretty_uint(line).c_str(),
        m_entities.back().c_str(),
        message.c_str());

    m_event_counters.signal_error();
}

namespace
{
    std::string format_message(const char* format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    std::string format_message(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        char* text = nullptr;
        const int length = portable_vasprintf(&text, format, args);
        va_end(args);

        std::string result = length >= 0 && text != nullptr ? std::string(text, length) : std::string(format);
        std::free(text);
        return result;
    }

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

    typedef IElementHandler<ProjectElementID> ElementHandlerType;

    //
    // Base of every handler: the parse context and the line where the element starts.
    //

    class HandlerBase
      : public ElementHandlerBase<ProjectElementID>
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
            m_entered = true;
        }

        void leave_entity()
        {
            if (m_entered)
            {
                m_context.m_entities.pop_back();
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
        ParseContext&                       context,
        const std::size_t                   line,
        Container&                          container,
        auto_release_ptr<EntityType>        entity,
        const char*                         kind = "an entity")
    {
        if (entity.get() == nullptr)
            return;

        if (container.get_by_name(entity->get_name()) != nullptr)
        {
            context.signal_error(
                line,
                format_message("%s with the path \"%s\" already exists.", kind, entity->get_path().c_str()));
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
            return transcode(m_text.c_str());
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

        void start_element(const xercesc::Attributes& attrs) override
        {
            TextElementHandler::start_element(attrs);
            m_name = get_value(attrs, "name");
            m_value = get_value(attrs, "value");
        }

        void end_element() override
        {
            // The text is an alternative to the value attribute, kept as it stands.
            const std::string text = get_text();
            if (text.empty())
                return;

            if (!m_value.empty())
                signal_element_error("while defining <parameter> element: value specified multiple times.");
            else m_value = text;
        }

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

    class ParametersElementHandler
      : public ParametrizedElementHandler
    {
      public:
        using ParametrizedElementHandler::ParametrizedElementHandler;

        void start_element(const xercesc::Attributes& attrs) override
        {
            ParametrizedElementHandler::start_element(attrs);
            m_name = get_value(attrs, "name");
        }

        const std::string& get_name() const { return m_name; }

      private:
        std::string m_name;
    };

    void ParametrizedElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
    {
        switch (element)
        {
          case ElementParameter:
            {
                const ParameterElementHandler* child = static_cast<ParameterElementHandler*>(handler);
                m_params.insert_path(child->get_name().c_str(), child->get_value_text());
            }
            break;

          case ElementParameters:
            {
                // Not split at dots; replaces a set of the same name whole.
                const ParametersElementHandler* child = static_cast<ParametersElementHandler*>(handler);
                m_params.dictionaries().insert(child->get_name().c_str(), child->get_parameters());
            }
            break;

          default:
            break;
        }
    }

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
            tokenize(text, Blanks, numbers);
            return true;
        }
        catch (const ExceptionStringConversionError&)
        {
            return false;
        }
    }

    // <values> and <alpha>.
    class ValuesElementHandler
      : public TextElementHandler
    {
      public:
        using TextElementHandler::TextElementHandler;

        void start_element(const xercesc::Attributes& attrs) override
        {
            TextElementHandler::start_element(attrs);
            m_values.clear();
        }

        void end_element() override
        {
            if (!parse_numbers(get_text(), m_values))
            {
                signal_element_error("invalid vector format.");
                m_values.clear();
            }
        }

        const FloatArray& get_values() const { return m_values; }

      private:
        FloatArray m_values;
    };

    // One, or three, numbers of a vector attribute (more are not read); the zero vector
    // after an error.
    template <typename Handler>
    Vector3d get_vector3(Handler& handler, const xercesc::Attributes& attrs, const char* name, ParseContext& context)
    {
        double values[3];
        std::size_t count;

        try
        {
            count = tokenize(Handler::get_value(attrs, name), Blanks, values, 3);
        }
        catch (const ExceptionStringConversionError&)
        {
            count = 0;
        }

        if (count == 3)
            return Vector3d(values[0], values[1], values[2]);

        if (count == 1)
            return Vector3d(values[0]);

        context.signal_element_error(handler.get_line(), "invalid vector format.");
        return Vector3d(0.0);
    }

    // A scalar attribute; 0 after an error.
    template <typename T, typename Handler>
    T get_scalar(Handler& handler, const xercesc::Attributes& attrs, const char* name, const char* default_value, ParseContext& context)
    {
        const std::string text = Handler::get_value(attrs, name, default_value);

        try
        {
            return from_string<T>(text);
        }
        catch (const ExceptionStringConversionError&)
        {
            context.signal_element_error(
                handler.get_line(),
                format_message("expected scalar value, got \"%s\".", text.c_str()));
            return T(0.0);
        }
    }

    //
    // Transforms.
    //

    // The matrix of one elementary transform, computed when its element starts.
    class MatrixHandlerBase
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        const Matrix4d& get_matrix() const { return m_matrix; }

      protected:
        Matrix4d m_matrix = Matrix4d::make_identity();
    };

    // <translation> and <scaling>: the matrix made from their "value" vector.
    template <Matrix4d (*MakeMatrix)(const Vector3d&)>
    class VectorTransformElementHandler
      : public MatrixHandlerBase
    {
      public:
        using MatrixHandlerBase::MatrixHandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_matrix = MakeMatrix(get_vector3(*this, attrs, "value", m_context));
        }
    };

    typedef VectorTransformElementHandler<&Matrix4d::make_translation> TranslationElementHandler;
    typedef VectorTransformElementHandler<&Matrix4d::make_scaling> ScalingElementHandler;

    class RotationElementHandler
      : public MatrixHandlerBase
    {
      public:
        using MatrixHandlerBase::MatrixHandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_matrix = Matrix4d::make_identity();

            const Vector3d axis = get_vector3(*this, attrs, "axis", m_context);
            const double angle = get_scalar<double>(*this, attrs, "angle", "", m_context);

            const double length = norm(axis);
            if (!(length > 0.0))
            {
                signal_element_error("while defining <rotation> element: the rotation axis cannot be null.");
                return;
            }

            // Counter-clockwise about the axis for a positive angle (degrees).
            m_matrix = Matrix4d::make_rotation(axis / length, deg_to_rad(angle));
        }
    };

    class LookAtElementHandler
      : public MatrixHandlerBase
    {
      public:
        using MatrixHandlerBase::MatrixHandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_matrix = Matrix4d::make_identity();

            const Vector3d origin = get_vector3(*this, attrs, "origin", m_context);
            const Vector3d target = get_vector3(*this, attrs, "target", m_context);
            const Vector3d up = get_vector3(*this, attrs, "up", m_context);

            const Vector3d d = origin - target;

            if (!(norm(d) > 0.0) || !(norm(up) > 0.0) || !(norm(cross(up, d)) > 0.0))
            {
                signal_element_error(
                    format_message(
                        "while defining <look_at> element: the vectors\n"
                        "  origin  (%f, %f, %f)\n"
                        "  target  (%f, %f, %f)\n"
                        "  up      (%f, %f, %f)\n"
                        "form a singular transformation matrix.",
                        origin.x, origin.y, origin.z,
                        target.x, target.y, target.z,
                        up.x, up.y, up.z));
                return;
            }

            m_matrix = Matrix4d::make_lookat(origin, target, up);
        }
    };

    class MatrixElementHandler
      : public TextElementHandler
    {
      public:
        using TextElementHandler::TextElementHandler;

        void start_element(const xercesc::Attributes& attrs) override
        {
            TextElementHandler::start_element(attrs);
            m_matrix = Matrix4d::make_identity();
        }

        void end_element() override
        {
            std::vector<double> values;
            if (!parse_numbers(get_text(), values))
            {
                signal_element_error("invalid vector format.");
                values.clear();
            }

            if (values.size() == 16)
                m_matrix = Matrix4d::from_array(values.data());
            else
            {
                signal_element_error(
                    format_message(
                        "while defining <matrix> element: expected 16 scalar coefficients, got %zu.",
                        values.size()));
            }
        }

        const Matrix4d& get_matrix() const { return m_matrix; }

      private:
        Matrix4d m_matrix;
    };

    class TransformElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_time = get_scalar<float>(*this, attrs, "time", "0.0", m_context);
            m_matrix = Matrix4d::make_identity();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            // Each child multiplies on the left: the first child acts first on a point.
            switch (element)
            {
              case ElementLookAt:
              case ElementRotation:
              case ElementScaling:
              case ElementTranslation:
                m_matrix = static_cast<MatrixHandlerBase*>(handler)->get_matrix() * m_matrix;
                break;

              case ElementMatrix:
                m_matrix = static_cast<MatrixElementHandler*>(handler)->get_matrix() * m_matrix;
                break;

              default:
                break;
            }
        }

        void end_element() override
        {
            try
            {
                m_transform = Transformd(m_matrix);
            }
            catch (const ExceptionSingularMatrix&)
            {
                signal_element_error("while defining <transform> element: the transformation matrix is singular.");
                m_transform = Transformd::make_identity();
            }
        }

        float get_time() const { return m_time; }
        const Transformd& get_transform() const { return m_transform; }

      private:
        float       m_time = 0.0f;
        Matrix4d    m_matrix;
        Transformd  m_transform = Transformd::make_identity();
    };

    typedef std::map<float, Transformd> TransformMap;

    // Identical keys become one key at time 0; no key becomes the identity at time 0.
    void normalize_transforms(TransformMap& transforms)
    {
        if (transforms.empty())
        {
            transforms.emplace(0.0f, Transformd::make_identity());
            return;
        }

        if (transforms.size() == 1)
            return;

        for (auto i = transforms.begin(), next = std::next(i); next != transforms.end(); ++i, ++next)
        {
            if (i->second.get_local_to_parent() != next->second.get_local_to_parent())
                return;
        }

        const Transformd transform = transforms.begin()->second;
        transforms.clear();
        transforms.emplace(0.0f, transform);
    }

    void set_transform_sequence(const TransformMap& transforms, TransformSequence& sequence)
    {
        sequence.clear();
        for (const auto& key : transforms)
            sequence.set_transform(key.first, key.second);
    }

    // Adds the keyed transforms of the <transform> children to a parametrized handler.
    template <typename Base>
    class TransformSequenceElementHandler
      : public Base
    {
      public:
        using Base::Base;

        void start_element(const xercesc::Attributes& attrs) override
        {
            Base::start_element(attrs);
            m_transforms.clear();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementTransform)
            {
                // A later key of the same time replaces the earlier one.
                const TransformElementHandler* child = static_cast<TransformElementHandler*>(handler);
                m_transforms[child->get_time()] = child->get_transform();
            }
            else Base::end_child_element(element, handler);
        }

        void end_element() override
        {
            Base::end_element();
            normalize_transforms(m_transforms);
        }

      protected:
        TransformMap m_transforms;

        const Transformd& get_earliest_transform() const
        {
            return m_transforms.begin()->second;
        }
    };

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

        void signal_invalid_model()
        {
            signal_entity_error(format_message("invalid model \"%s\".", m_model.c_str()));
        }

        // What the factory call made, or nothing after naming what it missed.
        template <typename Create>
        auto create_entity(const Create& create) -> decltype(create())
        {
            try
            {
                return create();
            }
            catch (const ExceptionDictionaryKeyNotFound& e)
            {
                signal_entity_error(format_message("required parameter \"%s\" missing.", e.get_string()));
            }
            catch (const ExceptionUnknownEntity& e)
            {
                signal_entity_error(format_message("unknown entity \"%s\".", e.get_string()));
            }

            return decltype(create())();
        }
    };

    typedef NamedElementHandler<ParametrizedElementHandler> NamedParametrizedElementHandler;
    typedef NamedElementHandler<TransformSequenceElementHandler<ParametrizedElementHandler>> NamedPlacedElementHandler;

    // The transforms of the entities placed by a sequence or by their earliest transform.
    void place(Camera& camera, const TransformMap& transforms)
    {
        set_transform_sequence(transforms, camera.get_transform_sequence());
    }

    void place(EnvironmentEDF& environment_edf, const TransformMap& transforms)
    {
        set_transform_sequence(transforms, environment_edf.get_transform_sequence());
    }

    void place(Light& light, const TransformMap& transforms)
    {
        light.set_transform(transforms.begin()->second);
    }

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
                this->signal_invalid_model();
                return;
            }

            m_entity = this->create_entity([&]() { return factory->create(this->m_name.c_str(), this->m_params); });
        }

        auto_release_ptr<EntityType> take_entity()
        {
            return auto_release_ptr<EntityType>(m_entity.release());
        }

      protected:
        auto_release_ptr<EntityType> m_entity;
    };

    // A model-based entity placed by its <transform> children.
    template <typename EntityType>
    class PlacedEntityElementHandler
      : public EntityElementHandler<EntityType, TransformSequenceElementHandler<ParametrizedElementHandler>>
    {
      public:
        typedef EntityElementHandler<EntityType, TransformSequenceElementHandler<ParametrizedElementHandler>> Base;

        using Base::Base;

        void end_element() override
        {
            Base::end_element();

            if (this->m_entity.get() != nullptr)
                place(*this->m_entity, this->m_transforms);
        }
    };

    template <typename EntityType>
    using PlainEntityElementHandler = EntityElementHandler<EntityType, ParametrizedElementHandler>;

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

    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(BSDFElementHandler, PlainEntityElementHandler<BSDF>, "bsdf");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(BSSRDFElementHandler, PlainEntityElementHandler<BSSRDF>, "bssrdf");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(CameraElementHandler, PlacedEntityElementHandler<Camera>, "camera");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EDFElementHandler, PlainEntityElementHandler<EDF>, "edf");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EnvironmentEDFElementHandler, PlacedEntityElementHandler<EnvironmentEDF>, "environment edf");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EnvironmentShaderElementHandler, PlainEntityElementHandler<EnvironmentShader>, "environment shader");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(LightElementHandler, PlacedEntityElementHandler<Light>, "light");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(MaterialElementHandler, PlainEntityElementHandler<Material>, "material");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(PostProcessingStageElementHandler, PlainEntityElementHandler<PostProcessingStage>, "post-processing stage");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(SurfaceShaderElementHandler, PlainEntityElementHandler<SurfaceShader>, "surface shader");
    LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(VolumeElementHandler, PlainEntityElementHandler<Volume>, "volume");

#undef LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER

    //
    // <project>, <search_paths>, <display>, <configurations>.
    //

    class SearchPathElementHandler
      : public TextElementHandler
    {
      public:
        using TextElementHandler::TextElementHandler;

        std::string get_path() const
        {
            return trim_both(get_text(), Blanks);
        }
    };

    class SearchPathsElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element != ElementSearchPath || (m_context.m_options & ProjectFileReader::OmitSearchPaths) != 0)
                return;

            const std::string path = static_cast<SearchPathElementHandler*>(handler)->get_path();
            if (!path.empty())
                project().search_paths().push_back_explicit_path(path.c_str());
        }
    };

    class DisplayElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit DisplayElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "display")
        {
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();
            m_context.m_project.set_display(DisplayFactory::create(m_name.c_str(), m_params));
        }
    };

    class ConfigurationElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit ConfigurationElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "configuration")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedParametrizedElementHandler::start_element(attrs);
            m_base = get_value(attrs, "base");
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();
            m_configuration = ConfigurationFactory::create(m_name.c_str(), m_params);

            if (m_base.empty())
                return;

            // Only the configurations known at this point can be the base.
            const Configuration* base = project().configurations().get_by_name(m_base.c_str());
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

        auto_release_ptr<Configuration> take_configuration()
        {
            return auto_release_ptr<Configuration>(m_configuration.release());
        }

      private:
        std::string                         m_base;
        auto_release_ptr<Configuration>     m_configuration;
    };

    class ConfigurationsElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementConfiguration)
                project().configurations().insert(static_cast<ConfigurationElementHandler*>(handler)->take_configuration());
        }
    };

    //
    // <output>, <frame>, <aovs>, <post_processing_stages>.
    //

    // Named by its model, since an AOV takes its name from its factory.
    class AOVElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit AOVElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "aov")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedParametrizedElementHandler::start_element(attrs);
            m_name = m_model;
            enter_entity(m_label, m_name);
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            const IAOVFactory* factory = project().get_factory_registrar<AOV>().lookup(m_model.c_str());
            if (factory == nullptr)
            {
                signal_error(format_message("while defining aov: invalid model \"%s\".", m_model.c_str()));
                return;
            }

            m_aov = create_entity([&]() { return factory->create(m_params); });
        }

        auto_release_ptr<AOV> take_entity()
        {
            return auto_release_ptr<AOV>(m_aov.release());
        }

      private:
        auto_release_ptr<AOV> m_aov;
    };

    // A list that the enclosing frame hands over; without one, the entities are dropped.
    template <typename Container, ProjectElementID ChildElement, typename ChildHandler>
    class EntityListElementHandler
      : public HandlerBase
    {
      public:
        EntityListElementHandler(ParseContext& context, const char* kind)
          : HandlerBase(context)
          , m_kind(kind)
        {
        }

        void set_list(Container* list)
        {
            m_list = list;
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element != ChildElement)
                return;

            ChildHandler* child = static_cast<ChildHandler*>(handler);
            auto entity = child->take_entity();

            if (m_list != nullptr)
                insert_checked(m_context, child->get_line(), *m_list, entity, m_kind);
        }

      private:
        const char* const   m_kind;
        Container*          m_list = nullptr;
    };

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

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedParametrizedElementHandler::start_element(attrs);
            m_aovs.clear();
            m_stages.clear();
        }

        void start_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementAOVs)
                static_cast<AOVsElementHandler*>(handler)->set_list(&m_aovs);
            else if (element == ElementPostProcessingStages)
                static_cast<PostProcessingStagesElementHandler*>(handler)->set_list(&m_stages);
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            m_frame =
                FrameFactory::create(
                    m_name.c_str(),
                    m_params,
                    m_aovs,
                    project().search_paths(),
                    project().get_factory_registrar<AOV>());

            m_frame->post_processing_stages().swap(m_stages);
        }

        auto_release_ptr<Frame> take_frame()
        {
            return auto_release_ptr<Frame>(m_frame.release());
        }

      private:
        AOVContainer                    m_aovs;
        PostProcessingStageContainer    m_stages;
        auto_release_ptr<Frame>         m_frame;
    };

    class OutputElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementFrame)
                m_context.m_project.set_frame(static_cast<FrameElementHandler*>(handler)->take_frame());
        }
    };

    //
    // Colours, textures, texture instances, shader groups.
    //

    class ColorElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit ColorElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "color")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedParametrizedElementHandler::start_element(attrs);
            m_values.clear();
            m_alpha.clear();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementValues)
                m_values = static_cast<ValuesElementHandler*>(handler)->get_values();
            else if (element == ElementAlpha)
                m_alpha = static_cast<ValuesElementHandler*>(handler)->get_values();
            else NamedParametrizedElementHandler::end_child_element(element, handler);
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            m_color = create_entity([&]()
            {
                return m_alpha.empty()
                    ? ColorEntityFactory::create(m_name.c_str(), m_params, m_values)
                    : ColorEntityFactory::create(m_name.c_str(), m_params, m_values, m_alpha);
            });
        }

        auto_release_ptr<ColorEntity> take_entity()
        {
            return auto_release_ptr<ColorEntity>(m_color.release());
        }

      private:
        FloatArray                      m_values;
        FloatArray                      m_alpha;
        auto_release_ptr<ColorEntity>   m_color;
    };

    class TextureElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit TextureElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "texture")
        {
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            // The project's registrar: the built-in models and those of its plug-ins.
            const ITextureFactory* factory = project().get_factory_registrar<Texture>().lookup(m_model.c_str());
            if (factory == nullptr)
            {
                signal_invalid_model();
                return;
            }

            m_texture = create_entity([&]() { return factory->create(m_name.c_str(), m_params, project().search_paths()); });
        }

        auto_release_ptr<Texture> take_entity()
        {
            return auto_release_ptr<Texture>(m_texture.release());
        }

      private:
        auto_release_ptr<Texture> m_texture;
    };

    class TextureInstanceElementHandler
      : public NamedPlacedElementHandler
    {
      public:
        explicit TextureInstanceElementHandler(ParseContext& context)
          : NamedPlacedElementHandler(context, "texture instance")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedPlacedElementHandler::start_element(attrs);
            m_texture = get_value(attrs, "texture");
        }

        void end_element() override
        {
            NamedPlacedElementHandler::end_element();

            m_instance = create_entity([&]()
            {
                return TextureInstanceFactory::create(
                    m_name.c_str(),
                    m_params,
                    m_texture.c_str(),
                    Transformf(get_earliest_transform()));
            });
        }

        auto_release_ptr<TextureInstance> take_entity()
        {
            return auto_release_ptr<TextureInstance>(m_instance.release());
        }

      private:
        std::string                         m_texture;
        auto_release_ptr<TextureInstance>   m_instance;
    };

    class OSLCodeElementHandler
      : public TextElementHandler
    {
      public:
        using TextElementHandler::TextElementHandler;

        std::string get_code() const
        {
            return trim_both(get_text(), Blanks);
        }
    };

    class ShaderElementHandler
      : public ParametrizedElementHandler
    {
      public:
        using ParametrizedElementHandler::ParametrizedElementHandler;

        void start_element(const xercesc::Attributes& attrs) override
        {
            ParametrizedElementHandler::start_element(attrs);
            m_type = get_value(attrs, "type");
            m_name = get_value(attrs, "name");
            m_layer = get_value(attrs, "layer");
            m_code.clear();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementOSLCode)
                m_code = static_cast<OSLCodeElementHandler*>(handler)->get_code();
            else ParametrizedElementHandler::end_child_element(element, handler);
        }

        void add_to(ShaderGroup& group) const
        {
            if (m_code.empty())
                group.add_shader(m_type.c_str(), m_name.c_str(), m_layer.c_str(), m_params);
            else group.add_source_shader(m_type.c_str(), m_name.c_str(), m_layer.c_str(), m_code.c_str(), m_params);
        }

      private:
        std::string m_type;
        std::string m_name;
        std::string m_layer;
        std::string m_code;
    };

    class ShaderConnectionElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_src_layer = get_value(attrs, "src_layer");
            m_src_param = get_value(attrs, "src_param");
            m_dst_layer = get_value(attrs, "dst_layer");
            m_dst_param = get_value(attrs, "dst_param");
        }

        void add_to(ShaderGroup& group) const
        {
            group.add_connection(m_src_layer.c_str(), m_src_param.c_str(), m_dst_layer.c_str(), m_dst_param.c_str());
        }

      private:
        std::string m_src_layer;
        std::string m_src_param;
        std::string m_dst_layer;
        std::string m_dst_param;
    };

    // The group exists from the start of its element on; its layers join it in order.
    class ShaderGroupElementHandler
      : public NamedElementHandler<HandlerBase>
    {
      public:
        explicit ShaderGroupElementHandler(ParseContext& context)
          : NamedElementHandler<HandlerBase>(context, "shader group")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedElementHandler<HandlerBase>::start_element(attrs);
            m_group = ShaderGroupFactory::create(m_name.c_str());
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementShader)
                static_cast<ShaderElementHandler*>(handler)->add_to(*m_group);
            else if (element == ElementShaderConnection)
                static_cast<ShaderConnectionElementHandler*>(handler)->add_to(*m_group);
        }

        auto_release_ptr<ShaderGroup> take_entity()
        {
            return auto_release_ptr<ShaderGroup>(m_group.release());
        }

      private:
        auto_release_ptr<ShaderGroup> m_group;
    };

    //
    // Objects and their instances.
    //

    class ObjectElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit ObjectElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "object")
        {
        }

        ~ObjectElementHandler() override
        {
            release_objects();
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            const IObjectFactory* factory = project().get_factory_registrar<Object>().lookup(m_model.c_str());
            if (factory == nullptr)
            {
                signal_invalid_model();
                return;
            }

            const bool omit_loading_assets = (m_context.m_options & ProjectFileReader::OmitReadingMeshFiles) != 0;

            try
            {
                // The factory has logged why it failed; this names the place in the project file.
                if (!factory->create(m_name.c_str(), m_params, project().search_paths(), omit_loading_assets, m_objects))
                    signal_entity_error("the object could not be created.");
            }
            catch (const ExceptionDictionaryKeyNotFound& e)
            {
                release_objects();
                signal_entity_error(format_message("required parameter \"%s\" missing.", e.get_string()));
            }
            catch (const ExceptionUnknownEntity& e)
            {
                release_objects();
                signal_entity_error(format_message("unknown entity \"%s\".", e.get_string()));
            }
            catch (const Exception& e)
            {
                release_objects();
                signal_entity_error(e.what());
            }
        }

        // Moves every object into the container, checking each name.
        void insert_into(ObjectContainer& container)
        {
            for (std::size_t i = 0; i < m_objects.size(); ++i)
            {
                auto_release_ptr<Object> object(m_objects[i]);
                m_objects[i] = nullptr;
                insert_checked(m_context, m_line, container, object);
            }

            m_objects.clear();
        }

      private:
        ObjectArray m_objects;

        void release_objects()
        {
            for (std::size_t i = 0; i < m_objects.size(); ++i)
            {
                if (m_objects[i] != nullptr)
                    m_objects[i]->release();
            }

            m_objects.clear();
        }
    };

    class AssignMaterialElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            m_slot = get_value(attrs, "slot");
            m_side = get_value(attrs, "side", "front");
            m_material = get_value(attrs, "material");

            if (m_side != "front" && m_side != "back" && m_side != "both")
            {
                signal_element_error(
                    format_message(
                        "while assigning material: side must be \"front\", \"back\" or \"both\", got \"%s\".",
                        m_side.c_str()));
                m_side = "front";
            }
        }

        void assign(StringDictionary& front, StringDictionary& back) const
        {
            if (m_side != "back")
                front.insert(m_slot.c_str(), m_material.c_str());

            if (m_side != "front")
                back.insert(m_slot.c_str(), m_material.c_str());
        }

      private:
        std::string m_slot;
        std::string m_side;
        std::string m_material;
    };

    class ObjectInstanceElementHandler
      : public NamedPlacedElementHandler
    {
      public:
        explicit ObjectInstanceElementHandler(ParseContext& context)
          : NamedPlacedElementHandler(context, "object instance")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedPlacedElementHandler::start_element(attrs);
            m_object = get_value(attrs, "object");
            m_front_materials.clear();
            m_back_materials.clear();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementAssignMaterial)
                static_cast<AssignMaterialElementHandler*>(handler)->assign(m_front_materials, m_back_materials);
            else NamedPlacedElementHandler::end_child_element(element, handler);
        }

        void end_element() override
        {
            NamedPlacedElementHandler::end_element();

            m_instance =
                ObjectInstanceFactory::create(
                    m_name.c_str(),
                    m_params,
                    m_object.c_str(),
                    get_earliest_transform(),
                    m_front_materials,
                    m_back_materials);
        }

        auto_release_ptr<ObjectInstance> take_entity()
        {
            return auto_release_ptr<ObjectInstance>(m_instance.release());
        }

      private:
        std::string                         m_object;
        StringDictionary                    m_front_materials;
        StringDictionary                    m_back_materials;
        auto_release_ptr<ObjectInstance>    m_instance;
    };

    class AssemblyInstanceElementHandler
      : public NamedPlacedElementHandler
    {
      public:
        explicit AssemblyInstanceElementHandler(ParseContext& context)
          : NamedPlacedElementHandler(context, "assembly instance")
        {
        }

        void start_element(const xercesc::Attributes& attrs) override
        {
            NamedPlacedElementHandler::start_element(attrs);
            m_assembly = get_value(attrs, "assembly");
        }

        void end_element() override
        {
            NamedPlacedElementHandler::end_element();

            m_instance = AssemblyInstanceFactory::create(m_name.c_str(), m_params, m_assembly.c_str());
            set_transform_sequence(m_transforms, m_instance->transform_sequence());
        }

        auto_release_ptr<AssemblyInstance> take_entity()
        {
            return auto_release_ptr<AssemblyInstance>(m_instance.release());
        }

      private:
        std::string                         m_assembly;
        auto_release_ptr<AssemblyInstance>  m_instance;
    };

    //
    // <scene> and <assembly>.
    //

    // Checked insertion of the entities that scenes and assemblies both hold.
    class BaseGroupElementHandler
      : public ParametrizedElementHandler
    {
      public:
        using ParametrizedElementHandler::ParametrizedElementHandler;

      protected:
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

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;

        void end_element() override
        {
            NamedElementHandler<BaseGroupElementHandler>::end_element();

            const IAssemblyFactory* factory = project().get_factory_registrar<Assembly>().lookup(m_model.c_str());
            if (factory == nullptr)
            {
                signal_invalid_model();
                return;
            }

            m_assembly = factory->create(m_name.c_str(), m_params);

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

        auto_release_ptr<Assembly> take_entity()
        {
            return auto_release_ptr<Assembly>(m_assembly.release());
        }

        // What insert_base_group_child() fills.
        AssemblyContainer& assemblies() { return m_assemblies; }
        AssemblyInstanceContainer& assembly_instances() { return m_assembly_instances; }
        ColorContainer& colors() { return m_colors; }
        ShaderGroupContainer& shader_groups() { return m_shader_groups; }
        TextureContainer& textures() { return m_textures; }
        TextureInstanceContainer& texture_instances() { return m_texture_instances; }

      private:
        AssemblyContainer           m_assemblies;
        AssemblyInstanceContainer   m_assembly_instances;
        BSDFContainer               m_bsdfs;
        BSSRDFContainer             m_bssrdfs;
        ColorContainer              m_colors;
        EDFContainer                m_edfs;
        LightContainer              m_lights;
        MaterialContainer           m_materials;
        ObjectContainer             m_objects;
        ObjectInstanceContainer     m_object_instances;
        VolumeContainer             m_volumes;
        ShaderGroupContainer        m_shader_groups;
        SurfaceShaderContainer      m_surface_shaders;
        TextureContainer            m_textures;
        TextureInstanceContainer    m_texture_instances;
        auto_release_ptr<Assembly>  m_assembly;
    };

    template <typename Group>
    bool BaseGroupElementHandler::insert_base_group_child(
        const ProjectElementID  element,
        ElementHandlerType*     handler,
        Group&                  group)
    {
        switch (element)
        {
          case ElementAssembly:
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

    void AssemblyElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
    {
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
            BaseGroupElementHandler::end_child_element(element, handler);
            break;
        }
    }

    class EnvironmentElementHandler
      : public NamedParametrizedElementHandler
    {
      public:
        explicit EnvironmentElementHandler(ParseContext& context)
          : NamedParametrizedElementHandler(context, "environment")
        {
        }

        void end_element() override
        {
            NamedParametrizedElementHandler::end_element();

            if (m_model == EnvironmentFactory::get_model())
                m_environment = EnvironmentFactory::create(m_name.c_str(), m_params);
            else signal_invalid_model();
        }

        auto_release_ptr<Environment> take_entity()
        {
            return auto_release_ptr<Environment>(m_environment.release());
        }

      private:
        auto_release_ptr<Environment> m_environment;
    };

    class SceneElementHandler
      : public BaseGroupElementHandler
    {
      public:
        using BaseGroupElementHandler::BaseGroupElementHandler;

        void start_element(const xercesc::Attributes& attrs) override
        {
            BaseGroupElementHandler::start_element(attrs);

            // Plug-in models must be known before the scene's entities are defined.
            project().get_plugin_store().load_all_plugins_from_paths(project().search_paths());

            m_scene = SceneFactory::create();
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (insert_base_group_child(element, handler, *m_scene))
                return;

            switch (element)
            {
              case ElementCamera:
                {
                    // Cameras of the same name are all kept.
                    auto_release_ptr<Camera> camera = static_cast<CameraElementHandler*>(handler)->take_entity();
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

        void end_element() override
        {
            m_scene->get_parameters() = m_params;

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

        auto_release_ptr<Scene> take_scene()
        {
            return auto_release_ptr<Scene>(m_scene.release());
        }

      private:
        auto_release_ptr<Scene> m_scene;
    };

    class ProjectElementHandler
      : public HandlerBase
    {
      public:
        using HandlerBase::HandlerBase;

        void start_element(const xercesc::Attributes& attrs) override
        {
            const std::string text = get_value(attrs, "format_revision", "2");

            std::size_t format_revision;
            try
            {
                format_revision = from_string<std::size_t>(text);
            }
            catch (const ExceptionStringConversionError&)
            {
                // Only a file read without the schema can get here.
                signal_error(format_message("while defining <project> element: invalid format revision \"%s\".", text.c_str()));
                return;
            }

            if (format_revision > Project::CurrentFormatRevision)
            {
                LOG_WARNING(
                    global_logger(),
                    "this project was created with a newer version of lanterrow; "
                    "it may fail to load or render properly with this version.");
                m_context.m_event_counters.signal_warning();
            }

            m_context.m_project.set_format_revision(format_revision);
        }

        void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
        {
            if (element == ElementScene)
                m_context.m_project.set_scene(static_cast<SceneElementHandler*>(handler)->take_scene());
        }
    };

    //
    // The content handler.
    //

    class ContentHandler
      : public SAX2ContentHandler<ProjectElementID>
    {
      public:
        explicit ContentHandler(ParseContext& context)
          : m_context(context)
        {
            register_handler<ValuesElementHandler>("alpha", ElementAlpha);
            register_handler<AOVElementHandler>("aov", ElementAOV);
            register_handler<AOVsElementHandler>("aovs", ElementAOVs);
            register_handler<AssemblyElementHandler>("assembly", ElementAssembly);
            register_handler<AssemblyInstanceElementHandler>("assembly_instance", ElementAssemblyInstance);
            register_handler<AssignMaterialElementHandler>("assign_material", ElementAssignMaterial);
            register_handler<BSDFElementHandler>("bsdf", ElementBSDF);
            register_handler<BSSRDFElementHandler>("bssrdf", ElementBSSRDF);
            register_handler<CameraElementHandler>("camera", ElementCamera);
            register_handler<ColorElementHandler>("color", ElementColor);
            register_handler<ConfigurationElementHandler>("configuration", ElementConfiguration);
            register_handler<ConfigurationsElementHandler>("configurations", ElementConfigurations);
            register_handler<DisplayElementHandler>("display", ElementDisplay);
            register_handler<EDFElementHandler>("edf", ElementEDF);
            register_handler<EnvironmentElementHandler>("environment", ElementEnvironment);
            register_handler<EnvironmentEDFElementHandler>("environment_edf", ElementEnvironmentEDF);
            register_handler<EnvironmentShaderElementHandler>("environment_shader", ElementEnvironmentShader);
            register_handler<FrameElementHandler>("frame", ElementFrame);
            register_handler<LightElementHandler>("light", ElementLight);
            register_handler<LookAtElementHandler>("look_at", ElementLookAt);
            register_handler<MaterialElementHandler>("material", ElementMaterial);
            register_handler<MatrixElementHandler>("matrix", ElementMatrix);
            register_handler<ObjectElementHandler>("object", ElementObject);
            register_handler<ObjectInstanceElementHandler>("object_instance", ElementObjectInstance);
            register_handler<OSLCodeElementHandler>("osl_code", ElementOSLCode);
            register_handler<OutputElementHandler>("output", ElementOutput);
            register_handler<ParameterElementHandler>("parameter", ElementParameter);
            register_handler<ParametersElementHandler>("parameters", ElementParameters);
            register_handler<PostProcessingStageElementHandler>("post_processing_stage", ElementPostProcessingStage);
            register_handler<PostProcessingStagesElementHandler>("post_processing_stages", ElementPostProcessingStages);
            register_handler<ProjectElementHandler>("project", ElementProject);
            register_handler<RotationElementHandler>("rotation", ElementRotation);
            register_handler<ScalingElementHandler>("scaling", ElementScaling);
            register_handler<SceneElementHandler>("scene", ElementScene);
            register_handler<SearchPathElementHandler>("search_path", ElementSearchPath);
            register_handler<SearchPathsElementHandler>("search_paths", ElementSearchPaths);
            register_handler<ShaderElementHandler>("shader", ElementShader);
            register_handler<ShaderConnectionElementHandler>("connect_shaders", ElementShaderConnection);
            register_handler<ShaderGroupElementHandler>("shader_group", ElementShaderGroup);
            register_handler<SurfaceShaderElementHandler>("surface_shader", ElementSurfaceShader);
            register_handler<TextureElementHandler>("texture", ElementTexture);
            register_handler<TextureInstanceElementHandler>("texture_instance", ElementTextureInstance);
            register_handler<TransformElementHandler>("transform", ElementTransform);
            register_handler<TranslationElementHandler>("translation", ElementTranslation);
            register_handler<ValuesElementHandler>("values", ElementValues);
            register_handler<VolumeElementHandler>("volume", ElementVolume);
        }

        void setDocumentLocator(const xercesc::Locator* const locator) override
        {
            m_locator = locator;
        }

        void startElement(
            const XMLCh* const          uri,
            const XMLCh* const          localname,
            const XMLCh* const          qname,
            const xercesc::Attributes&  attrs) override
        {
            update_line();
            SAX2ContentHandler<ProjectElementID>::startElement(uri, localname, qname, attrs);
        }

        void endElement(
            const XMLCh* const          uri,
            const XMLCh* const          localname,
            const XMLCh* const          qname) override
        {
            update_line();
            SAX2ContentHandler<ProjectElementID>::endElement(uri, localname, qname);
        }

      private:
        template <typename Handler>
        class GenericElementHandlerFactory
          : public IElementHandlerFactory<ProjectElementID>
        {
          public:
            explicit GenericElementHandlerFactory(ParseContext& context)
              : m_context(context)
            {
            }

            std::unique_ptr<ElementHandlerType> create() override
            {
                return std::unique_ptr<ElementHandlerType>(new Handler(m_context));
            }

          private:
            ParseContext& m_context;
        };

        ParseContext&               m_context;
        const xercesc::Locator*     m_locator = nullptr;

        template <typename Handler>
        void register_handler(const char* name, const ProjectElementID element)
        {
            register_factory(
                name,
                element,
                std::unique_ptr<IElementHandlerFactory<ProjectElementID>>(new GenericElementHandlerFactory<Handler>(m_context)));
        }

        void update_line()
        {
            if (m_locator != nullptr)
                m_context.m_line = static_cast<std::size_t>(m_locator->getLineNumber());
        }
    };
}

std::unique_ptr<xercesc::ContentHandler> create_project_file_content_handler(ParseContext& context)
{
    return std::unique_ptr<xercesc::ContentHandler>(new ContentHandler(context));
}

}   // namespace renderer
