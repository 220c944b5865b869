#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"

#include <map>
#include <string>

namespace foundation
{

// Owns named items, released through their release(): a replaced item at once,
// the others when the registrar is destroyed.
template <typename T>
class Registrar
  : public NonCopyable
{
  public:
    typedef std::map<std::string, T*> Items;

    ~Registrar()
    {
        for (const auto& item : m_items)
            item.second->release();
    }

    // Replaces (and releases) an item registered under the same name.
    void insert(const std::string& name, auto_release_ptr<T> item)
    {
        const typename Items::iterator i = m_items.find(name);

        if (i != m_items.end())
        {
            i->second->release();
            m_items.erase(i);
        }

        m_items[name] = item.release();
    }

    // Null when no item has that name.
    T* lookup(const std::string& name) const
    {
        const typename Items::const_iterator i = m_items.find(name);
        return i != m_items.end() ? i->second : nullptr;
    }

    const Items& items() const
    {
        return m_items;
    }

  private:
    Items m_items;
};

}   // namespace foundation
