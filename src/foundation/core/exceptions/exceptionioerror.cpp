/*
 * Turns errno values into text through the generic category, which covers POSIX error numbers.
 */
#include "foundation/core/exceptions/exceptionioerror.h"

#include <system_error>

namespace foundation
{

std::string describe_io_error(const int error)
{
    return error != 0 ? std::error_code(error, std::generic_category()).message() : "i/o error";
}

}   // namespace foundation
