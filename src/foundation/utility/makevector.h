/*
 * Builds small vectors from their elements, by templates for one or three values of a common type
 * and by plain overloads for C strings.
 */
#pragma once

#include <string>
#include <vector>

namespace foundation
{

//
// Short vectors built in one expression.
//

template <typename T>
std::vector<T> make_vector(const T& v0)
{
    // Parentheses matter: for the int 7 this gives { 7 }, where braces would give { 1, 7 }.
    return std::vector<T>(1, v0);
}

template <typename T>
std::vector<T> make_vector(const T& v0, const T& v1, const T& v2)
{
    return std::vector<T>{ v0, v1, v2 };
}

// Vectors of standard strings from character strings, in argument order.
std::vector<std::string> make_vector(const char* s0);
std::vector<std::string> make_vector(const char* s0, const char* s1);
// Preferred to the three-value template for string literals, because a non-template wins between
// equally good matches.
std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2);
std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3);
std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4);
std::vector<std::string> make_vector(const char* s0, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5);

}   // namespace foundation
