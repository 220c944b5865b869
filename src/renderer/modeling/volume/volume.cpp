#include "renderer/modeling/volume/volume.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Volume::get_class_uid()
{
    return g_class_uid;
}

Volume::Volume(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

Volume::~Volume() = default;

}   // namespace renderer
