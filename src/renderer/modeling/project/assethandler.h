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
// assets keep or get absolute paths, or, in the CopyAllAssets mode, are copied into the
// directory "assets" beside the new file, after which the project's absolute search
// paths are dropped.
//
// Copies are staged by the save (see SaveStaging) and never overwrite one another, nor a
// file that the save may not replace: where a different file holds its place, a copy gets
// the next free name of the form "name-N.ext" in the same directory; an asset copied into
// "assets" gets a safe file name that no other asset of the project uses. A file that
// already holds the asset's content is used as it is. Files are told apart by device and
// inode: one that several paths name (spelled two ways, or through a link) is copied once,
// and each path names that copy. A copy never leaves the target directory. An asset that a
// killed save left staged, as an interim project file names it
// ("<file>.<8 hex digits>.unfinished-save/files/<place>"), is copied to its place beside the
// new file, also in a save over the project itself; where the save may not take that place
// (the folder is not the program's own, or the file there is not the one the killed save
// recorded), to the next free name. Only regular files are copied, also across file
// systems; a refused or failed copy is logged naming the entities whose file it is.
//
// An archive assembly's file is copied as it is, and the files that it names (those of
// the archives it holds in turn included), which the archive finds through the project's
// search paths, are copied before the project's own assets, to where the new file's
// search paths find them by the same names; so are the files that the shaders of the
// project and of its archive files read by name (ShaderNamedFiles). A name that finds
// another file or none there (through "..", or in a copy of all assets, through an
// absolute path), or a place that another file holds, fails the handling, which logs the
// file and the archive or the layer that names it.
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

    // The target file is that of the staging. Throws boost::filesystem::filesystem_error
    // when the directory of the project file or of the target file does not exist.
    AssetHandler(
        Project&            project,
        SaveStaging&        staging,
        const Mode          mode);

    // True when every asset was handled; the project is changed only then, and the
    // pairs of old and new paths go to mappings when it is not null. A failed copy is
    // logged; copies already made stay staged. An absolute asset that does not exist
    // throws boost::filesystem::filesystem_error in the CopyRelativeAssets mode, as does,
    // in both, a place beside the target file whose folder is a link or a file.
    bool handle_assets(foundation::StringDictionary* mappings = nullptr) const;

  private:
    Project&            m_project;
    SaveStaging&        m_staging;
    const std::string   m_source_directory;
    const std::string   m_target_directory;
    const Mode          m_mode;
};

}   // namespace renderer
