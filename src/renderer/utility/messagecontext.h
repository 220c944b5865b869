#pragma once

namespace renderer
{

//
// The text that prefixes a parameter message, so that the message names what was
// being defined or prepared. A default-constructed context has no text and
// allocates nothing, so it can be passed to every parameter read for free.
//

class MessageContext
{
  public:
    MessageContext();
    explicit MessageContext(const char* message);
    MessageContext(const MessageContext& rhs);
    MessageContext& operator=(const MessageContext& rhs);
    virtual ~MessageContext();

    void set_message(const char* message);

    // True when there is no text or the text is empty.
    bool empty() const;

    // The text, or "" when there is none.
    const char* get() const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
