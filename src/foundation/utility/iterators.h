#pragma once

namespace foundation
{

//
// A walk over a read-only container:
//
//   for (const_each<std::vector<int>> i = v; i; ++i)
//       use(*i);
//

template <typename C>
class const_each
{
  public:
    typedef typename C::const_iterator iterator;
    typedef typename C::value_type value_type;

    const_each(const C& c)
      : m_it(c.begin())
      , m_end(c.end())
    {
    }

    // True while the walk has elements left.
    explicit operator bool() const
    {
        return m_it != m_end;
    }

    const value_type& operator*() const
    {
        return *m_it;
    }

    const value_type* operator->() const
    {
        return &*m_it;
    }

    const_each& operator++()
    {
        ++m_it;
        return *this;
    }

  private:
    iterator m_it;
    iterator m_end;
};

}   // namespace foundation
