/*
 * Instantiates the members of the light target array once, here.
 */
#include "renderer/modeling/light/lighttarget.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    template class APIArray<renderer::LightTarget>;
}
