#pragma once

namespace foundation
{

// Base of interfaces and services that must not be copied.
class NonCopyable
{
  public:
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

  protected:
    ~NonCopyable() = default;
};

}   // namespace foundation
