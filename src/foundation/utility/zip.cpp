#include "foundation/utility/zip.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/folderentries.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/string.h"

#include <boost/filesystem.hpp>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    constexpr std::size_t ChunkSize = 4096;

    // Files are deflated in segments of that many bytes.
    constexpr std::size_t SegmentSize = std::size_t(1) << 20;

    std::string make_message(const char* message, const int error_code)
    {
        return std::string(message) + " (error code: " + std::to_string(error_code) + ")";
    }

    // The message followed by the system's reason for the last failed call.
    std::string with_system_reason(const std::string& message)
    {
        return message + ": " + std::strerror(errno);
    }

    std::uint64_t get_file_size(const std::string& filename)
    {
        struct stat st;
        if (::stat(filename.c_str(), &st) != 0)
            throw ZipException(with_system_reason("can't open file " + filename).c_str());
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Closes a stdio file when it goes out of scope.
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

    // True for an archive without entries: a lone end-of-central-directory record
    // (with its comment). minizip cannot open those, as the record sits at offset 0.
    bool is_empty_zip_archive(const char* zip_filename)
    {
        FilePtr file(std::fopen(zip_filename, "rb"));
        if (!file)
            return false;

        unsigned char record[22];
        if (std::fread(record, 1, sizeof(record), file.get()) != sizeof(record))
            return false;

        const unsigned char Signature[4] = { 0x50, 0x4B, 0x05, 0x06 };
        if (std::memcmp(record, Signature, 4) != 0)
            return false;

        // Disk numbers, entry counts, central directory size and offset are all 0.
        for (std::size_t i = 4; i < 20; ++i)
        {
            if (record[i] != 0)
                return false;
        }

        const long comment_size = record[20] | (record[21] << 8);

        if (std::fseek(file.get(), 0, SEEK_END) != 0)
            return false;

        return std::ftell(file.get()) == static_cast<long>(sizeof(record)) + comment_size;
    }

    // Closes an archive being read when it goes out of scope. An empty archive
    // has no handle and no entries.
    class UnzipHandle
    {
      public:
        explicit UnzipHandle(const std::string& zip_filename)
          : m_filename(zip_filename)
          , m_file(unzOpen(zip_filename.c_str()))
        {
            if (m_file == nullptr && !is_empty_zip_archive(zip_filename.c_str()))
                throw ZipException(("can't open file " + zip_filename).c_str());
        }

        ~UnzipHandle()
        {
            if (m_file != nullptr)
                unzClose(m_file);
        }

        UnzipHandle(const UnzipHandle&) = delete;
        UnzipHandle& operator=(const UnzipHandle&) = delete;

        unzFile get() const { return m_file; }

        const std::string& get_filename() const { return m_filename; }

      private:
        const std::string   m_filename;
        unzFile             m_file;
    };

    // The count that the zip library writes for 65,535 entries or more, without the 64-bit
    // end record that would hold the count itself: the library's visit then goes on past
    // the last entry, and fails at the end record that follows it.
    constexpr std::uint64_t OverflowedEntryCount = 0xFFFF;

    // The fewest bytes of an entry's record in the central directory, its variable fields
    // aside.
    constexpr std::uint64_t MinCentralRecordSize = 46;

    // True when the bytes of the archive at the offset begin an end record of the central
    // directory: the last one, or the one of 64-bit counts.
    bool is_central_directory_end_at(const std::string& zip_filename, const std::uint64_t offset)
    {
        FilePtr file(std::fopen(zip_filename.c_str(), "rb"));
        char signature[4];

        return
            file &&
            ::fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) == 0 &&
            std::fread(signature, 1, sizeof(signature), file.get()) == sizeof(signature) &&
            (std::memcmp(signature, "PK\5\6", 4) == 0 || std::memcmp(signature, "PK\6\6", 4) == 0);
    }

    // Calls the visitor with the name and the information of every entry, in archive order.
    // An archive declaring more entries than its size holds records of is refused first.
    template <typename Visitor>
    void visit_entries(const UnzipHandle& archive, Visitor&& visitor)
    {
        if (archive.get() == nullptr)
            return;

        // Each entry costs at least its record in the archive, which the visit reads: a count
        // that the archive's bytes cannot hold is refused before that work.
        unz_global_info64 global_info;
        const bool declared = unzGetGlobalInfo64(archive.get(), &global_info) == UNZ_OK;
        const std::uint64_t archive_size = get_file_size(archive.get_filename());
        if (declared && global_info.number_entry > archive_size / MinCentralRecordSize)
        {
            throw ZipException(
                ("refusing to unpack archive declaring " + pretty_uint(global_info.number_entry) +
                 " entries, more than its " + pretty_uint(archive_size) + " bytes hold the records of (" +
                 std::to_string(MinCentralRecordSize) + " bytes each at least)").c_str());
        }

        const bool count_overflowed = declared && global_info.number_entry == OverflowedEntryCount;

        std::uint64_t count = 0;
        std::uint64_t record_end = 0;       // in the archive, of the last entry visited

        int result = unzGoToFirstFile(archive.get());

        while (result == UNZ_OK)
        {
            unz_file_info64 info;
            result = unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0);
            if (result != UNZ_OK)
                throw ZipException(make_message("error while reading zip", result).c_str());

            std::string name(info.size_filename + 1, '\0');
            result = unzGetCurrentFileInfo64(
                archive.get(), &info, &name[0], name.size(), nullptr, 0, nullptr, 0);
            if (result != UNZ_OK)
                throw ZipException(make_message("error while reading zip", result).c_str());
            name.resize(info.size_filename);

            ++count;
            record_end =
                unzGetOffset64(archive.get()) + MinCentralRecordSize +
                info.size_filename + info.size_file_extra + info.size_file_comment;

            visitor(name, info);

            result = unzGoToNextFile(archive.get());
        }

        // Entries of an overflowed count end where the end record begins.
        if (result != UNZ_END_OF_LIST_OF_FILE &&
            count_overflowed &&
            count >= OverflowedEntryCount &&
            is_central_directory_end_at(archive.get_filename(), record_end))
            result = UNZ_END_OF_LIST_OF_FILE;

        // Anything but the end of the list is a damaged central directory.
        if (result != UNZ_END_OF_LIST_OF_FILE)
            throw ZipException(make_message("error while reading zip", result).c_str());
    }

    // A control byte (NUL above all: the file would be created under the name cut at it)
    // or a backslash (a separator elsewhere) is refused in entry names.
    bool is_unsafe_byte(const char c)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == '\\';
    }

    // The name with its unsafe bytes written as \xNN, fit for a message.
    std::string printable_entry_name(const std::string& name)
    {
        const char* const Digits = "0123456789ABCDEF";
        std::string result;

        for (const char c : name)
        {
            if (is_unsafe_byte(c))
            {
                const unsigned char byte = static_cast<unsigned char>(c);
                result += "\\x";
                result += Digits[byte >> 4];
                result += Digits[byte & 15];
            }
            else result += c;
        }

        return result;
    }

    // True when the entry name would land outside the target directory.
    bool is_unsafe_entry_name(const std::string& name)
    {
        const bf::path path(name);

        if (path.has_root_directory() || path.has_root_name())
            return true;

        for (const bf::path& component : path)
        {
            if (component == "..")
                return true;
        }

        return false;
    }

    // The file that the entry name designates below the target: its components without
    // empty or "." ones, joined by '/'.
    std::string make_entry_key(const std::string& name)
    {
        std::string key;

        for (const bf::path& component : bf::path(name))
        {
            if (component.empty() || component == ".")
                continue;

            if (!key.empty())
                key += '/';

            key += component.string();
        }

        return key;
    }

    // True when a component of the relative name is the mark of a folder that the program
    // made: such a file would take or replace the mark of the folder it lands in.
    bool takes_own_folder_mark(const std::string& name)
    {
        for (const bf::path& component : bf::path(name))
        {
            if (component == OwnFolderMarkName)
                return true;
        }

        return false;
    }

    // The most that an entry may expand: its declared size is at most this many times
    // its compressed size, and all entries together at most this many times the
    // archive's size, but for the allowance that unzip() is given. Deflate reaches about
    // 1000, on images of one colour or deeply indented text; most files stay below 15
    // (project files about 3, OBJ files 3 to 14, binary meshes 2 to 9, EXR and PNG
    // images 1 to 3), and the packer stores a part of those that would go further.
    constexpr std::uint64_t MaxExpansionRatio = 100;

    // The entry name, cut to its first 80 bytes when longer, fit for a message.
    std::string shortened_entry_name(const std::string& name)
    {
        const std::size_t MaxShown = 80;
        return
            name.size() <= MaxShown
                ? name
                : name.substr(0, MaxShown) + "... (" + pretty_uint(name.size()) + " bytes)";
    }

    // Folders as a tree of (parent, name) pairs, numbered in the order they were added,
    // each name held once: the tree grows with the names' lengths, not with the depth
    // the folders lie at. A root has the parent None.
    class FolderTree
    {
      public:
        static constexpr std::size_t None = ~std::size_t(0);

        // The folder of that name in the one of that index, added when missing.
        std::size_t insert(const std::size_t parent, const std::string& name)
        {
            return m_index.emplace(std::make_pair(parent, name), m_index.size()).first->second;
        }

        std::size_t size() const
        {
            return m_index.size();
        }

      private:
        std::map<std::pair<std::size_t, std::string>, std::size_t> m_index;
    };

    // The bytes of an entry's compressed data in the archive file.
    struct DataRange
    {
        std::uint64_t   m_begin;
        std::uint64_t   m_end;
        std::string     m_name;
    };

    // Why the zip library could not open the entry's data.
    ZipException entry_open_error(const std::string& name, const int result)
    {
        return
            ZipException(
                make_message(
                    result == UNZ_BADZIPFILE
                        ? ("refusing to unpack entry " + name + ": its local header does not agree with the archive's "
                           "directory, or names a compression method that is not read").c_str()
                        : ("can't open file inside zip: " + name).c_str(),
                    result).c_str());
    }

    // The names of the compression methods that the zip format numbers, for messages.
    const char* get_method_name(const int method)
    {
        switch (method)
        {
          case 1: return "shrunk";
          case 6: return "imploded";
          case 9: return "Deflate64";
          case 12: return "bzip2";
          case 14: return "LZMA";
          case 93: return "Zstandard";
          case 95: return "XZ";
          case 98: return "PPMd";
          case 99: return "AES encryption";
          default: return nullptr;
        }
    }

    // Only entries stored or deflated, without encryption, are read.
    void check_entry_method(const std::string& name, const int method, const bool encrypted)
    {
        if (encrypted)
            throw ZipException(("refusing to unpack entry " + name + ": it is encrypted").c_str());

        if (method == 0 || method == Z_DEFLATED)
            return;

        const char* method_name = get_method_name(method);
        throw ZipException(
            ("refusing to unpack entry " + name + ": it is compressed with method " + std::to_string(method) +
             (method_name != nullptr ? " (" + std::string(method_name) + ")" : std::string()) +
             ", and only stored and deflated entries are read").c_str());
    }

    // Where the entry's compressed data begins, read from its local header.
    std::uint64_t get_data_offset(const UnzipHandle& archive, const std::string& name)
    {
        int method;
        int level;
        const int result = unzOpenCurrentFile2(archive.get(), &method, &level, 1);
        if (result != UNZ_OK)
            throw entry_open_error(name, result);

        const std::uint64_t offset = unzGetCurrentFileZStreamPos64(archive.get());
        unzCloseCurrentFile(archive.get());
        return offset;
    }

    // An entry that expands more than MaxExpansionRatio times takes what it expands beyond
    // that from the allowance that the entries before it left.
    void check_entry_size(
        const std::string&      name,
        const unz_file_info64&  info,
        const std::uint64_t     allowance,
        std::uint64_t&          allowance_left)
    {
        if (info.uncompressed_size / MaxExpansionRatio <= info.compressed_size &&
            (info.compressed_size > 0 || info.uncompressed_size == 0))
            return;

        // No overflow: the compressed size is below a hundredth of the declared one.
        const std::uint64_t excess = info.uncompressed_size - info.compressed_size * MaxExpansionRatio;
        if (excess <= allowance_left)
        {
            allowance_left -= excess;
            return;
        }

        throw ZipException(
            ("refusing to unpack entry " + name + ": its " + std::to_string(info.uncompressed_size) +
             " bytes are more than " + std::to_string(MaxExpansionRatio) + " times its " +
             std::to_string(info.compressed_size) + " compressed bytes" +
             (allowance > 0
                 ? ", and its entries would expand the archive more than " + std::to_string(MaxExpansionRatio) +
                   " times by more than the " + pretty_size(allowance) + " allowed"
                 : std::string())).c_str());
    }

    // Entries that share compressed bytes would each unpack them again: the ratio to the
    // archive's size would not bound what is written.
    void check_data_ranges(std::vector<DataRange>& ranges)
    {
        // Stable: of entries sharing data, the message names the first two in archive order.
        std::stable_sort(
            ranges.begin(), ranges.end(),
            [](const DataRange& lhs, const DataRange& rhs) { return lhs.m_begin < rhs.m_begin; });

        for (std::size_t i = 1; i < ranges.size(); ++i)
        {
            if (ranges[i].m_begin < ranges[i - 1].m_end)
            {
                throw ZipException(
                    ("refusing to unpack archive whose entries " + ranges[i - 1].m_name + " and " +
                     ranges[i].m_name + " share compressed data").c_str());
            }
        }
    }

    // Refuses the archive before anything of it is written: an entry whose name would
    // land outside the target, take the mark of a folder of the program's or make a path
    // longer than the system opens, a second entry for a file already named, an entry
    // that expands too much, whose data lies outside the archive or is shared with
    // another, or entries whose files and folders take more than the target's free space.
    void check_archive(
        const UnzipHandle&      archive,
        const std::uint64_t     archive_size,
        const std::uint64_t     expansion_allowance,
        const bf::path&         target,
        const int               target_fd)
    {
        std::uint64_t allowance_left = expansion_allowance;
        const std::size_t target_length = bf::absolute(target).string().size();
        std::set<std::string> keys;
        // The entries' folders, below the root that stands for the target.
        FolderTree folders;
        const std::size_t root = folders.insert(FolderTree::None, std::string());
        std::vector<DataRange> ranges;
        std::uint64_t total_size = 0;

        visit_entries(archive, [&](const std::string& name, const unz_file_info64& info)
        {
            if (std::any_of(name.begin(), name.end(), is_unsafe_byte))
            {
                throw ZipException(
                    ("refusing to unpack entry whose name holds a control character or a backslash: " +
                     printable_entry_name(name)).c_str());
            }

            if (is_unsafe_entry_name(name))
                throw ZipException(("refusing to unpack entry outside the target directory: " + name).c_str());

            if (takes_own_folder_mark(name))
            {
                throw ZipException(
                    ("refusing to unpack entry " + name + ": it takes the name of the mark that the program keeps in "
                     "folders of its own").c_str());
            }

            // Directories are created through the files under them.
            if (!name.empty() && name.back() == '/')
                return;

            // A file whose path is longer than the system takes can be neither read nor
            // removed by it.
            const std::string key = make_entry_key(name);
            if (target_length + 1 + key.size() >= PATH_MAX)
            {
                throw ZipException(
                    ("refusing to unpack entry " + shortened_entry_name(name) + ": its path in the target directory " +
                     "would take " + pretty_uint(target_length + 1 + key.size()) + " bytes, more than the " +
                     pretty_uint(PATH_MAX - 1) + " of a path that the system opens").c_str());
            }

            if (!keys.insert(key).second)
                throw ZipException(("refusing to unpack archive holding two entries named " + name).c_str());

            std::size_t parent = root;
            for (std::size_t begin = 0, end; (end = key.find('/', begin)) != std::string::npos; begin = end + 1)
                parent = folders.insert(parent, key.substr(begin, end - begin));

            check_entry_method(name, static_cast<int>(info.compression_method), (info.flag & 1) != 0);
            check_entry_size(name, info, expansion_allowance, allowance_left);

            if (info.compressed_size > 0)
            {
                const std::uint64_t begin = get_data_offset(archive, name);
                if (begin > archive_size || info.compressed_size > archive_size - begin)
                {
                    throw ZipException(
                        ("refusing to unpack entry " + name + ": its compressed data runs past the end of the archive").c_str());
                }

                ranges.push_back({ begin, begin + info.compressed_size, name });
            }

            // Only read once the data ranges are checked, when it is at most about 100 times
            // the archive's size and the allowance.
            total_size += info.uncompressed_size;
        });

        // Each entry is at most 100 times its data but for the allowance, and no two entries
        // share data that lies in the archive: all together are at most 100 times the
        // archive's size and the allowance.
        check_data_ranges(ranges);

        struct statvfs fs;
        if (fstatvfs(target_fd, &fs) == 0)
        {
            // Each folder takes a block at least.
            const std::size_t folder_count = folders.size() - 1;
            total_size += static_cast<std::uint64_t>(folder_count) * fs.f_bsize;

            // A file system that reports no blocks, such as a tmpfs of no size limit, sets none.
            const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
            if (fs.f_blocks > 0 && total_size > free_bytes)
            {
                throw ZipException(
                    ("refusing to unpack archive: its entries hold " + std::to_string(total_size) +
                     " bytes, more than the " + std::to_string(free_bytes) +
                     " bytes free on the target file system").c_str());
            }

            // Each file and folder takes an inode, where the file system counts them (some
            // report none).
            const std::uint64_t free_files = static_cast<std::uint64_t>(fs.f_favail);
            const std::uint64_t made_files = keys.size() + folder_count;
            if (fs.f_files > 0 && made_files > free_files)
            {
                throw ZipException(
                    ("refusing to unpack archive: its entries make " + pretty_uint(keys.size()) + " files and " +
                     pretty_uint(folder_count) + " folders, more than the " + pretty_uint(free_files) +
                     " that the target file system has room for").c_str());
            }
        }
    }

    // What an unpacking made, its files and folders, by device and inode, and the folders
    // it went through that were there before. A failed unpacking removes what it made
    // inside the target through the target's descriptor, then the folders it made for the
    // target through the descriptor of the folder that it made the first of them in: an
    // entry goes only when it is one that this unpacking made, and is never reached
    // through a link (foundation/platform/folderentries.h).
    class CreatedPaths
    {
      public:
        // The folder that the first of the target's folders was made in, and its name.
        void set_origin(FileDescriptor folder, const std::string& name)
        {
            m_origin = std::move(folder);
            m_first = name;
        }

        bool has_origin() const
        {
            return m_origin.get() >= 0;
        }

        void set_target(const int target_fd, const bf::path& target)
        {
            m_target.reset(fcntl(target_fd, F_DUPFD_CLOEXEC, 0));
            m_target_path = target.string();
        }

        // The file or folder open at fd: made by this unpacking, or a folder that was there.
        void add(const int fd, const bool made)
        {
            struct stat status;
            if (::fstat(fd, &status) != 0)
                return;

            const Identity identity(status.st_dev, status.st_ino);
            if (made)
                m_made.insert(identity);
            else if (m_made.count(identity) == 0)
                m_entered.insert(identity);
        }

        // Removes the files and the folders that hold nothing else, innermost first.
        void remove() const
        {
            const auto takes = [this](const std::string&, const struct stat& status)
            {
                return
                    (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) &&
                    m_made.count(Identity(status.st_dev, status.st_ino)) > 0;
            };

            const auto enters = [this](const std::string&, const struct stat& status)
            {
                return S_ISDIR(status.st_mode) && m_entered.count(Identity(status.st_dev, status.st_ino)) > 0;
            };

            if (m_target.get() >= 0)
            {
                std::string path = m_target_path;
                remove_entries(m_target.get(), path, takes, enters);
            }

            if (has_origin())
            {
                std::string path = m_first;
                remove_entry(m_origin.get(), m_first, path, takes);
            }
        }

      private:
        typedef std::pair<dev_t, ino_t> Identity;

        FileDescriptor          m_origin;
        std::string             m_first;
        FileDescriptor          m_target;
        std::string             m_target_path;
        std::set<Identity>      m_made;
        std::set<Identity>      m_entered;
    };

    bool is_symbolic_link_at(const int directory_fd, const char* name)
    {
        struct stat st;
        return fstatat(directory_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }

    // Opens a directory without following a symbolic link in its last component.
    FileDescriptor open_directory_at(const int parent_fd, const char* name, const bf::path& path)
    {
        FileDescriptor directory(openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (directory.get() < 0)
        {
            if (is_symbolic_link_at(parent_fd, name))
                throw ZipException(("refusing to unpack through the symbolic link " + path.string()).c_str());
            throw ZipException(with_system_reason("can't open directory " + path.string()).c_str());
        }

        return directory;
    }

    // Opens the target directory, making it with its missing parents. Those are made each
    // in the one before it and opened by their names there without following a link, so
    // that a folder made here and swapped for a link is never gone through; the folders
    // of the target's path that are there are opened as the path says.
    FileDescriptor open_target(const bf::path& target, CreatedPaths& created)
    {
        bf::path existing = target;
        std::vector<std::string> missing;
        for (; !existing.empty() && !bf::exists(existing); existing = existing.parent_path())
            missing.push_back(existing.filename().string());

        // The folders to make, each in the one before: ".." after a missing folder is the
        // folder that it would be made in.
        std::vector<std::string> names;
        for (auto i = missing.rbegin(); i != missing.rend(); ++i)
        {
            if (i->empty() || *i == ".")
                continue;

            if (*i != "..")
                names.push_back(*i);
            else if (!names.empty())
                names.pop_back();
            else existing /= *i;
        }

        if (names.empty())
            return open_directory_at(AT_FDCWD, existing.empty() ? "." : existing.c_str(), target);

        const bf::path origin = existing.empty() ? bf::path(".") : existing;
        FileDescriptor directory(::open(origin.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() < 0)
            throw ZipException(with_system_reason("can't open directory " + origin.string()).c_str());

        bf::path path = existing;

        for (const std::string& name : names)
        {
            path /= name;

            const bool made = mkdirat(directory.get(), name.c_str(), 0777) == 0;
            if (!made && errno != EEXIST)
                throw ZipException(with_system_reason("can't create directory " + path.string()).c_str());

            FileDescriptor next = open_directory_at(directory.get(), name.c_str(), path);

            if (made)
            {
                if (!created.has_origin())
                    created.set_origin(std::move(directory), name);
                created.add(next.get(), true);
            }

            directory = std::move(next);
        }

        return directory;
    }

    // The entry's parent directory, made component by component under the target where
    // missing; no component may be a symbolic link.
    FileDescriptor open_entry_parent(
        const int               target_fd,
        const bf::path&         target,
        const bf::path&         relative_parent,
        CreatedPaths&           created)
    {
        FileDescriptor directory(fcntl(target_fd, F_DUPFD_CLOEXEC, 0));
        if (directory.get() < 0)
            throw ZipException(with_system_reason("can't open directory " + target.string()).c_str());

        bf::path path = target;

        for (const bf::path& component : relative_parent)
        {
            if (component.empty() || component == ".")
                continue;

            path /= component;

            const bool made = mkdirat(directory.get(), component.c_str(), 0777) == 0;
            if (!made && errno != EEXIST)
                throw ZipException(with_system_reason("can't create directory " + path.string()).c_str());

            directory = open_directory_at(directory.get(), component.c_str(), path);
            created.add(directory.get(), made);
        }

        return directory;
    }

    // Creates the destination file afresh: a file that is there is replaced rather than
    // written into, and a symbolic link is refused.
    FileDescriptor create_entry_file(
        const int               directory_fd,
        const char*             filename,
        const bf::path&         destination,
        bool&                   existed)
    {
        if (is_symbolic_link_at(directory_fd, filename))
            throw ZipException(("refusing to write through the symbolic link " + destination.string()).c_str());

        existed = unlinkat(directory_fd, filename, 0) == 0;

        FileDescriptor file(
            openat(directory_fd, filename, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));

        if (file.get() < 0)
            throw ZipException(with_system_reason("can't open file " + destination.string()).c_str());

        return file;
    }

    void write_all(const int fd, const unsigned char* bytes, std::size_t size, const bf::path& destination)
    {
        while (size > 0)
        {
            const ssize_t count = ::write(fd, bytes, size);

            if (count < 0 && errno == EINTR)
                continue;

            if (count <= 0)
                throw ZipException(with_system_reason("error while writing file " + destination.string()).c_str());

            bytes += count;
            size -= static_cast<std::size_t>(count);
        }
    }

    // Inflates the entry's raw data into the file. The entry may not produce more
    // bytes than it declares, and must produce them all with their checksum.
    void extract_current_entry(
        const UnzipHandle&      archive,
        const std::string&      name,
        const unz_file_info64&  info,
        const int               output_fd,
        const bf::path&         destination)
    {
        int method;
        int level;
        int result = unzOpenCurrentFile2(archive.get(), &method, &level, 1);
        if (result != UNZ_OK)
            throw entry_open_error(name, result);

        // Closes the entry on every way out; its checksum is checked here, on the raw data.
        struct EntryCloser
        {
            unzFile m_file;
            ~EntryCloser() { unzCloseCurrentFile(m_file); }
        } entry_closer = { archive.get() };

        // The local header's method, which may differ from the directory's.
        check_entry_method(name, method, (info.flag & 1) != 0);

        const bool stored = method == 0;

        z_stream stream = {};
        if (!stored && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw ZipException(("zlib error while decompressing file: " + name).c_str());

        struct InflateEnder
        {
            z_stream*   m_stream;
            bool        m_active;
            ~InflateEnder() { if (m_active) inflateEnd(m_stream); }
        } inflate_ender = { &stream, !stored };

        std::uint64_t written = 0;
        uLong crc = crc32(0, nullptr, 0);

        const auto emit = [&](const unsigned char* bytes, const std::size_t size)
        {
            if (size > info.uncompressed_size - written)
            {
                throw ZipException(
                    ("file inside zip holds more than the " + std::to_string(info.uncompressed_size) +
                     " bytes it declares: " + name).c_str());
            }

            write_all(output_fd, bytes, size, destination);
            crc = crc32(crc, bytes, static_cast<uInt>(size));
            written += size;
        };

        unsigned char input[ChunkSize];
        unsigned char output[ChunkSize];
        bool ended = stored;

        while (true)
        {
            const int count = unzReadCurrentFile(archive.get(), input, ChunkSize);

            if (count == 0)
                break;

            if (count < 0)
            {
                if (count == UNZ_ERRNO)
                    throw ZipException("i/o error while reading from zip");
                throw ZipException(
                    make_message(("zlib error while decompressing file: " + name).c_str(), count).c_str());
            }

            if (stored)
            {
                emit(input, static_cast<std::size_t>(count));
                continue;
            }

            // Data after the end of the deflate stream is not the entry's.
            if (ended)
                continue;

            stream.next_in = input;
            stream.avail_in = static_cast<uInt>(count);

            do
            {
                stream.next_out = output;
                stream.avail_out = ChunkSize;

                const int status = inflate(&stream, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                {
                    throw ZipException(
                        make_message(("zlib error while decompressing file: " + name).c_str(), status).c_str());
                }

                emit(output, ChunkSize - stream.avail_out);

                if (status == Z_STREAM_END)
                {
                    ended = true;
                    break;
                }
            } while (stream.avail_out == 0);
        }

        if (!ended)
        {
            throw ZipException(
                make_message(("zlib error while decompressing file: " + name).c_str(), Z_DATA_ERROR).c_str());
        }

        if (written != info.uncompressed_size || crc != info.crc)
            throw ZipException("crc error");
    }

    void do_unzip(
        const std::string&      zip_filename,
        const bf::path&         target,
        const std::uint64_t     expansion_allowance,
        CreatedPaths&           created)
    {
        // Everything is written under this descriptor: a symbolic link inside the target,
        // or the target itself being one, is never followed.
        const FileDescriptor target_directory = open_target(target, created);
        created.set_target(target_directory.get(), target);

        const UnzipHandle archive(zip_filename);

        // Once the names are checked, each is created exactly as it reads: what failure
        // removes is what was written.
        check_archive(archive, get_file_size(zip_filename), expansion_allowance, target, target_directory.get());

        visit_entries(archive, [&](const std::string& name, const unz_file_info64& info)
        {
            // Directories are created through the files under them.
            if (!name.empty() && name.back() == '/')
                return;

            const bf::path relative(name);
            const bf::path destination = target / relative;

            const FileDescriptor parent =
                open_entry_parent(target_directory.get(), target, relative.parent_path(), created);

            bool existed;
            FileDescriptor output = create_entry_file(parent.get(), relative.filename().c_str(), destination, existed);
            if (!existed)
                created.add(output.get(), true);

            extract_current_entry(archive, name, info, output.get(), destination);

            if (!output.close())
                throw ZipException(with_system_reason("error while writing file " + destination.string()).c_str());
        });
    }

    // Runs the action; a file-system error becomes a ZipException with its message.
    template <typename Action>
    auto report_as_zip_exception(Action&& action) -> decltype(action())
    {
        try
        {
            return action();
        }
        catch (const bf::filesystem_error& e)
        {
            throw ZipException(e.what());
        }
    }

    // Deflates a file into the entry open in raw mode in an archive, to a hundredth of its
    // size at least: as unzip() takes it. The file goes in segments. The first is deflated
    // in memory and kept when it stays within the ratio; each later one is deflated as it
    // comes when the entry so far leaves it room to deflate to nothing. Otherwise, from
    // the stream before it, the segment has as large a part stored as the entry needs and
    // the rest deflated: what compresses about 1000 times (an image of one colour) becomes
    // 1 % of its size, and the files of most projects are deflated as a whole.
    class EntryDeflater
      : public NonCopyable
    {
      public:
        EntryDeflater(zipFile archive, const std::string& source)
          : m_archive(archive)
          , m_source(source)
        {
            // As the zip library deflates.
            if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                throw ZipException(("zlib error while compressing file " + source).c_str());
        }

        ~EntryDeflater()
        {
            deflateEnd(&m_stream);
        }

        void add_segment(const unsigned char* bytes, const std::size_t size, const bool last)
        {
            const int flush = last ? Z_FINISH : Z_NO_FLUSH;

            if (m_input_size == 0)
            {
                m_first_output.clear();
                deflate_bytes(bytes, size, flush, &m_first_output);

                if (m_stream.total_out * MaxExpansionRatio >= size)
                    write(m_first_output.data(), m_first_output.size());
                else
                {
                    deflateReset(&m_stream);
                    deflate_with_stored_part(bytes, size, flush);
                }
            }
            else if (m_stream.total_out * MaxExpansionRatio >= m_input_size + size)
                deflate_bytes(bytes, size, flush);
            else deflate_with_stored_part(bytes, size, flush);

            m_input_size += size;
            m_crc = crc32(m_crc, bytes, static_cast<uInt>(size));
        }

        // Once the last segment was added.
        void close_entry()
        {
            assert(m_stream.total_out * MaxExpansionRatio >= m_input_size);

            const int result = zipCloseFileInZipRaw64(m_archive, m_input_size, m_crc);
            if (result != ZIP_OK)
                throw ZipException(make_message("error while closing file in zip", result).c_str());
        }

      private:
        zipFile                     m_archive;
        const std::string           m_source;
        z_stream                    m_stream = {};
        std::uint64_t               m_input_size = 0;
        uLong                       m_crc = crc32(0, nullptr, 0);
        std::vector<unsigned char>  m_first_output;

        void write(const unsigned char* bytes, const std::size_t size)
        {
            if (size == 0)
                return;

            const int result = zipWriteInFileInZip(m_archive, bytes, static_cast<unsigned int>(size));
            if (result < 0)
                throw ZipException(make_message("error while writing to zip", result).c_str());
        }

        // The output goes to the archive, or into memory when given.
        void deflate_bytes(
            const unsigned char*        bytes,
            const std::size_t           size,
            const int                   flush,
            std::vector<unsigned char>* memory = nullptr)
        {
            m_stream.next_in = const_cast<unsigned char*>(bytes);
            m_stream.avail_in = static_cast<uInt>(size);

            unsigned char output[ChunkSize];
            do
            {
                m_stream.next_out = output;
                m_stream.avail_out = ChunkSize;

                if (deflate(&m_stream, flush) == Z_STREAM_ERROR)
                    throw ZipException(("zlib error while compressing file " + m_source).c_str());

                const std::size_t count = ChunkSize - m_stream.avail_out;
                if (memory != nullptr)
                    memory->insert(memory->end(), output, output + count);
                else write(output, count);
            } while (m_stream.avail_out == 0);
        }

        // The data given so far is deflated at the former level first.
        void set_level(const int level)
        {
            unsigned char output[ChunkSize];
            int status;
            do
            {
                m_stream.next_out = output;
                m_stream.avail_out = ChunkSize;
                status = deflateParams(&m_stream, level, Z_DEFAULT_STRATEGY);
                write(output, ChunkSize - m_stream.avail_out);
            } while (status == Z_BUF_ERROR);

            if (status != Z_OK)
                throw ZipException(("zlib error while compressing file " + m_source).c_str());
        }

        // Stores the segment's first bytes, as many as keep the entry within the ratio even
        // when the rest deflates to nothing, and deflates the rest.
        void deflate_with_stored_part(const unsigned char* bytes, const std::size_t size, const int flush)
        {
            const std::uint64_t needed = (m_input_size + size + MaxExpansionRatio - 1) / MaxExpansionRatio;
            const std::size_t stored = static_cast<std::size_t>(std::min<std::uint64_t>(size, needed - m_stream.total_out));

            set_level(0);
            deflate_bytes(bytes, stored, Z_NO_FLUSH);
            set_level(Z_DEFAULT_COMPRESSION);
            deflate_bytes(bytes + stored, size - stored, flush);
        }
    };

    // Reads what the buffer holds, less at the end of the file.
    std::size_t read_segment(std::FILE* input, std::vector<unsigned char>& buffer, const bf::path& source)
    {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), input);
        if (count < buffer.size() && std::ferror(input))
            throw ZipException(("error while reading file " + source.string()).c_str());
        return count;
    }

    // The relative names of the regular files below the open folder, whose path is
    // directory; throws, naming it, for an entry that is neither a regular file nor a
    // folder, a link among them, and for a file that takes the name of the mark.
    std::set<std::string> list_packed_files(const int folder, const std::string& directory)
    {
        std::set<std::string> files;
        std::string refused;

        std::string path;
        const bool whole =
            foundation::visit_entries(
                folder,
                path,
                [&](const std::string& entry, const struct stat& status)
                {
                    const std::string name = entry.substr(1);
                    if (S_ISREG(status.st_mode))
                        files.insert(name);
                    else if (!S_ISDIR(status.st_mode) && refused.empty())
                        refused = name;
                });

        if (!whole)
            throw ZipException(("refusing to pack " + directory + ": a folder below it could not be read").c_str());

        if (!refused.empty())
        {
            throw ZipException(
                ("refusing to pack " + (bf::path(directory) / refused).string() +
                 ": it is a link or another kind of file than a regular file or a folder").c_str());
        }

        // An archive that unzip() would refuse is not made.
        for (const std::string& name : files)
        {
            if (takes_own_folder_mark(name))
            {
                throw ZipException(
                    ("refusing to pack " + (bf::path(directory) / name).string() +
                     ": it takes the name of the mark that the program keeps in folders of its own").c_str());
            }
        }

        return files;
    }

    // The regular file of that relative name below the folder, opened for reading from its
    // folder, never through a link, with its status; throws naming it when it cannot be.
    FilePtr open_packed_file(ParentFolders& folders, const bf::path& directory, const std::string& name, struct stat& status)
    {
        const bf::path source = directory / name;
        const int folder = folders.open(name);

        FileDescriptor fd(
            folder < 0 ? -1 : ::openat(folder, bf::path(name).filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0)
            throw ZipException(with_system_reason("can't open file " + source.string()).c_str());

        if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
            throw ZipException(("refusing to pack " + source.string() + ": it is no longer a regular file").c_str());

        FilePtr file(fdopen(fd.get(), "rb"));
        if (!file)
            throw ZipException(with_system_reason("can't open file " + source.string()).c_str());
        fd.release();

        return file;
    }

    void add_file_to_zip(
        zipFile                     archive,
        ParentFolders&              folders,
        const bf::path&             directory,
        const std::string&          name,
        std::vector<unsigned char>& segment,
        std::vector<unsigned char>& next_segment)
    {
        const bf::path source = directory / name;

        struct stat status;
        FilePtr input(open_packed_file(folders, directory, name, status));

        // Entry date in local calendar time.
        const std::time_t time = status.st_mtime;
        std::tm local;
        localtime_r(&time, &local);

        zip_fileinfo info = {};
        info.tmz_date.tm_sec = local.tm_sec;
        info.tmz_date.tm_min = local.tm_min;
        info.tmz_date.tm_hour = local.tm_hour;
        info.tmz_date.tm_mday = local.tm_mday;
        info.tmz_date.tm_mon = local.tm_mon;
        info.tmz_date.tm_year = local.tm_year;

        // Raw: the data is deflated here.
        if (zipOpenNewFileInZip2(
                archive, name.c_str(), &info,
                nullptr, 0, nullptr, 0, nullptr,
                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) != ZIP_OK)
            throw ZipException(("error while opening " + name + " in zipfile").c_str());

        EntryDeflater deflater(archive, source.string());

        // A segment is the last when the next is empty.
        std::size_t size = read_segment(input.get(), segment, source);
        while (true)
        {
            const std::size_t next_size = size == segment.size() ? read_segment(input.get(), next_segment, source) : 0;
            deflater.add_segment(segment.data(), size, next_size == 0);

            if (next_size == 0)
                break;

            segment.swap(next_segment);
            size = next_size;
        }

        input.reset();

        deflater.close_entry();
    }

    // The zip library's stdio functions, opening a stream of the descriptor that the
    // opaque value points to.
    voidpf open_archive_descriptor(voidpf opaque, const void* /*filename*/, int /*mode*/)
    {
        const int fd = ::dup(*static_cast<const int*>(opaque));
        std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (file == nullptr && fd >= 0)
            ::close(fd);
        return file;
    }

    // Packs the files, listed by list_packed_files(), into the archive that the open
    // descriptor writes.
    void pack(
        const int                       archive_fd,
        const std::string&              zip_filename,
        const int                       folder,
        const std::string&              directory,
        const std::set<std::string>&    files)
    {
        int fd = archive_fd;
        zlib_filefunc64_def functions;
        fill_fopen64_filefunc(&functions);
        functions.zopen64_file = open_archive_descriptor;
        functions.opaque = &fd;

        zipFile archive = zipOpen2_64(zip_filename.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
        if (archive == nullptr)
            throw ZipException(("can't open file " + zip_filename).c_str());

        ParentFolders folders(folder, FolderMaking::None);

        // The segments in which files are deflated.
        std::vector<unsigned char> segment(SegmentSize);
        std::vector<unsigned char> next_segment(SegmentSize);

        try
        {
            for (const std::string& name : files)
                report_as_zip_exception([&] { add_file_to_zip(archive, folders, directory, name, segment, next_segment); });

            const int result = zipClose(archive, nullptr);
            archive = nullptr;
            if (result != ZIP_OK)
                throw ZipException(make_message("error while closing zipfile", result).c_str());
        }
        catch (...)
        {
            if (archive != nullptr)
                zipClose(archive, nullptr);
            throw;
        }
    }
}

ZipException::ZipException(const char* message)
  : Exception(message)
{
}

ZipException::ZipException(const char* message, const int error_code)
  : Exception(make_message(message, error_code).c_str())
{
}

void zip(const std::string& zip_filename, const std::string& directory)
{
    const FileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        throw ZipException(with_system_reason("can't open folder " + directory).c_str());

    const std::set<std::string> files = list_packed_files(folder.get(), directory);

    const FileDescriptor archive(::open(zip_filename.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (archive.get() < 0)
        throw ZipException(with_system_reason("can't open file " + zip_filename).c_str());

    try
    {
        pack(archive.get(), zip_filename, folder.get(), directory, files);
    }
    catch (...)
    {
        boost::system::error_code ec;
        bf::remove(zip_filename, ec);
        throw;
    }
}

std::set<std::string> zip(const int archive, const std::string& zip_filename, const int folder, const std::string& directory)
{
    const std::set<std::string> files = list_packed_files(folder, directory);
    pack(archive, zip_filename, folder, directory, files);
    return files;
}

void unzip(const std::string& zip_filename, const std::string& target_directory, const std::uint64_t expansion_allowance)
{
    CreatedPaths created;

    try
    {
        report_as_zip_exception([&]
        {
            do_unzip(zip_filename, target_directory, expansion_allowance, created);
        });
    }
    catch (...)
    {
        // Undo only what this call created.
        created.remove();
        throw;
    }
}

std::set<std::string> recursive_ls(const bf::path& directory)
{
    std::set<std::string> files;

    for (bf::directory_iterator i(directory), e; i != e; ++i)
    {
        const bf::path& entry = i->path();

        if (bf::is_directory(entry))
        {
            const std::string prefix = entry.filename().string() + "/";
            for (const std::string& name : recursive_ls(entry))
                files.insert(prefix + name);
        }
        else files.insert(entry.filename().string());
    }

    return files;
}

bool is_zip_file(const char* filename)
{
    // The zip library would block on opening a FIFO.
    std::string problem;
    if (!is_regular_or_missing(filename, problem))
        return false;

    unzFile archive = unzOpen(filename);
    if (archive == nullptr)
        return is_empty_zip_archive(filename);

    unzClose(archive);
    return true;
}

ZipFileKind get_zip_file_kind(const char* filename)
{
    if (is_zip_file(filename))
        return ZipFileKind::Archive;

    std::string problem;
    FilePtr file(open_regular_file(filename, O_RDONLY, "rb", problem));
    if (!file)
        return ZipFileKind::Unreadable;

    char signature[4];
    const std::size_t count = std::fread(signature, 1, sizeof(signature), file.get());
    if (std::ferror(file.get()))
        return ZipFileKind::Unreadable;

    if (count == 0)
        return ZipFileKind::Empty;

    // A local file header, an end of central directory record, or the mark of a split archive.
    const bool starts_as_archive =
        count == sizeof(signature) &&
        (std::memcmp(signature, "PK\3\4", 4) == 0 ||
         std::memcmp(signature, "PK\5\6", 4) == 0 ||
         std::memcmp(signature, "PK\7\10", 4) == 0);

    return starts_as_archive ? ZipFileKind::Damaged : ZipFileKind::NotArchive;
}

std::vector<std::string> get_filenames_with_extension_from_zip(
    const std::string&  zip_filename,
    const std::string&  extension)
{
    std::vector<std::string> names;

    const UnzipHandle archive(zip_filename);

    visit_entries(archive, [&](const std::string& name, const unz_file_info64&)
    {
        if (name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    });

    return names;
}

}   // namespace foundation
