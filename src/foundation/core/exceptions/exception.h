#pragma once

#include <cstddef>
#include <exception>

namespace foundation
{

// Base of every exception of the library. The message lives in a fixed buffer
// inside the object, so throwing never needs the heap.
class Exception
  : public std::exception
{
  public:
    static constexpr std::size_t MessageCapacity = 2048;

    // The message is "foundation::Exception".
    Exception();

    // The message is a copy of the text, cut after 2047 characters.
    explicit Exception(const char* message);

    const char* what() const noexcept override;

  protected:
    void set_message(const char* message);

  private:
    char m_message[MessageCapacity];
};

}   // namespace foundation
