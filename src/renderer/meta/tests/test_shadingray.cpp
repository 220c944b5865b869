/*
 * Checks how a ray carries its stack of media. Entries are held in order of falling priority, and
 * adding, removing or copying media writes the destination ray's stack from a source ray's.
 * Helpers make object instances whose names spell their priority, feed them through add_medium to
 * fill a ray, and read the stack back as names, so a whole stack can be compared with a list of
 * strings. The instances must outlive the rays, whose stacks refer to them by bare pointer. The
 * last test leaves the ordering aside and follows a medium to the volume that its material
 * resolved.
 */
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Shading_ShadingRay)
{
    // Object instances named by their medium priority ("p5", "p-1", ...), made once per
    // priority and again with a suffix when asked.
    struct Instances
    {
        // Owns the instances for the length of a test. The vector may move its smart pointers when
        // it grows, but the objects they refer to stay put, so pointers handed out earlier remain
        // usable.
        std::vector<auto_release_ptr<ObjectInstance>> m_instances;

        const ObjectInstance* make(const int priority, const char* suffix = "")
        {
            const std::string name = "p" + std::to_string(priority) + suffix;
            // The order in the stack comes from the medium_priority parameter. The name only makes
            // results readable, and the suffix tells apart two instances of equal priority.
            m_instances.push_back(
                scene_test::make_object_instance(
                    name.c_str(), "object", StringDictionary(), StringDictionary(),
                    ParamArray().insert("medium_priority", priority)));
            return m_instances.back().get();
        }
    };

    // The names of the stack's object instances, in order.
    std::vector<std::string> stack_of(const ShadingRay& ray)
    {
        std::vector<std::string> names;
        // Slots at or past m_medium_count are not part of the stack, so the loop stops at the
        // count and not at the array's size.
        for (std::size_t i = 0; i < ray.m_medium_count; ++i)
            names.emplace_back(ray.m_media[i].m_object_instance->get_name());
        return names;
    }

    // Adds the entries one at a time, so the final order comes from their priorities and not just
    // from the list: { p2, p1, p2 } ends up as p2, p2, p1.
    ShadingRay ray_with_stack(const std::vector<const ObjectInstance*>& entries)
    {
        ShadingRay ray;
        for (const ObjectInstance* entry : entries)
        {
            // add_medium builds this ray's stack from another ray's, so the stack reached so far
            // is copied out first and serves as the source.
            const ShadingRay source = ray;
            ray.add_medium(source, entry, nullptr, 1.0f);
        }
        return ray;
    }

    TEST_CASE(Constructor_GivesRayWithoutMediumOrDifferentials)
    {
        const ShadingRay ray(Vector3d(1.0), Vector3d(0.0, 0.0, -1.0));

        EXPECT_EQ(0, ray.m_medium_count);
        EXPECT_FALSE(ray.m_has_differentials);
        EXPECT_EQ(0.0f, ray.m_min_roughness);
        EXPECT_EQ(0, ray.m_depth);
        EXPECT_EQ(VisibilityFlags::CameraRay, ray.m_flags);
        EXPECT_EQ(0.0f, ray.m_time.m_normalized);
        // With an empty stack both accessors give null, so a caller has to test the result before
        // using it.
        EXPECT_TRUE(ray.get_current_medium() == nullptr);
        EXPECT_TRUE(ray.get_previous_medium() == nullptr);
    }

    TEST_CASE(TimeWithNormalizedTime_InterpolatesShutterTimes)
    {
        // 1.0 + 0.25 * (3.0 - 1.0) = 1.5. These values are exact in binary floating point, so
        // plain equality will do.
        const ShadingRay::Time time = ShadingRay::Time::create_with_normalized_time(0.25f, 1.0f, 3.0f);

        EXPECT_EQ(1.5f, time.m_absolute);
        EXPECT_EQ(0.25f, time.m_normalized);
    }

    TEST_CASE(AddMedium_InsertsByPriorityAfterEntriesOfEqualPriority)
    {
        Instances instances;
        const ObjectInstance* p5 = instances.make(5);
        const ObjectInstance* p0 = instances.make(0);
        const ObjectInstance* pm1 = instances.make(-1);

        struct Row
        {
            std::vector<const ObjectInstance*>  m_stack;
            const ObjectInstance*               m_added;
            std::vector<std::string>            m_expected;
        };

        // The rows cover an empty stack, a tie in last place, a slot between two entries, a tie
        // between negative priorities and an insertion at the front. For { p5, p0 } plus 3, the
        // new entry passes p5 because 5 >= 3 and stops before p0 because 0 < 3.
        const Row rows[] =
        {
            { {},           instances.make(0, "new"),  { "p0new" } },
            { { p5, p0 },   instances.make(0, "new"),  { "p5", "p0", "p0new" } },
            { { p5, p0 },   instances.make(3),         { "p5", "p3", "p0" } },
            { { p0, pm1 },  instances.make(-1, "new"), { "p0", "p-1", "p-1new" } },
            { { pm1 },      instances.make(0, "new"),  { "p0new", "p-1" } },
        };

        for (const Row& row : rows)
        {
            const ShadingRay source = ray_with_stack(row.m_stack);
            ShadingRay ray;
            ray.add_medium(source, row.m_added, nullptr, 1.5f);

            EXPECT_EQ(row.m_expected, stack_of(ray));
        }
    }

    TEST_CASE(AddMedium_GivenFullStack_DropsLowestEntryOrNewOne)
    {
        Instances instances;

        std::vector<const ObjectInstance*> entries;
        for (int i = 0; i < 8; ++i)
            entries.push_back(instances.make(8 - i));      // priorities 8 down to 1

        const ShadingRay full = ray_with_stack(entries);
        // The two cases below mean something only if the stack is exactly full.
        ASSERT_EQ(8, full.m_medium_count);

        // Every entry has a priority at least the new one's: nothing changes.
        ShadingRay ray;
        // Priority 1 would put the newcomer behind p1, in a ninth slot that the stack does not
        // have, so the newcomer is the one left out.
        ray.add_medium(full, instances.make(1, "new"), nullptr, 1.0f);
        EXPECT_EQ(stack_of(full), stack_of(ray));

        // A higher priority than the last entry's goes in; the last entry goes.
        ray.add_medium(full, instances.make(3, "new"), nullptr, 1.0f);
        // The newcomer lands at index 6, right after p3 at index 5; p2 moves from 6 to 7 and p1
        // falls off the end.
        EXPECT_EQ(
            (std::vector<std::string>{ "p8", "p7", "p6", "p5", "p4", "p3", "p3new", "p2" }),
            stack_of(ray));
    }

    TEST_CASE(RemoveMedium_RemovesEveryEntryOfTheInstance)
    {
        Instances instances;
        const ObjectInstance* p2 = instances.make(2);
        const ObjectInstance* p1 = instances.make(1);
        const ObjectInstance* absent = instances.make(0);

        // The same instance goes in twice, so that a single removal has two neighbouring entries
        // to drop.
        const ShadingRay source = ray_with_stack({ p2, p1, p2 });
        ASSERT_EQ((std::vector<std::string>{ "p2", "p2", "p1" }), stack_of(source));

        ShadingRay ray;
        ray.remove_medium(source, p2);
        EXPECT_EQ((std::vector<std::string>{ "p1" }), stack_of(ray));

        // Removing an instance that is not in the stack amounts to copying the source. The ray
        // held only p1 before, so this also shows its old stack being replaced.
        ray.remove_medium(source, absent);
        EXPECT_EQ(stack_of(source), stack_of(ray));

        ray.remove_medium(ShadingRay(), p1);
        EXPECT_EQ(0, ray.m_medium_count);

        // In place.
        ray = source;
        // Source and destination are one object here, so remove_medium must not overwrite an entry
        // that it has yet to read.
        ray.remove_medium(ray, p2);
        EXPECT_EQ((std::vector<std::string>{ "p1" }), stack_of(ray));
    }

    TEST_CASE(CopyMediaFrom_CopiesTheStackAlone)
    {
        Instances instances;
        const ShadingRay source = ray_with_stack({ instances.make(4), instances.make(2) });

        // The ray gets bounds of its own, so that copying more than the media would show up in
        // m_tmax.
        ShadingRay ray(Vector3d(0.0), Vector3d(1.0, 0.0, 0.0), 0.0, 5.0);
        ray.copy_media_from(source);

        EXPECT_EQ(stack_of(source), stack_of(ray));
        EXPECT_EQ(5.0, ray.m_tmax);
        // The current medium is the first entry, the one of highest priority, and the previous
        // medium is the entry after it.
        EXPECT_EQ(std::string("p4"), ray.get_current_medium()->m_object_instance->get_name());
        EXPECT_EQ(std::string("p2"), ray.get_previous_medium()->m_object_instance->get_name());
    }

    // Rays read the volume that the material resolved when its frame began: binding
    // another one during the frame changes nothing until the next frame.
    TEST_CASE(MediumVolume_IsTheVolumeTheMaterialResolvedAtFrameBegin)
    {
        auto_release_ptr<Volume> volume(new scene_test::Modeled<scene_test::InertVolume>("test_volume", "volume", ParamArray()));
        auto_release_ptr<Volume> other(new scene_test::Modeled<scene_test::InertVolume>("other_volume", "volume", ParamArray()));
        auto_release_ptr<scene_test::TestMaterial> with_volume(new scene_test::TestMaterial("with_volume"));
        // The volume has to be bound before on_frame_begin, the call that resolves it for
        // get_volume.
        with_volume->with_volume(*volume);
        auto_release_ptr<scene_test::TestMaterial> without_volume(new scene_test::TestMaterial("without_volume"));

        const auto_release_ptr<Project> project = scene_test::make_project();
        OnFrameBeginRecorder recorder;
        ASSERT_TRUE(with_volume->on_frame_begin(*project, nullptr, recorder));
        ASSERT_TRUE(without_volume->on_frame_begin(*project, nullptr, recorder));

        // No material, a material without a volume and a material with one. The first two must
        // both give null, so get_volume has to cope with a missing material.
        const ShadingRay::Medium media[] =
        {
            { nullptr, nullptr, 1.0f },
            { nullptr, without_volume.get(), 1.0f },
            { nullptr, with_volume.get(), 1.0f },
        };

        EXPECT_TRUE(media[0].get_volume() == nullptr);
        EXPECT_TRUE(media[1].get_volume() == nullptr);
        EXPECT_TRUE(media[2].get_volume() == volume.get());

        with_volume->with_volume(*other);
        EXPECT_TRUE(media[2].get_volume() == volume.get());

        with_volume->on_frame_end(*project, nullptr);
        without_volume->on_frame_end(*project, nullptr);
    }
}
