#pragma once

#include <cstdint>

namespace foundation
{

typedef std::uint64_t VersionID;

//
// Base of objects that count their changes: the version id starts at 0 and each
// bump_version_id adds 1, so a cached result can tell whether it is stale.
//

class Versionable
{
  public:
    VersionID get_version_id() const
    {
        return m_version_id;
    }

    void bump_version_id()
    {
        ++m_version_id;
    }

  protected:
    ~Versionable() = default;

  private:
    VersionID m_version_id = 0;
};

}   // namespace foundation
