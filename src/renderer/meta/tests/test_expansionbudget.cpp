/*
 * Checks the budget that limits what the expansion of procedural assemblies may load. Each table
 * row describes an expansion as a list of steps, which take() charges to a fresh ExpansionBudget
 * until one is refused; the test then compares the index and the text of the refusal. The archives
 * are real files with hard and symbolic links, because the budget has to recognise a file that it
 * read before under another name. A last test checks the default bounds, one of which depends on
 * the memory of the machine.
 */
#include "renderer/modeling/scene/expansionbudget.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/system.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_ExpansionBudget)
{
    namespace bf = boost::filesystem;

    // Typed as 64 bits so that products such as 512 * MiB are computed in 64 bits as well.
    const std::uint64_t MiB = std::uint64_t(1) << 20;

    // A step of an expansion: an archive file read, geometry loaded (copied when its own
    // file was read before), or a shader group defined.
    struct Step
    {
        enum Kind { Archive, Geometry, CopiedGeometry, ShaderGroup };

        Kind            m_kind;
        // Used by Archive steps only, relative to the directory passed to take().
        std::string     m_file;
        // Used by the two geometry kinds only. An archive step gives no size, since
        // begin_archive() receives just the path and has to find the size itself.
        std::uint64_t   m_size;
    };

    Step archive(const std::string& file) { return { Step::Archive, file, 0 }; }
    Step geometry(const std::uint64_t size) { return { Step::Geometry, std::string(), size }; }
    Step copied_geometry(const std::uint64_t size) { return { Step::CopiedGeometry, std::string(), size }; }
    Step shader_group() { return { Step::ShaderGroup, std::string(), 0 }; }

    // The index of the first step refused, with its refusal; the count of steps when none is.
    std::size_t take(ExpansionBudget& budget, const std::string& directory, const std::vector<Step>& steps, std::string& refusal)
    {
        // Stops at the first refusal, so later steps are never charged here. The order of steps
        // matters: a charge counts as copied when the archive begun last had been read before,
        // even if the step itself is a plain Geometry.
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            const Step& step = steps[i];
            // Both geometry kinds end in the last branch, where the flag tells whether the
            // geometry's own file was read before.
            const bool taken =
                step.m_kind == Step::Archive ? budget.begin_archive((directory + step.m_file).c_str(), refusal) :
                step.m_kind == Step::ShaderGroup ? budget.charge_shader_group(refusal) :
                budget.charge_geometry(step.m_size, step.m_kind == Step::CopiedGeometry, refusal);
            if (!taken)
                return i;
        }

        return steps.size();
    }

    TEST_CASE(Charges_BoundWhatFilesReadAgainCopyAndAllGeometryApart)
    {
        const bf::path path = bf::absolute("unit tests/outputs/test_expansionbudget");
        // Clears what an earlier run left, since a link cannot be created where a file of that
        // name exists.
        bf::remove_all(path);
        bf::create_directories(path);
        const std::string d = path.string() + "/";

        // Files of 20 bytes; links of a.
        file_test::write_file(d + "a.lanterrow", "<project>a</project>");
        file_test::write_file(d + "b.lanterrow", "<project>b</project>");
        bf::create_hard_link(d + "a.lanterrow", d + "hard.lanterrow");
        bf::create_symlink(d + "a.lanterrow", d + "soft.lanterrow");

        // The expected refusals are put together from shared parts. Their numbers are the bounds
        // given to the budget below, so the two have to change together.
        const std::string Expansion = "the expansion of the scene's procedural assemblies would ";
        const std::string WithoutCopy = " (instances of one assembly show its contents again without copying them)";
        const std::string AllGeometry = Expansion + "load more than the 1,000 bytes of geometry that it may load";
        const std::string CopiedGeometry =
            Expansion + "load more than the 100 bytes of geometry that it may load again from files that it read before" + WithoutCopy;
        const std::string CopiedGroups =
            Expansion + "load more than the 2 shader groups that it may load again from archive files that it read before" + WithoutCopy;
        const std::string CopiedArchives =
            Expansion + "read more than the 50 bytes of archive files that it may read again" + WithoutCopy;

        struct Row
        {
            const char*         m_case;
            std::vector<Step>   m_steps;
            std::size_t         m_refused;      // the index of the step refused; the count of steps when none is
            std::string         m_refusal;
        };

        // In the third row, a is read again twice and b is new: the copied geometry is 60, then 60
        // + 60 = 120, which passes 100 at index 7, while all geometry is only 240 of 1000. In the
        // row of archives read again, the first read is free and the next three add 20 bytes each:
        // 20, 40, then 60, which passes 50 at index 3. The missing file is named twice, yet three
        // shader groups pass a bound of 2, so they do not count as copies.
        const Row rows[] =
        {
            { "distinct files load far more than copies may",
              { archive("a.lanterrow"), geometry(400), shader_group(), shader_group(), shader_group(),
                archive("b.lanterrow"), geometry(400), shader_group(), shader_group(), shader_group() }, 10, "" },
            { "distinct files pass what all geometry may take",
              { archive("a.lanterrow"), geometry(600), archive("b.lanterrow"), geometry(600) }, 3, AllGeometry },
            { "a file read again copies geometry",
              { archive("a.lanterrow"), geometry(60), archive("a.lanterrow"), geometry(60), archive("b.lanterrow"),
                geometry(60), archive("a.lanterrow"), geometry(60) }, 7, CopiedGeometry },
            { "a geometry file read again copies it inside a distinct archive",
              { archive("a.lanterrow"), geometry(90), copied_geometry(90), copied_geometry(20) }, 3, CopiedGeometry },
            { "a hard link is the file",
              { archive("a.lanterrow"), shader_group(), archive("hard.lanterrow"), shader_group(), shader_group(),
                shader_group() }, 5, CopiedGroups },
            { "a symbolic link is the file",
              { archive("a.lanterrow"), archive("soft.lanterrow"), shader_group(), shader_group(), shader_group() },
              4, CopiedGroups },
            { "archive files read again, each its whole size",
              { archive("a.lanterrow"), archive("a.lanterrow"), archive("a.lanterrow"), archive("hard.lanterrow") },
              3, CopiedArchives },
            { "a missing file is not one read before",
              { archive("missing.lanterrow"), archive("missing.lanterrow"), shader_group(), shader_group(),
                shader_group() }, 5, "" },
            { "every charge after a refusal is refused for its reason",
              { archive("a.lanterrow"), geometry(1001), archive("b.lanterrow"), geometry(0), shader_group() }, 1, AllGeometry }
        };

        for (const Row& row : rows)
        {
            // The bounds are, in order, all geometry, copied geometry, copied shader groups and
            // archive bytes read again. Each row needs its own budget, because files read and a
            // refusal are remembered.
            ExpansionBudget budget({ 1000, 100, 2, 50 });
            std::string refusal;
            const std::size_t refused = take(budget, d, row.m_steps, refusal);

            EXPECT_EQ(row.m_refused, refused);
            // For a row without a refusal this also checks that successful charges leave the
            // string empty.
            EXPECT_EQ(row.m_refusal, refusal);
            EXPECT_EQ(!row.m_refusal.empty(), budget.is_exhausted());

            // The steps after the refusal are refused for its reason.
            for (std::size_t i = refused + 1; i < row.m_steps.size(); ++i)
            {
                // A new string for each step, so the reason has to be written again by each
                // refused charge. When no step was refused, the loop does not run.
                std::string later;
                // A list of one step gives 0 when the step is refused and 1 when it is taken.
                EXPECT_EQ(0, take(budget, d, { row.m_steps[i] }, later));
                EXPECT_EQ(row.m_refusal, later);
            }
        }
    }

    TEST_CASE(DefaultBounds_GiveAllGeometryAQuarterOfTheMemoryAndBoundCopies)
    {
        const ExpansionBudget::Bounds bounds = ExpansionBudget::default_bounds();

        // Depends on the machine, so the expected value is computed rather than written out.
        EXPECT_EQ(System::get_total_physical_memory_size() / 4, bounds.m_geometry_size);
        EXPECT_EQ(512 * MiB, bounds.m_copied_geometry_size);
        EXPECT_EQ(256, bounds.m_copied_shader_groups);
        EXPECT_EQ(64 * MiB, bounds.m_copied_archive_size);

        // Distinct files of more geometry than copies may take load.
        ExpansionBudget budget;
        std::string refusal;
        // The three charges add up to 900 MiB, more than the 512 MiB allowed for copies, and pass
        // because they are not marked as copied and no archive was begun. They also have to fit
        // into a quarter of the memory, so the machine needs at least 3,600 MiB.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(budget.charge_geometry(300 * MiB, false, refusal));
        EXPECT_FALSE(budget.is_exhausted());
    }
}
