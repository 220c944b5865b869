#pragma once

#include "renderer/modeling/entity/entity.h"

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

}   // namespace renderer
