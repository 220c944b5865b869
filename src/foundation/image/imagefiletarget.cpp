#include "foundation/image/imagefiletarget.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/utility/fileformat.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace bf = boost::filesystem;

namespace foundation
{

bool can_write_image_file(const std::string& filepath, std::string& reason)
{
    const bf::path path(filepath);
    const std::string filename = path.filename().string();
    const std::string extension = get_lowercase_extension(filename);

    boost::system::error_code ec;

    // A folder given for the image gets its own reason, whatever its name.
    if (bf::is_directory(path, ec))
    {
        reason = "it is a directory";
        return false;
    }

    if (extension.empty() || extension == ".")
    {
        reason = "the file name has no extension to choose the image format by";
        return false;
    }

    // The image libraries take such a name for a hidden file without an extension.
    if (extension.size() == filename.size())
    {
        reason = "the file name has nothing before its extension";
        return false;
    }

    try
    {
        // Only makes the format's writer; the file is opened by write().
        GenericImageFileWriter writer(filepath.c_str());
    }
    catch (const ExceptionIOError&)
    {
        reason = "no image file writer exists for \"" + extension + "\" files";
        return false;
    }

    bf::path directory = bf::absolute(path).parent_path();
    while (!bf::exists(directory, ec) && directory.has_parent_path())
        directory = directory.parent_path();

    if (!bf::is_directory(directory, ec))
    {
        reason = directory.string() + " is not a directory";
        return false;
    }

    // The file is written beside its final name, then renamed, so the directory
    // must take new entries.
    if (access(directory.c_str(), W_OK | X_OK) != 0)
    {
        reason = "cannot create files in " + directory.string() + ": " + std::strerror(errno);
        return false;
    }

    return true;
}

}   // namespace foundation
