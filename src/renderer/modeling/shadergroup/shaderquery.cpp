#include "renderer/modeling/shadergroup/shaderquery.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <OSL/oslquery.h>

#include <cassert>
#include <string>

using namespace foundation;

namespace renderer
{

struct ShaderQuery::Impl
{
    std::string     m_search_path;
    OSL::OSLQuery   m_query;

    bool opened(const bool success)
    {
        if (!success)
            LOG_ERROR(global_logger(), "osl: %s", m_query.geterror().c_str());
        return success;
    }
};

ShaderQuery::ShaderQuery(const char* search_path)
  : impl(new Impl())
{
    impl->m_search_path = search_path;
}

ShaderQuery::~ShaderQuery()
{
    delete impl;
}

void ShaderQuery::release()
{
    delete this;
}

bool ShaderQuery::open(const char* shader_name)
{
    return impl->opened(impl->m_query.open(shader_name, impl->m_search_path));
}

bool ShaderQuery::open_bytecode(const char* shader_code)
{
    return impl->opened(impl->m_query.open_bytecode(shader_code));
}

const char* ShaderQuery::get_shader_name() const
{
    return impl->m_query.shadername().c_str();
}

const char* ShaderQuery::get_shader_type() const
{
    return impl->m_query.shadertype().c_str();
}

std::size_t ShaderQuery::get_param_count() const
{
    return impl->m_query.nparams();
}

Dictionary ShaderQuery::get_param_info(const std::size_t index) const
{
    const OSL::OSLQuery::Parameter* param = impl->m_query.getparam(index);
    assert(param != nullptr);

    Dictionary info;
    info.insert("name", param->name.c_str());
    info.insert("type", param->type.c_str());
    info.insert("validdefault", param->validdefault);
    info.insert("isoutput", param->isoutput);
    info.insert("isclosure", param->isclosure);
    info.insert("isstruct", param->isstruct);
    info.insert("isarray", param->type.arraylen != 0);
    if (param->isstruct)
        info.insert("structname", param->structname.c_str());
    if (param->type.arraylen != 0)
        info.insert("arraylen", param->type.arraylen);
    return info;
}

auto_release_ptr<ShaderQuery> ShaderQueryFactory::create(const char* search_path)
{
    return auto_release_ptr<ShaderQuery>(new ShaderQuery(search_path));
}

auto_release_ptr<ShaderQuery> ShaderQueryFactory::create(const SearchPaths& search_paths)
{
    return create(search_paths.to_string(SearchPaths::osl_path_separator()).c_str());
}

}   // namespace renderer
