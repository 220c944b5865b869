#include "renderer/modeling/shadergroup/shader.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shaderparamparser.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/log/logger.h"

#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_shader_class_uid = new_guid();
    const UniqueID g_shader_connection_class_uid = new_guid();

    // The parameter that the value text describes; throws ExceptionOSLParamParseError.
    auto_release_ptr<ShaderParam> parse_shader_param(const char* name, const char* value)
    {
        ShaderParamParser parser(value);

        switch (parser.param_type())
        {
          case OSLParamTypeColor:
          case OSLParamTypeNormal:
          case OSLParamTypePoint:
          case OSLParamTypeVector:
            {
                float x, y, z;
                parser.parse_three_values<float>(x, y, z, parser.param_type() == OSLParamTypeColor);

                switch (parser.param_type())
                {
                  case OSLParamTypeColor: return ShaderParam::create_color_param(name, x, y, z);
                  case OSLParamTypeNormal: return ShaderParam::create_normal_param(name, x, y, z);
                  case OSLParamTypePoint: return ShaderParam::create_point_param(name, x, y, z);
                  default: return ShaderParam::create_vector_param(name, x, y, z);
                }
            }

          case OSLParamTypeFloat:
            return ShaderParam::create_float_param(name, parser.parse_one_value<float>());

          case OSLParamTypeInt:
            return ShaderParam::create_int_param(name, parser.parse_one_value<int>());

          case OSLParamTypeMatrix:
            {
                float values[16];
                for (std::size_t i = 0; i < 16; ++i)
                    values[i] = parser.parse_one_value<float>(i == 15);
                return ShaderParam::create_matrix_param(name, values);
            }

          case OSLParamTypeIntArray:
            {
                std::vector<int> values;
                parser.parse_int_array(values);
                return ShaderParam::create_int_array_param(name, values);
            }

          case OSLParamTypeFloatArray:
            {
                std::vector<float> values;
                parser.parse_float_array(values);
                return ShaderParam::create_float_array_param(name, values);
            }

          case OSLParamTypeColorArray:
          case OSLParamTypeNormalArray:
          case OSLParamTypePointArray:
          case OSLParamTypeVectorArray:
            {
                std::vector<float> values;
                parser.parse_float3_array(values);

                switch (parser.param_type())
                {
                  case OSLParamTypeColorArray: return ShaderParam::create_color_array_param(name, values);
                  case OSLParamTypeNormalArray: return ShaderParam::create_normal_array_param(name, values);
                  case OSLParamTypePointArray: return ShaderParam::create_point_array_param(name, values);
                  default: return ShaderParam::create_vector_array_param(name, values);
                }
            }

          case OSLParamTypeMatrixArray:
            {
                std::vector<float> values;
                parser.parse_matrix_array(values);
                return ShaderParam::create_matrix_array_param(name, values);
            }

          default:
            return ShaderParam::create_string_param(name, parser.parse_string_value().c_str());
        }
    }
}


//
// Shader class implementation.
//

struct Shader::Impl
{
    std::string             m_type;
    std::string             m_shader;
    bool                    m_has_source;
    std::string             m_source_code;
    std::string             m_compiled_code;
    ShaderParamContainer    m_params;

    explicit Impl(Shader* shader)
      : m_has_source(false)
      , m_params(shader)
    {
    }
};

UniqueID Shader::get_class_uid()
{
    return g_shader_class_uid;
}

Shader::Shader(
    const char*         type,
    const char*         shader,
    const char*         layer,
    const ParamArray&   params)
  : Entity(g_shader_class_uid, params)
  , impl(new Impl(this))
{
    set_name(layer);
    impl->m_type = type;
    impl->m_shader = shader;

    add_params();
}

Shader::Shader(
    const char*         type,
    const char*         shader,
    const char*         layer,
    const char*         source,
    const ParamArray&   params)
  : Shader(type, shader, layer, params)
{
    impl->m_has_source = true;
    impl->m_source_code = source;
}

Shader::~Shader()
{
    delete impl;
}

void Shader::release()
{
    delete this;
}

void Shader::add_params()
{
    for (const auto& value : get_parameters().strings())
    {
        try
        {
            impl->m_params.insert(parse_shader_param(value.key(), value.value()));
        }
        catch (const ExceptionOSLParamParseError&)
        {
            LOG_ERROR(
                global_logger(),
                "error parsing OSL param value, param = %s, value = %s; will use the default value.",
                value.key(),
                value.value());
        }
    }
}

const char* Shader::get_type() const
{
    return impl->m_type.c_str();
}

const char* Shader::get_shader() const
{
    return impl->m_shader.c_str();
}

const char* Shader::get_layer() const
{
    return get_name();
}

const char* Shader::get_source_code() const
{
    return impl->m_has_source ? impl->m_source_code.c_str() : nullptr;
}

const ShaderParamContainer& Shader::shader_params() const
{
    return impl->m_params;
}

bool Shader::compile_shader(const ShaderCompiler* compiler)
{
    if (!impl->m_compiled_code.empty() || !impl->m_has_source)
        return true;

    if (compiler == nullptr)
    {
        LOG_ERROR(global_logger(), "OSL source shader found but shader compiler is not available.");
        return false;
    }

    APIString code;
    if (!compiler->compile_buffer(impl->m_source_code.c_str(), code))
        return false;

    impl->m_compiled_code = code.c_str();
    return true;
}

bool Shader::add(OSLShadingSystem& shading_system)
{
    for (ShaderParam& param : impl->m_params)
    {
        if (!param.add(shading_system))
            return false;
    }

    if (!impl->m_compiled_code.empty())
    {
        if (!shading_system.LoadMemoryCompiledShader(get_shader(), impl->m_compiled_code))
        {
            LOG_ERROR(
                global_logger(),
                "error loading memory compiled shader %s, %s.",
                get_shader(),
                get_layer());
            return false;
        }
    }

    // Every layer is declared as a surface layer, whatever its type text.
    if (!shading_system.Shader("surface", get_shader(), get_layer()))
    {
        LOG_ERROR(
            global_logger(),
            "error adding shader \"%s\" for layer \"%s\".",
            get_shader(),
            get_layer());
        return false;
    }

    return true;
}


//
// ShaderConnection class implementation.
//

struct ShaderConnection::Impl
{
    std::string m_src_layer;
    std::string m_src_param;
    std::string m_dst_layer;
    std::string m_dst_param;
};

UniqueID ShaderConnection::get_class_uid()
{
    return g_shader_connection_class_uid;
}

ShaderConnection::ShaderConnection(
    const char*         src_layer,
    const char*         src_param,
    const char*         dst_layer,
    const char*         dst_param)
  : Entity(g_shader_connection_class_uid)
  , impl(new Impl())
{
    impl->m_src_layer = src_layer;
    impl->m_src_param = src_param;
    impl->m_dst_layer = dst_layer;
    impl->m_dst_param = dst_param;

    set_name(
        (impl->m_src_layer + ":" + impl->m_src_param + "->" +
         impl->m_dst_layer + ":" + impl->m_dst_param).c_str());
}

ShaderConnection::~ShaderConnection()
{
    delete impl;
}

void ShaderConnection::release()
{
    delete this;
}

const char* ShaderConnection::get_src_layer() const
{
    return impl->m_src_layer.c_str();
}

const char* ShaderConnection::get_src_param() const
{
    return impl->m_src_param.c_str();
}

const char* ShaderConnection::get_dst_layer() const
{
    return impl->m_dst_layer.c_str();
}

const char* ShaderConnection::get_dst_param() const
{
    return impl->m_dst_param.c_str();
}

bool ShaderConnection::add(OSLShadingSystem& shading_system)
{
    if (!shading_system.ConnectShaders(
            impl->m_src_layer,
            impl->m_src_param,
            impl->m_dst_layer,
            impl->m_dst_param))
    {
        LOG_ERROR(
            global_logger(),
            "error connecting shaders %s::%s -> %s::%s.",
            impl->m_src_layer.c_str(),
            impl->m_src_param.c_str(),
            impl->m_dst_layer.c_str(),
            impl->m_dst_param.c_str());
        return false;
    }

    return true;
}

}   // namespace renderer
