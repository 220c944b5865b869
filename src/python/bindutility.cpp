/*
 * Binds the warning and error counters and the texture converter to Python. The counters are
 * registered almost directly, with thin wrappers that fix the argument type of the two bulk calls.
 * The converter first turns its arguments into C++ strings, then works without the interpreter
 * lock, and reports a failure only once the lock is held again.
 */
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/pythoncommon.h"

#include "renderer/modeling/project/eventcounters.h"
#include "renderer/utility/oiiomaketexture.h"

#include "foundation/utility/api/apistring.h"

#include <cstdint>

namespace bindutility
{
    // Python ints are unbounded; counts are unsigned 64-bit, so a negative one is refused.
    void signal_warnings(renderer::EventCounters& counters, const std::uint64_t count)
    {
        counters.signal_warnings(count);
    }

    void signal_errors(renderer::EventCounters& counters, const std::uint64_t count)
    {
        counters.signal_errors(count);
    }

    // Arguments arrive as plain objects, so that extract_text() can be given the name of each
    // parameter.
    void oiio_make_texture(
        const bpy::object&  in_path,
        const bpy::object&  out_path,
        const bpy::object&  in_colorspace,
        const bpy::object&  out_depth)
    {
        // All four texts are copied while the lock is held, since Python objects must not be
        // touched without it. These strings outlive the call below, which keeps the c_str()
        // pointers valid.
        const std::string in = extract_text(in_path, "in_path");
        const std::string out = extract_text(out_path, "out_path");
        const std::string colorspace = extract_text(in_colorspace, "in_colorspace");
        const std::string depth = extract_text(out_depth, "out_depth");

        foundation::APIString error_msg;
        const bool converted = without_gil(
            [&] { return renderer::oiio_make_texture(in.c_str(), out.c_str(), colorspace.c_str(), depth.c_str(), error_msg); });
        // Raised outside the lambda, because setting a Python exception needs the lock. error_msg
        // was filled through the reference that the lambda captured.
        if (!converted)
            raise_python_error(PyExc_RuntimeError, error_msg.c_str());
    }
}

void bind_utility()
{
    using renderer::EventCounters;

    // Being noncopyable, the class gets no by-value converter to Python, which would need a copy
    // constructor.
    bpy::class_<EventCounters, boost::noncopyable>(
        "EventCounters",
        "Counts the warnings and errors of an operation, such as the loading of a project.",
        bpy::init<>(bpy::args("self"), "Makes counters at zero."))
        .def("clear", &EventCounters::clear, bpy::args("self"), "Sets both counts to zero.")
        .def("signal_warning", &EventCounters::signal_warning, bpy::args("self"), "Counts one warning.")
        .def("signal_warnings", &bindutility::signal_warnings, bpy::args("self", "count"), "Counts a number of warnings.")
        .def("signal_error", &EventCounters::signal_error, bpy::args("self"), "Counts one error.")
        .def("signal_errors", &bindutility::signal_errors, bpy::args("self", "count"), "Counts a number of errors.")
        .def("get_warning_count", &EventCounters::get_warning_count, bpy::args("self"), "The number of warnings counted.")
        .def("get_error_count", &EventCounters::get_error_count, bpy::args("self"), "The number of errors counted.")
        .def("has_errors", &EventCounters::has_errors, bpy::args("self"), "Whether any error was counted.");

    bpy::def(
        "oiio_make_texture",
        &bindutility::oiio_make_texture,
        bpy::args("in_path", "out_path", "in_colorspace", "out_depth"),
        "Converts an image file into a tiled, mip-mapped texture file; raises RuntimeError on failure.");
}
