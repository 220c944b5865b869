/*
 * Builds vectors of one to six standard strings from C strings, with one overload for each count.
 */
#include "foundation/utility/makevector.h"

namespace foundation
{

std::vector<std::string> make_vector(const char* s0)
{
    // No argument may be null, here or below, since a std::string is constructed from each.
    return { s0 };
}

std::vector<std::string> make_vector(const char* s0, const char* s1)
{
    // The braces select the initializer-list constructor, so the pointers become two elements, not
    // an iterator range.
    return { s0, s1 };
}

std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2)
{
    return { s0, s1, s2 };
}

std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3)
{
    return { s0, s1, s2, s3 };
}

std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4)
{
    return { s0, s1, s2, s3, s4 };
}

std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5)
{
    return { s0, s1, s2, s3, s4, s5 };
}

}   // namespace foundation
