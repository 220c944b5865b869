#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace foundation { class CommandLineParser; }
namespace foundation { struct ParseResults; }

namespace foundation
{

// Handles the occurrences of one command-line option. Handlers are owned by the code
// that registers them and outlive the parser.
class OptionHandler
{
  public:
    enum Flags
    {
        None        = 0,
        Required    = 1 << 0,
        Hidden      = 1 << 1,   // left out of the usage text
        Repeatable  = 1 << 2
    };

    // Each name is one way of writing the option; the first is the display name.
    void add_name(const std::string& name);

    void set_description(const std::string& description);

    // The expected values, for messages and the usage text.
    void set_syntax(const std::string& syntax);

    void set_flags(const int flags);
    int get_flags() const;

    const std::vector<std::string>& get_names() const;

    std::size_t get_occurrence_count() const;

    virtual bool is_set() const;

    virtual std::string get_description() const;

    virtual std::size_t get_max_value_count() const = 0;

    // name is the option as typed, empty for positional arguments.
    virtual void parse(
        const std::string&              name,
        const std::vector<std::string>& values,
        ParseResults&                   results) = 0;

    // Appends the recognized option and its values.
    virtual void print(std::string& text) const = 0;

  protected:
    std::vector<std::string>    m_names;
    std::string                 m_description;
    std::string                 m_syntax;
    int                         m_flags = None;
    std::size_t                 m_occurrence_count = 0;

    ~OptionHandler() = default;
};

}   // namespace foundation
