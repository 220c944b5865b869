/*
 * Failures take two routes here. Conversions of arguments set a Python error and throw, so the
 * binding layer hands the error to the Python caller; call_python_method prints the error and
 * returns null, so no Python error reaches its caller. Code here that touches Python objects needs
 * the interpreter lock held. The texts of numbers all come from one template, so they share one
 * format.
 */
#include "python/pythoncommon.h"

#include "python/gillocks.h"

#include "foundation/utility/searchpaths.h"

#include <cstring>
#include <locale>
#include <sstream>

void raise_python_error(PyObject* type, const char* message)
{
    PyErr_SetString(type, message);
    bpy::throw_error_already_set();
    throw;  // not reached: throw_error_already_set() always throws
}

void print_python_error()
{
    PyObject* type;
    PyObject* value;
    PyObject* traceback;
    // Fetching clears the pending error and hands over its references, of which the value and the
    // traceback may be null; hence the XDECREFs below.
    PyErr_Fetch(&type, &value, &traceback);
    if (type == nullptr)
        return;

    PyErr_NormalizeException(&type, &value, &traceback);
    if (value != nullptr && traceback != nullptr)
        PyException_SetTraceback(value, traceback);

    // Writing to sys.stderr may give the interpreter lock up for a while.
    stopped_at_finalization([&] { PyErr_Display(type, value, traceback); });

    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

bpy::handle<> call_python_method(const bpy::object& method, const bpy::tuple& args)
{
    // A method that returns None still gives a non-null handle, so null means only that the call
    // raised.
    PyObject* result = stopped_at_finalization([&] { return PyObject_CallObject(method.ptr(), args.ptr()); });
    if (result == nullptr)
    {
        print_python_error();
        return bpy::handle<>();
    }

    return bpy::handle<>(result);
}

std::string extract_text(const bpy::object& value, const char* parameter)
{
    PyObject* object = value.ptr();

    if (!PyUnicode_Check(object))
    {
        PyErr_Format(
            PyExc_TypeError,
            "%s must be str, not %.100s",
            parameter,
            Py_TYPE(object)->tp_name);
        bpy::throw_error_already_set();
    }

    Py_ssize_t size;
    // The bytes belong to the str object, so the result is a copy that can outlive it.
    const char* bytes = PyUnicode_AsUTF8AndSize(object, &size);
    if (bytes == nullptr)
        bpy::throw_error_already_set();     // lone surrogates cannot be encoded

    // The library takes texts as C strings, which would end at the NUL.
    if (std::memchr(bytes, '\0', static_cast<std::size_t>(size)) != nullptr)
    {
        PyErr_Format(PyExc_ValueError, "%s must not contain a NUL character", parameter);
        bpy::throw_error_already_set();
    }

    return std::string(bytes, static_cast<std::size_t>(size));
}

namespace
{
    template <typename T>
    std::string write_values(const T* values, const std::size_t count)
    {
        std::ostringstream stream;
        // Whatever the global locale, the decimal point stays '.' and digits are not grouped: the
        // doubles 0.5 and 1234567.0 give "0.5 1.23457e+06".
        stream.imbue(std::locale::classic());

        for (std::size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                stream << ' ';
            stream << values[i];
        }

        return stream.str();
    }
}

std::string values_to_text(const double* values, const std::size_t count)
{
    return write_values(values, count);
}

std::string values_to_text(const float* values, const std::size_t count)
{
    // Output streams widen floats to double before writing them.
    return write_values(values, count);
}

std::string values_to_text(const int* values, const std::size_t count)
{
    return write_values(values, count);
}

std::string values_to_text(const std::size_t* values, const std::size_t count)
{
    return write_values(values, count);
}

std::string number_to_text(const double value)
{
    return write_values(&value, 1);
}

void append_explicit_paths(foundation::SearchPaths& search_paths, const bpy::list& items, const char* refusal)
{
    for (bpy::ssize_t i = 0, e = bpy::len(items); i < e; ++i)
    {
        const bpy::object item = items[i];
        // Checked before extract_text, whose own TypeError would otherwise replace the refusal
        // message; its ValueError for a NUL still gets through.
        if (!PyUnicode_Check(item.ptr()))
            raise_python_error(PyExc_TypeError, refusal);
        search_paths.push_back_explicit_path(extract_text(item, "search_paths").c_str());
    }
}
