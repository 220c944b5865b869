#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem.hpp>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

TEST_SUITE(Foundation_Utility_Zip)
{
    const char* ValidZipFile = "unit tests/inputs/test_zip_validzipfile.zip";
    const char* InvalidZipFile = "unit tests/inputs/test_zip_invalidzipfile.zip";

    const std::vector<std::string> ExpectedFiles =
    {
        "subfolder/a.txt",
        "subfolder/b.txt",
        "c.txt",
        "d.png"
    };

    TEST_CASE(Unzip)
    {
        const std::string TargetDirectory = "unit tests/outputs/test_zip/";

        try
        {
            ASSERT_FALSE(bf::exists(TargetDirectory));

            unzip(ValidZipFile, TargetDirectory);

            EXPECT_TRUE(bf::exists(TargetDirectory));
            EXPECT_FALSE(bf::is_empty(TargetDirectory));

            const std::set<std::string> actual_files = recursive_ls(TargetDirectory);

            for (const std::string& file : ExpectedFiles)
                EXPECT_EQ(1, actual_files.count(file));

            bf::remove_all(TargetDirectory);
        }
        catch (const std::exception&)
        {
            bf::remove_all(TargetDirectory);
            throw std::exception();
        }
    }

    TEST_CASE(ZipUnzipRoundtrip)
    {
        const std::string InitialDirectory = "unit tests/inputs/test_zip";
        const std::string TargetZip = "unit tests/outputs/test_zip.zip";
        const std::string TargetDirectory = "unit tests/outputs/test_zip";

        try
        {
            ASSERT_TRUE(bf::exists(InitialDirectory));
            ASSERT_FALSE(bf::exists(TargetZip));
            ASSERT_FALSE(bf::exists(TargetDirectory));

            zip(TargetZip, InitialDirectory);
            unzip(TargetZip, TargetDirectory);

            const std::set<std::string> expected_files = recursive_ls(InitialDirectory);
            const std::set<std::string> actual_files = recursive_ls(TargetDirectory);

            ASSERT_EQ(expected_files.size(), actual_files.size());

            for (const std::string& file : actual_files)
                EXPECT_EQ(1, expected_files.count(file));

            bf::remove(TargetZip);
            bf::remove_all(TargetDirectory);
        }
        catch (const std::exception&)
        {
            bf::remove(TargetZip);
            bf::remove_all(TargetDirectory);
            throw std::exception();
        }
    }

    TEST_CASE(IsZipFile_GivenValidZipFile_ReturnsTrue)
    {
        EXPECT_TRUE(is_zip_file(ValidZipFile));
    }

    TEST_CASE(IsZipFile_GivenInvalidZipFile_ReturnsFalse)
    {
        EXPECT_FALSE(is_zip_file(InvalidZipFile));
    }

    TEST_CASE(GetFilenamesWithExtensionFromZip)
    {
        const std::vector<std::string> files =
            get_filenames_with_extension_from_zip(ValidZipFile, ".txt");

        ASSERT_EQ(3, files.size());

        EXPECT_TRUE(std::find(files.begin(), files.end(), "subfolder/a.txt") != files.end());
        EXPECT_TRUE(std::find(files.begin(), files.end(), "subfolder/b.txt") != files.end());
        EXPECT_TRUE(std::find(files.begin(), files.end(), "c.txt") != files.end());
    }
}

// Edge cases: what is refused, what is (and is not) cleaned up, what round-trips.
TEST_SUITE(Foundation_Utility_Zip_EdgeCases)
{
    // The message of the ZipException that the action throws; empty when it throws none.
    std::string thrown_message(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const ZipException& e)
        {
            return e.what();
        }
        return "";
    }

    std::string exception_message(const char* archive, const std::string& target)
    {
        return thrown_message([&] { unzip(archive, target); });
    }

    // Writes an archive holding the entries (name, contents), in that order.
    void make_archive(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        zipFile file = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        for (const auto& entry : entries)
        {
            zipOpenNewFileInZip(
                file, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
            zipWriteInFileInZip(file, entry.second.data(), static_cast<unsigned int>(entry.second.size()));
            zipCloseFileInZip(file);
        }
        zipClose(file, nullptr);
    }

    TEST_CASE(Unzip_GivenUnopenableArchive_LeavesNoTargetDirectory)
    {
        const std::string Target = "unit tests/outputs/test_zip_edgecases_missing/nested";
        bf::remove_all("unit tests/outputs/test_zip_edgecases_missing");

        const std::string message = exception_message("unit tests/inputs/no such archive.zip", Target);

        EXPECT_EQ("can't open file unit tests/inputs/no such archive.zip", message);
        EXPECT_FALSE(bf::exists("unit tests/outputs/test_zip_edgecases_missing"));
    }

    TEST_CASE(Unzip_GivenEntryWithParentComponents_RefusesEntryAndRemovesWhatItCreated)
    {
        const std::string Target = "unit tests/outputs/test_zip_edgecases_parent";
        bf::remove_all(Target);
        bf::remove("unit tests/outputs/escaped.txt");

        const std::string message = exception_message("unit tests/inputs/test_zip_parententry.zip", Target);

        EXPECT_TRUE(message.find("sub/../../escaped.txt") != std::string::npos);
        EXPECT_FALSE(bf::exists(Target));
        EXPECT_FALSE(bf::exists("unit tests/outputs/escaped.txt"));
    }

    TEST_CASE(Unzip_GivenAbsoluteEntry_RefusesEntry)
    {
        const std::string Target = "unit tests/outputs/test_zip_edgecases_absolute";
        bf::remove_all(Target);
        bf::remove("/tmp/lanterrow_absolute_entry.txt");

        const std::string message = exception_message("unit tests/inputs/test_zip_absoluteentry.zip", Target);

        EXPECT_TRUE(message.find("/tmp/lanterrow_absolute_entry.txt") != std::string::npos);
        EXPECT_FALSE(bf::exists(Target));
        EXPECT_FALSE(bf::exists("/tmp/lanterrow_absolute_entry.txt"));
    }

    TEST_CASE(Unzip_IntoExistingDirectory_OnFailureKeepsDirectoryAndItsFiles)
    {
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_existing";
        bf::remove_all(Target);
        bf::create_directories(Target / "kept");
        std::FILE* f = std::fopen((Target / "kept" / "mine.txt").string().c_str(), "wb");
        ASSERT_TRUE(f != nullptr);
        std::fputs("mine", f);
        std::fclose(f);

        exception_message("unit tests/inputs/test_zip_parententry.zip", Target.string());

        EXPECT_TRUE(bf::exists(Target));
        EXPECT_EQ("mine", file_test::read_file((Target / "kept" / "mine.txt").string()));
        EXPECT_FALSE(bf::exists(Target / "ok.txt"));

        bf::remove_all(Target);
    }

    TEST_CASE(Zip_GivenMissingDirectory_ThrowsAndLeavesNoArchive)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_missing.zip";
        bf::remove(Archive);

        bool thrown = false;
        try
        {
            zip(Archive, "unit tests/inputs/no such directory");
        }
        catch (const std::exception&)
        {
            thrown = true;
        }

        EXPECT_TRUE(thrown);
        EXPECT_FALSE(bf::exists(Archive));
    }

    // File-system failures come out as ZipExceptions carrying the system's message.
    TEST_CASE(ZipAndUnzip_GivenFileSystemError_ThrowZipExceptionWithMessage)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_longname.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_longname";
        bf::remove_all(Target);

        // A name component beyond what the file system allows, after an entry that unpacks.
        make_archive(Archive, { { "ok.txt", "fine" }, { std::string(300, 'n') + ".txt", "long" } });

        const std::string message = exception_message(Archive.c_str(), Target);
        EXPECT_TRUE(message.find("too long") != std::string::npos);
        EXPECT_FALSE(bf::exists(Target));

        std::string zip_message;
        try
        {
            zip("unit tests/outputs/test_zip_edgecases_new.zip", "unit tests/outputs/no such directory");
        }
        catch (const ZipException& e)
        {
            zip_message = e.what();
        }
        EXPECT_TRUE(zip_message.find("No such file or directory") != std::string::npos);

        bf::remove(Archive);
    }

    TEST_CASE(ZipUnzip_PreservesFileContents)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_contents.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_contents";
        bf::remove(Archive);
        bf::remove_all(Target);

        zip(Archive, "unit tests/inputs/test_zip");
        unzip(Archive, Target.string());

        for (const std::string& name : recursive_ls("unit tests/inputs/test_zip"))
            EXPECT_EQ(file_test::read_file((bf::path("unit tests/inputs/test_zip") / name).string()), file_test::read_file((Target / name).string()));

        bf::remove(Archive);
        bf::remove_all(Target);
    }

    TEST_CASE(ZipUnzip_GivenEmptyDirectory_MakesArchiveWithoutEntries)
    {
        const bf::path Source = "unit tests/outputs/test_zip_edgecases_empty";
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_empty.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_empty_unpacked";
        bf::remove_all(Source);
        bf::remove_all(Target);
        bf::create_directories(Source);

        zip(Archive, Source.string());

        EXPECT_TRUE(is_zip_file(Archive.c_str()));
        EXPECT_TRUE(get_filenames_with_extension_from_zip(Archive, "").empty());

        unzip(Archive, Target.string());
        EXPECT_TRUE(bf::is_directory(Target));
        EXPECT_TRUE(bf::is_empty(Target));

        bf::remove_all(Source);
        bf::remove_all(Target);
        bf::remove(Archive);
    }

    TEST_CASE(GetFilenamesWithExtensionFromZip_GivenInvalidArchive_ThrowsZipException)
    {
        EXPECT_EXCEPTION(ZipException,
        {
            get_filenames_with_extension_from_zip("unit tests/inputs/test_zip_invalidzipfile.zip", ".txt");
        });
    }

    // Writes an archive of the entries (name, contents), then of one stored entry whose
    // bytes are written as they are while its header declares the given size and checksum.
    void make_raw_archive(
        const std::string&  archive,
        const std::string&  name,
        const std::string&  bytes,
        const std::uint32_t declared_size,
        const std::uint32_t declared_crc,
        const std::vector<std::pair<std::string, std::string>>& entries = {})
    {
        make_archive(archive, entries);
        zipFile file = zipOpen(archive.c_str(), entries.empty() ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP);
        zipOpenNewFileInZip2(file, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1);
        zipWriteInFileInZip(file, bytes.data(), static_cast<unsigned int>(bytes.size()));
        zipCloseFileInZipRaw(file, declared_size, declared_crc);
        zipClose(file, nullptr);
    }

    std::uint32_t crc_of(const std::string& bytes)
    {
        return static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    }

    // Entries that would write more than they may, beyond a fixed expansion of their
    // compressed size or beyond their declared size, or fewer bytes than they declare.
    TEST_CASE(Unzip_GivenEntryWritingMoreThanItMay_RefusesItAndRemovesWhatItCreated)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_bounds.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_bounds";
        const std::string data(1000, 'x');

        struct Row
        {
            const char*     m_case;
            std::string     m_expected_prefix;
        };

        const Row rows[] =
        {
            { "high ratio", "refusing to unpack entry zeros.bin: its 10485760 bytes are more than 100 times its " },
            { "more than declared", "file inside zip holds more than the 10 bytes it declares: data.bin" },
            { "fewer than declared", "crc error" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);
            bf::remove(Archive);

            const std::string name = row.m_case;
            if (name == "high ratio")
                make_archive(Archive, { { "ok.txt", "fine" }, { "zeros.bin", std::string(10 * 1024 * 1024, '\0') } });
            else if (name == "more than declared")
                make_raw_archive(Archive, "data.bin", data, 10, crc_of(data.substr(0, 10)));
            else make_raw_archive(Archive, "data.bin", data.substr(0, 10), 1000, crc_of(data));

            const std::string message = exception_message(Archive.c_str(), Target);
            EXPECT_EQ(name + ": " + row.m_expected_prefix, name + ": " + message.substr(0, row.m_expected_prefix.size()));
            EXPECT_FALSE(bf::exists(Target));
        }
    }

    // The name of a file as deep as its length allows: "d/d/.../f" of that many bytes.
    std::string make_deep_name(const std::size_t length)
    {
        std::string name;
        while (name.size() + 3 <= length)
            name += "d/";
        return name + std::string(length - name.size(), 'f');
    }

    // A file whose path would be longer than the system opens could be neither read nor
    // removed: the archive is refused before anything is written, and one byte shorter
    // it unpacks, with its thousands of folders.
    TEST_CASE(Unzip_GivenEntryWhosePathIsLongerThanTheSystemOpens_RefusesArchiveBeforeWritingAnything)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_long.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_long";
        bf::remove_all(Target);

        // What the name may take next to the target's absolute path and its separator.
        const std::size_t room = PATH_MAX - 1 - (bf::absolute(Target).string().size() + 1);

        const std::string longest = make_deep_name(room);
        make_archive(Archive, { { "ok.txt", "fine" }, { longest, "deep" } });
        EXPECT_EQ("", exception_message(Archive.c_str(), Target));
        EXPECT_EQ("deep", file_test::read_file(Target + "/" + longest));
        bf::remove_all(Target);
        EXPECT_FALSE(bf::exists(Target));

        const std::string too_long = make_deep_name(room + 1);
        make_archive(Archive, { { "ok.txt", "fine" }, { too_long, "deep" } });
        EXPECT_EQ(
            "refusing to unpack entry " + too_long.substr(0, 80) + "... (" + pretty_uint(too_long.size()) +
            " bytes): its path in the target directory would take " + pretty_uint(PATH_MAX) +
            " bytes, more than the " + pretty_uint(PATH_MAX - 1) + " of a path that the system opens",
            exception_message(Archive.c_str(), Target));
        EXPECT_FALSE(bf::exists(Target));

        bf::remove(Archive);
    }

    // An entry that fails once files lie in deep folders: every folder that the archive
    // made is removed, however deep, and what the target held before is kept.
    TEST_CASE(Unzip_GivenEntryFailingAfterFilesInDeepFolders_RemovesEveryFolderItMadeAndNothingElse)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_deepfailure.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_deepfailure";
        const std::string deep = make_deep_name(1000);
        const std::string data(1000, 'x');

        for (const bool existing : { false, true })
        {
            bf::remove_all(Target);
            if (existing)
            {
                bf::create_directories(Target / "kept");
                std::FILE* f = std::fopen((Target / "kept" / "mine.txt").string().c_str(), "wb");
                ASSERT_TRUE(f != nullptr);
                std::fputs("mine", f);
                std::fclose(f);
            }

            make_raw_archive(
                Archive, "data.bin", data.substr(0, 10), 1000, crc_of(data),
                { { "kept/" + deep, "a" }, { "new/" + deep, "b" }, { "new/d/other.txt", "c" } });

            EXPECT_EQ("crc error", exception_message(Archive.c_str(), Target.string()));

            if (existing)
            {
                EXPECT_TRUE(recursive_ls(Target) == std::set<std::string>{ "kept/mine.txt" });
                EXPECT_EQ("mine", file_test::read_file((Target / "kept" / "mine.txt").string()));
                EXPECT_FALSE(bf::exists(Target / "kept" / "d"));
                EXPECT_FALSE(bf::exists(Target / "new"));
            }
            else EXPECT_FALSE(bf::exists(Target));
        }

        bf::remove_all(Target);
        bf::remove(Archive);
    }

    // Runs the action while a thread of its own calls swap as soon as an entry of that
    // name appears in the folder, watched from before the action runs; at the latest once
    // the action is over.
    void run_swapping_when_made(
        const bf::path&                 folder,
        const std::string&              name,
        const std::function<void ()>&   swap,
        const std::function<void ()>&   action)
    {
        const FileDescriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        const FileDescriptor stop(::eventfd(0, EFD_CLOEXEC));
        if (watch.get() < 0 || stop.get() < 0 || ::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE) < 0)
            return;

        std::thread watcher([&]
        {
            alignas(inotify_event) char buffer[4096];
            pollfd fds[2] = { { watch.get(), POLLIN, 0 }, { stop.get(), POLLIN, 0 } };
            while (::poll(fds, 2, -1) > 0)
            {
                // The events before the stop, which the action's entries raised.
                for (ssize_t size; (size = ::read(watch.get(), buffer, sizeof(buffer))) > 0; )
                {
                    for (ssize_t at = 0; at < size; )
                    {
                        const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                        if (event->len > 0 && name == event->name)
                        {
                            swap();
                            return;
                        }
                        at += sizeof(inotify_event) + event->len;
                    }
                }

                if (fds[1].revents & POLLIN)
                    return;
            }
        });

        action();

        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop.get(), &one, sizeof(one));
        watcher.join();
    }

    // The lines of either tree (file_test::read_tree()) that the other lacks, each cut
    // to its last 60 bytes.
    std::string tree_changes(const std::string& before, const std::string& after)
    {
        std::set<std::string> lines[2];
        for (int i = 0; i < 2; ++i)
        {
            const std::string& tree = i == 0 ? before : after;
            for (std::size_t begin = 0, end; (end = tree.find('\n', begin)) != std::string::npos; begin = end + 1)
                lines[i].insert(tree.substr(begin, end - begin));
        }

        std::string changes;
        for (int i = 0; i < 2; ++i)
        {
            for (const std::string& line : lines[i])
            {
                if (lines[1 - i].count(line) == 0)
                    changes += (i == 0 ? " -" : " +") + (line.size() > 60 ? "..." + line.substr(line.size() - 60) : line);
            }
        }
        return changes;
    }

    // A folder that the unpacking writes into, swapped while it runs for a link to the
    // user's folder holding folders and files of the same names: the target once it is
    // open, a folder made inside it, or the first of the target's 500 folders that
    // it makes, each as the entry or the folder before the swap appears. What comes after
    // (a thousand files, or the target's other folders) leaves the swap time to land
    // before the unpacking fails, or makes the target. Nothing of the user's is written
    // or removed.
    TEST_CASE(Unzip_GivenFolderSwappedForALinkToTheUsersFolderWhileUnpacking_WritesAndRemovesNothingOfTheUsers)
    {
        const bf::path Root = bf::absolute("unit tests/outputs/test_zip_edgecases_swapped");
        const bf::path User = Root / "user";
        const bf::path Moved = Root / "moved";
        const std::string Archive = (Root / "scene.zip").string();
        const std::string Deep = make_deep_name(1000) + "/target";

        struct Row
        {
            const char*     m_case;
            std::string     m_target;       // in the root
            const char*     m_watched;      // the folder watched, in the root
            const char*     m_trigger;      // the entry whose appearance sets off the swap
            const char*     m_swapped;      // in the root
            const char*     m_pointee;      // in the user's folder
            bool            m_damaged;      // the archive's last entry fails
        };

        const Row rows[] =
        {
            { "target", "target", "target", "go.txt", "target", "", true },
            { "folder made", "target", "target", "go.txt", "target/sub", "sub", true },
            { "target's folder made", "made/" + Deep, "", "made", "made", "", false },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Root);
            bf::create_directories(User / "sub");
            file_test::write_file((User / "a.txt").string(), "the user's");
            file_test::write_file((User / "sub" / "a.txt").string(), "the user's");
            bf::create_directories(User / Deep);
            file_test::write_file((User / Deep / "a.txt").string(), "the user's");
            const std::string users = file_test::read_tree(User.string());

            std::vector<std::pair<std::string, std::string>> entries =
                { { "a.txt", "unpacked" }, { "sub/a.txt", "unpacked" }, { "go.txt", "unpacked" } };
            for (int i = 0; i < 1000; ++i)
                entries.emplace_back("sub/f" + std::to_string(i) + ".txt", "unpacked");
            const std::string data(1000, 'x');
            if (row.m_damaged)
                make_raw_archive(Archive, "z.bin", data.substr(0, 10), 1000, crc_of(data), entries);
            else make_archive(Archive, entries);

            const bf::path target = Root / row.m_target;

            // A swap that comes once the unpacking removed the folder is tried again.
            bool exchanged = false;
            for (int attempt = 0; attempt < 5 && !exchanged; ++attempt)
            {
                if (std::string(row.m_watched) == "target")
                    bf::create_directories(target);

                run_swapping_when_made(
                    Root / row.m_watched,
                    row.m_trigger,
                    [&]
                    {
                        // At once, so that the unpacking never makes the folder again.
                        exchanged =
                            ::symlink((User / row.m_pointee).c_str(), Moved.c_str()) == 0 &&
                            ::renameat2(AT_FDCWD, Moved.c_str(), AT_FDCWD, (Root / row.m_swapped).c_str(), RENAME_EXCHANGE) == 0;
                    },
                    [&] { exception_message(Archive.c_str(), target.string()); });

                if (!exchanged)
                    bf::remove(Moved);
            }

            EXPECT_TRUE(exchanged);
            EXPECT_EQ(std::string(row.m_case) + ":", row.m_case + (":" + tree_changes(users, file_test::read_tree(User.string()))));
            EXPECT_TRUE(bf::is_symlink(Root / row.m_swapped));
        }

        bf::remove_all(Root);
    }

    // A symbolic link left in a directory unpacked into before, or the target itself
    // being one, would send files elsewhere: none is written through.
    TEST_CASE(Unzip_IntoExistingDirectoryHoldingSymbolicLinks_WritesNothingThroughThem)
    {
        const bf::path Root = "unit tests/outputs/test_zip_edgecases_links";
        const bf::path Target = Root / "scene.unpacked";
        const bf::path Outside = Root / "outside";
        const std::string Archive = (Root / "scene.zip").string();

        struct Row
        {
            const char*     m_link;         // inside the target, or the target itself when empty
            const char*     m_entry;
            std::string     m_expected;
        };

        const Row rows[] =
        {
            { "sub", "sub/a.txt", "refusing to unpack through the symbolic link " + (Target / "sub").string() },
            { "a.txt", "a.txt", "refusing to write through the symbolic link " + (Target / "a.txt").string() },
            { "", "a.txt", "refusing to unpack through the symbolic link " + Target.string() },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Root);
            bf::create_directories(Outside);
            file_test::write_file((Outside / "a.txt").string(), "outside");
            make_archive(Archive, { { row.m_entry, "from the archive" } });

            const bool link_is_target = std::string(row.m_link).empty();
            const bf::path link = link_is_target ? Target : Target / row.m_link;
            if (!link_is_target)
                bf::create_directories(Target);

            const bf::path pointee = std::string(row.m_link) == "a.txt" ? Outside / "a.txt" : Outside;
            bf::create_symlink(bf::absolute(pointee), link);

            EXPECT_EQ(row.m_expected, exception_message(Archive.c_str(), Target.string()));
            EXPECT_EQ("outside", file_test::read_file((Outside / "a.txt").string()));
            EXPECT_TRUE(std::set<std::string>{ "a.txt" } == recursive_ls(Outside));
            EXPECT_TRUE(bf::is_symlink(link));
        }

        bf::remove_all(Root);
    }

    // Writes an archive holding the entries (name, contents), whose names may hold any
    // byte: each is written with '#' in place of its control bytes, then patched in the
    // local and central headers.
    void make_archive_with_raw_names(
        const std::string&                                      archive,
        const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::vector<std::pair<std::string, std::string>> written;
        for (const auto& entry : entries)
        {
            std::string placeholder = entry.first;
            for (char& c : placeholder)
            {
                if (static_cast<unsigned char>(c) < 0x20)
                    c = '#';
            }
            written.emplace_back(placeholder, entry.second);
        }

        make_archive(archive, written);

        std::string bytes = file_test::read_file(archive);
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            for (std::size_t at = bytes.find(written[i].first); at != std::string::npos; at = bytes.find(written[i].first, at + 1))
                bytes.replace(at, entries[i].first.size(), entries[i].first);
        }
        file_test::write_file(archive, bytes);
    }

    // The name "..\0" "1/..\0" "2/VICTIM.txt" passes a check of its components for "..", but
    // is created as "../../VICTIM.txt". Nothing of such an archive is written, before or
    // after the entry, inside or outside the target.
    TEST_CASE(Unzip_GivenEntryNameHoldingNul_WritesNothingAnywhere)
    {
        const bf::path Root = "unit tests/outputs/test_zip_edgecases_nul";
        const bf::path Target = Root / "a/b/scene.unpacked";
        const std::string Archive = (Root / "scene.zip").string();

        bf::remove_all(Root);
        bf::create_directories(Target.parent_path());
        file_test::write_file((Root / "a/VICTIM.txt").string(), "victim");

        using namespace std::string_literals;
        make_archive_with_raw_names(
            Archive,
            {
                { "ok.txt", "fine" },
                { "..\0"s "1/..\0"s "2/VICTIM.txt", "overwritten" },
                { "..\0"s "1/NEW.txt", "planted" },
                { "late/../../x.txt", "refused" }
            });

        EXPECT_EQ(
            "refusing to unpack entry whose name holds a control character or a backslash: ..\\x001/..\\x002/VICTIM.txt",
            exception_message(Archive.c_str(), Target.string()));

        EXPECT_EQ("victim", file_test::read_file((Root / "a/VICTIM.txt").string()));
        EXPECT_TRUE((std::set<std::string>{ "a/VICTIM.txt", "scene.zip" }) == recursive_ls(Root));
        EXPECT_FALSE(bf::exists(Target));

        bf::remove_all(Root);
    }

    TEST_CASE(Unzip_GivenEntryNameHoldingControlByteOrBackslash_RefusesArchive)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_bytes.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_bytes";

        struct Row
        {
            std::string     m_name;
            const char*     m_printed;
        };

        const Row rows[] =
        {
            { "a\x01" "b.txt", "a\\x01b.txt" },
            { "line\nbreak.txt", "line\\x0Abreak.txt" },
            { "del\x7F.txt", "del\\x7F.txt" },
            { "sub\\..\\..\\escaped.txt", "sub\\x5C..\\x5C..\\x5Cescaped.txt" },
            { "sub\\file.txt", "sub\\x5Cfile.txt" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);
            bf::remove(Archive);
            make_archive_with_raw_names(Archive, { { "ok.txt", "fine" }, { row.m_name, "refused" } });

            EXPECT_EQ(
                std::string("refusing to unpack entry whose name holds a control character or a backslash: ") + row.m_printed,
                exception_message(Archive.c_str(), Target));
            EXPECT_FALSE(bf::exists(Target));
        }
    }

    // A second entry for a file already unpacked would silently replace it.
    TEST_CASE(Unzip_GivenTwoEntriesForOneFile_RefusesArchiveNamingTheEntry)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_twice.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_twice";

        struct Row
        {
            const char*     m_first;
            const char*     m_second;
        };

        const Row rows[] =
        {
            { "a.txt", "a.txt" },
            { "sub/b.txt", "./sub/b.txt" },
            { "sub/b.txt", "sub//b.txt" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);
            bf::remove(Archive);
            make_archive(Archive, { { row.m_first, "first" }, { "other.txt", "other" }, { row.m_second, "second" } });

            EXPECT_EQ(
                std::string("refusing to unpack archive holding two entries named ") + row.m_second,
                exception_message(Archive.c_str(), Target));
            EXPECT_FALSE(bf::exists(Target));
        }

        // Directory entries are no files: one beside the files under it is fine.
        bf::remove_all(Target);
        make_archive(Archive, { { "sub/", "" }, { "sub/b.txt", "b" }, { "sub/", "" } });
        unzip(Archive, Target);
        EXPECT_TRUE(std::set<std::string>{ "sub/b.txt" } == recursive_ls(Target));
        bf::remove_all(Target);
    }

    std::uint32_t read_u32(const std::string& bytes, const std::size_t at)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return value;
    }

    void write_u32(std::string& bytes, const std::size_t at, const std::uint32_t value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    }

    // Offsets of the records of the signature ("PK\1\2" for central directory entries,
    // "PK\3\4" for local headers), in archive order.
    std::vector<std::size_t> find_records(const std::string& bytes, const char* signature)
    {
        std::vector<std::size_t> offsets;
        for (std::size_t at = bytes.find(signature, 0, 4); at != std::string::npos; at = bytes.find(signature, at + 4, 4))
            offsets.push_back(at);
        return offsets;
    }

    // Text of that many bytes that deflates about twice: each entry stays far below the
    // expansion bound.
    std::string make_text(const std::size_t size, std::uint32_t seed)
    {
        std::string text(size, ' ');
        for (char& c : text)
        {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>('a' + (seed >> 24) % 26);
        }
        return text;
    }

    // Central directory entries that point at one entry's data would each unpack it
    // again (9,990 of them at 100 MB each filled a disk); data declared past the end of
    // the archive would pass the expansion bound. Nothing of such an archive is written.
    TEST_CASE(Unzip_GivenEntriesSharingOrOverrunningTheirData_RefusesArchiveBeforeWritingAnything)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_data.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_data";
        const std::string text = make_text(1000, 1);

        struct Row
        {
            const char*     m_case;
            const char*     m_expected;
        };

        const Row rows[] =
        {
            { "shared", "refusing to unpack archive whose entries b.txt and c.txt share compressed data" },
            { "overrun", "refusing to unpack entry c.txt: its compressed data runs past the end of the archive" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);
            make_archive(Archive, { { "a.txt", "fine" }, { "b.txt", text }, { "c.txt", text } });

            std::string bytes = file_test::read_file(Archive);
            const std::vector<std::size_t> central = find_records(bytes, "PK\1\2");
            const std::vector<std::size_t> local = find_records(bytes, "PK\3\4");
            ASSERT_EQ(3, central.size());
            ASSERT_EQ(3, local.size());

            if (std::string(row.m_case) == "shared")
            {
                // c.txt's entry names b.txt's local header, whose name has the same length.
                write_u32(bytes, central[2] + 42, read_u32(bytes, central[1] + 42));
            }
            else
            {
                write_u32(bytes, local[2] + 18, 1u << 30);
                write_u32(bytes, central[2] + 20, 1u << 30);
            }

            file_test::write_file(Archive, bytes);

            EXPECT_EQ(std::string(row.m_expected), exception_message(Archive.c_str(), Target));
            EXPECT_FALSE(bf::exists(Target));
        }

        bf::remove(Archive);
    }

    // Each entry costs at least its record in the central directory: an archive that
    // declares more entries than its bytes hold records of is refused before its entries
    // are visited, to be listed or unpacked.
    TEST_CASE(Unzip_GivenMoreEntriesDeclaredThanTheArchiveHoldsRecordsOf_RefusesArchiveBeforeWritingAnything)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_declared.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_declared";

        bf::remove_all(Target);
        make_archive(Archive, { { "a.txt", "a" }, { "b.txt", "b" }, { "c.txt", "c" } });

        // The end of central directory record's counts, on this disk and in all.
        std::string bytes = file_test::read_file(Archive);
        const std::vector<std::size_t> end = find_records(bytes, "PK\5\6");
        ASSERT_EQ(1, end.size());
        for (const std::size_t at : { end[0] + 8, end[0] + 10 })
        {
            bytes[at] = static_cast<char>(0xFE);
            bytes[at + 1] = static_cast<char>(0xFF);
        }
        file_test::write_file(Archive, bytes);

        const std::string expected =
            "refusing to unpack archive declaring 65,534 entries, more than its " + pretty_uint(bytes.size()) +
            " bytes hold the records of (46 bytes each at least)";
        EXPECT_EQ(expected, exception_message(Archive.c_str(), Target));
        EXPECT_FALSE(bf::exists(Target));

        std::string listing;
        try
        {
            get_filenames_with_extension_from_zip(Archive, ".txt");
        }
        catch (const ZipException& e)
        {
            listing = e.what();
        }
        EXPECT_EQ(expected, listing);

        bf::remove(Archive);
    }

    // An entry that is not stored or deflated, or is encrypted, is refused in words before
    // anything is written: the zip library reports some of them by a number only.
    TEST_CASE(Unzip_GivenEntryOfAMethodNotReadOrEncrypted_RefusesArchiveSayingWhy)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_method.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_method";

        struct Row
        {
            std::size_t     m_central_method;   // 8 when deflated
            std::size_t     m_local_method;
            bool            m_encrypted;
            const char*     m_expected;
        };

        const Row rows[] =
        {
            { 14, 14, false, "refusing to unpack entry b.txt: it is compressed with method 14 (LZMA), and only stored and "
                             "deflated entries are read" },
            { 12, 12, false, "refusing to unpack entry b.txt: it is compressed with method 12 (bzip2), and only stored and "
                             "deflated entries are read" },
            { 8, 14, false, "refusing to unpack entry b.txt: its local header does not agree with the archive's directory, "
                            "or names a compression method that is not read (error code: -103)" },
            { 8, 8, true, "refusing to unpack entry b.txt: it is encrypted" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);
            make_archive(Archive, { { "a.txt", "fine" }, { "b.txt", "refused" } });

            std::string bytes = file_test::read_file(Archive);
            const std::vector<std::size_t> central = find_records(bytes, "PK\1\2");
            const std::vector<std::size_t> local = find_records(bytes, "PK\3\4");
            ASSERT_EQ(2, central.size());
            ASSERT_EQ(2, local.size());

            bytes[central[1] + 10] = static_cast<char>(row.m_central_method);
            bytes[local[1] + 8] = static_cast<char>(row.m_local_method);
            if (row.m_encrypted)
            {
                bytes[central[1] + 8] |= 1;
                bytes[local[1] + 6] |= 1;
            }

            file_test::write_file(Archive, bytes);

            EXPECT_EQ(std::string(row.m_expected), exception_message(Archive.c_str(), Target));
            EXPECT_FALSE(bf::exists(Target));
        }

        bf::remove(Archive);
    }

    // What unpacking the entries reports on a tmpfs of the options, mounted for a child
    // process alone, with " (the target is left)" when the target was made.
    std::string unpack_on_own_file_system(
        const std::string&                                          name,
        const std::vector<std::pair<std::string, std::string>>&     entries,
        const char*                                                 options)
    {
        const std::string Archive = bf::absolute("unit tests/outputs/test_zip_edgecases_" + name + ".zip").string();
        const bf::path Mount = bf::absolute("unit tests/outputs/test_zip_edgecases_" + name);
        const std::string Target = (Mount / "unpacked").string();

        bf::remove_all(Mount);
        bf::create_directories(Mount);
        make_archive(Archive, entries);

        const std::string report =
            file_test::run_on_own_file_system(Mount.string(), 0, options, [&]()
            {
                std::string message = exception_message(Archive.c_str(), Target);
                if (bf::exists(Target))
                    message += " (the target is left)";
                return message;
            });

        bf::remove(Archive);
        bf::remove_all(Mount);
        return report;
    }

    // Entries that each fit in the free space may not all fit: their sum is checked
    // before anything is written, on a file system of 256 KB.
    TEST_CASE(Unzip_GivenEntriesTakingMoreThanTheFreeSpace_RefusesArchiveBeforeWritingAnything)
    {
        const std::string report =
            unpack_on_own_file_system(
                "space",
                { { "a.txt", make_text(100000, 1) }, { "b.txt", make_text(100000, 2) }, { "c.txt", make_text(100000, 3) } },
                "size=256k");

        const std::string expected = "refusing to unpack archive: its entries hold 300000 bytes, more than the ";
        EXPECT_EQ(expected, report.substr(0, expected.size()));
        EXPECT_TRUE(ends_with(report, " bytes free on the target file system"));
    }

    // Entries that fit in the free space may still make more files than the file system
    // has inodes left for: a tmpfs of 16 inodes.
    TEST_CASE(Unzip_GivenMoreFilesThanTheFileSystemHasRoomFor_RefusesArchiveBeforeWritingAnything)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < 40; ++i)
            entries.emplace_back("f" + std::to_string(i) + ".txt", "small");

        const std::string report = unpack_on_own_file_system("inodes", entries, "size=1m,nr_inodes=16");

        const std::string expected = "refusing to unpack archive: its entries make 40 files and 0 folders, more than the ";
        EXPECT_EQ(expected, report.substr(0, expected.size()));
        EXPECT_TRUE(ends_with(report, " that the target file system has room for"));

        // Folders take inodes too: 5 files, each 3 folders deep.
        std::vector<std::pair<std::string, std::string>> nested;
        for (std::size_t i = 0; i < 5; ++i)
            nested.emplace_back("a" + std::to_string(i) + "/b/c/f.txt", "small");

        const std::string nested_report = unpack_on_own_file_system("inodes", nested, "size=1m,nr_inodes=16");

        const std::string nested_expected =
            "refusing to unpack archive: its entries make 5 files and 15 folders, more than the ";
        EXPECT_EQ(nested_expected, nested_report.substr(0, nested_expected.size()));
    }

    // A file system that reports no blocks or no inodes sets no limit on them, as a tmpfs
    // mounted with size=0 or nr_inodes=0 does: an archive unpacks there.
    TEST_CASE(Unzip_GivenFileSystemReportingNoLimit_UnpacksArchive)
    {
        const char* const Options[] = { "size=0", "nr_inodes=0", "size=0,nr_inodes=0" };

        const std::string Archive = bf::absolute("unit tests/outputs/test_zip_edgecases_unlimited.zip").string();
        const bf::path Mount = bf::absolute("unit tests/outputs/test_zip_edgecases_unlimited");
        const std::string Target = (Mount / "unpacked").string();

        make_archive(Archive, { { "scene.lanterrow", "<project />" }, { "geometry/a.obj", "v 0 0 0" } });

        for (const char* options : Options)
        {
            bf::remove_all(Mount);
            bf::create_directories(Mount);

            const std::string report =
                file_test::run_on_own_file_system(Mount.string(), 0, options, [&]()
                {
                    const std::string message = exception_message(Archive.c_str(), Target);
                    return message.empty() ? file_test::read_file(Target + "/geometry/a.obj") : message;
                });

            if (starts_with(report, "cannot mount"))
            {
                std::fprintf(stderr, "skipped the tmpfs of %s: %s\n", options, report.c_str());
                continue;
            }

            EXPECT_EQ("v 0 0 0", report);
        }

        bf::remove(Archive);
        bf::remove_all(Mount);
    }

    // An archive holds as many entries as projects have files: 70,000 files in folders, as
    // a project's geometry lies, unpack and pack again, more than the 65,535 that the
    // count of an archive without its 64-bit end record holds, as the zip library writes it.
    TEST_CASE(UnzipZip_GivenAsManyFilesAsProjectsHave_RoundTripsThem)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_count.zip";
        const std::string Repacked = "unit tests/outputs/test_zip_edgecases_count_repacked.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_count";

        std::vector<std::pair<std::string, std::string>> entries = { { "project.lanterrow", "<project />" } };
        for (std::size_t i = 0; i < 70000; ++i)
            entries.emplace_back("geometry/m" + std::to_string(i) + ".binarymesh", i % 2 == 0 ? "" : "mesh");

        bf::remove_all(Target);
        make_archive(Archive, entries);

        unzip(Archive, Target.string());
        const std::set<std::string> files = recursive_ls(Target);
        EXPECT_EQ(entries.size(), files.size());
        EXPECT_EQ(1, files.count("geometry/m69999.binarymesh"));
        EXPECT_EQ("mesh", file_test::read_file((Target / "geometry/m69999.binarymesh").string()));

        zip(Repacked, Target.string());
        EXPECT_EQ(std::vector<std::string>{ "project.lanterrow" }, get_filenames_with_extension_from_zip(Repacked, ".lanterrow"));
        EXPECT_EQ(70000, get_filenames_with_extension_from_zip(Repacked, ".binarymesh").size());

        bf::remove_all(Target);
        bf::remove(Archive);
        bf::remove(Repacked);
    }

    // The mark of a folder that the program made (ownfolder.h) is neither taken nor
    // replaced by what is unpacked into it, under any spelling of its name, and a folder
    // holding a file of its name is not packed, as no archive holding one unpacks.
    TEST_CASE(ZipAndUnzip_GivenFileNamedLikeTheMarkOfAFolderOfTheProgramsOwn_RefuseIt)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_mark.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_mark";
        const std::string Mark = OwnFolderMarkName;

        for (const std::string& name : { Mark, "./" + Mark, "sub/" + Mark, Mark + "/x", "sub/" + Mark + "/" })
        {
            bf::remove_all(Target);
            bf::create_directories(Target);
            {
                const FileDescriptor target(::open(Target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                ASSERT_TRUE(mark_own_folder(target.get()));
            }
            const std::string mark = file_test::read_file((Target / Mark).string());
            make_archive(Archive, { { "a.txt", "a" }, { name, "made by this program: device 0, inode 0\n" } });

            EXPECT_EQ(
                "refusing to unpack entry " + name + ": it takes the name of the mark that the program keeps in folders "
                "of its own",
                exception_message(Archive.c_str(), Target.string()));

            EXPECT_TRUE(std::set<std::string>{ Mark } == recursive_ls(Target));
            EXPECT_EQ(mark, file_test::read_file((Target / Mark).string()));
            const FileDescriptor target(::open(Target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_TRUE(is_own_folder(target.get()));
        }

        const bf::path Source = "unit tests/outputs/test_zip_edgecases_mark_source";
        bf::remove_all(Source);
        bf::create_directories(Source / "sub");
        file_test::write_file((Source / "a.txt").string(), "a");
        file_test::write_file((Source / "sub" / Mark).string(), "made by this program: device 0, inode 0\n");
        file_test::write_file(Archive, "previous");

        EXPECT_EQ(
            "refusing to pack " + (Source / "sub" / Mark).string() + ": it takes the name of the mark that the program "
            "keeps in folders of its own",
            thrown_message([&] { zip(Archive, Source.string()); }));
        EXPECT_EQ("previous", file_test::read_file(Archive));

        bf::remove_all(Source);
        bf::remove_all(Target);
        bf::remove(Archive);
    }

    // The declared and compressed sizes of the archive's entries, by name.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> read_entry_sizes(const std::string& archive)
    {
        std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> sizes;

        unzFile file = unzOpen(archive.c_str());
        for (int result = unzGoToFirstFile(file); result == UNZ_OK; result = unzGoToNextFile(file))
        {
            unz_file_info64 info;
            char name[256];
            unzGetCurrentFileInfo64(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
            sizes[name] = std::make_pair(info.uncompressed_size, info.compressed_size);
        }
        unzClose(file);

        return sizes;
    }

    // The size of what deflate makes of the bytes in one go, as the zip library deflates.
    std::uint64_t deflated_size(const std::string& bytes)
    {
        z_stream stream = {};
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);

        std::vector<unsigned char> output(deflateBound(&stream, static_cast<uLong>(bytes.size())));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        deflate(&stream, Z_FINISH);

        const std::uint64_t size = stream.total_out;
        deflateEnd(&stream);
        return size;
    }

    // A file of a project, of that many bytes: text, or an image of one colour.
    std::string make_flat_image(const std::size_t pixel_count)
    {
        std::string image(18, '\0');
        for (std::size_t i = 0; i < pixel_count; ++i)
            image += "\x28\x78\xC8";
        return image;
    }

    // A project file whose parameters nest that deep, indented as the writer indents.
    std::string make_nested_text(const std::size_t depth)
    {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += std::string(4 * i, ' ') + "<parameters name=\"group\">\n";
        for (std::size_t i = depth; i-- > 0;)
            text += std::string(4 * i, ' ') + "</parameters>\n";
        return text;
    }

    // What deflates about 1000 times (images of one colour, deeply indented text) is packed
    // so that unzip() takes it without an allowance, a part of it stored: to 1 % of its
    // size and what deflate makes of the rest. What deflates less goes as deflate makes it.
    TEST_CASE(ZipUnzip_GivenFilesThatDeflateFurtherThanUnzipTakes_PacksThemToUnpackWithoutAllowance)
    {
        const bf::path Source = "unit tests/outputs/test_zip_edgecases_ratio_source";
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_ratio.zip";
        const bf::path Target = "unit tests/outputs/test_zip_edgecases_ratio";

        const std::size_t Segment = 1 << 20;
        const std::string text = make_text(3 * Segment / 2, 1);
        const std::string zeros(4 * Segment, '\0');

        struct Row
        {
            const char*     m_name;
            std::string     m_contents;
            bool            m_as_deflated;      // packed as deflate makes it
        };

        const Row rows[] =
        {
            { "empty.txt", "", true },
            { "text.txt", text, true },
            { "flat.tga", make_flat_image(256 * 256), false },
            { "flat-1024.tga", make_flat_image(1024 * 1024), false },
            { "nested.lanterrow", make_nested_text(240), false },
            { "segment.bin", zeros.substr(0, Segment), false },
            { "segment-and-byte.bin", zeros.substr(0, Segment + 1), false },
            { "text-then-zeros.bin", text + zeros, true },
            // Stored in part until the text comes.
            { "zeros-then-text.bin", zeros + text, false },
        };

        bf::remove_all(Source);
        bf::remove_all(Target);
        bf::create_directories(Source);
        for (const Row& row : rows)
            file_test::write_file((Source / row.m_name).string(), row.m_contents);

        zip(Archive, Source.string());
        EXPECT_EQ("", exception_message(Archive.c_str(), Target.string()));

        const auto sizes = read_entry_sizes(Archive);
        for (const Row& row : rows)
        {
            const std::string name = row.m_name;
            const std::uint64_t size = row.m_contents.size();
            const std::pair<std::uint64_t, std::uint64_t> entry =
                sizes.count(name) > 0 ? sizes.at(name) : std::make_pair(std::uint64_t(0), std::uint64_t(0));
            const std::uint64_t deflated = deflated_size(row.m_contents);

            const std::string verdict =
                file_test::read_file((Target / name).string()) != row.m_contents ? "unpacked otherwise" :
                entry.first != size ? "declares another size" :
                entry.second * 100 < size ? "expands more than 100 times" :
                entry.second > deflated + (row.m_as_deflated ? 0 : size / 100 + 1024) ? "takes more than it needs" :
                "packed";
            EXPECT_EQ(name + ": packed", name + ": " + verdict);
        }

        bf::remove_all(Source);
        bf::remove_all(Target);
        bf::remove(Archive);
    }

    std::string unpack_with_allowance(const std::string& archive, const std::string& target, const std::uint64_t allowance)
    {
        try
        {
            unzip(archive, target, allowance);
        }
        catch (const ZipException& e)
        {
            return e.what();
        }
        return "";
    }

    // Entries that expand more than 100 times their compressed size, as earlier versions
    // deflated images of one colour, unpack while what they expand beyond that stays within
    // the allowance, in all. Beyond it, however spread over entries or declared, the archive
    // is refused before anything is written, and the message names the bound.
    TEST_CASE(Unzip_GivenEntriesExpandingMoreThan100Times_UnpacksThemWithinTheAllowanceOnly)
    {
        const std::string Archive = "unit tests/outputs/test_zip_edgecases_allowance.zip";
        const std::string Target = "unit tests/outputs/test_zip_edgecases_allowance";
        const std::string flat = make_flat_image(1024 * 1024);
        const std::string zeros(1 << 20, '\0');

        std::vector<std::pair<std::string, std::string>> many_zeros;
        for (std::size_t i = 0; i < 12; ++i)
            many_zeros.emplace_back("zeros" + std::to_string(i) + ".bin", zeros);

        // A stored entry of 10 bytes declaring 4 GB.
        const char* const Declared = "declared";

        // The allowance: none, what the entries need, a byte less, or a given one.
        enum class Allowance { None, Needed, ByteShort, Given };

        struct Row
        {
            const char*                                         m_case;
            std::vector<std::pair<std::string, std::string>>    m_entries;
            Allowance                                           m_allowance;
            std::uint64_t                                       m_given;
            const char*                                         m_refused;      // the entry refused, or none
        };

        const std::uint64_t MiB = 1 << 20;
        const Row rows[] =
        {
            { "none", { { "a.txt", "fine" }, { "flat.tga", flat } }, Allowance::None, 0, "flat.tga" },
            { "as much as needed", { { "a.txt", "fine" }, { "flat.tga", flat } }, Allowance::Needed, 0, nullptr },
            { "a byte less than needed", { { "a.txt", "fine" }, { "flat.tga", flat } }, Allowance::ByteShort, 0, "flat.tga" },
            { "spread over entries", many_zeros, Allowance::Given, 8 * MiB, "zeros8.bin" },
            { Declared, { { "a.txt", "fine" } }, Allowance::Given, 256 * MiB, "zeros.bin" },
        };

        for (const Row& row : rows)
        {
            bf::remove_all(Target);

            if (row.m_case == Declared)
                make_raw_archive(Archive, "zeros.bin", std::string(10, '\0'), 0xFFFFFFFF, 0, row.m_entries);
            else make_archive(Archive, row.m_entries);

            // What the entries expand beyond 100 times their compressed sizes.
            const auto sizes = read_entry_sizes(Archive);
            std::uint64_t needed = 0;
            for (const auto& entry : sizes)
            {
                if (entry.second.first > 100 * entry.second.second)
                    needed += entry.second.first - 100 * entry.second.second;
            }

            const std::uint64_t allowance =
                row.m_allowance == Allowance::None ? 0 :
                row.m_allowance == Allowance::Needed ? needed :
                row.m_allowance == Allowance::ByteShort ? needed - 1 :
                row.m_given;

            std::string expected;
            if (row.m_refused != nullptr)
            {
                const std::pair<std::uint64_t, std::uint64_t> entry = sizes.at(row.m_refused);
                expected =
                    "refusing to unpack entry " + std::string(row.m_refused) + ": its " + std::to_string(entry.first) +
                    " bytes are more than 100 times its " + std::to_string(entry.second) + " compressed bytes";
                if (allowance > 0)
                {
                    expected +=
                        ", and its entries would expand the archive more than 100 times by more than the " +
                        pretty_size(allowance) + " allowed";
                }
            }

            const std::string name = row.m_case;
            EXPECT_EQ(name + ": " + expected, name + ": " + unpack_with_allowance(Archive, Target, allowance));
            EXPECT_EQ(name + (row.m_refused == nullptr ? ": unpacked" : ": nothing written"),
                      name + (bf::exists(Target) ? ": unpacked" : ": nothing written"));
            if (row.m_refused == nullptr)
                EXPECT_TRUE(file_test::read_file(Target + "/flat.tga") == flat);
        }

        bf::remove_all(Target);
        bf::remove(Archive);
    }

    // Packing reads a folder's files only from the folder itself: a link below it, to a
    // file or to a folder of the user's elsewhere, is refused naming it, before the
    // archive is touched, and nothing of what it leads to is packed.
    TEST_CASE(Zip_GivenLinkBelowTheFolder_RefusesItAndPacksNothingThroughIt)
    {
        const bf::path Root = "unit tests/outputs/test_zip_edgecases_links";
        const bf::path Source = Root / "source";
        const bf::path Users = Root / "users";
        const std::string Archive = (Root / "packed.zip").string();

        for (const bf::path& link_target : { Users / "secret.txt", Users })
        {
            bf::remove_all(Root);
            bf::create_directories(Source / "sub");
            bf::create_directories(Users);
            file_test::write_file((Source / "a.txt").string(), "a");
            file_test::write_file((Source / "sub/b.txt").string(), "b");
            file_test::write_file((Users / "secret.txt").string(), "the user's secret");
            bf::create_symlink(bf::absolute(link_target), Source / "sub/link");
            file_test::write_file(Archive, "previous");

            EXPECT_EQ(
                "refusing to pack " + (Source / "sub/link").string() +
                ": it is a link or another kind of file than a regular file or a folder",
                thrown_message([&] { zip(Archive, Source.string()); }));
            EXPECT_EQ("previous", file_test::read_file(Archive));
        }

        bf::remove_all(Root);
    }

    TEST_CASE(ZipException_GivenErrorCode_AppendsCode)
    {
        const ZipException e("error while writing to zip", -3);

        EXPECT_EQ(std::string("error while writing to zip (error code: -3)"), std::string(e.what()));
    }
}
