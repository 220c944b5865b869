#pragma once

#include <cstdint>

namespace foundation
{

typedef std::uint64_t UniqueID;

// A new process-unique identifier: one more than the previous one, safe from any
// thread and from static initialisers. Identifiers start at 1, so that none equals
// the class uid 0 of test entities; they are not stable across runs.
UniqueID new_guid();


//
// Base of objects that carry a process-unique identifier, drawn from new_guid when
// the object is constructed and never changed.
//

class Identifiable
{
  public:
    Identifiable()
      : m_uid(new_guid())
    {
    }

    UniqueID get_uid() const
    {
        return m_uid;
    }

  protected:
    ~Identifiable() = default;

  private:
    const UniqueID m_uid;
};

}   // namespace foundation
