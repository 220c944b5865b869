#include "foundation/utility/testutils.h"

#include <fstream>
#include <iterator>

namespace foundation
{

bool load_text_file(const std::string& filename, std::string& contents)
{
    std::ifstream file(filename.c_str());

    if (!file.is_open())
        return false;

    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool compare_text_files(const std::string& filename1, const std::string& filename2)
{
    std::string contents1, contents2;

    if (!load_text_file(filename1, contents1))
        return false;

    if (!load_text_file(filename2, contents2))
        return false;

    return contents1 == contents2;
}

}   // namespace foundation
