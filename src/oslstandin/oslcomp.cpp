/*
 * Answers each compile request with an error sent to the handler chosen at construction and a
 * false result, leaving the output buffer as the caller passed it.
 */
#include "OSL/oslcomp.h"

namespace OSL
{

OSLCompiler::OSLCompiler(ErrorHandler* errhandler)
  : m_errhandler(errhandler != nullptr ? errhandler : &ErrorHandler::default_handler())
{
}

bool OSLCompiler::compile_buffer(
    OIIO::string_view               sourcecode,
    std::string&                    osobuffer,
    const std::vector<std::string>& options,
    OIIO::string_view               stdoslpath,
    OIIO::string_view               filename)
{
    m_errhandler->error("cannot compile OSL source: this build has no OSL runtime.");
    return false;
}

}   // namespace OSL
