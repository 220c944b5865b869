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

// A shared library, loaded with global symbols for the object's lifetime. Its functions
// are bound when it loads, or, with lazy binding, each at its first call, as for a library
// the program links: a library that depends on large ones then loads without binding
// them all.
class SharedLibrary
  : public NonCopyable
{
  public:
    enum class Binding { Immediate, Lazy };

    explicit SharedLibrary(const char* path, const Binding binding = Binding::Immediate);
    ~SharedLibrary();

    // Null for a missing symbol when no_throw is set; otherwise a missing symbol throws.
    void* get_symbol(const char* name, const bool no_throw = false) const;

    // The path of the loaded image that contains the address: the executable's full
    // path when the address lies in the program itself.
    static APIString get_filename_from_symbol(const void* address);

    // The root of the installation that holds the code at the address: the folder above
    // the nearest "lib" or "bin" folder of its image's path, once links and ".." are
    // resolved, as the libraries lie in <root>/lib, the Python module in
    // <root>/lib/python/lanterrow and the programs in <root>/bin. Empty when the image is
    // unknown or lies in no such folder.
    static APIString get_installation_root_from_symbol(const void* address);

    static const char* get_default_file_extension();

  private:
    void* m_handle;
};

}   // namespace foundation
