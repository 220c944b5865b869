#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/folderentries.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <set>
#include <string>

struct stat;

namespace renderer
{

//
// One save of a project file (or a packed project), staged in a folder beside it,
// "<file name>.<8 hex digits>.unfinished-save", and committed by renames, so that at every
// instant, even when the process is killed, the file names a whole set of files: the old
// one, untouched, or the new one.
//
// The folder holds the new project file under the file's name, and, when the save puts
// files beside the project file (generated geometry, copied assets), "files/" with them at
// their relative paths and the interim project file, which names them there. commit():
//
//   1. renames the interim project file over the project file: the new project, whole, is
//      the one read from here on, its staged files still in the folder;
//   2. gives each staged file a second name, "moving" in the folder, and renames that to
//      its place beside the project file, so that the interim project stays whole;
//   3. renames the new project file over the interim one.
//
// A save without such files (a packed project, whose archive is the new file) makes step 3
// alone. Nothing outside the folder changes before step 1. A staged file takes only a place
// that nothing holds, not even a link, or one that a file of an entity of the project file
// being replaced holds, which that file names by the name that the new one gives the
// staged file (may_take()), but for a file that a killed save staged, which takes only a
// place that the save recorded: until step 1 the old project's files stay as they were,
// and no file of another project, nor one that the project reaches by another name, is
// ever replaced.
//
// The folder and the folders inside it are the user's alone (mode 0700, whatever the
// umask), and what the save writes there, it writes through their descriptors, each file
// new and never through a link: another user who may write the directory of the project
// file can neither put anything inside nor have the save write elsewhere. The folders that
// step 2 makes beside the project file are made as any program makes them (0777 minus the
// umask), and the files keep the modes they are written with. Step 1 is refused when the
// folder's name no longer names the folder that the save made (another moved it away): the
// project file would name what lies there.
//
// The folder is marked as the program's own (foundation/platform/ownfolder.h) as soon as
// it is made, and, before step 1, records what each place that a staged file takes holds
// then: nothing, or the identity of the file it replaces. A save killed after step 1 leaves
// a project file that names its staged files in the folder; the next save of that file puts
// them in their places, replacing a file there only when the folder is the user's and bears
// the mark and the file is the one recorded, unchanged, or the staged file itself (step 2
// put it there), whatever else the project names. A folder named like a save's but shipped,
// copied, made by hand or by another user bears no mark of the user's: what it holds counts
// as any file of the project, and what the project names there takes a place that nothing
// holds.
//
// Killed before step 1, a save leaves the old version; from step 1 to step 3, the interim
// one, which reads whole by itself from the folder; after, the new one. The folder is
// locked while it lives, and removed once committed, or when the save fails before step 1.
// The next save of the project, once committed, removes from the folders that killed saves
// left, those marked as its own, what a save stages there: its project files, the second
// name of a moving file, the folders of staged and packed files, each only when it is of
// the kind a save makes, never through a link, no deeper than a save makes them, and
// nothing that a project file beside (the new one, or any "*.lanterrow" there) names in any
// parameter; then the record and the mark, when nothing else of the save is left. A folder
// that bears no mark (but one left empty by a save killed as it made it), that a save in
// progress holds, that is a link, or that holds anything else, stays. Opening a project
// never touches them. Used on one thread.
//

class SaveStaging
  : public foundation::NonCopyable
{
  public:
    // Check is_created(): the folder may not be creatable. Given packing, the staging of a
    // packed project whose packed files folder holds the file, that folder is reached
    // through packing's descriptor, and the folders that step 2 makes there are the user's
    // alone too.
    explicit SaveStaging(const boost::filesystem::path& filepath, const SaveStaging* packing = nullptr);

    ~SaveStaging();

    bool is_created() const;

    // Why the folder could not be created: the errno of its creation.
    int get_creation_error() const;

    // The folder of the staging folder where a packed project's files are gathered: its
    // path, its making (throws boost::filesystem::filesystem_error when it cannot be made),
    // and its opening (none, errno set, when it cannot be opened).
    boost::filesystem::path get_packed_files_directory() const;
    void make_packed_files_folder() const;
    foundation::FileDescriptor open_packed_files_folder() const;

    // The directory of the project file, to which the paths of staged files are relative.
    const boost::filesystem::path& get_directory() const;

    // Where the new project file (or packed project) is written.
    std::string get_file_path() const;

    // Where the interim project file is written, and the prefix of the paths by which it
    // names the staged files.
    std::string get_interim_file_path() const;
    std::string get_staged_prefix() const;

    // Create the new project file (or packed project) and the interim project file, for
    // writing (foundation::create_new_file()); -1, errno set, when they cannot be.
    int create_file() const;
    int create_interim_file() const;

    // Which files beside the project file a staged file may replace.
    enum class Replacing
    {
        ProjectFiles,       // those of the project file being replaced, and the recorded ones
        RecordedFiles       // only those that a killed save recorded: for the files it staged
    };

    // True when a staged file may take that place beside the project file: nothing is
    // there, or, for ProjectFiles, a file (or a link) that an entity of the project file
    // being replaced uses as its file (a mesh's, a texture's...) or that its archive files
    // or shaders name, where its search paths find it (a copy of the project put it
    // there), by the name by which the new project file names the staged file (the
    // relative path itself when name is empty; a name through ".." or an absolute one
    // makes no place the project's), or, for an interim project file, one that the killed
    // save that wrote it, in a folder of the user's that bears the mark, recorded there,
    // or put there, for one of its staged files. Throws
    // boost::filesystem::filesystem_error when a folder on the way is a link or no folder.
    bool may_take(
        const std::string&  relative_path,
        const Replacing     replacing = Replacing::ProjectFiles,
        const std::string&  name = std::string());

    // The place beside the project file of a file that the relative path names inside the
    // staged files of a save of any file ("<file>.<8 hex digits>.unfinished-save/files/<place>"),
    // as an interim project file names it; empty for any other path.
    static std::string get_unstaged_path(const std::string& relative_path);

    // The place beside the project file that the relative path names, in the form in which
    // saves tell places apart: "sub/../tri.obj" and "./tri.obj" name "tri.obj".
    static std::string get_place(const std::string& relative_path);

    // Where the file that goes to that place is written: a new file of that name in that
    // open folder (foundation::create_new_file()), which the path names in messages. The
    // folder's descriptor stays valid until the next stage_file().
    struct StagedFile
    {
        int                         m_folder;
        std::string                 m_name;
        std::string                 m_path;
    };

    // Where to write the file that goes to that place, its folders made; what it may
    // replace there, as may_take() tells it for that name, is checked again as commit()
    // begins. Throws boost::filesystem::filesystem_error when a folder cannot be made or
    // opened.
    StagedFile stage_file(
        const std::string&  relative_path,
        const Replacing     replacing = Replacing::ProjectFiles,
        const std::string&  name = std::string());

    bool has_staged_files() const;
    bool is_staged(const std::string& relative_path) const;

    // Thrown by commit() when a file that the save may not replace came, while the save
    // was written, where a staged file goes: every file is as it was, and the save, made
    // again, chooses its places anew.
    class ExceptionPlaceTaken
      : public foundation::Exception
    {
      public:
        explicit ExceptionPlaceTaken(const std::string& path);
    };

    // Throws ExceptionPlaceTaken as said, boost::filesystem::filesystem_error when a step
    // fails, and foundation::Exception when the folder is no longer the one made: every
    // file is then as it was. A failure after step 1 leaves the folder, which the project
    // file then names, and throws foundation::Exception saying so.
    void commit();

  private:
    const boost::filesystem::path   m_directory;
    const std::string               m_filename;
    const boost::filesystem::path   m_path;
    const foundation::FileDescriptor
                                    m_directory_fd;     // the directory of the project file
    const foundation::FolderMaking  m_final_folders;    // how step 2 makes folders
    foundation::FileDescriptor      m_folder;           // locked while it lives
    foundation::ParentFolders       m_staged_folders;   // those of the staged files
    bool                            m_created;
    int                             m_creation_error;
    bool                            m_keep;             // the project file names files in the folder
    bool                            m_names_read;
    std::map<std::string, std::set<std::string>>
                                    m_replaced_names;   // the places that the project file being replaced names -> by which names
    std::multimap<std::string, std::string>
                                    m_staged_places;    // place -> a file it names staged for it by a save of the file
    std::map<std::string, std::map<std::string, std::string>>
                                    m_records;          // folder -> place -> what its save recorded there
    struct Staged
    {
        Replacing       m_replacing;                    // what it may replace
        std::string     m_name;                         // by which the new project file names it, when not by its place
    };

    std::map<std::string, Staged>   m_staged;           // relative paths, lexically normal -> how they are staged

    // Reads, once, the files that the project file being replaced names.
    void read_replaced_names();

    // True when the file at the place, of that status, is one that a killed save recorded
    // there, or the file that it staged for the place.
    bool holds_recorded_file(const std::string& place, const struct stat& status) const;

    // Records what the places of the staged files hold.
    void write_record() const;

    // Throws when the folder's name no longer names the folder made.
    void check_folder() const;

    void remove_folder();
};

}   // namespace renderer
