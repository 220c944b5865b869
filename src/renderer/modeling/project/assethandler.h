#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <string>

namespace foundation { class StringDictionary; }
namespace renderer { class Project; }
namespace renderer { class SaveStaging; }

namespace renderer
{

//
// Keeps the files a project refers to (its asset paths) reachable when the project is
// written to a new file path. Assets found under the project's root are copied to the
// same relative place beside the new file when it goes to another directory; other
// assets (those that a link leads out of the root to included) keep or get absolute
// paths, or, in the CopyAllAssets mode, are copied into the directory "assets" beside the
// new file, after which the project's absolute search paths are dropped. A file that
// cannot be found keeps its name, however the project spells it, with a warning naming
// the entities whose file it is. A file outside the root that these entities all read as
// images (textures, materials, colour maps) and that is no image that a texture reads
// (imagefilecheck.h: by its content, of the format that its name's extension gives) is not
// copied either, with a warning naming it and the entities; the new file names it by its
// absolute path. A packed project names only what lies in its folder: there, a file left
// uncopied that the project names by an absolute path or through ".." out of its folder
// is named by the place its copy would take in "assets", which stays free.
//
// Copies are staged by the save (see SaveStaging) and never overwrite one another, nor a
// file that the save may not replace (one that the project file being replaced names by
// the name that the copy takes, not one it reaches by another): where a different file
// holds its place, a copy gets the next free name of the form "name-N.ext" in the same
// directory; an asset copied into "assets" gets a safe file name that no other asset of
// the project uses. A file that already holds the asset's content is used as it is. Files
// are told apart by device and inode: one that several paths name (spelled two ways, or
// through a link) is copied once, and each path names that copy. Each file is opened once
// and looked at through that descriptor: where it lies, what it holds and what the copy
// reads are one file, whatever comes to its path meanwhile. A copy never leaves the target
// directory. An asset that a killed save left staged, as an interim project file names
// it ("<file>.<8 hex digits>.unfinished-save/files/<place>"), and that lies in the
// project's folder, is copied to its place beside the new file, also in a save over the
// project itself; where the save may not take that place (the folder is not the
// program's own, or the file there is not the one the killed save recorded), to the next
// free name. Only regular files are copied, also across file systems; a refused or
// failed copy is logged naming the entities whose file it is.
//
// An archive assembly's file is copied as it is, and the files that it names (those of
// the archives it holds in turn included), which the archive finds through the project's
// search paths, are copied before the project's own assets, to where the new file's
// search paths find them by the same names; so are the files that the shaders of the
// project and of its archive files read by name (ShaderNamedFiles). One that cannot be
// found is left out with a warning. A name that finds another file or none there (through
// "..", or in a copy of all assets, through an absolute path), a place that another file
// holds, or a file that a link leads to outside the project's folder fails the handling,
// which logs the file and the archive or the layer that names it: a copy into another
// folder names such a file of the project's own by its absolute path, which a name kept
// as it is cannot. A copy of all assets fails so only for what an archive names, whose
// entities may read any kind of file; what a shader reads through such a link it takes
// along as it takes the project's own files from outside the folder, an image only where
// it is one (else it is left out with a warning).
//
// Built for one write on the writer's thread, then discarded. It changes the project's
// asset paths and search paths, and only when every asset was handled.
//

class AssetHandler
  : public foundation::NonCopyable
{
  public:
    enum Mode
    {
        CopyRelativeAssets  = 0,
        CopyAllAssets       = 1
    };

    // The target file is that of the staging; packed when it is a packed project's. Throws
    // boost::filesystem::filesystem_error when the directory of the project file or of
    // the target file does not exist.
    AssetHandler(
        Project&            project,
        SaveStaging&        staging,
        const Mode          mode,
        const bool          packed = false);

    // True when every asset was handled; the project is changed only then, and the
    // pairs of old and new paths go to mappings when it is not null. A failed copy is
    // logged; copies already made stay staged. A place beside the target file whose
    // folder is a link or a file throws boost::filesystem::filesystem_error.
    bool handle_assets(foundation::StringDictionary* mappings = nullptr) const;

  private:
    Project&            m_project;
    SaveStaging&        m_staging;
    const std::string   m_source_directory;
    const std::string   m_target_directory;
    const Mode          m_mode;
    const bool          m_packed;
};

}   // namespace renderer
