#include "foundation/utility/seexprfilepathextractor.h"

#include <boost/regex.hpp>

namespace foundation
{

struct SeExprFilePathExtractor::Impl
{
    const boost::regex m_regex;

    Impl()
      : m_regex("(?<prefix>\\btexture\\(\\s*\")(?<path>[^\"]+)(?<suffix>\")")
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
        paths.push_back(match["path"].str());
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

        const std::string path = match["path"].str();
        const MappingCollection::const_iterator mapping = mappings.find(path);
        result.append(mapping != mappings.end() ? mapping->second : path);

        result.append(match["suffix"].first, match["suffix"].second);
        begin = match[0].second;
    }

    result.append(begin, expression.cend());

    return result;
}

}   // namespace foundation
