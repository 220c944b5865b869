#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <string>

namespace boost { namespace filesystem { class path; } }

namespace renderer
{

// Creates the missing directories above a file. Logs an error when they cannot be
// created; the caller meets the failure when it opens the file.
void create_parent_directories(const boost::filesystem::path& file_path);
void create_parent_directories(const char* file_path);

// The form under which relative paths that name one file compare equal, also on file
// systems that ignore letter case: '/' separators, no "." element or "x/.." pair, ASCII
// letters in lower case.
std::string make_path_key(const std::string& relative_path);


//
// A file written in full before it takes the place of its destination. Writers write
// the temporary file, which lies beside the destination and keeps its extension (so
// that writers choosing a format by extension still do); commit() then renames it onto
// the destination. Without a commit the destructor removes the temporary file, so a
// failed write leaves the destination as it was. Used on one thread.
//

class FileReplacement
  : public foundation::NonCopyable
{
  public:
    explicit FileReplacement(const std::string& destination);

    ~FileReplacement();

    const char* get_temporary_path() const;

    // Throws boost::filesystem::filesystem_error when the rename fails.
    void commit();

  private:
    const std::string   m_destination;
    const std::string   m_temporary_path;
    bool                m_committed;
};

}   // namespace renderer
