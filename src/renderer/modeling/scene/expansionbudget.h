#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/regularfile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace renderer { class Object; }
namespace renderer { class UnpackedArchive; }

namespace renderer
{

//
// What the expansion of a scene's procedural assemblies may load. What distinct files
// hold is the project's, loaded at any size until its geometry would pass what the
// machine's memory holds. A file read again (an archive file that several archive
// assemblies name, a geometry file that the objects of archives load again) makes
// copies, which multiply by reference: 10,000 archive assemblies of one file holding
// a 1 MB mesh would take 10 GB, of one file holding a shader group minutes to set up.
// Copies are bounded in their geometry, their shader groups and the bytes of the
// archive files read again. Files are told apart by what they are, not by their names.
// A charge beyond a bound is refused with a message that names the bound, and so is
// every later one. Used on one thread.
//

class ExpansionBudget
  : public foundation::NonCopyable
{
  public:
    struct Bounds
    {
        std::uint64_t   m_geometry_size;            // bytes of all geometry
        std::uint64_t   m_copied_geometry_size;     // bytes of the geometry of copies
        std::size_t     m_copied_shader_groups;
        std::uint64_t   m_copied_archive_size;      // bytes of the archive files read again
    };

    // A quarter of the machine's physical memory for all geometry (unbounded when the
    // machine does not tell it); 512 MiB of geometry, 256 shader groups and 64 MiB of
    // archive files for copies.
    static Bounds default_bounds();

    explicit ExpansionBudget(const Bounds& bounds = default_bounds());

    // What the object's geometry takes in memory: vertices, normals and tangents in
    // every pose, texture coordinates, triangles and curves.
    static std::uint64_t get_geometry_size(const Object& object);

    // Notes that the file is read now; true when the expansion read it before. A file
    // that cannot be looked at counts as new: reading it fails.
    bool read_again(const char* path);

    // Notes that the archive file is read now: what its read charges is a copy when the
    // expansion read the file before. False, with the reason in refusal, when that read
    // passes the bound of archive files read again.
    bool begin_archive(const char* path, std::string& refusal);

    // The folder that the packed archive file was unpacked into earlier in the expansion,
    // while something still holds it; null otherwise. Read from it again, a packed file
    // named by thousands of archive assemblies is unpacked once.
    std::shared_ptr<UnpackedArchive> find_unpacked_archive(const char* path) const;
    void add_unpacked_archive(const char* path, const std::shared_ptr<UnpackedArchive>& unpacked);

    // False, with the reason in refusal, when the charge passes a bound. Geometry is a
    // copy when the archive being read is one, or when copied says so.
    bool charge_geometry(const std::uint64_t size, const bool copied, std::string& refusal);
    bool charge_shader_group(std::string& refusal);

    // True once a charge was refused.
    bool is_exhausted() const;

  private:
    const Bounds                                        m_bounds;
    std::set<foundation::FileIdentity>                  m_files_read;   // devices and inodes
    std::map<foundation::FileIdentity, std::weak_ptr<UnpackedArchive>>
                                                        m_unpacked_archives;
    bool                                                m_copying = false;
    std::uint64_t                                       m_geometry_size = 0;
    std::uint64_t                                       m_copied_geometry_size = 0;
    std::size_t                                         m_copied_shader_groups = 0;
    std::uint64_t                                       m_copied_archive_size = 0;
    bool                                                m_exhausted = false;
    std::string                                         m_refusal;

    bool refuse(const std::string& reason, std::string& refusal);
};

}   // namespace renderer
