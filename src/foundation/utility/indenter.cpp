/*
 * Keeps the indentation as a ready-made string that grows or shrinks by one width per step, next
 * to a separate level count.
 */
#include "foundation/utility/indenter.h"

#include <string>

namespace foundation
{

struct Indenter::Impl
{
    std::size_t m_width;
    char        m_fill;
    std::string m_indentation;
    std::size_t m_level;
};

Indenter::Indenter(const std::size_t width, const char fill)
  : impl(new Impl{ width, fill, std::string(), 0 })
{
}

Indenter::~Indenter()
{
    delete impl;
}

Indenter& Indenter::operator++()
{
    impl->m_indentation.append(impl->m_width, impl->m_fill);
    ++impl->m_level;
    return *this;
}

Indenter& Indenter::operator--()
{
    const std::size_t length = impl->m_indentation.size();
    // The sizes are unsigned, so the comparison keeps the subtraction from wrapping: with width 4,
    // length 8 becomes 4 and length 0 stays 0.
    impl->m_indentation.resize(length > impl->m_width ? length - impl->m_width : 0);
    if (impl->m_level > 0)
        --impl->m_level;
    return *this;
}

const char* Indenter::c_str() const
{
    return impl->m_indentation.c_str();
}

std::size_t Indenter::get_level() const
{
    return impl->m_level;
}

}   // namespace foundation
