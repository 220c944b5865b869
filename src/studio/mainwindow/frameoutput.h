#pragma once

#include "studio/mainwindow/rendering/renderingmanager.h"

#include <memory>
#include <string>

namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

// Sticky actions of the Override Shading menu: remove the shading override from the
// master renderer's parameters, or set it to one diagnostic shading mode.
std::unique_ptr<RenderingManager::IStickyAction> create_clear_shading_override_action();
std::unique_ptr<RenderingManager::IStickyAction> create_set_shading_override_action(const std::string& mode);

// Writes the project frame's main image and its AOV images at the path, creating the
// path's directory first. False, with the reason logged, when something was not written.
bool write_main_and_aov_images(const renderer::Project& project, const std::string& path);

// Writes the frame and its AOVs to quicksaves/quicksave.exr beside the project file and
// again to the first free quicksaves/quicksave####.exr. A numbered save never
// overwrites an earlier one: with all numbers from 0001 to 9999 taken, nothing is
// written. Nothing is written either where a link or a file stands instead of the
// folder quicksaves. Returns the numbered path, or the empty text with error_message set.
std::string quicksave_frame_and_aovs(const renderer::Project& project, std::string& error_message);

}   // namespace studio
}   // namespace lanterrow
