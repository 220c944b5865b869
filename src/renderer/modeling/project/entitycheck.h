#pragma once

namespace renderer { class Project; }

namespace renderer
{

// Throws foundation::Exception naming an entity of the project that the project file
// reader would refuse, as the writer writes it, with the errors that reading it would
// log: every entity the writer writes is made again of what is written, by the code that
// the reader makes it with (its factory, a frame with its AOVs, a shader group's layers
// from the texts of their parameters), while the errors are collected instead of logged,
// and every transform is checked as the reader reads it. What lies in files that the
// project names (meshes, images) is not read. Logs nothing.
void check_entities(const Project& project);

}   // namespace renderer
