/*
 * Searches names with a Boost regular expression kept behind Impl, so that the header needs no
 * Boost. set_pattern() compiles the expression and records whether that worked.
 */
#include "foundation/utility/filter/regexfilter.h"

#include <boost/regex.hpp>

namespace foundation
{

struct RegExFilter::Impl
{
    boost::regex    m_regex;
    bool            m_is_valid = false;
};

RegExFilter::RegExFilter()
  : impl(new Impl())
{
}

RegExFilter::RegExFilter(const char* pattern, const CaseSensivity case_sensitivity)
  : impl(new Impl())
{
    set_pattern(pattern, case_sensitivity);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
RegExFilter::~RegExFilter() = default;

void RegExFilter::set_pattern(const char* pattern, const CaseSensivity case_sensitivity)
{
    boost::regex::flag_type flags = boost::regex::perl;
    if (case_sensitivity == CaseInsensitive)
        flags |= boost::regex::icase;

    try
    {
        impl->m_regex.assign(pattern, flags);
        impl->m_is_valid = true;
    }
    catch (const boost::regex_error&)
    {
        impl->m_is_valid = false;
    }
}

bool RegExFilter::is_valid() const
{
    return impl->m_is_valid;
}

bool RegExFilter::accepts(const char* name) const
{
    // A match anywhere is enough: "ab" accepts "cabd" unless the pattern is anchored.
    return boost::regex_search(name, impl->m_regex);
}

}   // namespace foundation
