#pragma once

#include "foundation/utility/filter/ifilter.h"

#include <memory>

namespace foundation
{

// Accepts names in which a Perl-syntax regular expression is found.
class RegExFilter
  : public IFilter
{
  public:
    enum CaseSensivity
    {
        CaseSensitive = 0,
        CaseInsensitive = 1
    };

    // No pattern: the filter is not valid.
    RegExFilter();

    RegExFilter(const char* pattern, const CaseSensivity case_sensitivity = CaseSensitive);

    ~RegExFilter() override;

    // A pattern that does not compile leaves the filter invalid.
    void set_pattern(const char* pattern, const CaseSensivity case_sensitivity = CaseSensitive);

    bool is_valid() const;

    // Callers check is_valid() first.
    bool accepts(const char* name) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
