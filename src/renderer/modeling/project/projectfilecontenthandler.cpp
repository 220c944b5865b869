/*
 * Turns the SAX2 events of a project file into work for element handlers and reports problems with
 * their place in the file. The constructor registers a factory for each element name; startElement
 * and endElement record the current line in the shared ParseContext, then pass the event to the
 * SAX2ContentHandler base. Handlers keep a reference to that context and a copy of its line, so
 * the context has to outlive the content handler and the line has to be updated before an event is
 * passed on. Errors go through the context, which logs them and counts them in the event counters.
 */
#include "renderer/modeling/project/projectfilecontenthandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/projectfileelementhandlerbase.h"
#include "renderer/modeling/project/projectfileelementhandlersobjects.h"
#include "renderer/modeling/project/projectfileelementhandlersoutput.h"
#include "renderer/modeling/project/projectfileelementhandlersproject.h"
#include "renderer/modeling/project/projectfileelementhandlersscene.h"
#include "renderer/modeling/project/projectfileelementhandlersshading.h"
#include "renderer/modeling/project/projectfileelementhandlerstransforms.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/sax2contenthandler.h"
#include "foundation/utility/string.h"

#include <xercesc/sax/Locator.hpp>

#include <cstddef>
#include <memory>
#include <string>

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
    ExpansionBudget*    expansion_budget,
    const std::string&  filepath)
  : m_project(project)
  , m_options(options)
  , m_event_counters(event_counters)
  , m_expansion_budget(expansion_budget)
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
        // Outside any entity there is no name to give. signal_error counts the error itself, so
        // returning here keeps it from being counted twice.
        signal_error(line, message);
        return;
    }

    // With assembly "a" and then color "red" in m_entities, the message says: in color "red". The
    // outer entity is not mentioned.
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
    using namespace project_file;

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
            // A parent's end_child_element switches on the identifier and then does a static_cast,
            // so the class registered with an identifier has to be the one parents cast to:
            // ElementParameter, for example, is cast to ParameterElementHandler without a check.
            // The alpha and values elements share one class and differ by identifier alone.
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
            // The string is what has to match the file; here it differs from the wording of the
            // class and the identifier.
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

        // The locator belongs to the parser and is valid only during the parse, so just the
        // pointer is kept and it is not deleted here.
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
            // Has to come before the base class call: a handler constructed for this element
            // copies m_context.m_line into its own constant m_line, and would otherwise report the
            // line of the previous event.
            update_line();

            // Element handlers and the parameters they build recurse as deep as the
            // elements nest.
            if (++m_depth > ProjectFileReader::MaxElementDepth)
            {
                // The depth is raised before the test, so a limit of 3 would admit three nested
                // elements and refuse the fourth. Throwing ahead of the base class call means that
                // the refused element never reaches a handler.
                throw Exception(
                    ("elements are nested more than " + std::to_string(ProjectFileReader::MaxElementDepth) + " deep").c_str());
            }

            SAX2ContentHandler<ProjectElementID>::startElement(uri, localname, qname, attrs);
        }

        void endElement(
            const XMLCh* const          uri,
            const XMLCh* const          localname,
            const XMLCh* const          qname) override
        {
            update_line();
            // Balances the increment in startElement, so that siblings do not add up: an element
            // with two childless children reaches a depth of 2, not 3.
            --m_depth;
            SAX2ContentHandler<ProjectElementID>::endElement(uri, localname, qname);
        }

      private:
        // Binds a concrete handler class to the factory interface that the base class works with,
        // and carries the context that the handler's constructor takes.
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
                // Handler needs a constructor that takes just the context; entity handlers
                // therefore pass their label to their base themselves.
                return std::unique_ptr<ElementHandlerType>(new Handler(m_context));
            }

          private:
            ParseContext& m_context;
        };

        ParseContext&               m_context;
        // Null until the parser supplies a locator; not owned.
        const xercesc::Locator*     m_locator = nullptr;
        // The number of elements open now, the current one included.
        std::size_t                 m_depth = 0;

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

// Inside this namespace, ContentHandler alone means the class above, not the Xerces interface that
// is returned. The result refers to the context, which the caller has to keep alive as long as the
// handler.
std::unique_ptr<xercesc::ContentHandler> create_project_file_content_handler(ParseContext& context)
{
    return std::unique_ptr<xercesc::ContentHandler>(new ContentHandler(context));
}

}   // namespace renderer

