#include "foundation/utility/indenter.h"

#include <string>

namespace foundation
{

struct Indenter::Impl
{
    std::size_t m_width;
    char        m_fill;
    std::string m_indentation;
};

Indenter::Indenter(const std::size_t width, const char fill)
  : impl(new Impl{ width, fill, std::string() })
{
}

Indenter::~Indenter()
{
    delete impl;
}

Indenter& Indenter::operator++()
{
    impl->m_indentation.append(impl->m_width, impl->m_fill);
    return *this;
}

Indenter& Indenter::operator--()
{
    const std::size_t length = impl->m_indentation.size();
    impl->m_indentation.resize(length > impl->m_width ? length - impl->m_width : 0);
    return *this;
}

const char* Indenter::c_str() const
{
    return impl->m_indentation.c_str();
}

}   // namespace foundation
