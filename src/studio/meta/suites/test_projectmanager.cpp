/*
 * Checks how the project manager's state follows the life of a project: nothing open at first, a
 * project after creation, nothing again after closing. The dirty flag and the display name are
 * checked along the same path. Each test builds its own manager, so no state passes from one to
 * another and the tests can run in any order.
 */
#include "studio/mainwindow/project/projectmanager.h"

#include "renderer/modeling/project/project.h"

#include "foundation/utility/test.h"

#include <string>

TEST_SUITE(Studio_ProjectManager)
{
    using namespace lanterrow::studio;

    TEST_CASE(GetProject_GivenProjectManagerInDefaultState_ReturnsNull)
    {
        ProjectManager manager;

        const renderer::Project* project = manager.get_project();

        EXPECT_EQ(nullptr, project);
    }

    TEST_CASE(CreateProject_GivenProjectManagerInDefaultState_CreatesNewProject)
    {
        ProjectManager manager;
        manager.create_project();

        const renderer::Project* project = manager.get_project();

        EXPECT_NEQ(nullptr, project);
    }

    TEST_CASE(CloseProject_GivenProjectManagerWithOpenedProject_ClosesProject)
    {
        ProjectManager manager;
        manager.create_project();
        manager.close_project();

        // Asked for again after closing, because a pointer taken before the close would say
        // nothing about the manager's present state.
        const renderer::Project* project = manager.get_project();

        EXPECT_EQ(nullptr, project);
    }

    TEST_CASE(IsProjectOpen_GivenProjectManagerInDefaultState_ReturnsFalse)
    {
        ProjectManager manager;

        const bool is_open = manager.is_project_open();

        EXPECT_FALSE(is_open);
    }

    TEST_CASE(IsProjectOpen_AfterCreateProject_ReturnsTrue)
    {
        ProjectManager manager;
        manager.create_project();

        const bool is_open = manager.is_project_open();

        EXPECT_TRUE(is_open);
    }

    TEST_CASE(IsProjectOpen_AfterCloseProject_ReturnsFalse)
    {
        ProjectManager manager;
        manager.create_project();
        manager.close_project();

        const bool is_open = manager.is_project_open();

        EXPECT_FALSE(is_open);
    }

    TEST_CASE(IsProjectDirty_GivenProjectManagerInDefaultState_ReturnsFalse)
    {
        ProjectManager manager;

        // The dirty state can be queried with no project open.
        const bool is_dirty = manager.is_project_dirty();

        EXPECT_FALSE(is_dirty);
    }

    TEST_CASE(IsProjectDirty_AfterCreateProject_ReturnsFalse)
    {
        ProjectManager manager;
        // Raised before the creation on purpose: a new manager is already not dirty, so without
        // this line the test would pass even if create_project left the flag alone.
        manager.set_project_dirty_flag();
        manager.create_project();

        const bool is_dirty = manager.is_project_dirty();

        EXPECT_FALSE(is_dirty);
    }

    TEST_CASE(IsProjectDirty_AfterCloseProject_ReturnsFalse)
    {
        ProjectManager manager;
        manager.create_project();
        // Must follow create_project, which clears the flag. Raised earlier, it would be gone
        // before close_project ran, and the test would not show that closing clears it.
        manager.set_project_dirty_flag();
        manager.close_project();

        const bool is_dirty = manager.is_project_dirty();

        EXPECT_FALSE(is_dirty);
    }

    TEST_CASE(GetProjectDisplayName_GivenProjectWithoutPath_ReturnsUntitled)
    {
        ProjectManager manager;
        manager.create_project();

        const std::string name = manager.get_project_display_name();

        EXPECT_EQ("Untitled", name);
    }

    TEST_CASE(GetProjectDisplayName_GivenProjectWithPath_ReturnsProjectFilename)
    {
        ProjectManager manager;
        manager.create_project();
        // Only the path is set and nothing is written to disk. The directory is there to show that
        // the name drops it and keeps the extension.
        manager.get_project()->set_path("directory/filename.ext");

        const std::string name = manager.get_project_display_name();

        EXPECT_EQ("filename.ext", name);
    }
}
