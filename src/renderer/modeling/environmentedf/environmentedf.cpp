#include "renderer/modeling/environmentedf/environmentedf.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID EnvironmentEDF::get_class_uid()
{
    return g_class_uid;
}

EnvironmentEDF::EnvironmentEDF(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

EnvironmentEDF::~EnvironmentEDF() = default;

}   // namespace renderer
