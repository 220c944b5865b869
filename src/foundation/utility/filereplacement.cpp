#include "foundation/utility/filereplacement.h"

#include "foundation/utility/regularfile.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstring>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    // Refused before anything is written or listed.
    const std::string& replaceable(const std::string& destination)
    {
        check_replaceable(destination.c_str());
        return destination;
    }

    std::string make_temporary_path(const bf::path& destination)
    {
        // A random part keeps concurrent writers, and files left by a crash, apart.
        const bf::path name =
            destination.stem().string() + bf::unique_path(".%%%%%%%%.tmp").string() + destination.extension().string();

        return (destination.parent_path() / name).string();
    }

    //
    // The list of temporary files: fixed slots, each holding its path, so that a signal
    // handler reads no memory that a thread may free. A slot is claimed before its path
    // is read, so that its owner neither frees it nor writes another path into it
    // meanwhile.
    //

    enum SlotState { Free, Filling, Listed, Claimed };

    struct Slot
    {
        std::atomic<int>    m_state;
        char                m_path[4096];
    };

    const std::size_t SlotCount = 32;
    const std::size_t NotListed = SlotCount;

    Slot g_slots[SlotCount];

    static_assert(ATOMIC_INT_LOCK_FREE == 2, "the list of temporary files is read in signal handlers");

    std::size_t list_temporary_file(const std::string& path)
    {
        if (path.size() >= sizeof(Slot::m_path))
            return NotListed;

        for (std::size_t i = 0; i < SlotCount; ++i)
        {
            int expected = Free;
            if (g_slots[i].m_state.compare_exchange_strong(expected, Filling))
            {
                std::memcpy(g_slots[i].m_path, path.c_str(), path.size() + 1);
                g_slots[i].m_state.store(Listed);
                return i;
            }
        }

        return NotListed;
    }

    void unlist_temporary_file(const std::size_t index)
    {
        if (index == NotListed)
            return;

        // A handler that claimed the slot gives it back within a system call.
        for (;;)
        {
            int expected = Listed;
            if (g_slots[index].m_state.compare_exchange_weak(expected, Free))
                return;
            sched_yield();
        }
    }

    // Calls f(path) for each listed temporary file.
    template <typename F>
    void for_each_temporary_file(const F& f)
    {
        for (Slot& slot : g_slots)
        {
            int expected = Listed;
            if (slot.m_state.compare_exchange_strong(expected, Claimed))
            {
                f(slot.m_path);
                slot.m_state.store(Listed);
            }
        }
    }
}

FileReplacement::FileReplacement(const std::string& destination)
  : m_destination(replaceable(destination))
  , m_temporary_path(make_temporary_path(destination))
  , m_committed(false)
  , m_listing(list_temporary_file(m_temporary_path))
{
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
    {
        boost::system::error_code ec;
        bf::remove(m_temporary_path, ec);
    }

    unlist_temporary_file(m_listing);
}

const char* FileReplacement::get_temporary_path() const
{
    return m_temporary_path.c_str();
}

const char* FileReplacement::get_destination() const
{
    return m_destination.c_str();
}

void FileReplacement::commit()
{
    bf::rename(m_temporary_path, m_destination);
    m_committed = true;

    unlist_temporary_file(m_listing);
    m_listing = NotListed;
}

std::uint64_t FileReplacement::get_temporary_file_bytes()
{
    std::uint64_t bytes = 0;

    for_each_temporary_file(
        [&bytes](const char* path)
        {
            struct stat status;
            if (stat(path, &status) == 0)
                bytes += static_cast<std::uint64_t>(status.st_size);
        });

    return bytes;
}

void FileReplacement::remove_temporary_files()
{
    for_each_temporary_file([](const char* path) { unlink(path); });
}

}   // namespace foundation
