/*
 * Exposes the incremental 128-bit hash to Python as a value that scripts feed and then compare or
 * sort. Appending picks a C++ type from the Python type of the argument, mixes the value into the
 * hash held by the Python object, and gives that same object back.
 */
#include "python/bindings.h"
#include "python/pythoncommon.h"

#include "foundation/utility/murmurhash.h"

namespace bindmurmurhash
{
    using foundation::MurmurHash;

    // Text is hashed as its UTF-8 bytes; bytes and other objects are refused.
    bpy::object append_text(bpy::object self, const bpy::object& value)
    {
        // Extracting a reference makes the append change the hash inside the Python object;
        // returning self then allows chains such as h.append(1).append("a").
        MurmurHash& hash = bpy::extract<MurmurHash&>(self);
        hash.append(extract_text(value, "value"));
        return self;
    }

    template <typename T>
    bpy::object append_value(bpy::object self, const T value)
    {
        MurmurHash& hash = bpy::extract<MurmurHash&>(self);
        hash.append(value);
        return self;
    }

    bpy::object append(bpy::object self, const bpy::object& value)
    {
        // The Python type decides what is hashed, so 1 and 1.0 go in as different types. True
        // takes the integer branch as 1, and an int beyond the range of a C++ int raises instead
        // of being truncated.
        PyObject* object = value.ptr();

        // Integers are hashed as 32-bit values; bool is an int.
        if (PyLong_Check(object))
            return append_value<int>(self, bpy::extract<int>(value));

        if (PyFloat_Check(object))
            return append_value<double>(self, PyFloat_AsDouble(object));

        return append_text(self, value);
    }

    bool less(const MurmurHash& lhs, const MurmurHash& rhs)
    {
        // h2 counts only when the h1 values tie: (1, 9) sorts before (2, 0), and (1, 2) before (1,
        // 3).
        return lhs.get_h1() < rhs.get_h1() ||
               (lhs.get_h1() == rhs.get_h1() && lhs.get_h2() < rhs.get_h2());
    }

    bool equal(const MurmurHash& lhs, const MurmurHash& rhs) { return lhs == rhs; }
    bool not_equal(const MurmurHash& lhs, const MurmurHash& rhs) { return lhs != rhs; }
}

void bind_murmurhash()
{
    using foundation::MurmurHash;

    bpy::class_<MurmurHash>(
        "MurmurHash",
        "An incremental 128-bit MurmurHash of the values appended to it.",
        bpy::init<>(bpy::args("self"), "Makes the hash of no value."))
        .def("append", &bindmurmurhash::append, bpy::args("self", "value"),
             "Hashes a str (its UTF-8 bytes), an int (as 32 bits) or a float (as 64 bits) into the hash; returns the hash.")
        .add_property("h1", &MurmurHash::get_h1, "The first 64 bits of the hash.")
        .add_property("h2", &MurmurHash::get_h2, "The last 64 bits of the hash.")
        .def("__eq__", &bindmurmurhash::equal, bpy::args("self", "other"), "Whether both hashes are equal.")
        .def("__ne__", &bindmurmurhash::not_equal, bpy::args("self", "other"), "Whether the hashes differ.")
        .def("__lt__", &bindmurmurhash::less, bpy::args("self", "other"), "Orders hashes by h1, then h2.");
}
