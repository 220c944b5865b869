/*
 * Sets up what all stages share: a class UID, a name and the order value, read once from the
 * parameters.
 */
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/utility/paramarray.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID PostProcessingStage::get_class_uid()
{
    return g_class_uid;
}

PostProcessingStage::PostProcessingStage(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
{
    set_name(name);

    const EntityDefMessageContext context("post-processing stage", this);
    // The base constructor has already stored the parameters; a stage without "order" gets 0.
    m_order = get_parameters().get_optional<int>("order", 0, context);
}

PostProcessingStage::~PostProcessingStage() = default;

}   // namespace renderer
