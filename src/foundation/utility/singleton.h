#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// Process-wide instance of T, created on first use and destroyed at process exit.
template <typename T>
class Singleton
  : public NonCopyable
{
  public:
    static T& instance()
    {
        static T object;
        return object;
    }

  protected:
    Singleton() = default;
    virtual ~Singleton() = default;
};

}   // namespace foundation
