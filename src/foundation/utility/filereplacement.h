#pragma once

#include "foundation/core/concepts/noncopyable.h"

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

class FileReplacement
  : public NonCopyable
{
  public:
    explicit FileReplacement(const std::string& destination);

    ~FileReplacement();

    const char* get_temporary_path() const;
    const char* get_destination() const;

    // Throws boost::filesystem::filesystem_error when the rename fails.
    void commit();

  private:
    const std::string   m_destination;
    const std::string   m_temporary_path;
    bool                m_committed;
};

}   // namespace foundation
