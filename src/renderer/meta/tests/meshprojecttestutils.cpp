/*
 * Builds small projects of square and sphere meshes for tests. The constructor makes the project,
 * fills its scene with a camera, a frame and one instanced assembly, and keeps a reference to that
 * assembly. The square and sphere builders hand their mesh to the assembly and then place it
 * through add_instance. Entities are tied together by name, so an object has to be in the assembly
 * before it is instanced.
 */
#include "renderer/meta/tests/meshprojecttestutils.h"

#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/tostring.h"

#include <cstdint>
#include <string>

using namespace foundation;

namespace renderer {
namespace mesh_project_test {

namespace
{
    // Dereferences the project's scene, so the project must already have one. The returned
    // assembly belongs to that scene, and the reference lasts no longer than the project.
    Assembly& create_scene(Project& project, const std::size_t width, const std::size_t height, const char* pinhole_film)
    {
        Scene& scene = *project.get_scene();

        scene.cameras().insert(
            pinhole_film != nullptr
                ? PinholeCameraFactory().create("camera", ParamArray().insert("film_dimensions", pinhole_film).insert("focal_length", 1.0))
                : OrthographicCameraFactory().create("camera", ParamArray().insert("film_dimensions", "2 2")));

        // The same string serves as both size arguments, so one tile covers the frame: 64 by 32
        // gives "64 32" twice.
        const std::string resolution = to_string(width) + " " + to_string(height);
        project.set_frame(
            rendering_test::create_frame(resolution.c_str(), resolution.c_str(), ParamArray().insert("camera", "camera")));

        scene.assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));

        // Inserting gave the assembly away to the scene, so it is fetched back by name.
        return *scene.assemblies().get_by_name("assembly");
    }

    void add_object_instance(Assembly& assembly, const char* object, const std::string& name, const char* material, const Transformd& transform)
    {
        // The slot of the object: "material" for the squares, "default" for primitive meshes.
        StringDictionary mappings;
        // An empty material leaves the mappings empty; a null one is not allowed, since its first
        // character is read. The object is looked up here to learn its slot name, so it must
        // already be in the assembly.
        if (*material != '\0')
            mappings.insert(assembly.objects().get_by_name(object)->get_material_slot(0), material);

        assembly.object_instances().insert(
            ObjectInstanceFactory::create(
                name.c_str(),
                ParamArray(),
                object,
                transform,
                mappings,
                mappings));
    }
}

// The initialisers rely on m_project being declared before m_assembly: create_scene dereferences
// the finished project.
MeshProject::MeshProject(const std::size_t width, const std::size_t height, const char* pinhole_film)
  : m_project(scene_test::make_project())
  , m_assembly(create_scene(*m_project, width, height, pinhole_film))
{
}

void MeshProject::add_square(
    const char*         name,
    const double        z,
    const bool          facing_camera,
    const Vector2f&     uv,
    const char*         material,
    const Vector3d&     translation)
{
    auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, ParamArray());

    const float fz = static_cast<float>(z);
    mesh->push_vertex(Vector3f(-1.0f, -1.0f, fz));
    mesh->push_vertex(Vector3f(1.0f, -1.0f, fz));
    mesh->push_vertex(Vector3f(1.0f, 1.0f, fz));
    mesh->push_vertex(Vector3f(-1.0f, 1.0f, fz));
    mesh->push_tex_coords(uv);
    mesh->push_material_slot("material");

    // Counter-clockwise seen from the camera faces it.
    const std::uint32_t order[2][6] = { { 0, 2, 1, 0, 3, 2 }, { 0, 1, 2, 0, 2, 3 } };
    // With vertices 0 to 3 running from lower left to upper left, 0, 1, 2 has its geometric normal
    // along +z, towards a camera at the origin when z is negative. Swapping the last two indices
    // turns it to -z.
    const std::uint32_t* o = order[facing_camera ? 1 : 0];
    for (std::size_t i = 0; i < 6; i += 3)
        mesh->push_triangle(Triangle(o[i], o[i + 1], o[i + 2], Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, 0, 0, 0, 0));

    // Ownership passes from the mesh pointer to an Object pointer and on to the assembly; mesh is
    // empty afterwards.
    m_assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));
    add_instance(name, (std::string(name) + "_inst").c_str(), translation, material);
}

void MeshProject::add_instance(const char* object, const char* name, const Vector3d& translation, const char* material)
{
    add_object_instance(m_assembly, object, name, material, Transformd(Matrix4d::make_translation(translation)));
}

void MeshProject::add_sphere(const char* name, const double radius, const double z, const char* material)
{
    // Unlike the square, whose vertices hold z, the sphere gets its depth from the instance. A
    // further add_instance without translation therefore puts it at the origin.
    auto_release_ptr<MeshObject> mesh =
        create_primitive_mesh(
            name,
            ParamArray()
                .insert("primitive", "sphere")
                .insert("radius", radius)
                .insert("resolution_u", 32)
                .insert("resolution_v", 16));

    m_assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));
    add_instance(name, (std::string(name) + "_inst").c_str(), Vector3d(0.0, 0.0, z), material);
}

}   // namespace mesh_project_test
}   // namespace renderer
