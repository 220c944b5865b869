/*
 * Checks what the program reports about itself and its dependencies: the name, version,
 * configuration and CPU feature strings of Lanterrow, and the library list of ThirdParties.
 */
#include "foundation/core/lanterrow.h"
#include "foundation/core/thirdparties.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <boost/version.hpp>
#include <lz4.h>

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Core_Version)
{
    TEST_CASE(GetLibCPUFeatures_GivenBuildWithSSE42_ListsSixExtensions)
    {
        // The match is exact, so this holds only in a build that reports these six extensions and
        // no others.
        EXPECT_EQ("SSE SSE2 SSE3 SSSE3 SSE4.1 SSE4.2", std::string(Lanterrow::get_lib_cpu_features()));
    }

    TEST_CASE(GetSyntheticVersionString_StartsWithNameAndVersion)
    {
        // Assembled from the individual getters, so a new version number needs no edit here.
        const std::string expected =
            std::string(Lanterrow::get_lib_name()) + " version " + Lanterrow::get_lib_version() +
            " (" + Lanterrow::get_lib_cpu_features() + ")";

        EXPECT_EQ(expected, std::string(Lanterrow::get_synthetic_version_string()));
    }

    TEST_CASE(GetLibConfiguration_IsNotEmpty)
    {
        EXPECT_FALSE(std::string(Lanterrow::get_lib_configuration()).empty());
    }

    TEST_CASE(GetVersions_ListsLibrariesInOrder)
    {
        const LibraryVersionArray versions = ThirdParties::get_versions();

        // The order is alphabetical without regard to case. The fixed indices 1, 6, 10 and 11 used
        // below depend on it.
        const char* expected_names[] =
        {
            "BCD", "Boost", "Embree", "Imath", "libjpeg-turbo", "LibTIFF", "LZ4",
            "OpenColorIO", "OpenEXR", "OpenImageIO", "OpenShadingLanguage", "SeExpr", "Xerces-C++", "zlib"
        };

        // The loop indexes expected_names by the size of versions, so a longer list would read
        // past the array if the count were not asserted first.
        ASSERT_EQ(14, versions.size());

        for (std::size_t i = 0; i < versions.size(); ++i)
        {
            EXPECT_EQ(std::string(expected_names[i]), std::string(versions[i].first.c_str()));
            EXPECT_FALSE(versions[i].second.empty());
        }

        // BOOST_VERSION packs three numbers into one: a value of 123456 would split into 1, 234
        // and 56, giving 1.234.56.
        EXPECT_EQ(
            to_string(BOOST_VERSION / 100000) + "." + to_string(BOOST_VERSION / 100 % 1000) + "." + to_string(BOOST_VERSION % 100),
            std::string(versions[1].second.c_str()));
        EXPECT_EQ(std::string(LZ4_versionString()), std::string(versions[6].second.c_str()));
        // A full literal, to be updated together with the library; the next check fixes only the
        // prefix.
        EXPECT_EQ(std::string("1.12.14.0"), std::string(versions[10].second.c_str()));
        EXPECT_TRUE(starts_with(versions[11].second.c_str(), "KSeExpr 4."));
    }

    TEST_CASE(GetVersions_CalledTwice_ReturnsEqualArrays)
    {
        EXPECT_TRUE(ThirdParties::get_versions() == ThirdParties::get_versions());
    }
}
