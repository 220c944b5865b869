#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class SAX2XMLReader;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace foundation { class Logger; }

namespace foundation
{

//
// Glue around the Xerces-C XML library. Include only where XML is parsed.
//

// Initialisation and termination of the library, serialised by one process-wide
// mutex; the library counts nested initialisations itself.
class XercesCManager
{
  public:
    static bool initialize();

    // Logs why the library could not be initialised.
    static bool initialize(Logger& logger);

    static void terminate();

  private:
    static std::mutex s_mutex;
};

// Keeps the library initialised for its lifetime.
class XercesCContext
  : public NonCopyable
{
  public:
    XercesCContext();
    explicit XercesCContext(Logger& logger);
    ~XercesCContext();

    bool is_initialized() const;

  private:
    const bool m_initialized;
};

// Counts parse problems and logs each with the file, line and column.
class ErrorLogger
  : public xercesc::ErrorHandler
{
  public:
    ErrorLogger(Logger& logger, const std::string& input_filepath);

    void warning(const xercesc::SAXParseException& e) override;
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override;

    std::uint64_t get_warning_count() const;
    std::uint64_t get_error_count() const;
    std::uint64_t get_fatal_error_count() const;

  private:
    Logger&             m_logger;
    const std::string   m_input_filepath;
    std::uint64_t       m_warning_count;
    std::uint64_t       m_error_count;
    std::uint64_t       m_fatal_error_count;
};

//
// Parsers for the library's own XML files (settings, projects), which have no
// document type. A document type declaration is refused before its internal
// subset is read, so no entity is ever declared, expanded or fetched; and no
// external resource is read but the no-namespace schema set on the parser.
// A refusal goes to the error handler as a fatal error that says why, then ends
// the parse with a SAXParseException. Everything else is the caller's to set;
// the entity resolver must stay the parser's own. Create them while the library
// is initialised and destroy them before it terminates.
//

std::unique_ptr<xercesc::XercesDOMParser> create_restricted_dom_parser();
std::unique_ptr<xercesc::SAX2XMLReader> create_restricted_sax2_reader();

// Between UTF-8 text and the parser's 16-bit text; null gives an empty string.
std::basic_string<XMLCh> transcode(const char* s);
std::string transcode(const XMLCh* s);

}   // namespace foundation
