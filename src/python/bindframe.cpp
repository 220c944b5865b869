/*
 * Gives Python the frame entity: making it, cropping it, reaching its image and containers, and
 * writing its images to disk. Wrappers follow one pattern where the library does real work: Python
 * arguments are first turned into plain C++ values, then the library is called with the
 * interpreter lock released, and the result becomes a Python object once the lock is held again.
 * The frame owns its image, AOVs and post-processing stages, so what Python gets of them refers
 * back into the frame. A separate guard, check_not_frame_aovs, lets other bindings refuse to
 * change the AOV container that belongs to a frame.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/renderingprojects.h"

#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/image/image.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <string>

namespace bindframe
{
    using renderer::Frame;

    // Needs no frame, which is why it is bound as a static method: a script can ask which
    // parameters exist before it makes one.
    bpy::list get_input_metadata()
    {
        return dictionary_array_to_bpy_list(renderer::FrameFactory::get_input_metadata());
    }

    // The library logs through the global logger, whose Python targets take the
    // interpreter lock on the threads that log: frames are made, cropped and written
    // with the lock released.

    Handle<Frame> create_frame(const bpy::object& name, const bpy::dict& params)
    {
        return detail::create_named_entity<Frame, renderer::FrameFactory>(name, params);
    }

    // The frame makes AOVs of its own after those of the container, which stays the caller's.
    Handle<Frame> create_frame_with_aovs(const bpy::object& name, const bpy::dict& params, const renderer::AOVContainer& aovs)
    {
        // The lambda is there because this factory call takes a third argument, the AOVs, beyond
        // the name and parameters that create_named supplies. It captures them by reference, which
        // holds because it runs before this function returns. The resulting handle owns the new
        // frame.
        return Handle<Frame>::owning(
            detail::create_named(
                name,
                params,
                [&](const char* frame_name, const renderer::ParamArray& frame_params)
                {
                    return renderer::FrameFactory::create(frame_name, frame_params, aovs);
                }));
    }

    // Turns one list item into a pixel coordinate, or raises a Python exception. Floats are
    // refused and not rounded, so 10.0 gives a TypeError; True passes as 1, because bool is a
    // subclass of int in Python.
    std::size_t crop_window_value(const bpy::object& item)
    {
        if (!PyLong_Check(item.ptr()))
            raise_python_error(PyExc_TypeError, "Incompatible type.");
        const unsigned long long value = PyLong_AsUnsignedLongLong(item.ptr());
        // The error flag has to be asked, as the returned value alone is ambiguous: a failed
        // conversion gives the largest unsigned long long, which is also a valid result.
        if (PyErr_Occurred())
            bpy::throw_error_already_set();     // negative or too large: OverflowError
        return static_cast<std::size_t>(value);
    }

    // Every item is checked before the frame changes, which a render reads.
    void set_crop_window(Frame& frame, const bpy::list& window)
    {
        // Comes before the list is looked at, so a frame that may not change is refused whatever
        // the window holds.
        RenderingProjects::check_changeable(frame);
        if (bpy::len(window) != 4)
            raise_python_error(PyExc_RuntimeError, "Invalid list length given to lanterrow.Frame.set_crop_window");

        std::size_t values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = crop_window_value(window[i]);

        // The first pair is the minimum corner and the second the maximum, both included. For
        // example, [10, 20, 109, 59] gives min (10, 20) and max (109, 59), a window of 100 by 40
        // pixels.
        const foundation::AABB2u box(
            foundation::Vector2u(values[0], values[1]),
            foundation::Vector2u(values[2], values[3]));
        // From here on no Python object may be touched, since the lock is released; the lambda
        // uses only the finished box.
        without_gil_holding(frame, [&] { frame.set_crop_window(box); });
    }

    // Builds a new list in the order that set_crop_window takes, so the result can be passed back
    // to restore a window. Changing the list does not change the frame.
    bpy::list get_crop_window(Frame& frame)
    {
        const foundation::AABB2u& window = frame.get_crop_window();
        bpy::list result;
        result.append(window.min[0]);
        result.append(window.min[1]);
        result.append(window.max[0]);
        result.append(window.max[1]);
        return result;
    }

    // Also keeps the frame's Python object alive, so that an image reached through a
    // frame that Python owns stays valid.
    Handle<foundation::Image> image(Frame& frame)
    {
        return Handle<foundation::Image>::reference(&frame.image(), &frame);
    }

    bool write_main_image(Frame& frame, const bpy::object& file_path)
    {
        // The path is copied into a C++ string while the lock is still held, because the Python
        // object must not be read after its release. The string outlives the call that uses its
        // characters.
        const std::string path = extract_text(file_path, "file_path");
        // The library's success flag passes through the lambda to Python, so a failed write gives
        // False and the script has to check it.
        return without_gil_holding(frame, [&] { return frame.write_main_image(path.c_str()); });
    }

    bool write_aov_images(Frame& frame, const bpy::object& file_path)
    {
        const std::string path = extract_text(file_path, "file_path");
        return without_gil_holding(frame, [&] { return frame.write_aov_images(path.c_str()); });
    }

    // A file that cannot be written raises RuntimeError with the library's message.
    void write_multipart_exr(Frame& frame, const bpy::object& file_path)
    {
        const std::string path = extract_text(file_path, "file_path");
        without_gil_holding(frame, [&] { frame.write_main_and_aov_images_to_multipart_exr(path.c_str()); });
    }

    // Returns the path of the file written, or None on failure. The library chooses the file name,
    // so it reports the full path through an output parameter.
    bpy::object archive(Frame& frame, const bpy::object& directory)
    {
        const std::string directory_path = extract_text(directory, "directory");

        // Starts as null so that a call that sets no path can be told apart below.
        char* output_path = nullptr;
        const bool written = without_gil_holding(frame, [&] { return frame.archive(directory_path.c_str(), &output_path); });

        // Copied before the library's string is freed, with an empty string in place of null, from
        // which a std::string must not be built.
        const std::string path = output_path != nullptr ? output_path : "";
        // Runs on success and failure alike, and before the Python string is made, so an exception
        // from that step cannot leak the buffer.
        foundation::free_string(output_path);

        // The flag decides, not the path: a failed call gives None even if a path was set. A
        // default bpy::object is None.
        return written ? bpy::object(bpy::str(path)) : bpy::object();
    }
}

// Returns quietly for a container that may be changed and raises RuntimeError for the one a frame
// holds its AOVs in.
void detail::check_not_frame_aovs(const renderer::EntityContainer& container)
{
    const renderer::Frame* frame = dynamic_cast<const renderer::Frame*>(container.get_parent());
    // The cast gives null for a container with no parent or with a parent of another type. The
    // address comparison then lets through other containers whose parent is a frame, such as its
    // post-processing stages.
    if (frame == nullptr || &container != &frame->aovs())
        return;

    PyErr_Format(
        PyExc_RuntimeError,
        "The AOVs of frame \"%s\" are made with it and stay as they are: give the AOVs to lanterrow.Frame(name, params, aovs).",
        frame->get_name());
    // PyErr_Format only sets the Python error; this throws the C++ exception that carries it out
    // to Boost.Python.
    bpy::throw_error_already_set();
}

void bind_frame()
{
    using namespace bindframe;

    // The two constructors are overloads that differ in argument count, so the presence of the
    // AOVs picks the one that runs. staticmethod must follow the def of the name it converts.
    // Resetting the crop window goes through ChangeableEdit because it alters the frame, while
    // has_crop_window is bound directly as it only reads.
    bpy::class_<Frame, Handle<Frame>, bpy::bases<renderer::Entity>, boost::noncopyable>(
        "Frame", "The frame entity: the image a render makes, its resolution, AOVs, crop window and post-processing.", bpy::no_init)
        .def("get_input_metadata", &get_input_metadata, "A list of dicts of the metadata of the frame's parameters.")
        .staticmethod("get_input_metadata")
        .def("__init__", named_constructor(&create_frame, bpy::args("self", "name", "params")),
             "Makes a frame of a name and a dict of parameters, such as \"resolution\" and \"camera\".")
        .def("__init__", named_constructor(&create_frame_with_aovs, bpy::args("self", "name", "params", "aovs")),
             "Makes a frame of a name, a dict of parameters and the AOVs of an AOVContainer, which stays the caller's.")
        .def("reset_crop_window", &detail::ChangeableEdit<&Frame::reset_crop_window>::call, bpy::args("self"), "Makes the crop window the whole frame.")
        .def("has_crop_window", &Frame::has_crop_window, bpy::args("self"), "Whether the crop window is smaller than the frame.")
        .def("set_crop_window", &set_crop_window, bpy::args("self", "window"),
             "Renders only the pixels of a [min x, min y, max x, max y] list, bounds included.")
        .def("get_crop_window", &get_crop_window, bpy::args("self"), "The crop window as a [min x, min y, max x, max y] list.")
        .def("image", &image, bpy::args("self"), "The frame's Image.", bpy::with_custodian_and_ward_postcall<0, 1>())
        .def("aovs", &detail::owned_container<Frame, renderer::AOVContainer, &Frame::aovs>, bpy::args("self"),
             "The AOVContainer of the frame's AOVs.")
        .def("post_processing_stages",
             &detail::owned_container<Frame, renderer::PostProcessingStageContainer, &Frame::post_processing_stages>,
             bpy::args("self"), "The PostProcessingStageContainer of the frame's post-processing stages.")
        .def("write_main_image", &write_main_image, bpy::args("self", "file_path"),
             "Writes the image to a file whose extension chooses the format; False on failure (the library logs why).")
        .def("write_aov_images", &write_aov_images, bpy::args("self", "file_path"),
             "Writes each AOV's image to a file named after the path and the AOV; False if one fails (the library logs why).")
        .def("write_main_and_aov_images_to_multipart_exr", &write_multipart_exr, bpy::args("self", "file_path"),
             "Writes the image and the AOVs' images as the parts of one OpenEXR file; raises RuntimeError on failure.")
        .def("archive", &archive, bpy::args("self", "directory"),
             "Writes the image to a new file named after the date and time in a directory; returns its path, or None on failure.");
}
