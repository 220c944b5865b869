/*
 * Manages the lifetime of the Xerces-C++ library, reports parse problems to a logger, creates
 * restricted parsers and converts text between UTF-8 and XMLCh. A XercesCContext must exist before
 * any parser is created and outlive it. The restricted parsers read no external resource but the
 * schema configured on them, and accept no document type declaration. A refusal first reaches the
 * installed error handler, such as ErrorLogger, and then leaves the parse as a SAXParseException,
 * so callers have to expect both.
 */
#include "foundation/utility/xercesc.h"

#include "foundation/utility/log.h"
#include "foundation/utility/string.h"

#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstring>

namespace foundation
{

// Serialises start and shutdown, since the library's own calls for these must not run
// concurrently.
std::mutex XercesCManager::s_mutex;

bool XercesCManager::initialize()
{
    std::lock_guard<std::mutex> lock(s_mutex);

    try
    {
        xercesc::XMLPlatformUtils::Initialize();
        return true;
    }
    catch (const xercesc::XMLException&)
    {
        // The failure is reported by the return value only; the overload with a logger also
        // records the reason.
        return false;
    }
}

bool XercesCManager::initialize(Logger& logger)
{
    std::lock_guard<std::mutex> lock(s_mutex);

    try
    {
        xercesc::XMLPlatformUtils::Initialize();
        return true;
    }
    catch (const xercesc::XMLException& e)
    {
        LOG_ERROR(logger, "failed to initialize Xerces-C++ library: %s.", transcode(e.getMessage()).c_str());
        return false;
    }
}

void XercesCManager::terminate()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    xercesc::XMLPlatformUtils::Terminate();
}

// Does not throw a Xerces exception when the start fails; is_initialized() has to be asked before
// the library is used.
XercesCContext::XercesCContext()
  : m_initialized(XercesCManager::initialize())
{
}

XercesCContext::XercesCContext(Logger& logger)
  : m_initialized(XercesCManager::initialize(logger))
{
}

XercesCContext::~XercesCContext()
{
    // Terminate always pairs with the initialisation attempt; the library counts both.
    XercesCManager::terminate();
}

bool XercesCContext::is_initialized() const
{
    return m_initialized;
}

ErrorLogger::ErrorLogger(Logger& logger, const std::string& input_filepath)
  : m_logger(logger)
  , m_input_filepath(input_filepath)
{
    // Zeroes the counters, which the initialiser list leaves out.
    resetErrors();
}

namespace
{
    // Common to the three callbacks below. The path serves only to name the input in the message.
    void log_problem(
        Logger&                             logger,
        const LogMessage::Category          category,
        const std::string&                  input_filepath,
        const xercesc::SAXParseException&   e)
    {
        LOG(logger, category,
            "while reading %s, at line %s, column %s: %s.",
            input_filepath.c_str(),
            pretty_uint(e.getLineNumber()).c_str(),
            pretty_uint(e.getColumnNumber()).c_str(),
            transcode(e.getMessage()).c_str());
    }
}

void ErrorLogger::warning(const xercesc::SAXParseException& e)
{
    ++m_warning_count;
    log_problem(m_logger, LogMessage::Warning, m_input_filepath, e);
}

void ErrorLogger::error(const xercesc::SAXParseException& e)
{
    // Returning normally lets the parser go on and report further errors, so the caller must look
    // at the count afterwards to learn that the input was invalid.
    ++m_error_count;
    log_problem(m_logger, LogMessage::Error, m_input_filepath, e);
}

void ErrorLogger::fatalError(const xercesc::SAXParseException& e)
{
    // Counted apart from plain errors but logged in the same category, so only the counters tell
    // the two kinds apart.
    ++m_fatal_error_count;
    log_problem(m_logger, LogMessage::Error, m_input_filepath, e);
}

// Also part of the Xerces error handler interface. The counts cover what was reported since the
// last reset.
void ErrorLogger::resetErrors()
{
    m_warning_count = 0;
    m_error_count = 0;
    m_fatal_error_count = 0;
}

std::uint64_t ErrorLogger::get_warning_count() const
{
    return m_warning_count;
}

std::uint64_t ErrorLogger::get_error_count() const
{
    return m_error_count;
}

std::uint64_t ErrorLogger::get_fatal_error_count() const
{
    return m_fatal_error_count;
}

namespace
{
    // Reports the refusal as a fatal error, then ends the parse.
    template <typename Parser>
    [[noreturn]] void refuse(Parser& parser, const std::string& reason)
    {
        const std::basic_string<XMLCh> message = transcode(reason.c_str());
        const xercesc::Locator* locator = parser.locator();

        const xercesc::SAXParseException e =
            locator != nullptr
                ? xercesc::SAXParseException(message.c_str(), *locator)
                : xercesc::SAXParseException(message.c_str(), nullptr, nullptr, 0, 0);

        // Told before the throw, so that a handler which counts or logs sees the refusal like any
        // other fatal error.
        if (xercesc::ErrorHandler* handler = parser.getErrorHandler())
            handler->fatalError(e);

        // SAXParseException does not derive from XMLException, so a handler for the latter alone
        // does not catch it.
        throw e;
    }

    // Hands the parser's own schema to the default resolution; refuses everything else.
    template <typename Parser>
    class SchemaOnlyResolver
      : public xercesc::XMLEntityResolver
    {
      public:
        // Only keeps the reference: the parser is still under construction when it creates its
        // resolver.
        explicit SchemaOnlyResolver(Parser& parser)
          : m_parser(parser)
        {
        }

        xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override
        {
            // Asked for at each request, so a schema set after the parser was created is taken
            // into account.
            const XMLCh* schema = m_parser.schema_location();

            // The type, a configured schema and an exact match of the text are all required. With
            // "a.xsd" configured, a grammar request for "a.xsd" gets null, which tells Xerces to
            // open it as usual, while "./a.xsd" or "b.xsd" is refused.
            if (resource->getResourceIdentifierType() == xercesc::XMLResourceIdentifier::SchemaGrammar &&
                schema != nullptr &&
                xercesc::XMLString::equals(resource->getSystemId(), schema))
                return nullptr;

            // No return follows, because refuse() always throws.
            refuse(m_parser, "refusing to read external resource \"" + transcode(resource->getSystemId()) + "\"");
        }

      private:
        Parser& m_parser;
    };

    const char* DocumentTypeRefusal = "refusing document type declaration: this file must not have one";

    class RestrictedDOMParser
      : public xercesc::XercesDOMParser
    {
      public:
        RestrictedDOMParser()
          : m_resolver(*this)
        {
            // Registered in the body, once the base parser and the resolver both exist.
            setXMLEntityResolver(&m_resolver);
        }

        // Called on "<!DOCTYPE name ids", before the internal subset.
        void doctypeDecl(
            const xercesc::DTDElementDecl&  elemDecl,
            const XMLCh* const              publicId,
            const XMLCh* const              systemId,
            const bool                      hasIntSubset,
            const bool                      hasExtSubset) override
        {
            // The exception ends the parse here, so entities declared in the internal subset are
            // not processed.
            refuse(*this, DocumentTypeRefusal);
        }

        // This and locator() are what refuse() and SchemaOnlyResolver call on their template
        // parameter; both parser classes must provide them under the same names.
        const XMLCh* schema_location() const
        {
            return getExternalNoNamespaceSchemaLocation();
        }

        const xercesc::Locator* locator() const
        {
            return getScanner()->getLocator();
        }

      private:
        SchemaOnlyResolver<RestrictedDOMParser> m_resolver;
    };

    class RestrictedSAX2Reader
      : public xercesc::SAX2XMLReaderImpl
    {
      public:
        RestrictedSAX2Reader()
          : m_resolver(*this)
        {
            setXMLEntityResolver(&m_resolver);
            // Installs the default handler from the start, for callers that set none.
            SAX2XMLReaderImpl::setDeclarationHandler(&m_no_declarations);
        }

        // The reader hears of a document type only while it has a declaration
        // or lexical handler: one is always installed.
        void setDeclarationHandler(xercesc::DeclHandler* const handler) override
        {
            // A null handler would switch off the doctypeDecl call below and with it the refusal,
            // so the empty one takes its place.
            SAX2XMLReaderImpl::setDeclarationHandler(handler != nullptr ? handler : &m_no_declarations);
        }

        // Called on "<!DOCTYPE name ids", before the internal subset.
        void doctypeDecl(
            const xercesc::DTDElementDecl&  elemDecl,
            const XMLCh* const              publicId,
            const XMLCh* const              systemId,
            const bool                      hasIntSubset,
            const bool                      hasExtSubset) override
        {
            refuse(*this, DocumentTypeRefusal);
        }

        const XMLCh* schema_location() const
        {
            // The property comes back as an untyped pointer; for this one it points to the
            // location string.
            return static_cast<const XMLCh*>(
                getProperty(xercesc::XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation));
        }

        // The scanner's position is not within reach of a SAX2 reader's subclass.
        const xercesc::Locator* locator() const
        {
            return nullptr;
        }

      private:
        SchemaOnlyResolver<RestrictedSAX2Reader>    m_resolver;
        // Its callbacks do nothing; it is there only to be installed.
        xercesc::DefaultHandler                     m_no_declarations;
    };
}

// The caller owns the parser and sets its schema and error handler through the base class.
std::unique_ptr<xercesc::XercesDOMParser> create_restricted_dom_parser()
{
    return std::unique_ptr<xercesc::XercesDOMParser>(new RestrictedDOMParser());
}

std::unique_ptr<xercesc::SAX2XMLReader> create_restricted_sax2_reader()
{
    return std::unique_ptr<xercesc::SAX2XMLReader>(new RestrictedSAX2Reader());
}

// Both ways in UTF-8, whatever the process locale, so that every value round-trips.

std::basic_string<XMLCh> transcode(const char* s)
{
    // Null gives an empty string, so optional attributes and identifiers can be passed without a
    // test.
    if (s == nullptr)
        return std::basic_string<XMLCh>();

    // Names the encoding, where XMLString::transcode would use the local code page. The two bytes
    // C3 A9 become the single unit 00E9.
    const xercesc::TranscodeFromStr transcoded(
        reinterpret_cast<const XMLByte*>(s), std::strlen(s), "UTF-8");

    return std::basic_string<XMLCh>(transcoded.str(), transcoded.length());
}

std::string transcode(const XMLCh* s)
{
    if (s == nullptr)
        return std::string();

    const xercesc::TranscodeToStr transcoded(s, "UTF-8");

    // Copied out, because the buffer belongs to the local transcoder and goes with it.
    return std::string(reinterpret_cast<const char*>(transcoded.str()), transcoded.length());
}

}   // namespace foundation
