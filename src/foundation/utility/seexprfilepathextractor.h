#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

// The text written inside the quotes of a SeExpr string literal: backslashes, quotes,
// line feeds, carriage returns and tabs escaped, so that any text makes a valid literal.
std::string escape_seexpr_string(const std::string& text);

// The text a literal's inside stands for, resolving the escapes above as SeExpr does;
// a backslash before any other character is kept.
std::string unescape_seexpr_string(const std::string& literal);

//
// Finds and rewrites the file paths of the texture lookups of SeExpr expressions,
// the quoted first argument of each call such as texture("/path/file.exr", $u, $v),
// on the expression text alone: the expression language itself is not parsed. Paths
// are read and written through the escapes of string literals.
// Immutable after construction, so one extractor may serve several threads.
//

class SeExprFilePathExtractor
  : public NonCopyable
{
  public:
    using PathCollection = std::vector<std::string>;
    using MappingCollection = std::map<std::string, std::string>;

    SeExprFilePathExtractor();

    ~SeExprFilePathExtractor();

    // Appends the path of every lookup, in order of appearance, duplicates included.
    void extract_paths(const std::string& expression, PathCollection& paths) const;

    // The expression with the path of every lookup replaced by its new path; a
    // path that the mapping does not list is kept.
    std::string replace_paths(const std::string& expression, const MappingCollection& mappings) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
