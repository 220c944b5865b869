/*
 * Exercises what entities have in common: names, paths through their parents, identity and
 * signatures, the begin and end hooks, and the messages that mention an entity. For the hooks, a
 * logging entity appends to a string owned by the test, which turns the order of the end calls
 * into text that can be compared. A recorder is handed to each begin hook, collects the entities
 * that pass through it, and later calls their end hooks with the parent given at the beginning.
 * The other tests build small parent chains and compare the resulting strings.
 */
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/ustring.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Entity_Entity)
{
    // Records its begin and end calls into a shared log; its own begin work fails on demand.
    class HookLogEntity
      : public Entity
    {
      public:
        // The parents given to the end hooks are logged by name among the groups.
        HookLogEntity(
            const char*                         name,
            std::string&                        log,
            const std::vector<const Entity*>&   groups,
            const bool                          fail_begin = false)
          : Entity(0)
          , m_log(log)
          , m_groups(groups)
          , m_fail_begin(fail_begin)
        {
            set_name(name);
        }

        void release() override
        {
            // The tests create these entities with new, and auto_release_ptr gives them up through
            // release(), so the deletion has to happen here.
            delete this;
        }

        bool on_render_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnRenderBeginRecorder&  recorder,
            IAbortSwitch*           abort_switch) override
        {
            // The base class call comes first because it enters the entity in the recorder. An
            // entity whose own work then fails is therefore already recorded and still gets its
            // end call, which the recorder test expects of C.
            if (!Entity::on_render_begin(project, parent, recorder, abort_switch))
                return false;
            return !m_fail_begin;
        }

        void on_render_end(const Project& project, const BaseGroup* parent) override
        {
            // Each entry ends in "; " so that successive calls run together into one string whose
            // order can be compared at once.
            m_log += std::string("render_end ") + get_name() + " " + parent_text(parent) + "; ";
        }

        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
                return false;
            // The same flag fails both the render and the frame hook, after the base class has
            // recorded the entity.
            return !m_fail_begin;
        }

        void on_frame_end(const Project& project, const BaseGroup* parent) override
        {
            m_log += std::string("frame_end ") + get_name() + " " + parent_text(parent) + "; ";
        }

      private:
        // The log and the list of groups are held by reference, so both must outlive the entity.
        // The test declares them before the entities, which makes them go last.
        std::string&                        m_log;
        const std::vector<const Entity*>&   m_groups;
        const bool                          m_fail_begin;

        // The name of the scene or assembly, "-" for none.
        std::string parent_text(const BaseGroup* parent) const
        {
            for (const Entity* group : m_groups)
            {
                // The hook receives only a BaseGroup pointer, so each known group is converted to
                // its BaseGroup and compared by address to find the name. A parent that is not in
                // the list is logged as "-" too, just like a null one.
                if (parent != nullptr && as_base_group(group) == parent)
                    return group->get_name();
            }

            return "-";
        }
    };

    TEST_CASE(GetPath_JoinsNamesFromOutermostAncestor)
    {
        auto_release_ptr<Entity> scene(new DummyEntity("scene"));
        auto_release_ptr<Entity> assembly(new DummyEntity("a"));
        auto_release_ptr<Entity> instance(new DummyEntity("oi"));
        // Parents are set as plain pointers, and each parent is declared before its child so that
        // it is still there when the child is released.
        assembly->set_parent(scene.get());
        instance->set_parent(assembly.get());

        // With neither a name nor a parent, the path is reduced to the leading slash.
        auto_release_ptr<Entity> unnamed(new DummyEntity(""));

        EXPECT_EQ("/scene/a/oi", std::string(instance->get_path().c_str()));
        EXPECT_EQ("/scene", std::string(scene->get_path().c_str()));
        EXPECT_EQ("/", std::string(unnamed->get_path().c_str()));
    }

    TEST_CASE(Construction_KeepsClassUidParentAndCopyOfParameters)
    {
        struct TestEntity
          : public Entity
        {
            TestEntity(Entity* parent, const ParamArray& params)
              : Entity(42, parent, params)
            {
            }

            void release() override
            {
                delete this;
            }
        };

        ParamArray params;
        params.insert("x", 1);

        auto_release_ptr<Entity> parent(new DummyEntity("parent"));
        auto_release_ptr<Entity> entity(new TestEntity(parent.get(), params));
        // The caller's set is changed after construction; the entity must still answer 1, which
        // shows that it keeps its own copy.
        params.insert("x", 2);

        EXPECT_EQ(42, entity->get_class_uid());
        EXPECT_EQ(parent.get(), entity->get_parent());
        EXPECT_EQ(1, entity->get_parameters().get_optional<int>("x", 0));
        EXPECT_EQ("", std::string(entity->get_name()));
        EXPECT_TRUE(entity->get_name_as_ustring().empty());
        EXPECT_EQ(0, entity->get_version_id());
        // The comparison relies on the parent having been constructed before the entity, so the
        // two declarations above must keep their order.
        EXPECT_LT(entity->get_uid(), parent->get_uid());
    }

    TEST_CASE(SetName_InternsTheName)
    {
        auto_release_ptr<Entity> entity(new DummyEntity("first"));
        entity->set_name("second");

        EXPECT_EQ("second", std::string(entity->get_name()));
        // Two ustrings are equal when they point to the same interned characters, so this checks
        // more than equal spelling.
        EXPECT_TRUE(entity->get_name_as_ustring() == OIIO::ustring("second"));
    }

    TEST_CASE(ComputeSignature_ChangesWithVersionAndIdentityOnly)
    {
        // Both entities share a name, so a difference between their signatures must come from
        // their identity.
        auto_release_ptr<Entity> a(new DummyEntity("same"));
        auto_release_ptr<Entity> b(new DummyEntity("same"));

        const std::uint64_t before = a->compute_signature();
        EXPECT_EQ(before, a->compute_signature());
        EXPECT_NEQ(before, b->compute_signature());

        // The version goes from 0 to 1 while name and identity stay as they were, so the version
        // alone accounts for the new signature.
        a->bump_version_id();

        EXPECT_EQ(1, a->get_version_id());
        EXPECT_NEQ(before, a->compute_signature());
    }

    TEST_CASE(Recorders_EndRecordedEntitiesLastRecordedFirstOnce)
    {
        const auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->set_scene(SceneFactory::create());
        const Scene& scene = *project->get_scene();
        const auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        // The end hooks look parents up in this list, so it names the two groups that are passed
        // as parents below.
        const std::vector<const Entity*> groups = { &scene, assembly.get() };

        std::string log;
        auto_release_ptr<Entity> a(new HookLogEntity("A", log, groups));
        auto_release_ptr<Entity> b(new HookLogEntity("B", log, groups));
        // C is the one whose begin hooks return false after the base class has done its part.
        auto_release_ptr<Entity> c(new HookLogEntity("C", log, groups, true));

        OnRenderBeginRecorder render_recorder;
        EXPECT_TRUE(a->on_render_begin(*project, nullptr, render_recorder));
        EXPECT_TRUE(b->on_render_begin(*project, &scene, render_recorder));
        EXPECT_FALSE(c->on_render_begin(*project, assembly.get(), render_recorder));

        // Recorded in the order A, B, C with parents none, scene and assembly, the entities end as
        // C, B, A, each with its own parent.
        render_recorder.on_render_end(*project);
        EXPECT_EQ("render_end C assembly; render_end B scene; render_end A -; ", log);

        log.clear();
        // The first end call emptied the recorder, so a second one must run no hooks and leave the
        // log empty.
        render_recorder.on_render_end(*project);
        EXPECT_EQ("", log);

        OnFrameBeginRecorder frame_recorder;
        EXPECT_TRUE(a->on_frame_begin(*project, assembly.get(), frame_recorder));
        EXPECT_FALSE(c->on_frame_begin(*project, nullptr, frame_recorder));

        frame_recorder.on_frame_end(*project);
        EXPECT_EQ("frame_end C -; frame_end A assembly; ", log);

        log.clear();
        {
            // A recorder that goes out of scope without on_frame_end() does not end its entities:
            // ending is an explicit call, not the work of the destructor.
            OnFrameBeginRecorder discarded;
            b->on_frame_begin(*project, nullptr, discarded);
        }
        EXPECT_EQ("", log);
    }

    TEST_CASE(ExceptionUnknownEntity_NamesEntityAndContext)
    {
        // Without an entity there is no context path, and the message starts directly with the
        // exception's own text.
        const ExceptionUnknownEntity without_context("m");
        EXPECT_EQ("unknown entity: m", std::string(without_context.what()));
        EXPECT_EQ("m", std::string(without_context.get_string()));
        EXPECT_EQ("", std::string(without_context.get_context_path()));

        auto_release_ptr<Entity> scene(new DummyEntity("scene"));
        auto_release_ptr<Entity> assembly(new DummyEntity("a"));
        assembly->set_parent(scene.get());

        // Given an entity, the message gains a prefix with its path, while get_string() still
        // returns the bare name.
        const ExceptionUnknownEntity with_context("m", assembly.get());
        EXPECT_EQ("while defining \"/scene/a\": unknown entity: m", std::string(with_context.what()));
        EXPECT_EQ("m", std::string(with_context.get_string()));
        EXPECT_EQ("/scene/a", std::string(with_context.get_context_path()));
    }

    TEST_CASE(EntityMessageContexts_NameKindAndPath)
    {
        auto_release_ptr<Entity> scene(new DummyEntity("scene"));
        auto_release_ptr<Entity> instance(new DummyEntity("ai"));
        instance->set_parent(scene.get());

        // The kind is free text supplied by the caller, which is why one entity can pass for an
        // assembly instance, a light and an edf. The temporary context lives to the end of the
        // full expression, long enough for std::string to copy what get() returns.
        EXPECT_EQ(
            "while defining assembly instance \"/scene/ai\": ",
            std::string(EntityDefMessageContext("assembly instance", instance.get()).get()));
        EXPECT_EQ(
            "while preparing light \"/scene/ai\" for rendering: ",
            std::string(OnRenderBeginMessageContext("light", instance.get()).get()));
        EXPECT_EQ(
            "while preparing edf \"/scene/ai\" for rendering a frame: ",
            std::string(OnFrameBeginMessageContext("edf", instance.get()).get()));
    }
}
