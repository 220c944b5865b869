#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/math/aabb.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/uid.h"

#include <cstddef>

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class ObjectRasterizer; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class Source; }

namespace renderer
{

//
// The geometry of an assembly: a mesh, a set of curves or an analytic shape, placed by
// object instances that bind materials to its material slots by slot name. All object
// models share one class uid.
//
// An object is made by its model's factory and destroyed through release(). It is
// edited and prepared on one thread; between on_frame_begin and on_frame_end rendering
// threads read it concurrently, the alpha map cached for the frame included, and none
// of those reads changes it.
//

class Object
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    Object(const char* name, const ParamArray& params);

    // Caches the alpha map for the frame; models that override these call them first.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    virtual const char* get_model() const = 0;

    // The bounds in object space, over all motion poses.
    virtual foundation::AABB3f compute_local_bbox() const = 0;

    virtual std::size_t get_material_slot_count() const = 0;
    virtual const char* get_material_slot(const std::size_t index) const = 0;

    // The source bound to the object's alpha map input; null when it has none.
    virtual const Source* get_uncached_alpha_map() const;

    // Feeds the object's triangles to the rasterizer; nothing by default.
    virtual void rasterize(ObjectRasterizer& rasterizer) const;

    // The alpha map cached by on_frame_begin, null outside frames.
    const Source* get_alpha_map() const;

    bool has_alpha_map() const;

    // True when the alpha map is a uniform source whose value is exactly 1.
    bool has_opaque_uniform_alpha_map() const;

  protected:
    ~Object() override;

  private:
    const Source* m_alpha_map;
};


//
// Objects handed across the library interface; the array owns none of them.
//

class ObjectArray
  : public foundation::APIArray<Object*>
{
  public:
    using foundation::APIArray<Object*>::APIArray;
};


//
// Object class implementation.
//

inline const Source* Object::get_alpha_map() const
{
    return m_alpha_map;
}

}   // namespace renderer
