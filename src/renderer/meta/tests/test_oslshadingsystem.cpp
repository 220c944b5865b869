/*
 * Exercises a shading system that takes the OSL group-building calls but refuses the shaders it is
 * given. Cases open a group with ShaderGroupBegin, make calls inside it, close it with
 * ShaderGroupEnd, then query the group through getattribute or execute it. Refusals are checked by
 * return value and by the text sent to the global log, so a CapturedGlobalLog has to exist before
 * the first call that fails. The last case checks that the compiler refuses source text in the
 * same way.
 */
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"

#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <OSL/oslcomp.h>
#include <OSL/oslexec.h>
#include <OSL/shaderglobals.h>

#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Shading_OSLShadingSystem)
{
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    struct Fixture
    {
        shading_test::TestOSLShadingSystem m_shading_system;

        // -1 when the query fails.
        int get_int(OSL::ShaderGroup* group, const char* name)
        {
            // Left uninitialised on purpose of the return below: it is read only when the query
            // succeeded.
            int value;
            return m_shading_system->getattribute(group, name, OIIO::TypeDesc::TypeInt, &value) ? value : -1;
        }

        // The single name "query failed" when a query fails.
        std::vector<std::string> get_names(OSL::ShaderGroup* group, const char* count_name, const char* list_name)
        {
            const int count = get_int(group, count_name);

            const OIIO::ustring* names = nullptr;
            // A negative count ends the test early, so the list is not queried once the count has
            // failed. PTR asks for the address of an array, hence the pointer to a pointer.
            if (count < 0 || !m_shading_system->getattribute(group, list_name, OIIO::TypeDesc::PTR, &names))
                return { "query failed" };

            std::vector<std::string> result;
            for (int i = 0; i < count; ++i)
                result.push_back(names[i].string());
            return result;
        }
    };

    TEST_CASE_F(Shader_RefusesEveryShaderWithAnErrorNamingTheGroupAndTheShader, Fixture)
    {
        const CapturedGlobalLog log;

        OSL::ShaderGroupRef group = m_shading_system->ShaderGroupBegin("marble");
        const float value = 0.5f;
        // A parameter is set before the shader it belongs to, so it is accepted while the group
        // has no layer yet.
        EXPECT_TRUE(m_shading_system->Parameter("Kd", OIIO::TypeDesc::TypeFloat, &value));
        EXPECT_FALSE(m_shading_system->Shader("surface", "as_marble", "layer1"));
        EXPECT_FALSE(m_shading_system->LoadMemoryCompiledShader("as_noise", "OpenShadingLanguage 1.00"));
        // The refused Shader call created no layer1, so the connection already fails on its source
        // and layer2 is not mentioned.
        EXPECT_FALSE(m_shading_system->ConnectShaders("layer1", "Cout", "layer2", "Cin"));
        // Refused shaders leave the group open, and it can still be closed normally.
        EXPECT_TRUE(m_shading_system->ShaderGroupEnd());

        EXPECT_TRUE(group != nullptr);
        // The whole log is compared: one line per refusal, in call order, and nothing from the
        // calls that succeeded.
        EXPECT_EQ(
            "error: osl: shader group \"marble\": cannot load shader \"as_marble\" for layer \"layer1\": this build has no OSL runtime.\n"
            "error: osl: shader group \"marble\": cannot load compiled shader \"as_noise\": this build has no OSL runtime.\n"
            "error: osl: ConnectShaders: source layer \"layer1\" not found\n",
            log.text());
    }

    TEST_CASE_F(GroupCalls_OutsideAGroup_FailWithAnError, Fixture)
    {
        const CapturedGlobalLog log;

        const float value = 0.5f;
        EXPECT_FALSE(m_shading_system->Parameter("Kd", OIIO::TypeDesc::TypeFloat, &value));
        EXPECT_FALSE(m_shading_system->Shader("surface", "as_marble", "layer1"));
        EXPECT_FALSE(m_shading_system->ShaderGroupEnd());

        EXPECT_TRUE(log.contains("error: osl: Parameter() called without ShaderGroupBegin()\n"));
        EXPECT_TRUE(log.contains("error: osl: Shader() called without ShaderGroupBegin()\n"));
        EXPECT_TRUE(log.contains("error: osl: ShaderGroupEnd() called without ShaderGroupBegin()\n"));
    }

    TEST_CASE_F(ShaderGroupBegin_AbandonsAGroupLeftOpenAfterAFailure, Fixture)
    {
        // No ShaderGroupEnd follows, as when a caller gives up after the refused shader.
        m_shading_system->ShaderGroupBegin("first");
        m_shading_system->Shader("surface", "as_marble", "layer1");

        OSL::ShaderGroupRef second = m_shading_system->ShaderGroupBegin("second");
        EXPECT_TRUE(m_shading_system->ShaderGroupEnd());

        OIIO::ustring name;
        // A string attribute is written into a ustring, not into a character pointer.
        EXPECT_TRUE(m_shading_system->getattribute(second.get(), "groupname", OIIO::TypeDesc::TypeString, &name));
        EXPECT_EQ("second", name.string());
    }

    TEST_CASE_F(GroupWithoutLayers_BuildsNeedingNothingAndLeavesNoClosureTree, Fixture)
    {
        OSL::ShaderGroupRef group = m_shading_system->ShaderGroupBegin("empty");
        EXPECT_TRUE(m_shading_system->ShaderGroupEnd());

        EXPECT_EQ(0, get_int(group.get(), "num_layers"));
        // Zero here means the closure list is complete, so the zero count on the next line really
        // means that no closure is needed.
        EXPECT_EQ(0, get_int(group.get(), "unknown_closures_needed"));
        EXPECT_EQ(0, get_int(group.get(), "num_closures_needed"));
        EXPECT_EQ(0, get_int(group.get(), "num_globals_needed"));

        int value;
        // The type is part of the query: a known name asked for as a float fails just like an
        // unknown name.
        EXPECT_FALSE(m_shading_system->getattribute(group.get(), "num_closures_needed", OIIO::TypeDesc::TypeFloat, &value));
        EXPECT_FALSE(m_shading_system->getattribute(group.get(), "no_such_attribute", OIIO::TypeDesc::TypeInt, &value));

        OSL::PerThreadInfo* thread_info = m_shading_system->create_thread_info();
        OSL::ShadingContext* context = m_shading_system->get_context(thread_info);

        OSL::ShaderGlobals globals;
        // Any non-null address serves as a marker, so the null found afterwards must have been
        // written by execute.
        globals.Ci = reinterpret_cast<OSL::ClosureColor*>(&globals);
        EXPECT_TRUE(m_shading_system->execute(*context, *group, globals));
        EXPECT_TRUE(globals.Ci == nullptr);
        EXPECT_TRUE(globals.context == context);

        // The context was obtained from the thread info, so it is given back before the thread
        // info is destroyed.
        m_shading_system->release_context(context);
        m_shading_system->destroy_thread_info(thread_info);
    }

    TEST_CASE_F(StandinSetGroupNeeds_IsWhatLaterGroupsOfThatNameReport, Fixture)
    {
        // The needs are tied to the group name and are set before the group begins; the group
        // itself has no layer from which they could come.
        m_shading_system->standin_set_group_needs(
            "emitter",
            { OIIO::ustring("emission"), OIIO::ustring("transparent") },
            { OIIO::ustring("dPdtime") });

        OSL::ShaderGroupRef group = m_shading_system->ShaderGroupBegin("emitter");
        m_shading_system->ShaderGroupEnd();

        EXPECT_EQ(
            std::vector<std::string>({ "emission", "transparent" }),
            get_names(group.get(), "num_closures_needed", "closures_needed"));
        EXPECT_EQ(
            std::vector<std::string>({ "dPdtime" }),
            get_names(group.get(), "num_globals_needed", "globals_needed"));
    }

    TEST_CASE(Compiler_RefusesEverySourceWithAnError)
    {
        const CapturedGlobalLog log;

        OIIOErrorHandler error_handler;
        OSL::OSLCompiler compiler(&error_handler);

        // A recognisable text in the output argument shows that a failed compilation does not
        // write to it.
        std::string code = "untouched";
        EXPECT_FALSE(compiler.compile_buffer("shader s() {}", code, std::vector<std::string>()));

        EXPECT_EQ("untouched", code);
        EXPECT_EQ("error: osl: cannot compile OSL source: this build has no OSL runtime.\n", log.text());
    }
}
