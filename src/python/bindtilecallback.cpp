/*
 * Passes the renderer's tile and frame events on to a Python subclass. Each C++ virtual calls
 * forward(), which takes the GIL, looks for a Python method of the same name and calls it with the
 * frame and, for tile events, the tile position. Events that the subclass does not define return
 * early, and the functions bound on the base class do nothing.
 */
#include "python/bindings.h"
#include "python/entityhandle.h"
#include "python/gillocks.h"
#include "python/renderingcallbacks.h"
#include "python/signalwatch.h"

#include "renderer/modeling/frame/frame.h"

namespace bindtilecallback
{
    // The events that a Python class does not override do nothing.
    void ignore_frame_event(renderer::ITileCallback&, const bpy::object&) {}
    // Separate from the frame version because a bound function must accept exactly the arguments
    // of its event: here the frame and two tile indices.
    void ignore_tile_event(renderer::ITileCallback&, const bpy::object&, const std::size_t, const std::size_t) {}
}

// Deliberately does not delete: the object lives inside its Python instance, and Python's
// reference count decides when it ends.
void ITileCallbackWrapper::release()
{
}

void ITileCallbackWrapper::forward(
    const char*             name,
    const renderer::Frame*  frame,
    const bool              tile_event,
    const std::size_t       tile_x,
    const std::size_t       tile_y) const
{
    // Held until the function returns, so the method, the frame object and the argument tuple are
    // all released under the GIL. Without the GIL the event is skipped.
    ScopedGILLock lock;
    if (!lock.held())
        return;

    const bpy::object method = get_override(name);
    if (method.is_none())
    {
        // The lookup may leave an exception set, which would otherwise surface later in unrelated
        // Python code.
        PyErr_Clear();
        return;
    }

    // Reached only for events that the subclass defines, since the early return above comes first.
    SignalWatch::check_current();

    // A new reference for every call, bounded by the frame's life.
    const bpy::object frame_object =
        frame != nullptr
            ? bpy::object(Handle<renderer::Frame>::reference(const_cast<renderer::Frame*>(frame)))
            : bpy::object();

    // The flag decides the arguments, not the indices: tile (0, 0) still gives (frame, 0, 0),
    // while a frame event gives (frame,) and drops its zeros. A null frame arrives in Python as
    // None.
    call_python_method(method, tile_event ? bpy::make_tuple(frame_object, tile_x, tile_y) : bpy::make_tuple(frame_object));
}

void ITileCallbackWrapper::on_tiled_frame_begin(const renderer::Frame* frame)
{
    // The two zeros only fill the parameters; with tile_event false they are never read.
    forward("on_tiled_frame_begin", frame, false, 0, 0);
}

void ITileCallbackWrapper::on_tiled_frame_end(const renderer::Frame* frame)
{
    forward("on_tiled_frame_end", frame, false, 0, 0);
}

void ITileCallbackWrapper::on_tile_begin(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y)
{
    forward("on_tile_begin", frame, true, tile_x, tile_y);
}

void ITileCallbackWrapper::on_tile_end(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y)
{
    forward("on_tile_end", frame, true, tile_x, tile_y);
}

void ITileCallbackWrapper::on_progressive_frame_update(const renderer::Frame* frame)
{
    forward("on_progressive_frame_update", frame, false, 0, 0);
}

void bind_tile_callback()
{
    using namespace bindtilecallback;

    // Unlike the controller interface, the base methods are callable no-ops, so a subclass may
    // define just some events or call the inherited ones through super(). A subclass with its own
    // __init__ must call this one, which creates the C++ object that the renderer is given.
    bpy::class_<ITileCallbackWrapper, boost::noncopyable>(
        "ITileCallback",
        "Watches a frame as it renders: subclass it, define the events of interest, and pass it to MasterRenderer.",
        bpy::init<>(bpy::args("self"), "Makes a callback; a subclass calls it from its own constructor."))
        .def("on_tiled_frame_begin", &ignore_frame_event, bpy::args("self", "frame"),
             "Called before each pass of a tiled render; does nothing unless a subclass defines it.")
        .def("on_tiled_frame_end", &ignore_frame_event, bpy::args("self", "frame"),
             "Called after each pass of a tiled render; does nothing unless a subclass defines it.")
        .def("on_tile_begin", &ignore_tile_event, bpy::args("self", "frame", "tile_x", "tile_y"),
             "Called before a tile renders, or is denoised; does nothing unless a subclass defines it.")
        .def("on_tile_end", &ignore_tile_event, bpy::args("self", "frame", "tile_x", "tile_y"),
             "Called once a tile has rendered, or has been denoised; does nothing unless a subclass defines it.")
        .def("on_progressive_frame_update", &ignore_frame_event, bpy::args("self", "frame"),
             "Called when a progressive render has updated the frame; does nothing unless a subclass defines it.");
}
