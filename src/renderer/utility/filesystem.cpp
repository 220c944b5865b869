#include "renderer/utility/filesystem.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

namespace bf = boost::filesystem;

namespace renderer
{

void create_parent_directories(const bf::path& file_path)
{
    const bf::path parent_path = file_path.parent_path();

    if (parent_path.empty())
        return;

    boost::system::error_code ec;
    if (bf::exists(parent_path, ec))
        return;

    if (!bf::create_directories(parent_path, ec) && ec)
    {
        LOG_ERROR(
            global_logger(),
            "could not create directory %s: %s",
            parent_path.string().c_str(),
            ec.message().c_str());
    }
}

void create_parent_directories(const char* file_path)
{
    create_parent_directories(bf::path(file_path));
}

}   // namespace renderer
