#pragma once

#include "foundation/utility/commandlineparser/optionhandler.h"

namespace foundation
{

// An option without values. Final, as the base destructor is not virtual.
class FlagOptionHandler final
  : public OptionHandler
{
  public:
    std::size_t get_max_value_count() const override;

    // Repeating a flag that is not repeatable is an error.
    void parse(
        const std::string&              name,
        const std::vector<std::string>& values,
        ParseResults&                   results) override;

    void print(std::string& text) const override;
};

}   // namespace foundation
