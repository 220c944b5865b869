/*
 * Chooses a mesh reader from the file name's extension at each read() and hands it the builder.
 * The constructor only stores the name, so an unsupported extension is reported by read(), not on
 * construction. The OBJ options persist between calls and reach the OBJ branch only.
 */
#include "foundation/mesh/genericmeshfilereader.h"

#include "foundation/mesh/binarymeshfilereader.h"
#include "foundation/utility/fileformat.h"
#include "foundation/mesh/objmeshfilereader.h"

#include <string>

namespace foundation
{

struct GenericMeshFileReader::Impl
{
    std::string m_filename;
    int         m_obj_options;
};

GenericMeshFileReader::GenericMeshFileReader(const char* filename)
  : impl(new Impl())
{
    // Copied into a std::string, so the caller's buffer need not outlive the constructor; the
    // pointer must not be null.
    impl->m_filename = filename;
    impl->m_obj_options = 0;
}

GenericMeshFileReader::~GenericMeshFileReader() = default;

int GenericMeshFileReader::get_obj_options() const
{
    return impl->m_obj_options;
}

void GenericMeshFileReader::set_obj_options(const int options)
{
    impl->m_obj_options = options;
}

void GenericMeshFileReader::read(IMeshBuilder& builder)
{
    const std::string extension = get_lowercase_extension(impl->m_filename);

    if (extension == ".obj")
    {
        OBJMeshFileReader reader(impl->m_filename, impl->m_obj_options);
        reader.read(builder);
    }
    else if (extension == ".binarymesh")
    {
        BinaryMeshFileReader reader(impl->m_filename);
        reader.read(builder);
    }
    else throw_unsupported_file_format(impl->m_filename);
}

}   // namespace foundation
