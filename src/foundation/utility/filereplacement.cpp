#include "foundation/utility/filereplacement.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    std::string make_temporary_path(const bf::path& destination)
    {
        // A random part keeps concurrent writers, and files left by a crash, apart.
        const bf::path name =
            destination.stem().string() + bf::unique_path(".%%%%%%%%.tmp").string() + destination.extension().string();

        return (destination.parent_path() / name).string();
    }
}

FileReplacement::FileReplacement(const std::string& destination)
  : m_destination(destination)
  , m_temporary_path(make_temporary_path(destination))
  , m_committed(false)
{
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
    {
        boost::system::error_code ec;
        bf::remove(m_temporary_path, ec);
    }
}

const char* FileReplacement::get_temporary_path() const
{
    return m_temporary_path.c_str();
}

const char* FileReplacement::get_destination() const
{
    return m_destination.c_str();
}

void FileReplacement::commit()
{
    bf::rename(m_temporary_path, m_destination);
    m_committed = true;
}

}   // namespace foundation
