#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace foundation
{

//
// A file written in full before it takes the place of its destination. Writers write
// the temporary file, which lies beside the destination and keeps its extension (so
// that writers choosing a format by extension still do); commit() then renames it onto
// the destination. Without a commit the destructor removes the temporary file, so a
// failed write leaves the destination as it was. Used on one thread.
//
// The temporary files of the replacements alive in the process are listed, so that a
// process that ends without unwinding (on a signal, through _exit) removes them first,
// and so that a watcher can tell whether a write is making headway. The list's
// functions are lock-free and safe in a signal handler; a replacement whose temporary
// path is longer than the list holds is not listed.
//

class FileReplacement
  : public NonCopyable
{
  public:
    // Throws ExceptionIOError when something other than a regular file (a link followed)
    // is at the destination: a device, a pipe or a folder is never replaced.
    explicit FileReplacement(const std::string& destination);

    ~FileReplacement();

    const char* get_temporary_path() const;
    const char* get_destination() const;

    // Throws boost::filesystem::filesystem_error when the rename fails.
    void commit();

    // The bytes the listed temporary files hold: growing while some write makes headway.
    static std::uint64_t get_temporary_file_bytes();

    // Removes the listed temporary files.
    static void remove_temporary_files();

  private:
    const std::string   m_destination;
    const std::string   m_temporary_path;
    bool                m_committed;
    std::size_t         m_listing;
};

}   // namespace foundation
