/*
 * Finds the installation root from the executable's own path, derives other paths from it, checks
 * the processor, and loads and saves settings files. compute_installation_path() joins components
 * to the root found by compute_root_path() and keeps the text in one of three static buffers,
 * filled at most once. Shader, schema and settings paths are instead rebuilt per call from the
 * cached root through root_path(). The check_ functions end in write_fatal(), while their is_
 * counterparts return the result to the caller.
 */
#include "shared/application/application.h"

#include "foundation/platform/path.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/settings/settingsfilereader.h"
#include "foundation/utility/settings/settingsfilewriter.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace bf = boost::filesystem;

namespace lanterrow {
namespace shared {

namespace
{
    // A path computed once and kept for the process's lifetime.
    struct PathBuffer
    {
        static constexpr std::size_t Capacity = 1024;

        // A plain array needs no constructor to run; a std::string here could be used by another
        // static initialiser before it was constructed.
        char    m_path[Capacity + 1];
        // Kept apart from the text, because an empty m_path can also mean that the computation ran
        // and failed.
        bool    m_computed;

        void set(const std::string& path)
        {
            // A path of 1024 bytes or more gives size 1024, so the terminator lands in
            // m_path[1024], the last element.
            const std::size_t size = path.size() < Capacity ? path.size() : Capacity;
            std::memcpy(m_path, path.data(), size);
            m_path[size] = '\0';
        }

        const char* get() const
        {
            return m_path[0] != '\0' ? m_path : nullptr;
        }
    };

    // Zero-initialised before any code runs, so usable from other static initialisers.
    PathBuffer g_root_path;
    PathBuffer g_tests_root_path;
    PathBuffer g_unit_tests_output_path;

    // The root of the running executable, joined with the given components.
    template <typename... Components>
    void compute_installation_path(PathBuffer& buffer, const Components&... components)
    {
        if (buffer.m_computed)
            return;

        // Set before the work, so a failure below counts as the one attempt: later calls return at
        // once and the buffer stays empty.
        buffer.m_computed = true;

        std::string root;
        if (!compute_root_path(foundation::get_executable_path(), root))
            return;

        // The braced list guarantees appending from left to right, and the comma operator turns
        // each append into the int it needs. Root /opt/x with "tests", "unit tests" and "outputs"
        // gives /opt/x/tests/unit tests/outputs; without components the root itself is stored.
        bf::path path(root);
        (void)std::initializer_list<int>{ (path /= components, 0)... };
        buffer.set(path.string());
    }

    // Null-safe, for callers that did not pass the installation check.
    bf::path root_path()
    {
        const char* root = Application::get_root_path();
        return bf::path(root != nullptr ? root : "");
    }

    std::string settings_file_path(const char* settings_filename)
    {
        return foundation::safe_canonical(root_path() / "settings" / settings_filename).string();
    }

    // Why a file cannot be created in the directory, or an empty text when nothing
    // about the directory forbids it.
    std::string directory_write_problem(const bf::path& directory)
    {
        boost::system::error_code error;
        if (!bf::is_directory(directory, error))
            return "the directory " + directory.string() + " does not exist";

        // access() tests with the real user id, not the effective one, and leaves the reason for a
        // refusal in errno.
        if (access(directory.c_str(), W_OK) != 0)
            return "the directory " + directory.string() + " cannot be written (" + std::strerror(errno) + ")";

        return std::string();
    }

    struct RequiredFeature
    {
        // A pointer to member, so that one loop can test different flags of whichever features
        // object it is given.
        bool foundation::System::X86CPUFeatures::*  m_flag;
        const char*                                 m_name;
        const char*                                 m_message_name;
    };

    // The order decides what is reported: a processor lacking both features gets SSE named, as the
    // search stops at the first gap. A further requirement needs just another row.
    const RequiredFeature RequiredFeatures[] =
    {
        { &foundation::System::X86CPUFeatures::m_hw_sse, "SSE", "sse" },
        { &foundation::System::X86CPUFeatures::m_hw_sse42, "SSE4.2", "sse4.2" }
    };

    // The first required feature that the processor lacks, or null.
    const RequiredFeature* find_missing_feature(const foundation::System::X86CPUFeatures& features)
    {
        for (const RequiredFeature& feature : RequiredFeatures)
        {
            if (!(features.*feature.m_flag))
                return &feature;
        }

        return nullptr;
    }

    // The message is a printf-style format whose single %s is filled by argument;
    // check_installation() passes a bare "%s" to print its text unchanged.
    void write_fatal(foundation::Logger& logger, const char* message, const char* argument)
    {
        logger.set_all_formats("{message}");
        LOG_FATAL(logger, message, argument);
    }
}

bool compute_root_path(const char* executable_path, std::string& root)
{
    bf::path p(executable_path);

    // Climbs one component at a time until it meets "bin" or has no parent left. /opt/x/bin/app
    // becomes /opt/x/bin, which gives the root /opt/x; /opt/app climbs to /, whose parent is
    // empty, and gives an empty root.
    while (!p.parent_path().empty() && p.filename() != bf::path("bin"))
        p = p.parent_path();

    if (!p.has_root_directory() && !p.has_root_name())
        return false;

    root = p.parent_path().string();
    return true;
}

const char* Application::get_root_path()
{
    compute_installation_path(g_root_path);
    return g_root_path.get();
}

bool Application::is_correctly_installed()
{
    // An empty root counts as not installed too, because PathBuffer::get() returns null for it.
    return get_root_path() != nullptr;
}

void Application::check_installation(foundation::Logger& logger)
{
    if (!is_correctly_installed())
    {
        write_fatal(
            logger,
            "%s",
            "the application failed to start because it is not properly installed. "
            "please reinstall the application.");
    }
}

bool Application::is_compatible_with_host(const char** missing_feature)
{
    foundation::System::X86CPUFeatures features;
    foundation::System::detect_x86_cpu_features(features);
    return is_compatible_with(features, missing_feature);
}

bool Application::is_compatible_with(
    const foundation::System::X86CPUFeatures&   features,
    const char**                                missing_feature)
{
    const RequiredFeature* missing = find_missing_feature(features);
    if (missing == nullptr)
        return true;

    // Written on failure alone: on success the caller's variable keeps its earlier value.
    if (missing_feature != nullptr)
        *missing_feature = missing->m_name;

    return false;
}

void Application::check_compatibility_with_host(foundation::Logger& logger)
{
    foundation::System::X86CPUFeatures features;
    foundation::System::detect_x86_cpu_features(features);
    check_compatibility_with(features, logger);
}

void Application::check_compatibility_with(
    const foundation::System::X86CPUFeatures&   features,
    foundation::Logger&                         logger)
{
    if (const RequiredFeature* missing = find_missing_feature(features))
        write_fatal(logger, "this executable requires a cpu with %s support.", missing->m_message_name);
}

const char* Application::get_user_settings_path()
{
    return nullptr;
}

const char* Application::get_tests_root_path()
{
    compute_installation_path(g_tests_root_path, "tests");
    return g_tests_root_path.get();
}

const char* Application::get_unit_tests_output_path()
{
    compute_installation_path(g_unit_tests_output_path, "tests", "unit tests", "outputs");
    return g_unit_tests_output_path.get();
}

bf::path Application::change_current_directory_to_tests_root_path()
{
    const char* tests_root = get_tests_root_path();
    const bf::path previous = bf::current_path();
    // Without a tests root the empty path makes the change fail and throw, instead of silently
    // staying in the present directory. The previous directory has to be read before this call.
    bf::current_path(tests_root != nullptr ? tests_root : "");
    return previous;
}

bool Application::create_unit_tests_output_directories()
{
    const char* output_path = get_unit_tests_output_path();
    if (output_path == nullptr)
        return false;

    boost::system::error_code error;
    bf::create_directories(output_path, error);
    // The error code decides, not the return value of create_directories(), which is also false
    // when the directories already exist.
    return !error;
}

void Application::initialize_resource_search_paths(foundation::SearchPaths& search_paths)
{
    // Cleared first, so repeated calls leave one explicit path and no duplicates.
    search_paths.clear_explicit_paths();
    search_paths.push_back_explicit_path((root_path() / "shaders").string().c_str());
}

bool Application::load_settings(
    const char*                             settings_filename,
    foundation::Dictionary&                 settings,
    foundation::Logger&                     logger,
    const foundation::LogMessage::Category  category)
{
    const std::string schema_path = (root_path() / "schemas" / "settings.xsd").string();
    foundation::SettingsFileReader reader(logger);
    const std::string settings_path = settings_file_path(settings_filename);

    // No settings file is what an application finds at its first start. A file whose
    // existence cannot be told is left to the reader, which reports why.
    boost::system::error_code error;
    if (bf::status(settings_path, error).type() == bf::file_not_found)
    {
        LOG_INFO(logger, "no settings file at %s yet, using the default settings.", settings_path.c_str());
        // The result is the same as for an unreadable file; the two cases differ in the log, where
        // this one is information and the other an error.
        return false;
    }

    if (!reader.read(settings_path.c_str(), schema_path.c_str(), settings))
    {
        LOG_ERROR(logger, "failed to load settings from %s.", settings_path.c_str());
        return false;
    }

    LOG(logger, category, "successfully loaded settings from %s.", settings_path.c_str());
    return true;
}

bool Application::save_settings(
    const char*                             settings_filename,
    const foundation::Dictionary&           settings,
    foundation::Logger&                     logger,
    const foundation::LogMessage::Category  category)
{
    const std::string settings_path = settings_file_path(settings_filename);

    foundation::SettingsFileWriter writer;
    std::string write_problem;
    if (!writer.write(settings_path.c_str(), settings, &write_problem))
    {
        // Examined after the failed write. A problem found with the directory replaces the
        // writer's own text, which is used when the directory exists and is writable.
        std::string problem = directory_write_problem(bf::path(settings_path).parent_path());
        if (problem.empty())
            problem = write_problem;
        LOG_ERROR(logger, "failed to save settings to %s: %s.", settings_path.c_str(), problem.c_str());
        return false;
    }

    LOG(logger, category, "successfully saved settings to %s.", settings_path.c_str());
    return true;
}

}   // namespace shared
}   // namespace lanterrow
