#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>
#include <string>

namespace foundation
{

//
// A line-oriented text preprocessor: symbol definitions (#define NAME [VALUE]),
// sections kept only when a symbol is defined (#ifdef NAME ... #endif) and
// substitution of defined symbols wherever they stand as whole words.
//
// Symbols are predefined, then process() runs once; errors never leave it as
// exceptions but are read back with the line (counting from 1) where they were
// found. Not thread-safe; a preprocessor serves one text.
//

class Preprocessor
  : public NonCopyable
{
  public:
    Preprocessor();

    ~Preprocessor();

    // Define the symbol, or replace its value. Names are not empty.
    void define_symbol(const char* name);
    void define_symbol(const char* name, const char* value);

    void process(const char* text);

    bool succeeded() const;
    bool failed() const;

    // The kept lines, joined by line feeds.
    const std::string& get_processed_text() const;

    // Null, and the largest std::size_t, when process() succeeded.
    const char* get_error_message() const;
    std::size_t get_error_location() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
