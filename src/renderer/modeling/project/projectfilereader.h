#pragma once

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace foundation { template <typename T, std::size_t M, std::size_t N> class Matrix; }
namespace renderer { class Assembly; }
namespace renderer { class ExpansionBudget; }
namespace renderer { class Project; }
namespace renderer { class ShaderNamedFiles; }
namespace renderer { class UnpackedArchive; }

namespace renderer
{

//
// Loads projects: project files (validated against the project schema unless told
// otherwise), packed projects (a zip archive holding one project file and its assets,
// unpacked into the directory named like the archive with the extension ".unpacked"),
// and the built-in projects named "builtin:<name>". A loaded project is validated,
// completed with what it may lack (an environment) and brought up to the current
// format revision; one summary line reports the load.
//
// A load writes, moves and deletes nothing but the unpacked directory of a packed project
// that it opens: a packed project that an archive assembly names is unpacked into a
// temporary directory of its own, which lives as long as what was read from it, and what
// a killed save left beside a project file is never touched (the project file reads
// whole by itself).
//
// Problems are logged to the global logger, naming the file and the line; a load that
// met an error returns an empty pointer. The reader holds no state: one object serves
// any number of loads, on any thread.
//

class ProjectFileReader
{
  public:
    // The reader refuses a file whose elements nest deeper, far deeper than any project
    // nests its assemblies and parameters; the writer refuses to write one.
    static constexpr std::size_t MaxElementDepth = 256;

    // Assemblies nested deeper, an assembly of the scene being 1 deep, would have their
    // elements nest deeper inside the project's and the scene's: the bindings, the
    // writer and rendering refuse them.
    static constexpr std::size_t MaxAssemblyDepth = MaxElementDepth - 2;

    // Why the reader refuses the project for lacking a configuration that every project
    // file defines ("final", then "interactive"): one sentence without its period per
    // configuration missing, none when it holds both. The writer refuses to write such a
    // project once it holds configurations of its own.
    static std::vector<std::string> describe_missing_configurations(const Project& project);

    // Why the reader refuses a transform of that time and matrix, without a period, or
    // nothing: a number that is not finite, which no file holds, or a matrix that has no
    // inverse. The writer refuses to write such a transform.
    static std::string describe_refused_transform(float time, const foundation::Matrix<double, 4, 4>& local_to_parent);

    enum Options
    {
        Defaults                    = 0,
        OmitReadingMeshFiles        = 1 << 0,   // objects do not read their geometry files
        OmitProjectFileUpdate       = 1 << 1,   // a project of an older format revision is not migrated
        OmitSearchPaths             = 1 << 2,   // read_archive() only: the caller's search paths are the project's
        OmitProjectSchemaValidation = 1 << 3    // the file is neither validated nor needs a schema file
    };

    // The schema path may be null only with OmitProjectSchemaValidation.
    foundation::auto_release_ptr<Project> read(
        const char*                     project_filepath,
        const char*                     schema_filepath,
        const int                       options = Defaults);

    foundation::auto_release_ptr<Project> load_builtin(const char* project_name);

    // A file that a project file names: by that name, and as its search paths qualify it.
    struct EntityFile
    {
        std::string m_name;
        std::string m_path;
    };

    // The files that the entities of the project file use as theirs (a mesh's, a curve's,
    // a texture's, an archive assembly's file...), those that its archive files name
    // (read_archives_names()) and those that its shaders and those of its archive files
    // read by name (ShaderNamedFiles), for the entities that a file with errors still
    // makes; none for a packed project, or a file that does not parse. Nothing is loaded,
    // written or logged.
    static std::vector<EntityFile> read_entity_files(const char* project_filepath);

    // The assembly "assembly" of the scene of a project file, which an archive assembly
    // takes, as read_entity_files() makes its entities, for the files that it names; null
    // for a packed project, or a file that does not parse or holds no such assembly.
    static foundation::auto_release_ptr<Assembly> read_archive_entities(const char* archive_filepath);

    // A file that an archive file names, by that name, and the archive file.
    struct ArchiveName
    {
        std::string m_name;
        std::string m_archive;
    };

    // The names that the archive files of the project name their files by, those of the
    // archives that these hold in turn included, each once: an archive assembly finds
    // them through the project's search paths, as it finds its own file. Each archive
    // file is read once (read_archive_entities()), whatever names reach it; a packed one
    // holds its files, and one of the project's own file, which renders refuse, adds none.
    // The files that the shaders of each archive file read go to shader_files when given.
    static std::vector<ArchiveName> read_archives_names(
        const Project&                  project,
        const foundation::SearchPaths&  search_paths,
        ShaderNamedFiles*               shader_files = nullptr);

    // The names that load_builtin() knows.
    static std::vector<std::string> get_builtin_project_names();

    // What the contents read from a packed project keep of it: the folder of the system's
    // temporary directory that it was unpacked into, whose files they open while
    // rendering, and its search paths, rooted and confined there, which the archives
    // among them read through. The folder goes once the last copy of m_folder does (or
    // the process exits).
    struct PackedProject
    {
        std::shared_ptr<UnpackedArchive>    m_folder;
        foundation::SearchPaths             m_search_paths;
    };

    // The assembly "assembly" of the scene of a project file, taken out of its project;
    // the project's search paths are the given ones, except for a packed project, which
    // reads its own files as when it is opened by itself. Neither validated nor completed.
    // The file, its objects and its shader groups are charged to the budget when there
    // is one.
    //
    // A packed project is read from a folder of the system's temporary directory, whose
    // files the assembly's entities open while rendering: packed_project, when given,
    // receives what they keep of it (left empty for a plain file); without it the folder
    // goes before the call returns. A packed file that the budget's expansion unpacked
    // already, and whose folder is still held, is read from that folder again instead of
    // being unpacked once more.
    foundation::auto_release_ptr<Assembly> read_archive(
        const char*                         archive_filepath,
        const char*                         schema_filepath,
        const foundation::SearchPaths&      search_paths,
        ExpansionBudget*                    expansion_budget,
        const int                           options = Defaults,
        PackedProject*                      packed_project = nullptr);
};

}   // namespace renderer
