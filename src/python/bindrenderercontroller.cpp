/*
 * Lets a Python class act as the renderer's controller: C++ virtual calls come in on the wrapper,
 * and the Python methods of the same names answer them. Events go through forward(), which takes
 * the GIL and drops the result, while get_status() takes the GIL itself because it needs the
 * returned value. Both rely on invoke(), which expects the GIL to be held already and signals
 * failure with a null handle. The binding function registers the status enum, the interface to
 * subclass and a ready-made default controller.
 */
#include "python/bindings.h"
#include "python/gillocks.h"
#include "python/renderingcallbacks.h"
#include "python/signalwatch.h"

#include "renderer/kernel/rendering/defaultrenderercontroller.h"


// The caller must hold the GIL, since the override lookup and the call both touch Python objects.
// A null handle means that no result exists; a method that returns None gives a handle that is not
// null, so callers can tell the two apart.
bpy::handle<> IRendererControllerWrapper::invoke(const char* name) const
{
    // Runs on every call, before the lookup, so it also happens when the Python class does not
    // define the method.
    SignalWatch::check_current();

    // Boost.Python gives None here when the subclass merely inherits the bound base method, so an
    // inherited stub counts as undefined.
    const bpy::object method = get_override(name);
    if (method.is_none())
    {
        PyErr_Clear();      // looking up an attribute that does not exist leaves an error
        PyErr_Format(PyExc_RuntimeError, "Pure virtual function called: lanterrow.IRendererController.%s", name);
        print_python_error();
        return bpy::handle<>();
    }

    return call_python_method(method, bpy::tuple());
}

void IRendererControllerWrapper::forward(const char* name) const
{
    // Declared before the call so that the handle returned by invoke() is released while the GIL
    // is still held. When the GIL cannot be taken the event is dropped silently.
    ScopedGILLock lock;
    if (lock.held())
        invoke(name);
}

// The string is the attribute looked up on the Python object, so it must match the name that
// subclasses define.
void IRendererControllerWrapper::on_rendering_begin() { forward("on_rendering_begin"); }
void IRendererControllerWrapper::on_rendering_success() { forward("on_rendering_success"); }
void IRendererControllerWrapper::on_rendering_abort() { forward("on_rendering_abort"); }
void IRendererControllerWrapper::on_rendering_pause() { forward("on_rendering_pause"); }
void IRendererControllerWrapper::on_rendering_resume() { forward("on_rendering_resume"); }
void IRendererControllerWrapper::on_frame_begin() { forward("on_frame_begin"); }
void IRendererControllerWrapper::on_frame_end() { forward("on_frame_end"); }
void IRendererControllerWrapper::on_progress() { forward("on_progress"); }

// Every path that yields no valid status answers AbortRendering: no GIL, a failed call, or a value
// of the wrong type. A broken controller therefore ends the render instead of letting it run on
// unsteered.
renderer::IRendererController::Status IRendererControllerWrapper::get_status() const
{
    ScopedGILLock lock;
    if (!lock.held())
        return AbortRendering;

    // Locals are destroyed in reverse order, so this reference is dropped before the lock gives
    // the GIL back.
    const bpy::handle<> result = invoke("get_status");

    if (!result)
        return AbortRendering;

    bpy::extract<Status> status(result.get());
    // A get_status() that falls off its end returns None: the handle passes the null test above,
    // fails this check, and the message names NoneType.
    if (!status.check())
    {
        PyErr_Format(
            PyExc_TypeError,
            "lanterrow.IRendererController.get_status must return a lanterrow.IRenderControllerStatus, not %.100s",
            Py_TYPE(result.get())->tp_name);
        print_python_error();
        return AbortRendering;
    }

    return status();
}

void bind_renderer_controller()
{
    using renderer::IRendererController;

    // Registering the enum is also what lets get_status() extract a Status from the Python return
    // value.
    bpy::enum_<IRendererController::Status>(
        "IRenderControllerStatus",
        "What a renderer controller asks of the render: go on, pause, end with the image, abort, restart or reinitialise.")
        .value("ContinueRendering", IRendererController::ContinueRendering)
        .value("PauseRendering", IRendererController::PauseRendering)
        .value("TerminateRendering", IRendererController::TerminateRendering)
        .value("AbortRendering", IRendererController::AbortRendering)
        .value("RestartRendering", IRendererController::RestartRendering)
        .value("ReinitializeRendering", IRendererController::ReinitializeRendering);

    using Event = void (*)(IRendererController&);
    // One function pointer serves the event stubs below, as they share a signature. Calling a stub
    // on the base class reaches pure_virtual_called instead of a real event.
    const Event undefined_event = &pure_virtual_called<void, IRendererController&>;

    // Has to be registered before DefaultRendererController, because Boost.Python needs a base
    // class to exist when a class naming it in bases<> is created.
    bpy::class_<IRendererControllerWrapper, boost::noncopyable>(
        "IRendererController",
        "Follows a render and steers it: subclass it, define every method, and pass it to MasterRenderer.render().",
        bpy::init<>(bpy::args("self"), "Makes a controller; a subclass calls it from its own constructor."))
        .def("on_rendering_begin", undefined_event, bpy::args("self"), "Called when the render begins.")
        .def("on_rendering_success", undefined_event, bpy::args("self"), "Called when the render has finished.")
        .def("on_rendering_abort", undefined_event, bpy::args("self"), "Called when the render was aborted.")
        .def("on_frame_begin", undefined_event, bpy::args("self"), "Called before each frame is rendered.")
        .def("on_frame_end", undefined_event, bpy::args("self"), "Called after each frame is rendered.")
        .def("on_progress", undefined_event, bpy::args("self"), "Called regularly while the frame renders.")
        .def("get_status", &pure_virtual_called<IRendererController::Status, IRendererController&>, bpy::args("self"),
             "Called regularly while rendering: returns an IRenderControllerStatus member, what the render is to do.");

    // Given the controller interface as its base, so that render() accepts it.
    bpy::class_<renderer::DefaultRendererController, bpy::bases<IRendererController>, boost::noncopyable>(
        "DefaultRendererController",
        "A renderer controller that lets the render run to its end.",
        bpy::init<>(bpy::args("self"), "Makes the controller."));
}
