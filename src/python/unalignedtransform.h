#pragma once

#include "python/unalignedmatrix44.h"

#include "foundation/math/transform.h"

namespace foundation
{

//
// The transform that crosses the Python interface: a local-to-parent matrix and its
// inverse, both UnalignedMatrix44. Whoever builds one keeps the two matrices inverse
// to each other.
//

template <typename T>
class UnalignedTransform
{
  public:
    UnalignedTransform()
      : m_local_to_parent(UnalignedMatrix44<T>::identity())
      , m_parent_to_local(UnalignedMatrix44<T>::identity())
    {
    }

    UnalignedTransform(const UnalignedMatrix44<T>& local_to_parent, const UnalignedMatrix44<T>& parent_to_local)
      : m_local_to_parent(local_to_parent)
      , m_parent_to_local(parent_to_local)
    {
    }

    template <typename U>
    explicit UnalignedTransform(const UnalignedTransform<U>& rhs)
      : m_local_to_parent(rhs.get_local_to_parent())
      , m_parent_to_local(rhs.get_parent_to_local())
    {
    }

    explicit UnalignedTransform(const Transform<T>& rhs)
      : m_local_to_parent(rhs.get_local_to_parent())
      , m_parent_to_local(rhs.get_parent_to_local())
    {
    }

    Transform<T> as_foundation_transform() const
    {
        return Transform<T>(
            m_local_to_parent.as_foundation_matrix(),
            m_parent_to_local.as_foundation_matrix());
    }

    const UnalignedMatrix44<T>& get_local_to_parent() const { return m_local_to_parent; }
    const UnalignedMatrix44<T>& get_parent_to_local() const { return m_parent_to_local; }

    // This transform applied first, then rhs.
    UnalignedTransform operator*(const UnalignedTransform& rhs) const
    {
        return UnalignedTransform(
            rhs.m_local_to_parent * m_local_to_parent,
            m_parent_to_local * rhs.m_parent_to_local);
    }

  private:
    UnalignedMatrix44<T> m_local_to_parent;
    UnalignedMatrix44<T> m_parent_to_local;
};

}   // namespace foundation
