#pragma once

namespace renderer { class MeshObject; }

namespace renderer
{

//
// Writes the base pose of a mesh object to a mesh file, in the format the file's
// extension names (".obj" or ".binarymesh"), as one mesh of triangles. Tangents and
// motion poses are not written. The file is replaced only by a complete write: a write
// that fails leaves an existing file as it was. Logs the outcome through the global
// logger.
//

class MeshObjectWriter
{
  public:
    // False when the file could not be written, or when a triangle indexes past the
    // mesh's vertices, normals or texture coordinates (nothing is written then). Given the
    // open descriptor of a new file that filename names, writes there (the writer takes the
    // descriptor) in place of replacing the file.
    static bool write(
        const MeshObject&   object,
        const char*         object_name,
        const char*         filename,
        const int           fd = -1);
};

}   // namespace renderer
