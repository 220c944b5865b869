#pragma once

#include "foundation/utility/api/apistring.h"

#include <cstddef>

namespace foundation
{

//
// Ordered search paths for relative file names: the absolute directories of an
// environment variable, then explicit paths, and an optional root under which
// relative paths are taken. Later paths take precedence over earlier ones.
//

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

    // True when the name qualifies to an existing file, or exists itself.
    bool exist(const char* filepath) const;

    // An absolute name unchanged; else the first existing candidate trying the
    // paths from the last to the first (relative ones under the root), then
    // root/name; else the name unchanged.
    APIString qualify(const char* filepath) const;

    // The same; when a path found the name and search_path is not null, also that path as stored.
    void qualify(const char* filepath, APIString* qualified_filepath, APIString* search_path) const;

    // The root then every path, relative ones under the root (skipped without one),
    // joined by the separator; reversed, the whole list in the opposite order.
    APIString to_string(const char separator = environment_path_separator()) const;
    APIString to_string_reversed(const char separator = environment_path_separator()) const;

    APIString do_to_string(const char separator, const bool reversed) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace foundation
