#include "renderer/modeling/texture/texture.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Texture::get_class_uid()
{
    return g_class_uid;
}

Texture::Texture(const char* name, const ParamArray& params)
  : Entity(g_class_uid, params)
{
    set_name(name);
}

Texture::~Texture() = default;

}   // namespace renderer
