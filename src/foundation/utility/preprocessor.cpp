/*
 * Expands symbols and conditional sections in a text, line by line. Processing splits the text
 * into lines and walks them with one cursor, m_current_line, which the section parser shares and
 * advances itself. Directives update the symbol table or open a section, while other lines are
 * substituted and appended to the output. An error is thrown from wherever it is found, caught at
 * the top of the run and kept as message and line for the accessors. Symbols defined beforehand
 * survive the start of the run, since it resets the counters but not the table.
 */
#include "foundation/utility/preprocessor.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/string.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace foundation
{

struct Preprocessor::Impl
{
    // Raised and caught inside the preprocessor; carries the line of the error.
    class ExceptionParseError
      : public Exception
    {
      public:
        ExceptionParseError(const char* message, const std::uint64_t line)
          : Exception(message)
          , m_line(line)
        {
        }

        std::uint64_t line() const
        {
            return m_line;
        }

      private:
        const std::uint64_t m_line;
    };

    using SymbolMap = std::map<std::string, std::string>;

    // False until a run starts, so failed() is true on a fresh preprocessor.
    bool                        m_succeeded = false;
    std::string                 m_error_message;
    std::uint64_t               m_error_location = 0;
    SymbolMap                   m_symbols;
    std::vector<std::string>    m_lines;
    // Index of the next line to read. It is advanced as a line is fetched, so during the handling
    // of that line it equals the line's number counting from 1.
    std::uint64_t               m_current_line = 0;
    std::string                 m_processed_text;
    std::uint64_t               m_output_line_count = 0;

    void process(const char* text)
    {
        m_succeeded = true;
        m_error_location = 0;
        m_current_line = 0;
        m_output_line_count = 0;

        m_lines.clear();
        split(text, "\n", m_lines);

        try
        {
            parse();
        }
        catch (const ExceptionParseError& e)
        {
            // The text produced before the error stays in m_processed_text.
            m_succeeded = false;
            m_error_message = e.what();
            m_error_location = e.line();
        }
    }

    static bool is_directive(const std::string& line)
    {
        const std::size_t first = line.find_first_not_of(Blanks);
        return first != std::string::npos && line[first] == '#';
    }

    // First word of the text, and the rest with its surrounding blanks removed.
    static void split_line(const std::string& text, std::string& word, std::string& rest)
    {
        // The outputs must be other strings than text, since text is read again after word has
        // been assigned.
        const std::size_t word_begin = text.find_first_not_of(Blanks);

        if (word_begin == std::string::npos)
        {
            word.clear();
            rest.clear();
            return;
        }

        const std::size_t word_end = text.find_first_of(Blanks, word_begin);

        if (word_end == std::string::npos)
        {
            word = text.substr(word_begin);
            rest.clear();
            return;
        }

        word = text.substr(word_begin, word_end - word_begin);
        rest = trim_both(text.substr(word_end));
    }

    // Keyword and arguments of a directive line, whose first non-blank is '#'.
    static void split_directive(const std::string& line, std::string& keyword, std::string& arguments)
    {
        const std::size_t hash = line.find_first_not_of(Blanks);
        // Blanks between the '#' and the keyword are skipped by split_line. A lone '#' gives an
        // empty keyword, which is then reported as unknown.
        split_line(line.substr(hash + 1), keyword, arguments);
    }

    void parse()
    {
        std::string keyword, arguments;

        while (m_current_line < m_lines.size())
        {
            const std::string& line = m_lines[m_current_line++];

            if (is_directive(line))
            {
                split_directive(line, keyword, arguments);
                parse_directive(keyword, arguments);
            }
            else process_line(line);
        }
    }

    void parse_directive(const std::string& keyword, const std::string& arguments)
    {
        // An #endif belongs to the section parser, which consumes it; one met outside a section
        // ends up here as an unknown directive.
        if (keyword == "define")
            parse_define_directive(arguments);
        else if (keyword == "ifdef")
            parse_ifdef_directive(arguments);
        else
        {
            const std::string message = "Unknown directive: #" + keyword;
            throw ExceptionParseError(message.c_str(), m_current_line);
        }
    }

    void parse_define_directive(const std::string& arguments)
    {
        std::string name, value;
        split_line(arguments, name, value);

        // A definition without a name defines nothing.
        if (name.empty())
            return;

        // Expands the value at definition time. With N defined as 1, "#define M N" stores 1 for M,
        // and a later redefinition of N does not change it.
        substitute_symbols(value);
        m_symbols[name] = value;
    }

    void parse_ifdef_directive(const std::string& name)
    {
        // Decided once on entry, so definitions made inside the section do not affect it. The
        // whole argument text is the name looked up.
        const bool defined = m_symbols.find(name) != m_symbols.end();
        std::string keyword, arguments;

        while (true)
        {
            // Running out of lines is reported at the last line, not at the #ifdef that opened the
            // section.
            if (m_current_line == m_lines.size())
                throw ExceptionParseError("Expected directive: #endif", m_lines.size());

            const std::string& line = m_lines[m_current_line++];

            if (is_directive(line))
            {
                split_directive(line, keyword, arguments);

                if (keyword == "endif")
                    return;

                // In a kept section a nested #ifdef recurses here and consumes lines up to its own
                // #endif before this loop goes on.
                if (defined)
                    parse_directive(keyword, arguments);
            }
            else if (defined)
                process_line(line);
        }
    }

    // Takes a copy, because substitution edits the text and the caller's line belongs to m_lines.
    void process_line(std::string line)
    {
        substitute_symbols(line);

        // Tests the line count, not whether the text is empty: the lines "" and "a" must give a
        // line feed followed by "a".
        if (m_output_line_count > 0)
            m_processed_text += '\n';

        m_processed_text += line;
        ++m_output_line_count;
    }

    void substitute_symbols(std::string& text) const
    {
        // One pass per symbol, in the map's name order, each over the result of the one before.
        // With A as "B" and B as "1", a line "A" becomes "B" and then "1".
        for (const auto& symbol : m_symbols)
            substitute_symbol(text, symbol.first, symbol.second);
    }

    static bool is_separator(const char c)
    {
        // Words are made of ASCII letters, digits and underscores; any other byte ends one. The
        // name AB is thus replaced in "AB+1" but not in "AB_1".
        return
            !(c >= 'a' && c <= 'z') &&
            !(c >= 'A' && c <= 'Z') &&
            !(c >= '0' && c <= '9') &&
            c != '_';
    }

    // Replaces the occurrences of the name that stand as whole words.
    static void substitute_symbol(std::string& text, const std::string& name, const std::string& value)
    {
        // An empty name matches at every position without using up a character, so the search
        // below could stay in place forever.
        if (name.empty())
            return;

        std::size_t position = text.find(name);

        while (position != std::string::npos)
        {
            const std::size_t end = position + name.size();

            if ((position == 0 || is_separator(text[position - 1])) &&
                (end == text.size() || is_separator(text[end])))
            {
                text.replace(position, name.size(), value);

                // Resume after the value, so that a value is never substituted into itself.
                position = text.find(name, position + value.size());
            }
            else position = text.find(name, end);
        }
    }
};

Preprocessor::Preprocessor()
  : impl(new Impl())
{
}

// Defined here, where Impl is complete, because the unique_ptr must be able to delete it.
Preprocessor::~Preprocessor() = default;

void Preprocessor::define_symbol(const char* name)
{
    define_symbol(name, "");
}

void Preprocessor::define_symbol(const char* name, const char* value)
{
    // Stored as given: unlike in #define, the value is not expanded at this point.
    impl->m_symbols[name] = value;
}

void Preprocessor::process(const char* text)
{
    impl->process(text);
}

bool Preprocessor::succeeded() const
{
    return impl->m_succeeded;
}

bool Preprocessor::failed() const
{
    return !impl->m_succeeded;
}

const std::string& Preprocessor::get_processed_text() const
{
    return impl->m_processed_text;
}

const char* Preprocessor::get_error_message() const
{
    // The pointer refers to the stored string, so it must not be used after the preprocessor is
    // destroyed.
    return impl->m_succeeded ? nullptr : impl->m_error_message.c_str();
}

std::size_t Preprocessor::get_error_location() const
{
    return impl->m_succeeded
        ? std::numeric_limits<std::size_t>::max()
        : static_cast<std::size_t>(impl->m_error_location);
}

}   // namespace foundation
