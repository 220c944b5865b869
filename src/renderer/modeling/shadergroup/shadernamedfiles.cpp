/*
 * Walks a group's shader groups and its nested assemblies, turns each layer into a set of strings,
 * and resolves those strings to files. add() chooses where compiled shaders are looked for and
 * passes each layer to add_layer(), which sends what it finds to list(). Images are looked up
 * through the project's search paths whichever group the layer is in, so a string alone is enough
 * as the key of the texture cache. Strings of compiled shaders are kept by resolved path, because
 * one shader name can lead to different files in groups with different search paths.
 */
#include "renderer/modeling/shadergroup/shadernamedfiles.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"

#include <OpenImageIO/typedesc.h>

#include <exception>

using namespace foundation;

namespace renderer
{

ShaderNamedFiles::ShaderNamedFiles(const SearchPaths& project_search_paths)
  : m_project_search_paths(project_search_paths)
  , m_archive_search_paths(project_search_paths.confined_to_root_and_environment())
{
}

void ShaderNamedFiles::add(const BaseGroup& group, const char* archive_filepath)
{
    for (const ShaderGroup& shader_group : group.shader_groups())
    {
        const SearchPaths search_paths =
            archive_filepath != nullptr ? m_archive_search_paths : shader_group.get_search_paths(m_project_search_paths);

        for (const Shader& shader : shader_group.shaders())
        {
            std::string user =
                "layer \"" + std::string(shader.get_layer()) + "\" of shader group \"" + shader_group.get_path().c_str() + "\"";
            if (archive_filepath != nullptr)
                user += " in archive file " + std::string(archive_filepath);

            add_layer(shader, search_paths, user);
        }
    }

    for (const Assembly& assembly : group.assemblies())
    {
        // The cast also matches classes derived from ProceduralAssembly, and a skipped assembly
        // hides everything below it. The archive path is passed down, so assemblies nested in an
        // archive use the same search paths as its top one.
        if (dynamic_cast<const ProceduralAssembly*>(&assembly) == nullptr)
            add(assembly, archive_filepath);
    }
}

const std::vector<ShaderNamedFiles::File>& ShaderNamedFiles::files() const
{
    return m_files;
}

void ShaderNamedFiles::add_layer(const Shader& shader, const SearchPaths& search_paths, const std::string& user)
{
    std::vector<std::string> strings;

    if (const char* source = shader.get_source_code())
        strings = find_source_strings(source);
    else
    {
        // A compiled shader that the render refuses, or finds nowhere, fails it; one that
        // it finds nowhere is listed without a path.
        std::string path, problem, search_path;
        if (!find_compiled_shader(search_paths, shader.get_shader(), path, problem, &search_path))
            return;

        list(get_compiled_shader_filename(shader.get_shader()), path, search_path, user, false);
        if (path.empty())
            return;

        auto compiled = m_compiled_strings.find(path);
        if (compiled == m_compiled_strings.end())
        {
            // A file that cannot be read is stored with no strings, so later layers do not try it
            // again; it stays listed, and the layer's parameter values are still looked up.
            std::string code;
            compiled =
                m_compiled_strings.emplace(
                    path,
                    read_compiled_shader_file(path, code, problem) ? find_compiled_strings(code) : std::vector<std::string>()).first;
        }

        // Copied, since the parameter values appended below belong to this layer and must not
        // enter the cache.
        strings = compiled->second;
    }

    for (const ShaderParam& param : shader.shader_params())
    {
        // get_value() gives the address of a character pointer for a string, hence the double
        // dereference.
        if (param.get_type() == OIIO::TypeString)
            strings.emplace_back(*static_cast<const char* const*>(param.get_value()));
    }

    for (const std::string& string : strings)
    {
        auto texture = m_textures.find(string);
        if (texture == m_textures.end())
        {
            Texture found = { false, std::string(), std::string() };
            try
            {
                // m_found is set only after the lookup returns, so a throw leaves it false and the
                // miss is cached too.
                found.m_path = find_texture_file(m_project_search_paths, string.c_str(), &found.m_search_path);
                found.m_found = true;
            }
            catch (const std::exception&)
            {
                // Most strings name no file; the render refuses the others.
            }

            texture = m_textures.emplace(string, found).first;
        }

        if (texture->second.m_found)
            list(string, texture->second.m_path, texture->second.m_search_path, user, true);
    }
}

void ShaderNamedFiles::list(
    const std::string&  name,
    const std::string&  path,
    const std::string&  search_path,
    const std::string&  user,
    const bool          image)
{
    // The set decides and the vector keeps the order of discovery. One name found at two paths
    // gives two entries.
    if (m_listed.emplace(name, path).second)
        m_files.push_back(File{ name, path, search_path, user, image });
}

}   // namespace renderer
