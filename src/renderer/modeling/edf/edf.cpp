#include "renderer/modeling/edf/edf.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID EDF::get_class_uid()
{
    return g_class_uid;
}

EDF::EDF(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);
}

EDF::~EDF() = default;

}   // namespace renderer
