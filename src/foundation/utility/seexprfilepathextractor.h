#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

//
// Finds and rewrites the file paths of the texture lookups of SeExpr expressions,
// the quoted first argument of each call such as texture("/path/file.exr", $u, $v),
// on the expression text alone: the expression language itself is not parsed.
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
