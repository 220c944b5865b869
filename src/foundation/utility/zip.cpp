#include "foundation/utility/zip.h"

#include <boost/filesystem.hpp>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    constexpr std::size_t ChunkSize = 4096;

    std::string make_message(const char* message, const int error_code)
    {
        return std::string(message) + " (error code: " + std::to_string(error_code) + ")";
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
          : m_file(unzOpen(zip_filename.c_str()))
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

      private:
        unzFile m_file;
    };

    // Calls the visitor with the name of every entry, in archive order.
    template <typename Visitor>
    void visit_entries(const UnzipHandle& archive, Visitor&& visitor)
    {
        if (archive.get() == nullptr)
            return;

        int result = unzGoToFirstFile(archive.get());

        while (result == UNZ_OK)
        {
            unz_file_info info;
            result = unzGetCurrentFileInfo(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0);
            if (result != UNZ_OK)
                throw ZipException(make_message("error while reading zip", result).c_str());

            std::string name(info.size_filename + 1, '\0');
            result = unzGetCurrentFileInfo(
                archive.get(), &info, &name[0], name.size(), nullptr, 0, nullptr, 0);
            if (result != UNZ_OK)
                throw ZipException(make_message("error while reading zip", result).c_str());
            name.resize(info.size_filename);

            visitor(name);

            result = unzGoToNextFile(archive.get());
        }

        // Anything but the end of the list is a damaged central directory.
        if (result != UNZ_END_OF_LIST_OF_FILE)
            throw ZipException(make_message("error while reading zip", result).c_str());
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

    // Creates a directory and its missing parents, recording those it created, outermost first.
    void create_directories(const bf::path& directory, std::vector<bf::path>& created)
    {
        std::vector<bf::path> missing;

        for (bf::path p = directory; !p.empty() && !bf::exists(p); p = p.parent_path())
            missing.push_back(p);

        for (auto i = missing.rbegin(); i != missing.rend(); ++i)
        {
            if (bf::create_directory(*i))
                created.push_back(*i);
        }
    }

    void extract_current_entry(
        const UnzipHandle&  archive,
        const std::string&  name,
        const bf::path&     destination,
        std::vector<bf::path>& created_files)
    {
        int result = unzOpenCurrentFile(archive.get());
        if (result != UNZ_OK)
            throw ZipException(make_message(("can't open file inside zip: " + name).c_str(), result).c_str());

        const bool existed = bf::exists(destination);
        FilePtr output(std::fopen(destination.string().c_str(), "wb"));
        if (!output)
        {
            unzCloseCurrentFile(archive.get());
            throw ZipException(("can't open file " + destination.string()).c_str());
        }

        if (!existed)
            created_files.push_back(destination);

        char buffer[ChunkSize];

        while (true)
        {
            const int count = unzReadCurrentFile(archive.get(), buffer, ChunkSize);

            if (count == 0)
                break;

            if (count < 0)
            {
                unzCloseCurrentFile(archive.get());
                if (count == UNZ_ERRNO)
                    throw ZipException("i/o error while reading from zip");
                throw ZipException(
                    make_message(("zlib error while decompressing file: " + name).c_str(), count).c_str());
            }

            if (std::fwrite(buffer, 1, count, output.get()) != static_cast<std::size_t>(count))
            {
                unzCloseCurrentFile(archive.get());
                throw ZipException(("error while writing file " + destination.string()).c_str());
            }
        }

        const bool closed = std::fclose(output.release()) == 0;

        result = unzCloseCurrentFile(archive.get());
        if (result == UNZ_CRCERROR)
            throw ZipException("crc error");

        if (!closed)
            throw ZipException(("error while writing file " + destination.string()).c_str());
    }

    void do_unzip(
        const std::string&      zip_filename,
        const bf::path&         target,
        std::vector<bf::path>&  created_directories,
        std::vector<bf::path>&  created_files)
    {
        create_directories(target, created_directories);

        const UnzipHandle archive(zip_filename);

        visit_entries(archive, [&](const std::string& name)
        {
            if (is_unsafe_entry_name(name))
                throw ZipException(("refusing to unpack entry outside the target directory: " + name).c_str());

            // Directories are created through the files under them.
            if (!name.empty() && name.back() == '/')
                return;

            const bf::path destination = target / name;

            create_directories(destination.parent_path(), created_directories);
            extract_current_entry(archive, name, destination, created_files);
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

    void add_file_to_zip(
        zipFile             archive,
        const bf::path&     directory,
        const std::string&  name)
    {
        const bf::path source = directory / name;

        // Entry date in local calendar time.
        const std::time_t time = bf::last_write_time(source);
        std::tm local;
        localtime_r(&time, &local);

        zip_fileinfo info = {};
        info.tmz_date.tm_sec = local.tm_sec;
        info.tmz_date.tm_min = local.tm_min;
        info.tmz_date.tm_hour = local.tm_hour;
        info.tmz_date.tm_mday = local.tm_mday;
        info.tmz_date.tm_mon = local.tm_mon;
        info.tmz_date.tm_year = local.tm_year;

        if (zipOpenNewFileInZip(
                archive, name.c_str(), &info,
                nullptr, 0, nullptr, 0, nullptr,
                Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK)
            throw ZipException(("error while opening " + name + " in zipfile").c_str());

        FilePtr input(std::fopen(source.string().c_str(), "rb"));
        if (!input)
            throw ZipException(("can't open file " + source.string()).c_str());

        char buffer[ChunkSize];

        while (true)
        {
            const std::size_t count = std::fread(buffer, 1, ChunkSize, input.get());

            if (count > 0)
            {
                const int result = zipWriteInFileInZip(archive, buffer, static_cast<unsigned int>(count));
                if (result < 0)
                    throw ZipException(make_message("error while writing to zip", result).c_str());
            }

            if (count < ChunkSize)
            {
                if (std::ferror(input.get()))
                    throw ZipException(("error while reading file " + source.string()).c_str());
                break;
            }
        }

        input.reset();

        const int result = zipCloseFileInZip(archive);
        if (result != ZIP_OK)
            throw ZipException(make_message("error while closing file in zip", result).c_str());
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
    const std::set<std::string> files =
        report_as_zip_exception([&directory] { return recursive_ls(directory); });

    zipFile archive = zipOpen(zip_filename.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr)
        throw ZipException(("can't open file " + zip_filename).c_str());

    try
    {
        for (const std::string& name : files)
            report_as_zip_exception([&] { add_file_to_zip(archive, directory, name); });

        const int result = zipClose(archive, nullptr);
        archive = nullptr;
        if (result != ZIP_OK)
            throw ZipException(make_message("error while closing zipfile", result).c_str());
    }
    catch (...)
    {
        if (archive != nullptr)
            zipClose(archive, nullptr);

        boost::system::error_code ec;
        bf::remove(zip_filename, ec);

        throw;
    }
}

void unzip(const std::string& zip_filename, const std::string& target_directory)
{
    std::vector<bf::path> created_directories;
    std::vector<bf::path> created_files;

    try
    {
        report_as_zip_exception([&]
        {
            do_unzip(zip_filename, target_directory, created_directories, created_files);
        });
    }
    catch (...)
    {
        // Undo only what this call created, innermost first.
        boost::system::error_code ec;
        for (auto i = created_files.rbegin(); i != created_files.rend(); ++i)
            bf::remove(*i, ec);
        for (auto i = created_directories.rbegin(); i != created_directories.rend(); ++i)
            bf::remove(*i, ec);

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
    unzFile archive = unzOpen(filename);
    if (archive == nullptr)
        return is_empty_zip_archive(filename);

    unzClose(archive);
    return true;
}

std::vector<std::string> get_filenames_with_extension_from_zip(
    const std::string&  zip_filename,
    const std::string&  extension)
{
    std::vector<std::string> names;

    const UnzipHandle archive(zip_filename);

    visit_entries(archive, [&](const std::string& name)
    {
        if (name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    });

    return names;
}

}   // namespace foundation
