/*
 * Opens a compiled OSL shader through the OSL library and turns what the query reports into
 * dictionaries. Both ways of opening begin with Impl::reset() and end in Impl::opened(), except
 * that a name that resolves to no file stops before OSL is called. The dictionaries are built on
 * first request and cached, so the references handed out stay valid until the next open or the
 * query's destruction. The getters are const but write to these caches, which is why the caches
 * are mutable.
 */
#include "renderer/modeling/shadergroup/shaderquery.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/osllibrary.h"
#include "renderer/modeling/shadergroup/shader.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <OSL/oslquery.h>

#include <cassert>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The text of the first value of a parameter or metadata item, for the types that
    // have one: an int, a float, a string or a triple. False for any other type.
    bool value_text(const OSL::OSLQuery::Parameter& param, std::string& text)
    {
        const OIIO::TypeDesc& type = param.type;

        // Arrays are turned away first, those of unknown length included, as their length is
        // negative rather than zero.
        if (type.arraylen != 0)
            return false;

        // An empty default list fails its test and falls through to the final return, so the first
        // element is never read from an empty vector. The triple test compares base type and
        // aggregate but not the semantics, so colours, points, vectors and normals all match it.
        if (type == OIIO::TypeInt && !param.idefault.empty())
            text = to_string(param.idefault[0]);
        else if (type == OIIO::TypeFloat && !param.fdefault.empty())
            text = to_string(param.fdefault[0]);
        else if (type == OIIO::TypeString && !param.sdefault.empty())
            text = param.sdefault[0].string();
        else if (type.basetype == OIIO::TypeDesc::FLOAT && type.aggregate == OIIO::TypeDesc::VEC3 && param.fdefault.size() >= 3)
            text = to_string(Vector3f(param.fdefault[0], param.fdefault[1], param.fdefault[2]));
        else return false;

        return true;
    }

    // One dictionary per metadata item, named by the item.
    Dictionary metadata_dictionary(const std::vector<OSL::OSLQuery::Parameter>& items)
    {
        Dictionary result;

        for (const OSL::OSLQuery::Parameter& item : items)
        {
            Dictionary entry;
            entry.insert("name", item.name.c_str());
            entry.insert("type", item.type.c_str());

            // An item whose type has no text form keeps its name and type and simply lacks the
            // "value" key.
            std::string value;
            if (value_text(item, value))
                entry.insert("value", value);

            result.insert(item.name.c_str(), std::move(entry));
        }

        return result;
    }

    Dictionary param_dictionary(const OSL::OSLQuery::Parameter& param)
    {
        Dictionary info;
        info.insert("name", param.name.c_str());
        info.insert("type", param.type.c_str());
        info.insert("validdefault", param.validdefault);
        info.insert("isoutput", param.isoutput);
        info.insert("isclosure", param.isclosure);
        info.insert("isstruct", param.isstruct);

        if (param.isstruct)
            info.insert("structname", param.structname.c_str());

        // An unsized array has a negative length.
        const bool is_array = param.type.arraylen != 0;
        info.insert("isarray", is_array);
        if (is_array)
            info.insert("arraylen", param.type.arraylen);

        // OSL clears validdefault when a default is not a plain constant, for instance when it is
        // computed from other parameters. The "default" key is then left out rather than filled
        // with a meaningless number.
        if (param.validdefault)
        {
            // value_text() declines arrays, so the two-element float array is handled here as a
            // pair. Other arrays get no "default" key.
            std::string value;
            if (value_text(param, value))
                info.insert("default", value);
            else if (param.type == OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 2) && param.fdefault.size() >= 2)
                info.insert("default", to_string(Vector2f(param.fdefault[0], param.fdefault[1])));
        }

        if (!param.metadata.empty())
            info.insert("metadata", metadata_dictionary(param.metadata));

        return info;
    }
}

struct ShaderQuery::Impl
{
    SearchPaths                                         m_search_paths;
    std::shared_ptr<OSL::OSLQuery>                      m_query;
    mutable std::unique_ptr<Dictionary>                 m_metadata;
    // One slot per parameter, null until get_param_info() is first asked for it.
    mutable std::vector<std::unique_ptr<Dictionary>>    m_params;

    // Nothing of the shader opened before survives, whether this one opens or not.
    void reset()
    {
        // A new query object is taken instead of reusing the old one, so no state of an earlier
        // shader can show through.
        m_query = osl_library().create_query();
        m_metadata.reset();
        m_params.clear();
    }

    // OSL keeps no message of a file it found but could not read.
    bool opened(const bool success, const std::string& what)
    {
        if (!success)
        {
            const std::string error = m_query->geterror();
            LOG_ERROR(global_logger(), "osl: %s", error.empty() ? ("cannot read " + what + ".").c_str() : error.c_str());
            return false;
        }

        // Reached on success only. After a failure the list stays as empty as reset() left it, and
        // get_param_count() returns 0.
        m_params.resize(m_query->nparams());
        return true;
    }
};

ShaderQuery::ShaderQuery(const SearchPaths& search_paths)
  : impl(new Impl())
{
    impl->m_search_paths = search_paths.confined_to_root_and_environment();
    // Gives m_query an object straight away, so the getters have something to read before the
    // first open.
    impl->reset();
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
    // Done before the lookup, so that a name that is not found also drops the previous shader.
    impl->reset();

    // Found as the layers of a render find it: OSL is given the file, never a name to look for.
    std::string path, problem;
    // The lookup has two ways to fail: it returns false with the problem described, or it returns
    // true with an empty path when no search path holds the shader.
    if (!find_compiled_shader(impl->m_search_paths, shader_name, path, problem))
    {
        LOG_ERROR(global_logger(), "osl: cannot open shader \"%s\": %s.", shader_name, problem.c_str());
        return false;
    }

    if (path.empty())
    {
        LOG_ERROR(global_logger(), "osl: no search path holds shader \"%s\".", shader_name);
        return false;
    }

    return impl->opened(osl_library().open(*impl->m_query, path, ""), std::string("shader \"") + shader_name + "\"");
}

bool ShaderQuery::open_bytecode(const char* shader_code)
{
    impl->reset();
    return impl->opened(osl_library().open_bytecode(*impl->m_query, shader_code), "the compiled shader");
}

const char* ShaderQuery::get_shader_name() const
{
    return impl->m_query->shadername().string().c_str();
}

const char* ShaderQuery::get_shader_type() const
{
    return impl->m_query->shadertype().string().c_str();
}

std::size_t ShaderQuery::get_param_count() const
{
    return impl->m_params.size();
}

const Dictionary& ShaderQuery::get_param_info(const std::size_t index) const
{
    // Checked in debug builds only; keeping the index in range is up to the caller.
    assert(index < impl->m_params.size());

    // A reference to the slot, so that the dictionary made below is stored in the cache.
    std::unique_ptr<Dictionary>& info = impl->m_params[index];
    if (!info)
        info.reset(new Dictionary(param_dictionary(*impl->m_query->getparam(index))));

    return *info;
}

const Dictionary& ShaderQuery::get_metadata() const
{
    if (!impl->m_metadata)
        impl->m_metadata.reset(new Dictionary(metadata_dictionary(impl->m_query->metadata())));

    return *impl->m_metadata;
}

auto_release_ptr<ShaderQuery> ShaderQueryFactory::create(const char* search_path)
{
    // The first path of an OSL search path takes precedence.
    std::vector<std::string> paths;
    tokenize(search_path, std::string(1, SearchPaths::osl_path_separator()), paths);

    SearchPaths search_paths;
    // Search paths give precedence to the path added last, so the list is added backwards: for
    // paths A then B, B is added first and A last, and A is searched first.
    for (auto i = paths.rbegin(); i != paths.rend(); ++i)
        search_paths.push_back_explicit_path(i->c_str());

    return create(search_paths);
}

auto_release_ptr<ShaderQuery> ShaderQueryFactory::create(const SearchPaths& search_paths)
{
    return auto_release_ptr<ShaderQuery>(new ShaderQuery(search_paths));
}

}   // namespace renderer
