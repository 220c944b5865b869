#pragma once

#include "foundation/utility/tostring.h"

#include <string>

namespace foundation
{

//
// A string handed across the library interface. Its text is a copy allocated and
// freed by the library itself (duplicate_string and free_string).
//

class APIString
{
  public:
    // A null string.
    APIString();

    explicit APIString(const char* s);

    APIString(const APIString& rhs);
    APIString(APIString&& rhs) noexcept;
    ~APIString();

    APIString& operator=(const APIString& rhs);
    APIString& operator=(APIString&& rhs) noexcept;

    // Two null strings are equal; a null string never equals a non-null one, even empty.
    bool operator==(const APIString& rhs) const;
    bool operator!=(const APIString& rhs) const;

    // True when null or empty.
    bool empty() const;

    // The text; an empty text, never null, for a null string.
    const char* c_str() const;

  private:
    const char* m_s;
};

// A name and a value (for library versions, the version text).
class APIStringPair
{
  public:
    APIString first;
    APIString second;

    APIStringPair();
    APIStringPair(const APIString& first, const APIString& second);

    bool operator==(const APIStringPair& rhs) const;
    bool operator!=(const APIStringPair& rhs) const;
};

namespace impl
{
    template <>
    struct ToString<APIString, false>
    {
        static std::string to_string(const APIString& s) { return s.c_str(); }
    };
}

}   // namespace foundation
