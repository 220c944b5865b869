#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace renderer
{

//
// The folder beside a project file (or a packed project) that one save writes everything
// into, "<file name>.<8 hex digits>.unfinished-save": nothing outside it changes until
// commit(), and at every instant the project file names a whole set of files, the old
// one or the new one. A save that writes geometry files writes two project files: the
// interim one, which names the geometry files in this folder, and the final one, which
// names them beside it. Once everything is written, the interim file is renamed into the
// folder under its own name, the mark that the save is to be rolled forward; commit()
// then puts in place, each by one rename:
//
//   1. the interim project file;
//   2. each geometry file (a second name of the staged file, so that the files the
//      interim project names stay whole while the others move);
//   3. the final project file.
//
// A save without geometry files (and a packed project) makes step 3 alone.
//
// The folder is locked while it lives, and removed by the destructor, unless commit()
// failed after step 1: it then holds the project's files. A folder that a process killed
// part way left behind is dealt with on the next open or save of the project by
// recover_interrupted_saves(): rolled forward when it holds the mark, removed otherwise.
// Used on one thread.
//

class SaveStaging
  : public foundation::NonCopyable
{
  public:
    // Check is_created(): the folder may not be creatable.
    explicit SaveStaging(const boost::filesystem::path& filepath);

    ~SaveStaging();

    bool is_created() const;

    // The folder, where a packed project's files are gathered too.
    const boost::filesystem::path& get_path() const;

    // The name of the folder, through which the interim project file names its files.
    std::string get_name() const;

    // Where the new project file (or packed project) is written.
    std::string get_file_path() const;

    // Where the interim project file is written; commit() marks it complete.
    std::string get_interim_file_path() const;

    // The path to write the geometry file of that kind ("mesh" or "curve") and name (no
    // folder part) to.
    std::string add_geometry_file(const char* kind, const std::string& filename);

    bool has_geometry_files() const;

    // Throws boost::filesystem::filesystem_error when a step fails. A failure before step 1
    // leaves the previous files as they were; one after leaves the folder for recovery.
    void commit();

  private:
    const boost::filesystem::path   m_path;
    const boost::filesystem::path   m_destination;
    int                             m_fd;       // locked while the folder lives
    bool                            m_created;
    bool                            m_keep;     // the project file names files in the folder
    struct GeometryFile
    {
        const char*     m_kind;
        std::string     m_filename;
    };

    std::vector<GeometryFile>       m_geometry_files;
};

// Finishes or removes what saves of the file that were killed part way left beside it.
// Folders that a save in progress holds are left alone. Logs what it did; never throws.
void recover_interrupted_saves(const boost::filesystem::path& filepath);

}   // namespace renderer
