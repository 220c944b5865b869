#include "renderer/kernel/shading/osllibrary.h"

#include "renderer/global/globallogger.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/log/logger.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Beside liblanterrow, whose path the loader knows.
    std::string osl_library_path()
    {
        const boost::filesystem::path liblanterrow(
            SharedLibrary::get_filename_from_symbol(reinterpret_cast<const void*>(&osl_library)).c_str());
        const std::string name = std::string("liblanterrow.osl") + SharedLibrary::get_default_file_extension();
        return (boost::filesystem::canonical(liblanterrow.parent_path()) / name).string();
    }

    class LoadedOSLLibrary
    {
      public:
        LoadedOSLLibrary()
        {
            const std::string path = osl_library_path();
            m_library = new SharedLibrary(path.c_str(), SharedLibrary::Binding::Lazy);

            typedef IOSLLibrary* (*EntryPoint)();
            m_osl_library = reinterpret_cast<EntryPoint>(m_library->get_symbol("lanterrow_osl_library"))();
            LOG_INFO(global_logger(), "loaded OSL library %s.", path.c_str());
        }

        IOSLLibrary& get() const
        {
            return *m_osl_library;
        }

      private:
        // Never unloaded: OSL and LLVM leave state behind them (their static objects,
        // code compiled for shader groups) that outlives any shading system.
        SharedLibrary*                  m_library;
        IOSLLibrary*                    m_osl_library;
    };
}

IOSLLibrary& osl_library()
{
    // A failed load throws out of the initialisation, which the next call tries again.
    static const LoadedOSLLibrary library;
    return library.get();
}

}   // namespace renderer
