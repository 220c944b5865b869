#pragma once

// The Python renderer controller and tile callback: the C++ objects that the library
// calls, forwarding each event to the method of that name of the Python object they
// belong to. The library calls them while a render has released the interpreter lock,
// so every event takes the lock for its duration. No Python exception ever leaves an
// event: it is printed on the interpreter's standard error and cleared, and rendering
// goes on; only a failing get_status stops the render, as an abort. Before an event
// calls Python code, the render's SignalWatch takes any pending signal, so that Ctrl-C
// interrupts the render instead of being raised inside the event.

#include "python/pythoncommon.h"

#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/itilecallback.h"

#include <cstddef>

class IRendererControllerWrapper
  : public renderer::IRendererController
  , public bpy::wrapper<renderer::IRendererController>
{
  public:
    void on_rendering_begin() override;
    void on_rendering_success() override;
    void on_rendering_abort() override;
    void on_rendering_pause() override;
    void on_rendering_resume() override;
    void on_frame_begin() override;
    void on_frame_end() override;
    void on_progress() override;

    // AbortRendering when the Python method raises, is missing or returns anything but
    // a member of IRenderControllerStatus.
    Status get_status() const override;

  private:
    // The result of the Python method of that name, or null when it raised or when
    // the class does not override it, which prints the pure-virtual error.
    bpy::handle<> invoke(const char* name) const;

    void forward(const char* name) const;
};

// The library only borrows the callback: release() does nothing.
class ITileCallbackWrapper
  : public renderer::ITileCallback
  , public bpy::wrapper<renderer::ITileCallback>
{
  public:
    void release() override;

    void on_tiled_frame_begin(const renderer::Frame* frame) override;
    void on_tiled_frame_end(const renderer::Frame* frame) override;
    void on_tile_begin(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override;
    void on_tile_end(const renderer::Frame* frame, const std::size_t tile_x, const std::size_t tile_y) override;
    void on_progressive_frame_update(const renderer::Frame* frame) override;

  private:
    // Events that the Python class does not override are ignored.
    void forward(
        const char*             name,
        const renderer::Frame*  frame,
        const bool              tile_event,
        const std::size_t       tile_x,
        const std::size_t       tile_y) const;
};
