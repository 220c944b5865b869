#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/api/apistring.h"

namespace foundation
{

class ExceptionCannotLoadSharedLib
  : public Exception
{
  public:
    ExceptionCannotLoadSharedLib(const char* path, const char* error_text);
};

class ExceptionSharedLibCannotGetSymbol
  : public Exception
{
  public:
    ExceptionSharedLibCannotGetSymbol(const char* symbol_name, const char* error_text);
};

class ExceptionSharedLibNotFound
  : public Exception
{
  public:
    explicit ExceptionSharedLibNotFound(const char* error_text);
};

// A shared library, loaded with immediate binding and global symbols for the object's lifetime.
class SharedLibrary
  : public NonCopyable
{
  public:
    explicit SharedLibrary(const char* path);
    ~SharedLibrary();

    // Null for a missing symbol when no_throw is set; otherwise a missing symbol throws.
    void* get_symbol(const char* name, const bool no_throw = false) const;

    // The path of the loaded image that contains the address.
    static APIString get_filename_from_symbol(const void* address);

    static const char* get_default_file_extension();

  private:
    void* m_handle;
};

}   // namespace foundation
