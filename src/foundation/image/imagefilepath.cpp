#include "foundation/image/imagefilepath.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/platform/path.h"
#include "foundation/utility/regularfile.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <string>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    // True when the name, or one of its components with what follows, is a URL: a URL
    // taken under a directory ("/project/http://host/x.png") is still one to a reader
    // that strips its directory.
    bool holds_url(const std::string& filename)
    {
        for (std::size_t i = 0; i < filename.size(); ++i)
        {
            if ((i == 0 || filename[i - 1] == '/') && is_url(filename.c_str() + i))
                return true;
        }

        return false;
    }
}

std::string get_image_file_path_on_disk(const std::string& filename)
{
    if (holds_url(filename))
        throw ExceptionIOError(("refusing to open the URL \"" + filename + "\": only files on disk are read").c_str());

    std::string problem;
    if (!is_regular_or_missing(filename.c_str(), problem))
        throw ExceptionIOError(("refusing to open \"" + filename + "\": it is not a regular file").c_str());

    return bf::absolute(filename).string();
}

}   // namespace foundation
