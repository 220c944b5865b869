/*
 * Gives all surface shaders one class identifier, drawn once during static initialization, and
 * supplies the defaults that the concrete models inherit.
 */
#include "renderer/modeling/surfaceshader/surfaceshader.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID SurfaceShader::get_class_uid()
{
    return g_class_uid;
}

SurfaceShader::SurfaceShader(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

SurfaceShader::~SurfaceShader() = default;

bool SurfaceShader::reads_ray_differentials() const
{
    return false;
}

}   // namespace renderer
