/*
 * Converts between Python dicts and the renderer's dictionaries, which store each value as text
 * and nest by name. On the way in, value_to_text() picks a text form by Python type, and nested
 * dicts recurse. On the way out, the type is guessed from the text alone; parameter arrays use a
 * stricter guess that must convert back to the same text.
 */
#include "python/dict2dict.h"

#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <cstdint>
#include <locale>
#include <sstream>

namespace dict2dict
{
    // Leaves text alone and returns false when the value does not convert to this vector type, so
    // calls can be chained until one fits.
    template <typename Vector>
    bool try_vector_text(const bpy::object& value, std::string& text)
    {
        bpy::extract<Vector> extractor(value);
        if (!extractor.check())
            return false;

        const Vector v = extractor();
        text = values_to_text(&v[0], Vector::Dimension);
        return true;
    }

    std::string value_to_text(const std::string& name, const bpy::object& value)
    {
        PyObject* object = value.ptr();

        if (PyUnicode_Check(object))
            return extract_text(value, ("parameter \"" + name + "\"").c_str());

        // Has to precede the int test: bool is a subclass of int in Python, so True would
        // otherwise be stored as "1".
        if (PyBool_Check(object))
            return object == Py_True ? "true" : "false";

        if (PyLong_Check(object))
        {
            // -1 is both a valid value and the error result, so the pending exception tells them
            // apart. An int beyond 64 bits, such as 2**63, raises OverflowError.
            const long long n = PyLong_AsLongLong(object);
            if (n == -1 && PyErr_Occurred())
                bpy::throw_error_already_set();
            return std::to_string(n);
        }

        if (PyFloat_Check(object))
            return number_to_text(PyFloat_AsDouble(object));

        std::string text;
        if (try_vector_text<foundation::Vector2i>(value, text) ||
            try_vector_text<foundation::Vector2f>(value, text) ||
            try_vector_text<foundation::Vector2d>(value, text) ||
            try_vector_text<foundation::Vector3f>(value, text) ||
            try_vector_text<foundation::Vector3d>(value, text))
            return text;

        raise_python_error(
            PyExc_TypeError,
            "Incompatible value type - must be string, int, double or dictionary.");
    }

    // Counts a level of nested dicts against the interpreter's recursion limit, so that a
    // dict that holds itself raises RecursionError instead of exhausting the stack.
    class NestedDict
    {
      public:
        // When the limit is hit, the constructor throws and the destructor does not run, which is
        // right because a failed enter is not counted.
        NestedDict()
        {
            if (Py_EnterRecursiveCall(" while converting nested dicts of parameters") != 0)
                bpy::throw_error_already_set();
        }

        ~NestedDict()
        {
            Py_LeaveRecursiveCall();
        }

        // A copy would leave the level twice for a single enter.
        NestedDict(const NestedDict&) = delete;
        NestedDict& operator=(const NestedDict&) = delete;
    };

    template <typename Result>
    Result convert_from_bpy_dict(const bpy::dict& d)
    {
        const NestedDict level;

        Result result;

        // Keys and values are taken one after the other with no change between, so equal positions
        // belong together.
        const bpy::list keys = d.keys();
        const bpy::list values = d.values();
        const bpy::ssize_t count = bpy::len(d);

        for (bpy::ssize_t i = 0; i < count; ++i)
        {
            const bpy::object key = keys[i];
            if (!PyUnicode_Check(key.ptr()))
                raise_python_error(PyExc_TypeError, "Incompatible key type. Only strings accepted.");
            const std::string name = extract_text(key, "parameter name");

            const bpy::object value = values[i];
            if (PyDict_Check(value.ptr()))
                result.dictionaries().insert(name.c_str(), convert_from_bpy_dict<Result>(bpy::dict(value)));
            else result.strings().insert(name.c_str(), value_to_text(name, value).c_str());
        }

        return result;
    }

    // Accepts exactly N numbers and nothing after them. For N = 3, "1 2 3" ends with eofbit alone
    // and passes; "1 2" also sets failbit, and "1 2 3 4" or a trailing space stops short of the
    // end. The classic locale keeps the point as decimal separator.
    template <std::size_t N>
    bool read_numbers(const std::string& text, double (&numbers)[N])
    {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());

        for (std::size_t i = 0; i < N; ++i)
            stream >> numbers[i];

        // Reading must stop exactly at the end of the text.
        return stream.rdstate() == std::ios::eofbit;
    }

    template <typename T>
    bool try_from_string(const char* text, T& value)
    {
        try
        {
            value = foundation::from_string<T>(text);
            return true;
        }
        catch (const foundation::ExceptionStringConversionError&)
        {
            return false;
        }
    }

    // Tries the narrower readings first; text that fits none stays str.
    bpy::object text_to_value(const char* text)
    {
        double v3[3];
        if (read_numbers(text, v3))
            return bpy::object(foundation::Vector3d(v3[0], v3[1], v3[2]));

        double v2[2];
        if (read_numbers(text, v2))
            return bpy::object(foundation::Vector2d(v2[0], v2[1]));

        // Integers come before floats, so "5" becomes an int and not 5.0.
        std::int64_t integer;
        if (try_from_string(text, integer))
            return bpy::object(integer);

        double number;
        if (try_from_string(text, number))
            return bpy::object(number);

        bool boolean;
        if (try_from_string(text, boolean))
            return bpy::object(boolean);

        return bpy::str(text);
    }

    // The value of the text when it converts back to that very text, else the text: a
    // parameter set copied through Python keeps what it stores ("on", "007" or "1.50"
    // stay str, where True, 7 or 1.5 would be stored as other texts).
    bpy::object stored_text_to_value(const char* text)
    {
        const bpy::object value = text_to_value(text);
        // The name is used only in the error for str values, which the first test has already
        // returned.
        if (PyUnicode_Check(value.ptr()) || value_to_text(std::string(), value) == text)
            return value;
        return bpy::str(text);
    }

    // A sub-dictionary replaces a value of the same name.
    bpy::dict convert_to_bpy_dict(const foundation::Dictionary& dictionary, bpy::object (*convert)(const char*))
    {
        bpy::dict result;

        for (const auto& entry : dictionary.strings())
            result[bpy::str(entry.key())] = convert(entry.value());

        for (const auto& entry : dictionary.dictionaries())
            result[bpy::str(entry.key())] = convert_to_bpy_dict(entry.value(), convert);

        return result;
    }
}

foundation::Dictionary bpy_dict_to_dictionary(const bpy::dict& d)
{
    return dict2dict::convert_from_bpy_dict<foundation::Dictionary>(d);
}

renderer::ParamArray bpy_dict_to_param_array(const bpy::dict& d)
{
    return dict2dict::convert_from_bpy_dict<renderer::ParamArray>(d);
}

bpy::dict dictionary_to_bpy_dict(const foundation::Dictionary& dictionary)
{
    return dict2dict::convert_to_bpy_dict(dictionary, &dict2dict::text_to_value);
}

bpy::dict param_array_to_bpy_dict(const renderer::ParamArray& params)
{
    return dict2dict::convert_to_bpy_dict(params, &dict2dict::stored_text_to_value);
}

// Keys the result by each element's converted value under key, so it may be an int. An element
// without that key raises KeyError, and a later duplicate replaces the earlier one.
bpy::dict dictionary_array_to_bpy_dict(const foundation::DictionaryArray& array, const char* key)
{
    bpy::dict result;

    for (std::size_t i = 0; i < array.size(); ++i)
    {
        const bpy::dict element = dictionary_to_bpy_dict(array[i]);
        result[element[key]] = element;
    }

    return result;
}

bpy::list dictionary_array_to_bpy_list(const foundation::DictionaryArray& array)
{
    bpy::list result;

    for (std::size_t i = 0; i < array.size(); ++i)
        result.append(dictionary_to_bpy_dict(array[i]));

    return result;
}
