#include "foundation/utility/xercesc.h"

#include "foundation/utility/log.h"
#include "foundation/utility/string.h"

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/TransService.hpp>

#include <cstring>

namespace foundation
{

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
    resetErrors();
}

namespace
{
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
    ++m_error_count;
    log_problem(m_logger, LogMessage::Error, m_input_filepath, e);
}

void ErrorLogger::fatalError(const xercesc::SAXParseException& e)
{
    ++m_fatal_error_count;
    log_problem(m_logger, LogMessage::Error, m_input_filepath, e);
}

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

// Both ways in UTF-8, whatever the process locale, so that every value round-trips.

std::basic_string<XMLCh> transcode(const char* s)
{
    if (s == nullptr)
        return std::basic_string<XMLCh>();

    const xercesc::TranscodeFromStr transcoded(
        reinterpret_cast<const XMLByte*>(s), std::strlen(s), "UTF-8");

    return std::basic_string<XMLCh>(transcoded.str(), transcoded.length());
}

std::string transcode(const XMLCh* s)
{
    if (s == nullptr)
        return std::string();

    const xercesc::TranscodeToStr transcoded(s, "UTF-8");

    return std::string(reinterpret_cast<const char*>(transcoded.str()), transcoded.length());
}

}   // namespace foundation
