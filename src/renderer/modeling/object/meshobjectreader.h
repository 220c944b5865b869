#pragma once

namespace foundation { class SearchPaths; }
namespace renderer { class MeshObjectArray; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Reads the mesh file, or the key frame files, that the "filename" parameter of a
// mesh object names: one mesh object per mesh of the file, named after the object
// and the mesh, polygons triangulated; key frames become motion poses. Every mesh
// object receives the parameters with "__base_object_name" set to the object's name.
//
// Stateless; separate objects may be read on separate threads. Problems are logged
// to the global logger.
//

class MeshObjectReader
{
  public:
    // On success, objects holds the mesh objects read (its former content replaced),
    // which the caller owns; none when the parameters name no file. On failure,
    // returns false after logging why, every mesh object it created released.
    static bool read(
        const foundation::SearchPaths&  search_paths,
        const char*                     base_object_name,
        const ParamArray&               params,
        MeshObjectArray&                objects);

    // False, after logging the error that read() would, when the parameters name no
    // files it can read (a "filename" parameter and group both, an empty group, poses
    // not a power of two in number, a key frame time that is not a number); else logs the
    // errors that read() would of the options it reads the files with. Reads no file.
    static bool check_parameters(const char* base_object_name, const ParamArray& params);
};

}   // namespace renderer
