#pragma once

// Boost.Python and the helpers every binding file shares. Included by the module's own
// files only.

#include <boost/python.hpp>
#include <boost/mpl/int.hpp>
#include <boost/mpl/size.hpp>

#include <cstddef>
#include <string>

namespace bpy = boost::python;

namespace foundation { class SearchPaths; }

// bpy::make_constructor() of a factory function, with keywords that name self and then
// every argument. make_constructor() counts keywords against the factory's arguments
// alone, which leaves self unnamed ("arg1") in the signatures.
template <typename F, std::size_t N>
bpy::object named_constructor(F f, const bpy::detail::keywords<N>& keywords)
{
    using Signature = decltype(bpy::detail::get_signature(f));
    static_assert(N == boost::mpl::size<Signature>::value, "self and every argument of the factory are named");
    return bpy::detail::make_constructor_aux(
        f, bpy::default_call_policies(), Signature(), keywords.range(), boost::mpl::int_<0>());
}

// Sets a Python exception of the given type and leaves the bound function.
[[noreturn]] void raise_python_error(PyObject* type, const char* message);

// The method of an interface that a Python subclass is to define, for a subclass that
// does not: raises RuntimeError. A plain function rather than bpy::pure_virtual(), so
// that it carries argument names and a docstring; the interface's wrapper still finds
// a subclass's own method as an override.
template <typename Result, typename... Args>
Result pure_virtual_called(Args...)
{
    raise_python_error(PyExc_RuntimeError, "Pure virtual function called");
}

// Prints the pending Python error, with its traceback, on the interpreter's standard
// error and clears it. Unlike PyErr_Print, a SystemExit is printed too, rather than
// ending the process from inside library code.
void print_python_error();

// Calls a Python method with the arguments; gives its result, or null after printing and
// clearing the error it raised. The caller holds the interpreter lock.
bpy::handle<> call_python_method(const bpy::object& method, const bpy::tuple& args);

// The UTF-8 bytes of a str; anything else, bytes included, raises a TypeError that
// names the parameter, and a str that holds a NUL character a ValueError.
std::string extract_text(const bpy::object& value, const char* parameter);

// The items of a list of numbers (float, int, bool) as floats, in an array with reserve()
// and push_back(); the first other item raises a TypeError with the given message.
template <typename Array>
Array extract_floats(const bpy::list& items, const char* refusal)
{
    const bpy::ssize_t size = bpy::len(items);

    Array values;
    values.reserve(static_cast<std::size_t>(size));

    for (bpy::ssize_t i = 0; i < size; ++i)
    {
        const bpy::extract<float> value(items[i]);
        if (!value.check())
            raise_python_error(PyExc_TypeError, refusal);
        values.push_back(value());
    }

    return values;
}

// Text form of math values: the values separated by single spaces, each written as a
// default output stream writes it (six significant digits).
std::string values_to_text(const double* values, const std::size_t count);
std::string values_to_text(const float* values, const std::size_t count);
std::string values_to_text(const int* values, const std::size_t count);
std::string values_to_text(const std::size_t* values, const std::size_t count);

// A default output stream's form of one floating-point number.
std::string number_to_text(const double value);

// Appends each item of a list of str as an explicit search path, in order; the first
// item that is not a str raises a TypeError with the given message, the items before it
// staying appended.
void append_explicit_paths(foundation::SearchPaths& search_paths, const bpy::list& items, const char* refusal);
