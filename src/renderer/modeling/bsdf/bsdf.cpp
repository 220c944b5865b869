#include "renderer/modeling/bsdf/bsdf.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

const float BSDF::DiracDelta = -1.0f;

UniqueID BSDF::get_class_uid()
{
    return g_class_uid;
}

BSDF::BSDF(
    const char*         name,
    const Type          type,
    const int           modes,
    const ParamArray&   params)
  : ConnectableEntity(g_class_uid, params)
  , m_type(type)
  , m_modes(modes)
{
    set_name(name);
}

BSDF::~BSDF() = default;

}   // namespace renderer
