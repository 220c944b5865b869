/*
 * Supplies the default behaviour of scene objects: the shared class identifier, the per-frame
 * alpha map pointer and the alpha queries. The queries go through the virtual
 * get_uncached_alpha_map(), so they also work outside frames.
 */
#include "renderer/modeling/object/object.h"

#include "renderer/modeling/input/source.h"

#include "foundation/utility/api/apiarrayimpl.h"

template class foundation::APIArray<renderer::Object*>;

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();
}

UniqueID Object::get_class_uid()
{
    return g_class_uid;
}

Object::Object(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_alpha_map(nullptr)
{
    set_name(name);
}

Object::~Object() = default;

bool Object::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    // When the base class fails, the alpha map is not looked up and m_alpha_map keeps its value.
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_alpha_map = get_uncached_alpha_map();
    return true;
}

void Object::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    // Undoes on_frame_begin in reverse order, dropping the pointer before the base class ends its
    // frame.
    m_alpha_map = nullptr;
    ConnectableEntity::on_frame_end(project, parent);
}

const Source* Object::get_uncached_alpha_map() const
{
    return nullptr;
}

void Object::rasterize(ObjectRasterizer& rasterizer) const
{
}

bool Object::has_alpha_map() const
{
    return get_uncached_alpha_map() != nullptr;
}

bool Object::has_opaque_uniform_alpha_map() const
{
    const Source* source = get_uncached_alpha_map();

    // An object without an alpha map also answers false, and a varying source is never evaluated.
    if (source == nullptr || !source->is_uniform())
        return false;

    float alpha;
    source->evaluate_uniform(alpha);
    return alpha == 1.0f;
}

}   // namespace renderer
