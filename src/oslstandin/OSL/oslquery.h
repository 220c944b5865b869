#pragma once

#include <OpenImageIO/string_view.h>
#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <cstddef>
#include <string>
#include <vector>

namespace OSL
{

// Reads what a compiled shader declares. This build has no OSL runtime: every shader
// fails to open, with an error saying so, and an unopened query declares nothing.
class OSLQuery
{
  public:
    struct Parameter
    {
        OIIO::ustring           name;
        OIIO::TypeDesc          type;
        bool                    isoutput = false;
        bool                    validdefault = false;
        bool                    isclosure = false;
        bool                    isstruct = false;
        OIIO::ustring           structname;
    };

    bool open(OIIO::string_view shadername, OIIO::string_view searchpath = OIIO::string_view());
    bool open_bytecode(OIIO::string_view buffer);

    const std::string& shadername() const { return m_shadername; }
    const std::string& shadertype() const { return m_shadertype; }

    std::size_t nparams() const { return m_params.size(); }
    const Parameter* getparam(const std::size_t i) const { return i < m_params.size() ? &m_params[i] : nullptr; }

    std::string geterror(const bool clear_error = true);

  private:
    std::string             m_shadername;
    std::string             m_shadertype;
    std::vector<Parameter>  m_params;
    std::string             m_error;

    bool fail(const std::string& what);
};

}   // namespace OSL
