#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"

#include <cstddef>

namespace renderer
{

//
// Plain entities for the built-in test suites, of class uid 0.
//

class DummyEntity
  : public Entity
{
  public:
    explicit DummyEntity(const char* name)
      : Entity(0)
    {
        set_name(name);
    }

    void release() override
    {
        delete this;
    }
};

// Sets the caller's flag when it is released, then destroys itself.
class DummyEntityReleaseCheck
  : public Entity
{
  public:
    DummyEntityReleaseCheck(const char* name, bool& release_was_called)
      : Entity(0)
      , m_release_was_called(release_was_called)
    {
        set_name(name);
    }

    void release() override
    {
        m_release_was_called = true;
        delete this;
    }

  private:
    bool& m_release_was_called;
};

// An object without geometry or material slots whose local box is the given one.
class BoundingBoxObject
  : public Object
{
  public:
    BoundingBoxObject(const char* name, const foundation::AABB3f& bbox)
      : Object(name, ParamArray())
      , m_bbox(bbox)
    {
    }

    void release() override
    {
        delete this;
    }

    const char* get_model() const override
    {
        return "boundingbox_object";
    }

    foundation::AABB3f compute_local_bbox() const override
    {
        return m_bbox;
    }

    std::size_t get_material_slot_count() const override
    {
        return 0;
    }

    const char* get_material_slot(const std::size_t index) const override
    {
        return nullptr;
    }

  private:
    const foundation::AABB3f m_bbox;
};

}   // namespace renderer
