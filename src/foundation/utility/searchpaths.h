#pragma once

#include "foundation/core/exceptions/stringexception.h"
#include "foundation/utility/api/apistring.h"

#include <cstddef>

namespace foundation
{

//
// Ordered search paths for relative file names: the absolute directories of an
// environment variable, then explicit paths, and an optional root under which
// relative paths are taken. Later paths take precedence over earlier ones. With a
// root, relative names are never taken against the current directory.
//
// Search paths confined to their root (those of a project unpacked from an archive)
// resolve names inside the root only: candidates outside it, reached through a search
// path or a symbolic link, are passed over, and a name that can only lead outside (an
// absolute name, one that climbs out of the root or follows a link out) makes
// qualify() throw. Confined to the root and the environment's paths (what a plain
// project's shaders see), names may lead inside those paths too: the folders that the
// user named, which a project file cannot.
//

// Thrown by qualify() when search paths confined to their root refuse a name; the
// string is the name.
class ExceptionPathOutsideRoot
  : public StringException
{
  public:
    ExceptionPathOutsideRoot(const char* root_path, const char* filepath);
};

class SearchPaths
{
  public:
    static char environment_path_separator();
    static char osl_path_separator();

    SearchPaths();

    // The absolute pieces of the variable's value split at the separator; relative
    // pieces are dropped.
    SearchPaths(const char* envvar, const char separator);

    SearchPaths(const SearchPaths& other);
    ~SearchPaths();

    SearchPaths& operator=(const SearchPaths& other);

    void swap(SearchPaths& other);

    void set_root_path(const char* path);
    APIString get_root_path() const;
    bool has_root_path() const;

    std::size_t get_environment_path_count() const;
    const char* get_environment_path(const std::size_t i) const;

    std::size_t get_explicit_path_count() const;
    const char* get_explicit_path(const std::size_t i) const;

    void push_back_explicit_path(const char* path);
    void remove_explicit_path(const std::size_t i);
    void clear_explicit_paths();

    // Environment paths followed by explicit paths.
    std::size_t get_path_count() const;
    const char* get_path(const std::size_t i) const;

    // Confined to the root alone, or not confined at all.
    void set_confined_to_root(const bool confined);
    bool is_confined_to_root() const;

    // A copy confined to the root and the environment's paths; confined to the root
    // alone when these are; unconfined without a root.
    SearchPaths confined_to_root_and_environment() const;

    // Confined either way.
    bool is_confined() const;

    // True when the name qualifies to an existing file, or, without a root, exists
    // itself. False for a name that confined search paths refuse.
    bool exist(const char* filepath) const;

    // An absolute name unchanged; else the first existing candidate trying the
    // paths from the last to the first (relative ones under the root), then
    // root/name; else root/name, or the name unchanged without a root. Throws
    // ExceptionPathOutsideRoot when confined and the result lies outside.
    APIString qualify(const char* filepath) const;

    // The same; when a path found the name and search_path is not null, also that path as stored.
    void qualify(const char* filepath, APIString* qualified_filepath, APIString* search_path) const;

    // The root then every path, relative ones under the root (skipped without one),
    // joined by the separator; reversed, the whole list in the opposite order. When
    // confined, paths outside are left out.
    APIString to_string(const char separator = environment_path_separator()) const;
    APIString to_string_reversed(const char separator = environment_path_separator()) const;

    APIString do_to_string(const char separator, const bool reversed) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace foundation
