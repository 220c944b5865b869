#pragma once

#include <string>

namespace renderer { class Project; }

namespace renderer
{

//
// Saves a project as a project file, or, for a path with the extension ".lanterrowz"
// (in any letter case), as a packed project: a zip archive of a project file and the
// files it refers to.
//
// Writing changes the project: unless OmitHandlingAssetFiles is set, its asset paths and
// search paths are rebased for the new location (see AssetHandler), and curve objects
// whose curves get a generated file keep that file in their "filepath" parameter. A
// packed write, and any write that fails, undoes these changes, so that the project
// keeps referring to files that exist.
//
// A file is replaced only by a complete write: the project file, the archive, every
// generated geometry file and every copied asset are written into a folder beside the file
// and put in place at the end (see SaveStaging), so that a failed write leaves the previous
// files as they were, and at every instant, even when the process is killed, the project
// file names a whole set of files, old or new; the next save of the project removes what a
// killed one left. A file that exists where the project file goes must be a regular file
// (or a link to one). The files a save puts beside the project file replace only files
// that the entities of the project file being replaced use as theirs: generated geometry
// files and copies get safe names, unique in their directory, that no other file there
// holds. Every text of the project is escaped; a text that XML cannot hold (a control
// character, text that is not UTF-8) fails the write, and so does, before anything is
// staged, what the reader would refuse: assemblies nested too deep or instancing
// themselves, and configurations of the project's own without "final" and "interactive"
// among them or based on a configuration that the project does not hold.
//
// Failures are logged through the global logger and return false; no exception leaves
// these functions. The project must not be rendered or edited while it is written.
//

class ProjectFileWriter
{
  public:
    enum Options
    {
        Defaults                    = 0,
        OmitHeaderComment           = 1 << 0,   // also omits the extra comments
        OmitWritingGeometryFiles    = 1 << 1,   // generated geometry files are named, not written
        OmitHandlingAssetFiles      = 1 << 2,   // asset files are neither copied nor rebased
        CopyAllAssets               = 1 << 3    // assets outside the project's root are copied too
    };

    // Each line of extra_comments that is not empty becomes a comment after the header.
    // Packs the project when is_packed_project_path() holds for the path.
    static bool write(
        Project&        project,
        const char*     filepath,
        const int       options = Defaults,
        const char*     extra_comments = nullptr);

    // True when the path's extension is ".lanterrowz", in any letter case.
    static bool is_packed_project_path(const char* filepath);

    static bool write_plain_project_file(
        Project&        project,
        const char*     filepath,
        const int       options = Defaults,
        const char*     extra_comments = nullptr);

    // Gathers the project's files in the staging folder beside the archive, and refuses
    // (keeping an existing archive) more files than an archive may hold. Assets are
    // always copied (CopyAllAssets).
    static bool write_packed_project_file(
        Project&        project,
        const char*     filepath,
        const int       options = Defaults,
        const char*     extra_comments = nullptr);

    // The document that a plain write with OmitHeaderComment, OmitWritingGeometryFiles and
    // OmitHandlingAssetFiles would give, made in memory: nothing is written or logged and
    // the project is left exactly as it was, so that two texts taken at different times
    // tell whether anything that a save keeps changed in between. False, with an empty
    // text, when the project holds text that XML cannot hold.
    static bool write_to_text(Project& project, std::string& text);
};

}   // namespace renderer
