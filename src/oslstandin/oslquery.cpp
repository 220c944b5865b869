/*
 * Answers requests to read a compiled shader with a failure and a message, which geterror() hands
 * back until it is cleared or replaced.
 */
#include "OSL/oslquery.h"

namespace OSL
{

bool OSLQuery::open(OIIO::string_view shadername, OIIO::string_view searchpath)
{
    return fail("cannot open shader \"" + std::string(shadername) + "\": this build has no OSL runtime.");
}

bool OSLQuery::open_bytecode(OIIO::string_view buffer)
{
    return fail("cannot read compiled shader: this build has no OSL runtime.");
}

std::string OSLQuery::geterror(const bool clear_error)
{
    // Copied before the member is cleared, so the caller still gets the text.
    std::string error = m_error;
    if (clear_error)
        m_error.clear();
    return error;
}

bool OSLQuery::fail(const std::string& what)
{
    // Whatever was known of a previous shader is gone.
    m_shadername.clear();
    m_shadertype.clear();
    m_params.clear();
    m_error = what;
    return false;
}

}   // namespace OSL
