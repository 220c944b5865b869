#pragma once

namespace foundation { class LibraryVersionArray; }

namespace foundation
{

// The libraries the library is built with.
class ThirdParties
{
  public:
    // A new array of (name, version) pairs, which the caller owns.
    static LibraryVersionArray get_versions();
};

}   // namespace foundation
