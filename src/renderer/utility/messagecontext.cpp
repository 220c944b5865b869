/*
 * Keeps the text in a heap object that set_message() creates on first use and that belongs to one
 * context alone. Copies duplicate it, and the readers take a null pointer for an empty text.
 */
#include "renderer/utility/messagecontext.h"

#include <string>

namespace renderer
{

struct MessageContext::Impl
{
    std::string m_message;
};

MessageContext::MessageContext()
  : impl(nullptr)
{
}

MessageContext::MessageContext(const char* message)
  : impl(nullptr)
{
    set_message(message);
}

MessageContext::MessageContext(const MessageContext& rhs)
  : impl(rhs.impl != nullptr ? new Impl(*rhs.impl) : nullptr)
{
}

MessageContext& MessageContext::operator=(const MessageContext& rhs)
{
    if (this != &rhs)
    {
        if (rhs.impl != nullptr)
            set_message(rhs.impl->m_message.c_str());
        else
        {
            delete impl;
            // Null marks the context as empty again and keeps the destructor from deleting the
            // object a second time.
            impl = nullptr;
        }
    }

    return *this;
}

MessageContext::~MessageContext()
{
    delete impl;
}

// The message must not be null, since a std::string cannot be assigned from a null pointer.
void MessageContext::set_message(const char* message)
{
    if (impl == nullptr)
        impl = new Impl();

    impl->m_message = message;
}

bool MessageContext::empty() const
{
    return impl == nullptr || impl->m_message.empty();
}

const char* MessageContext::get() const
{
    return impl != nullptr ? impl->m_message.c_str() : "";
}

}   // namespace renderer
