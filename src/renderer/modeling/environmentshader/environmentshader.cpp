/*
 * Gives environment shaders one class identifier, shared by the ConnectableEntity base and
 * get_class_uid(), so that an entity's class can be checked at run time.
 */
#include "renderer/modeling/environmentshader/environmentshader.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID EnvironmentShader::get_class_uid()
{
    return g_class_uid;
}

EnvironmentShader::EnvironmentShader(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

EnvironmentShader::~EnvironmentShader() = default;

}   // namespace renderer
