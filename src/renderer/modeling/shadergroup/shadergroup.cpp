#include "renderer/modeling/shadergroup/shadergroup.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* Model = "shader_group";
}

struct ShaderGroup::Impl
{
    ShaderContainer             m_shaders;
    ShaderConnectionContainer   m_connections;

    explicit Impl(ShaderGroup* group)
      : m_shaders(group)
      , m_connections(group)
    {
    }
};

UniqueID ShaderGroup::get_class_uid()
{
    return g_class_uid;
}

ShaderGroup::ShaderGroup(const char* name)
  : ConnectableEntity(g_class_uid, ParamArray())
  , impl(new Impl(this))
  , m_flags(0)
{
    set_name(name);
}

ShaderGroup::~ShaderGroup()
{
    delete impl;
}

void ShaderGroup::release()
{
    delete this;
}

const char* ShaderGroup::get_model() const
{
    return Model;
}

void ShaderGroup::clear()
{
    impl->m_shaders.clear();
    impl->m_connections.clear();
    m_flags = 0;
}

void ShaderGroup::add_shader(
    const char*         type,
    const char*         name,
    const char*         layer,
    const ParamArray&   params)
{
    impl->m_shaders.insert(auto_release_ptr<Shader>(new Shader(type, name, layer, params)));

    LOG_DEBUG(global_logger(), "created shader %s, layer = %s.", name, layer);
}

void ShaderGroup::add_source_shader(
    const char*         type,
    const char*         name,
    const char*         layer,
    const char*         source,
    const ParamArray&   params)
{
    impl->m_shaders.insert(auto_release_ptr<Shader>(new Shader(type, name, layer, source, params)));

    LOG_DEBUG(global_logger(), "created source shader %s, layer = %s.", name, layer);
}

void ShaderGroup::add_connection(
    const char*         src_layer,
    const char*         src_param,
    const char*         dst_layer,
    const char*         dst_param)
{
    impl->m_connections.insert(
        auto_release_ptr<ShaderConnection>(
            new ShaderConnection(src_layer, src_param, dst_layer, dst_param)));

    LOG_DEBUG(
        global_logger(),
        "created shader connection: src_layer = %s, src_param = %s, dst_layer = %s, dst_param = %s.",
        src_layer,
        src_param,
        dst_layer,
        dst_param);
}

const ShaderContainer& ShaderGroup::shaders() const
{
    return impl->m_shaders;
}

const ShaderConnectionContainer& ShaderGroup::shader_connections() const
{
    return impl->m_connections;
}


//
// ShaderGroupFactory class implementation.
//

const char* ShaderGroupFactory::get_model()
{
    return Model;
}

DictionaryArray ShaderGroupFactory::get_input_metadata()
{
    return DictionaryArray();
}

auto_release_ptr<ShaderGroup> ShaderGroupFactory::create(const char* name)
{
    return auto_release_ptr<ShaderGroup>(new ShaderGroup(name));
}

auto_release_ptr<ShaderGroup> ShaderGroupFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return create(name);
}

}   // namespace renderer
