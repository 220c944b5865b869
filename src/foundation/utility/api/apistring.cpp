/*
 * Implements an owned C string in which a null pointer is a state of its own, distinct from an
 * empty text, and a pair of such strings. Copies duplicate the text with duplicate_string and so
 * never share storage, while moves hand the pointer over and leave the source null.
 */
#include "foundation/utility/api/apistring.h"

#include "foundation/utility/string.h"

#include <cstring>

namespace foundation
{

//
// APIString class implementation.
//

APIString::APIString()
  : m_s(nullptr)
{
}

APIString::APIString(const char* s)
  : m_s(s != nullptr ? duplicate_string(s) : nullptr)
{
}

APIString::APIString(const APIString& rhs)
  : m_s(rhs.m_s != nullptr ? duplicate_string(rhs.m_s) : nullptr)
{
}

APIString::APIString(APIString&& rhs) noexcept
  : m_s(rhs.m_s)
{
    // Without this, both destructors would free the same text.
    rhs.m_s = nullptr;
}

APIString::~APIString()
{
    free_string(m_s);
}

APIString& APIString::operator=(const APIString& rhs)
{
    if (this != &rhs)
    {
        // Duplicated before the old text is freed, so an exception thrown here would leave this
        // string unchanged.
        const char* copy = rhs.m_s != nullptr ? duplicate_string(rhs.m_s) : nullptr;
        free_string(m_s);
        m_s = copy;
    }

    return *this;
}

APIString& APIString::operator=(APIString&& rhs) noexcept
{
    if (this != &rhs)
    {
        free_string(m_s);
        m_s = rhs.m_s;
        rhs.m_s = nullptr;
    }

    return *this;
}

bool APIString::operator==(const APIString& rhs) const
{
    // strcmp must not receive a null pointer. With at least one side null, comparing the pointers
    // is true only when both are.
    if (m_s == nullptr || rhs.m_s == nullptr)
        return m_s == rhs.m_s;

    return std::strcmp(m_s, rhs.m_s) == 0;
}

bool APIString::operator!=(const APIString& rhs) const
{
    return !(*this == rhs);
}

bool APIString::empty() const
{
    return m_s == nullptr || m_s[0] == '\0';
}

const char* APIString::c_str() const
{
    return m_s != nullptr ? m_s : "";
}


//
// APIStringPair class implementation.
//

APIStringPair::APIStringPair()
{
}

APIStringPair::APIStringPair(const APIString& first_, const APIString& second_)
  : first(first_)
  , second(second_)
{
}

bool APIStringPair::operator==(const APIStringPair& rhs) const
{
    return first == rhs.first && second == rhs.second;
}

bool APIStringPair::operator!=(const APIStringPair& rhs) const
{
    return !(*this == rhs);
}

}   // namespace foundation
