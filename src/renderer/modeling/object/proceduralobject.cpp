/*
 * Passes name and parameters to Object; the intersection queries belong to derived shapes.
 */
#include "renderer/modeling/object/proceduralobject.h"

namespace renderer
{

ProceduralObject::ProceduralObject(const char* name, const ParamArray& params)
  : Object(name, params)
{
}

ProceduralObject::~ProceduralObject() = default;

}   // namespace renderer
