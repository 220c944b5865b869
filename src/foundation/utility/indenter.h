#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace foundation
{

// Current indentation of a writer of nested elements; every writer of the system uses
// four spaces per level.
class Indenter
  : public NonCopyable
{
  public:
    // The indentation starts empty.
    Indenter(const std::size_t width, const char fill = ' ');

    ~Indenter();

    // One level more.
    Indenter& operator++();

    // One level less; never shorter than empty.
    Indenter& operator--();

    // Valid until the next change.
    const char* c_str() const;

    // The number of levels.
    std::size_t get_level() const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace foundation
