/*
 * Finds the file paths written as string literals in texture() calls of an expression, and lists
 * or replaces them. Both operations walk the expression with the same regular expression, each
 * search resuming behind the path matched before. Callers deal in plain text: paths are unescaped
 * when read, and replacements are escaped when written.
 */
#include "foundation/utility/seexprfilepathextractor.h"

#include <boost/regex.hpp>

#include <cstddef>

namespace foundation
{

std::string escape_seexpr_string(const std::string& text)
{
    std::string literal;
    literal.reserve(text.size());

    for (const char c : text)
    {
        switch (c)
        {
          case '\\': literal += "\\\\"; break;
          case '"': literal += "\\\""; break;
          case '\n': literal += "\\n"; break;
          case '\r': literal += "\\r"; break;
          case '\t': literal += "\\t"; break;
          default: literal += c; break;
        }
    }

    return literal;
}

// Undoes escape_seexpr_string() in one pass, so an escaped backslash followed by n yields a
// backslash and an n, not a newline. An unknown escape, or a backslash that ends the literal, is
// kept as it stands.
std::string unescape_seexpr_string(const std::string& literal)
{
    std::string text;
    text.reserve(literal.size());

    for (std::size_t i = 0; i < literal.size(); ++i)
    {
        if (literal[i] != '\\' || i + 1 == literal.size())
        {
            text += literal[i];
            continue;
        }

        const char c = literal[++i];
        switch (c)
        {
          case 'n': text += '\n'; break;
          case 'r': text += '\r'; break;
          case 't': text += '\t'; break;
          case '\\': text += '\\'; break;
          case '"': text += '"'; break;
          default: text += '\\'; text += c; break;
        }
    }

    return text;
}

struct SeExprFilePathExtractor::Impl
{
    // In the path, a backslash takes the next character with it, so an escaped quote does not end
    // the literal. At least one character is needed: texture("") does not match, and the word
    // boundary rules out mytexture("a").
    const boost::regex m_regex;

    Impl()
      : m_regex("(?<prefix>\\btexture\\(\\s*\")(?<path>(?:[^\"\\\\]|\\\\.)+)(?<suffix>\")")
    {
    }

    // Searches from the iterator on; the character before it, when there is one,
    // still decides the word boundary.
    bool search(
        const std::string&                  expression,
        const std::string::const_iterator   begin,
        boost::smatch&                      match) const
    {
        const boost::match_flag_type flags =
            begin == expression.begin() ? boost::match_default : boost::match_prev_avail;

        return boost::regex_search(begin, expression.end(), match, m_regex, flags);
    }
};

SeExprFilePathExtractor::SeExprFilePathExtractor()
  : impl(new Impl())
{
}

SeExprFilePathExtractor::~SeExprFilePathExtractor() = default;

void SeExprFilePathExtractor::extract_paths(
    const std::string&      expression,
    PathCollection&         paths) const
{
    std::string::const_iterator begin = expression.begin();
    boost::smatch match;

    while (impl->search(expression, begin, match))
    {
        paths.push_back(unescape_seexpr_string(match["path"].str()));
        begin = match["path"].second;
    }
}

std::string SeExprFilePathExtractor::replace_paths(
    const std::string&          expression,
    const MappingCollection&    mappings) const
{
    std::string result;

    std::string::const_iterator begin = expression.begin();
    boost::smatch match;

    while (impl->search(expression, begin, match))
    {
        result.append(begin, match[0].first);
        result.append(match["prefix"].first, match["prefix"].second);

        // Mappings are keyed by the unescaped path; without one, the literal's own characters are
        // copied, escapes included. Replacements go to the result and are not searched again, so
        // mapping a to b and b to a swaps the two.
        const MappingCollection::const_iterator mapping = mappings.find(unescape_seexpr_string(match["path"].str()));
        if (mapping != mappings.end())
            result.append(escape_seexpr_string(mapping->second));
        else result.append(match["path"].first, match["path"].second);

        result.append(match["suffix"].first, match["suffix"].second);
        begin = match[0].second;
    }

    // The text after the last match, or the whole expression when nothing matched.
    result.append(begin, expression.cend());

    return result;
}

}   // namespace foundation
