#pragma once

#include "renderer/modeling/project/project.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace renderer { class Assembly; }

namespace renderer {
namespace mesh_project_test {

//
// A project of one assembly "assembly", instanced once as "assembly_inst", seen by a
// camera "camera" at the origin looking down -z, on a frame of the given size in one
// tile: an orthographic camera with a film of 2 x 2 world units, or a pinhole camera of
// focal length 1 and the given film. Meshes go into the assembly.
//

struct MeshProject
{
    foundation::auto_release_ptr<Project>   m_project;
    Assembly&                               m_assembly;

    MeshProject(const std::size_t width, const std::size_t height, const char* pinhole_film = nullptr);

    // A square of side 2 centred on the z axis at depth z (negative: in front of the
    // camera), facing the camera or away from it, with the same texture coordinates at
    // every vertex; its instance "<name>_inst", translated, maps the slot to the
    // material on both sides (none when the name is empty).
    void add_square(
        const char*                 name,
        const double                z,
        const bool                  facing_camera,
        const foundation::Vector2f& uv = foundation::Vector2f(0.0f),
        const char*                 material = "",
        const foundation::Vector3d& translation = foundation::Vector3d(0.0));

    // Another instance of the object, translated, mapping its slot to the material.
    void add_instance(const char* object, const char* name, const foundation::Vector3d& translation, const char* material = "");

    // A mesh sphere of that radius centred on the z axis at depth z.
    void add_sphere(const char* name, const double radius, const double z, const char* material = "");
};

}   // namespace mesh_project_test
}   // namespace renderer
