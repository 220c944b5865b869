/*
 * Checks the reading of fluid files into voxel grids, the text dump of a grid and the occupancy
 * grid computed from one channel. The helpers assemble a file in memory, header first and voxel
 * data after it, and write_file stores it and returns the path that read_fluid_file is given. A
 * refused file shows as a null grid and an error in the captured global log. The files go to "unit
 * tests/outputs/", which has to exist beforehand, since nothing here creates it.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/volume/fluidfile.h"
#include "renderer/modeling/volume/occupancygrid.h"

#include "foundation/math/voxel/voxelgrid.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Volume_FluidFile)
{
    using namespace foundation;
    using namespace renderer;

    // Writes the least significant byte first whatever the byte order of the machine: 65536
    // becomes 00 00 01 00.
    void push_u32(std::string& bytes, const std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }

    void push_float(std::string& bytes, const float value)
    {
        std::uint32_t bits;
        static_assert(sizeof(bits) == sizeof(value), "32-bit floats");
        // Copies the bit pattern; a cast would convert the value instead, turning 1.0f into 1.
        std::memcpy(&bits, &value, sizeof(bits));
        push_u32(bytes, bits);
    }

    // A 56-byte header: signature, resolutions, the eight presence flags, a spare word.
    std::string header(
        const std::uint32_t xres,
        const std::uint32_t yres,
        const std::uint32_t zres,
        const std::vector<std::uint32_t>& flags,
        const char* signature = "3DLF\0\0\0\0")
    {
        // The length is explicit because the signature contains null characters: from the pointer
        // alone, the string would stop after "3DLF" and the header would have 52 bytes. A
        // signature passed in must therefore have at least 8 bytes.
        std::string bytes(signature, 8);
        push_u32(bytes, xres);
        push_u32(bytes, yres);
        push_u32(bytes, zres);
        // Flags left out count as 0, so { 0, 1 } announces the second quantity alone.
        for (std::size_t i = 0; i < 8; ++i)
            push_u32(bytes, i < flags.size() ? flags[i] : 0);
        push_u32(bytes, 0);
        return bytes;
    }

    std::string write_file(const char* name, const std::string& bytes)
    {
        const std::string path = std::string("unit tests/outputs/") + name;
        // Binary mode keeps line feed bytes from being expanded on Windows. The destructor closes
        // the file on return, before the caller reads it.
        std::ofstream file(path, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::string read_text(const std::string& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    TEST_CASE(ReadFluidFile_GivesPresentQuantitiesConsecutiveComponentsInHeaderOrder)
    {
        // 2 x 1 x 1 voxels; quantity 1 (3 interleaved), 3 (1) and 8 (3 planes).
        std::string bytes = header(2, 1, 1, { 1, 0, 7, 0, 0, 0, 0, 1 });
        // Interleaved data lists the three components of voxel 0, then those of voxel 1: 1, 2, 3
        // and 4, 5, 6. In the header above, the flag 7 marks quantity 3 present just as a 1 would.
        for (const float v : { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f })    // quantity 1
            push_float(bytes, v);
        for (const float v : { 7.0f, 8.0f })                            // quantity 3
            push_float(bytes, v);
        // A plane holds one component for both voxels, so 9 and 10 are the first component of
        // voxels 0 and 1, and voxel 0 ends up with 9, 11, 13.
        for (const float v : { 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f })  // quantity 8, by plane
            push_float(bytes, v);
        const std::string path = write_file("test_fluidfile_quantities.fluid", bytes);

        FluidChannels channels;
        const std::unique_ptr<VoxelGrid3fd> grid = read_fluid_file(path.c_str(), channels);
        ASSERT_TRUE(grid != nullptr);

        // 3 + 1 + 3 channels. A present quantity starts where the one before it ended, at 0, 3 and
        // 4, and an absent one takes no room.
        EXPECT_EQ(7u, grid->get_channel_count());
        const std::size_t expected_channels[] = { 0, FluidChannels::Absent, 3, FluidChannels::Absent, FluidChannels::Absent, FluidChannels::Absent, FluidChannels::Absent, 4 };
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(expected_channels[i], channels.m_first_component[i]);

        const std::vector<float> v0(grid->voxel(0, 0, 0), grid->voxel(0, 0, 0) + 7);
        const std::vector<float> v1(grid->voxel(1, 0, 0), grid->voxel(1, 0, 0) + 7);
        EXPECT_EQ((std::vector<float>{ 1.0f, 2.0f, 3.0f, 7.0f, 9.0f, 11.0f, 13.0f }), v0);
        EXPECT_EQ((std::vector<float>{ 4.0f, 5.0f, 6.0f, 8.0f, 10.0f, 12.0f, 14.0f }), v1);
    }

    TEST_CASE(ReadFluidFile_GivenNoQuantity_GivesAGridWithoutChannels)
    {
        const std::string path = write_file("test_fluidfile_empty.fluid", header(3, 2, 1, {}));

        FluidChannels channels;
        const std::unique_ptr<VoxelGrid3fd> grid = read_fluid_file(path.c_str(), channels);
        ASSERT_TRUE(grid != nullptr);
        EXPECT_EQ(0u, grid->get_channel_count());
        EXPECT_EQ(3u, grid->get_xres());
        for (const std::size_t c : channels.m_first_component)
            EXPECT_EQ(FluidChannels::Absent, c);
    }

    TEST_CASE(ReadFluidFile_GivenBadFile_RefusesItNamingTheFileAndHandsOnNoGrid)
    {
        struct Row
        {
            const char*     m_name;
            std::string     m_bytes;
            const char*     m_reason;
        };

        const std::string one_kilobyte(1024, '\0');

        // The size announced is voxels * components * 4 bytes. 65536 * 65536 * 1 * 4 gives the
        // 17179869184 of the first row, and 2 * 2 * 2 * 3 * 4 gives the 96 of the truncated body,
        // which is one byte short.
        const Row rows[] =
        {
            // 2^32 voxels of one float: 16 GiB announced over 1 KB.
            { "test_fluidfile_huge.fluid", header(65536, 65536, 1, { 0, 1 }) + one_kilobyte, "the header announces 17179869184 bytes of voxels but the file holds 1024" },
            // A product of the resolutions and the channel count that wraps.
            { "test_fluidfile_wrapping.fluid", header(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, { 1, 1, 1, 1, 1, 1, 1, 1 }) + one_kilobyte, "cannot be represented" },
            // No voxel, so no byte announced, over sides that no loop should walk.
            { "test_fluidfile_noside.fluid", header(0, 0xFFFFFFFF, 0xFFFFFFFF, { 1 }), "a grid of 0 x 4294967295 x 4294967295 voxels, which has none" },
            { "test_fluidfile_signature.fluid", header(1, 1, 1, { 0, 1 }, "3DLF\1\0\0\0") + std::string(4, '\0'), "the signature is not that of a fluid file" },
            { "test_fluidfile_truncatedbody.fluid", header(2, 2, 2, { 1 }) + std::string(95, '\0'), "the header announces 96 bytes of voxels but the file holds 95" },
            { "test_fluidfile_truncatedheader.fluid", header(1, 1, 1, { 0, 1 }).substr(0, 40), "the header is truncated" },
            { "test_fluidfile_missing_dir/none.fluid", "", "cannot be opened" }
        };

        for (const Row& row : rows)
        {
            // Empty bytes mean that no file is written: the path lies in a directory that does not
            // exist, so opening it has to fail.
            const std::string path =
                row.m_bytes.empty()
                    ? std::string("unit tests/outputs/") + row.m_name
                    : write_file(row.m_name, row.m_bytes);

            FluidChannels channels;
            std::unique_ptr<VoxelGrid3fd> grid;
            const std::string log =
                global_log_test::logged([&]() { grid = read_fluid_file(path.c_str(), channels); });

            EXPECT_TRUE(grid == nullptr);
            EXPECT_TRUE(log.find("error: fluid file \"" + path + "\": ") != std::string::npos);
            EXPECT_TRUE(log.find(row.m_reason) != std::string::npos);
            // Several of these headers flag quantity 2 as present, so this shows that a refusal
            // leaves its channel absent.
            EXPECT_EQ(FluidChannels::Absent, channels.m_first_component[1]);
        }
    }

    TEST_CASE(WriteVoxelGrid_DumpsSlicesRowsAndVoxels)
    {
        VoxelGrid3fd single(1, 1, 1, 2);
        single.voxel(0, 0, 0)[0] = 0.5f;
        single.voxel(0, 0, 0)[1] = -0.25f;
        EXPECT_TRUE(write_voxel_grid("unit tests/outputs/test_fluidfile_1x1x1.txt", single));
        EXPECT_EQ("z 0\n\n0.500000,-0.250000\n\n", read_text("unit tests/outputs/test_fluidfile_1x1x1.txt"));

        // Two spaces separate voxels, where a comma separates the components of one voxel. The two
        // voxels not set here print as 0.000000, so a new grid starts out zeroed.
        VoxelGrid3fd grid(2, 1, 2, 1);
        grid.voxel(1, 0, 0)[0] = 1.0f;
        grid.voxel(0, 0, 1)[0] = 2.0f;
        EXPECT_TRUE(write_voxel_grid("unit tests/outputs/test_fluidfile_2x1x2.txt", grid));
        EXPECT_EQ("z 0\n\n0.000000  1.000000\n\nz 1\n\n2.000000  0.000000\n\n", read_text("unit tests/outputs/test_fluidfile_2x1x2.txt"));

        std::string log;
        log = global_log_test::logged([&]() { EXPECT_FALSE(write_voxel_grid("unit tests/outputs/test_fluidfile_missing_dir/grid.txt", grid)); });
        EXPECT_TRUE(log.find("test_fluidfile_missing_dir/grid.txt") != std::string::npos);
    }

    TEST_CASE(OccupancyGrid_SumsTheNeighbourhoodInsideTheGrid)
    {
        // Channel 1 is 1 in all 27 voxels and channel 0 stays at zero, so a density sum over
        // channel 1 counts the voxels of the 3 x 3 x 3 neighbourhood that lie inside the grid.
        VoxelGrid3fd grid(3, 3, 3, 2);
        for (std::size_t z = 0; z < 3; ++z)
            for (std::size_t y = 0; y < 3; ++y)
                for (std::size_t x = 0; x < 3; ++x)
                    grid.voxel(x, y, z)[1] = 1.0f;

        const OccupancyGrid occupancy(grid, 1, 10.0f);
        // A corner has 2 * 2 * 2 = 8 of them, the middle voxel 27 and the middle of an edge 3 * 2
        // * 2 = 12.
        EXPECT_EQ(8.0f, occupancy.get_density_sum(grid, 1, 0, 0, 0));
        EXPECT_EQ(27.0f, occupancy.get_density_sum(grid, 1, 1, 1, 1));
        EXPECT_EQ(12.0f, occupancy.get_density_sum(grid, 1, 1, 0, 0));
        EXPECT_EQ(0.0f, occupancy.get_density_sum(grid, 0, 1, 1, 1));

        // More than 10 everywhere but at the corners (8).
        EXPECT_EQ(1, *occupancy.voxel(1, 1, 1));
        EXPECT_EQ(1, *occupancy.voxel(1, 0, 0));
        EXPECT_EQ(0, *occupancy.voxel(0, 0, 0));
        EXPECT_EQ(0, *occupancy.voxel(2, 2, 2));

        // Recomputed for another threshold.
        OccupancyGrid strict(grid, 1, 20.0f);
        // The sum of 12 is not above 20, so the edge voxel that was occupied before is now empty.
        EXPECT_EQ(0, *strict.voxel(1, 0, 0));
        // Initializing again replaces the earlier result: with 0.5 even a corner, whose sum is 8,
        // becomes occupied.
        strict.initialize(grid, 1, 0.5f);
        EXPECT_EQ(1, *strict.voxel(0, 0, 0));
    }
}
