#pragma once

#include "foundation/platform/system.h"
#include "foundation/utility/log/logmessage.h"

#include <string>

namespace boost { namespace filesystem { class path; } }
namespace foundation { class Dictionary; }
namespace foundation { class Logger; }
namespace foundation { class SearchPaths; }

namespace lanterrow {
namespace shared {

//
// The installation of the running application: its root (the directory above the
// nearest "bin" directory that holds the executable), the paths below it, the checks of
// installation and processor, and the settings files in <root>/settings.
//
// No instances. The paths are computed on the first call of each operation and kept in
// process-wide buffers that callers never free; an operation whose buffer is empty
// returns null, and an empty or failed first result is never retried. First calls of one
// operation must not race: computing every path once at start-up is enough.
//

class Application
{
  public:
    // Null when the executable lies below no "bin" directory.
    static const char* get_root_path();

    static bool is_correctly_installed();

    // When not installed: sets every format of the logger to "{message}" and writes a
    // fatal message, which ends the process.
    static void check_installation(foundation::Logger& logger);

    // False when the processor lacks SSE or SSE4.2; then the missing feature's name is
    // stored through missing_feature when that is not null.
    static bool is_compatible_with_host(const char** missing_feature = nullptr);

    // The same test on the given features.
    static bool is_compatible_with(
        const foundation::System::X86CPUFeatures&   features,
        const char**                                missing_feature = nullptr);

    // When incompatible: sets every format of the logger to "{message}" and writes a
    // fatal message, which ends the process.
    static void check_compatibility_with_host(foundation::Logger& logger);

    // The same check on the given features.
    static void check_compatibility_with(
        const foundation::System::X86CPUFeatures&   features,
        foundation::Logger&                         logger);

    // This system keeps no per-user settings: always null.
    static const char* get_user_settings_path();

    // <root>/tests, or null.
    static const char* get_tests_root_path();

    // <root>/tests/unit tests/outputs, or null.
    static const char* get_unit_tests_output_path();

    // Makes the tests root the process's current directory and returns the previous one.
    // A failed change throws boost::filesystem::filesystem_error.
    static boost::filesystem::path change_current_directory_to_tests_root_path();

    // Creates the unit-tests output directory with its missing parents; never throws.
    static bool create_unit_tests_output_directories();

    // Replaces the explicit paths by <root>/shaders.
    static void initialize_resource_search_paths(foundation::SearchPaths& search_paths);

    // Reads <root>/settings/<settings_filename>, validated against
    // <root>/schemas/settings.xsd, into the dictionary, which is left unchanged on failure.
    // Success is logged in the given category, failure as an error.
    static bool load_settings(
        const char*                         settings_filename,
        foundation::Dictionary&             settings,
        foundation::Logger&                 logger,
        const foundation::LogMessage::Category category);

    // Writes <root>/settings/<settings_filename>; the settings directory is not created.
    static bool save_settings(
        const char*                         settings_filename,
        const foundation::Dictionary&       settings,
        foundation::Logger&                 logger,
        const foundation::LogMessage::Category category);
};

// The installation root of an executable: the parent of the nearest component named
// "bin", the executable's own name included. When no component is "bin", an absolute
// executable gives an empty root; a relative one gives none (false).
bool compute_root_path(const char* executable_path, std::string& root);

}   // namespace shared
}   // namespace lanterrow
