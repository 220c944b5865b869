/*
 * Loads shared libraries, looks up their symbols, and tells from an address in memory which image
 * holds it and where that image is installed. A SharedLibrary owns its handle from constructor to
 * destructor, so symbols taken from it must not be used after it is gone. The static functions
 * need no instance. Failures become exceptions carrying the loader's text, except that
 * get_installation_root_from_symbol() turns an unknown image into an empty string.
 */
#include "foundation/platform/sharedlibrary.h"

#include "foundation/platform/path.h"

#include <boost/filesystem/path.hpp>

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace foundation
{

namespace
{
    const char* loader_error()
    {
        // dlerror() gives null when no error is pending, which the string concatenations in the
        // exceptions could not take. Reading the error also clears it, so it can be fetched only
        // once.
        const char* error = dlerror();
        return error != nullptr ? error : "";
    }
}

ExceptionCannotLoadSharedLib::ExceptionCannotLoadSharedLib(const char* path, const char* error_text)
{
    set_message((std::string("Cannot load shared library ") + path + ": " + error_text).c_str());
}

ExceptionSharedLibCannotGetSymbol::ExceptionSharedLibCannotGetSymbol(const char* symbol_name, const char* error_text)
{
    set_message((std::string("Cannot get symbol ") + symbol_name + ": " + error_text).c_str());
}

ExceptionSharedLibNotFound::ExceptionSharedLibNotFound(const char* error_text)
{
    set_message((std::string("Cannot find shared library . Error = ") + error_text).c_str());
}

SharedLibrary::SharedLibrary(const char* path, const Binding binding)
{
    m_handle = dlopen(path, (binding == Binding::Lazy ? RTLD_LAZY : RTLD_NOW) | RTLD_GLOBAL);
    // When this throws, the destructor does not run, so dlclose() never gets a null handle.
    if (m_handle == nullptr)
        throw ExceptionCannotLoadSharedLib(path, loader_error());
}

SharedLibrary::~SharedLibrary()
{
    dlclose(m_handle);
}

void* SharedLibrary::get_symbol(const char* name, const bool no_throw) const
{
    // Drops any older error, so that the text thrown below belongs to this lookup.
    dlerror();
    void* symbol = dlsym(m_handle, name);

    if (symbol == nullptr && !no_throw)
        throw ExceptionSharedLibCannotGetSymbol(name, loader_error());

    return symbol;
}

APIString SharedLibrary::get_filename_from_symbol(const void* address)
{
    dlerror();

    Dl_info info;
    link_map* map = nullptr;
    // The link map is asked for besides the file name because its empty name is what identifies
    // the main program below.
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || info.dli_fname == nullptr)
        throw ExceptionSharedLibNotFound(loader_error());

    // The loader names the program by the argv[0] it was started with, which may be
    // relative or a bare name found on the PATH.
    if (map != nullptr && map->l_name[0] == '\0')
        return APIString(get_executable_path());

    return APIString(info.dli_fname);
}

APIString SharedLibrary::get_installation_root_from_symbol(const void* address)
{
    boost::filesystem::path directory;
    try
    {
        // The loader names an image by the path it was found through, such as the
        // module's RPATH "$ORIGIN/../..": only the resolved path tells where it lies.
        directory = safe_canonical(get_filename_from_symbol(address).c_str()).parent_path();
    }
    catch (const ExceptionSharedLibNotFound&)
    {
        return APIString();
    }

    // From "/opt/x/lib/python/lanterrow/m.so" the walk starts at the module's folder and climbs to
    // "/opt/x/lib", which gives "/opt/x". At "/" no relative part is left, so the loop ends and
    // the result is empty.
    while (directory.has_relative_path() && directory.filename() != "lib" && directory.filename() != "bin")
        directory = directory.parent_path();

    return directory.has_relative_path() ? APIString(directory.parent_path().string().c_str()) : APIString();
}

const char* SharedLibrary::get_default_file_extension()
{
    return ".so";
}

}   // namespace foundation
