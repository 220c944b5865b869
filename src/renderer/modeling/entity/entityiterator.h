#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace renderer { class Entity; }

namespace renderer
{

//
// Bidirectional iterator over the entities of an entity container, yielding them as
// Value (Entity, a derived entity type, or a const form of either). It holds a
// position in the container's array of entity pointers, which an insertion or a
// removal invalidates.
//

template <typename Value>
class EntityIterator
{
  public:
    typedef std::bidirectional_iterator_tag         iterator_category;
    typedef typename std::remove_const<Value>::type value_type;
    typedef std::ptrdiff_t                          difference_type;
    typedef Value*                                  pointer;
    typedef Value&                                  reference;

    EntityIterator()
      : m_position(nullptr)
    {
    }

    explicit EntityIterator(Entity* const* position)
      : m_position(position)
    {
    }

    // A mutable iterator converts to a constant one.
    template <
        typename Other,
        typename = typename std::enable_if<
            std::is_same<const Other, Value>::value && !std::is_same<Other, Value>::value>::type>
    EntityIterator(const EntityIterator<Other>& rhs)
      : m_position(rhs.position())
    {
    }

    Entity* const* position() const
    {
        return m_position;
    }

    bool operator==(const EntityIterator& rhs) const
    {
        return m_position == rhs.m_position;
    }

    bool operator!=(const EntityIterator& rhs) const
    {
        return m_position != rhs.m_position;
    }

    EntityIterator& operator++()
    {
        ++m_position;
        return *this;
    }

    EntityIterator operator++(int)
    {
        const EntityIterator old(*this);
        ++m_position;
        return old;
    }

    EntityIterator& operator--()
    {
        --m_position;
        return *this;
    }

    EntityIterator operator--(int)
    {
        const EntityIterator old(*this);
        --m_position;
        return old;
    }

    Value& operator*() const
    {
        return static_cast<Value&>(**m_position);
    }

    Value* operator->() const
    {
        return &**this;
    }

  private:
    Entity* const* m_position;
};

}   // namespace renderer
