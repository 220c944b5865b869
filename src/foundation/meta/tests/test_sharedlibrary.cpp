/*
 * Checks the loading of shared libraries, the lookup of their symbols and the search for the file
 * that an address belongs to. The first suite uses the system's C library to cover loading and
 * both ways of handling a missing symbol. The second deals with images already in the process,
 * with lazy and immediate binding, and with the text of the load error.
 */
#include "foundation/platform/path.h"
#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/test.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_SharedLibrary)
{
    // Tied to Linux systems with glibc, whose C library has this file name and exports printf.
    const char* TestLibraryName = "libc.so.6";
    const char* TestSymbolName = "printf";

    TEST_CASE(LoadSystemLibAndGetSymbol)
    {
        SharedLibrary library(TestLibraryName);
        void* symbol = library.get_symbol(TestSymbolName, false);

        EXPECT_TRUE(symbol != nullptr);
    }

    TEST_CASE(CannotLoadSharedLibrary)
    {
        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            SharedLibrary library("LibraryDoesNotExist");
        });
    }

    TEST_CASE(CannotGetSymbol_ThrowExceptionIsTrue)
    {
        SharedLibrary library(TestLibraryName);

        // With false as second argument, a missing symbol raises an exception; with true, as in
        // the next case, the result is a null pointer.
        EXPECT_EXCEPTION(ExceptionSharedLibCannotGetSymbol,
        {
            library.get_symbol("SymbolDoesNotExist", false);
        });
    }

    TEST_CASE(CannotGetSymbol_ThrowExceptionIsFalse)
    {
        SharedLibrary library(TestLibraryName);
        void* symbol = library.get_symbol("SymbolDoesNotExist", true);

        EXPECT_TRUE(symbol == nullptr);
    }
}

TEST_SUITE(Foundation_Platform_SharedLibrary_Images)
{
    TEST_CASE(GetFilenameFromSymbol_GivenFunctionOfThisLibrary_ReturnsLibraryPath)
    {
        // The function is not called: its address merely serves as a point known to lie inside the
        // library.
        const APIString filename =
            SharedLibrary::get_filename_from_symbol(reinterpret_cast<const void*>(&SharedLibrary::get_default_file_extension));

        const std::string path = filename.c_str();
        // Without a slash, find_last_of returns npos, and adding 1 wraps it to 0, so the whole
        // name is compared.
        EXPECT_EQ("liblanterrow.so", path.substr(path.find_last_of('/') + 1));
    }

    // The loader knows the program by the argv[0] it was started with, such as
    // "build/bin/lanterrow.tests". The suites run in the library; the test driver
    // exports a function of its own.
    TEST_CASE(GetFilenameFromSymbol_GivenFunctionOfTheProgram_ReturnsTheExecutablesFullPath)
    {
        // Searches the global scope of the process. The driver must export this function
        // dynamically, or the result is null and the case stops at the assertion.
        const void* function_of_the_program = dlsym(RTLD_DEFAULT, "lanterrow_thread_allocation_count");
        ASSERT_TRUE(function_of_the_program != nullptr);

        const APIString filename = SharedLibrary::get_filename_from_symbol(function_of_the_program);

        EXPECT_EQ(std::string(get_executable_path()), std::string(filename.c_str()));
        EXPECT_EQ('/', filename.c_str()[0]);
    }

    TEST_CASE(GetFilenameFromSymbol_GivenAddressOutsideAnyImage_Throws)
    {
        // Address 16 lies in the first page of memory, where no image is loaded.
        EXPECT_EXCEPTION(ExceptionSharedLibNotFound,
        {
            SharedLibrary::get_filename_from_symbol(reinterpret_cast<const void*>(std::uintptr_t(16)));
        });
    }

    // The plug-in calls a function that no library defines.
    TEST_CASE(LazyBindingLoadsALibraryWithAnUnresolvedCallThatImmediateBindingRefuses)
    {
        const char* path = "unit tests/plugins/unresolved/unresolvedplugin.so";

        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            SharedLibrary library(path, SharedLibrary::Binding::Immediate);
        });

        // Lazy binding puts off resolving a function until its first call, so loading succeeds.
        // The symbol below is looked up but never called.
        SharedLibrary library(path, SharedLibrary::Binding::Lazy);
        EXPECT_TRUE(library.get_symbol("unresolved_plugin_call") != nullptr);
    }

    TEST_CASE(CannotLoadSharedLibrary_MessageNamesPath)
    {
        // Stays empty if nothing is thrown, which makes the comparison below fail.
        std::string message;

        try
        {
            SharedLibrary library("LibraryDoesNotExist");
        }
        catch (const ExceptionCannotLoadSharedLib& e)
        {
            message = e.what();
        }

        const std::string prefix = "Cannot load shared library LibraryDoesNotExist: ";
        // Just the prefix is compared, leaving the loader's explanation after it free to vary.
        EXPECT_EQ(prefix, message.substr(0, prefix.size()));
    }
}
