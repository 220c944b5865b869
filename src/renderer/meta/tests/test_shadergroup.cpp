/*
 * Checks a shader group from filling to release: adding shaders and connections, turning parameter
 * strings into typed OSL values, building the optimized OSL group, then releasing or clearing it.
 * The first suite works on the group's own data without a shading system; the second has a fixture
 * that owns one and helps make and build groups. Results are read back through the return value,
 * is_valid, get_flags and the captured log. The return value and is_valid must be read together,
 * because an aborted build of a single group returns true yet leaves it invalid. The closing cases
 * build whole scenes, where the order of groups and early stops matter.
 */
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadercompiler.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_ShaderGroup_ShaderGroup)
{
    using global_log_test::CapturedGlobalLog;

    TEST_CASE(AddShaderAndConnection_AppendsInOrderAndLogs)
    {
        // The group is given a parameter on purpose: the check on get_parameters below expects it
        // to be gone, so a group keeps none of the parameters passed to the factory.
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group", ParamArray().insert("unused", "1"));

        // Capture starts here, after the group exists, so the text compared below holds just what
        // the three add calls write.
        const CapturedGlobalLog log;
        group->add_shader("shader", "noise", "noise_layer", ParamArray());
        group->add_source_shader("surface", "plastic", "plastic_layer", "shader plastic() {}", ParamArray());
        group->add_connection("noise_layer", "out", "plastic_layer", "Kd");

        // This compares the whole log, not a part of it: an extra message, a missing one or a
        // changed order fails the case. A change to the wording in the group's add methods has to
        // be made here too.
        EXPECT_EQ(
            "debug: created shader noise, layer = noise_layer.\n"
            "debug: created source shader plastic, layer = plastic_layer.\n"
            "debug: created shader connection: src_layer = noise_layer, src_param = out, dst_layer = plastic_layer, dst_param = Kd.\n",
            log.text());

        EXPECT_TRUE(group->get_parameters().empty());
        EXPECT_EQ(std::string("shader_group"), group->get_model());

        // The count is asserted before the container is indexed, so a missing shader ends the case
        // instead of leading to an out-of-range access.
        ASSERT_EQ(2, group->shaders().size());
        const Shader* noise = group->shaders().get_by_index(0);
        const Shader* plastic = group->shaders().get_by_index(1);
        EXPECT_EQ(std::string("shader"), noise->get_type());
        EXPECT_EQ(std::string("noise"), noise->get_shader());
        EXPECT_EQ(std::string("noise_layer"), noise->get_layer());
        // A shader added by name has null source code, not an empty string. That is how it differs
        // from one added with add_source_shader, whose text is kept as given.
        EXPECT_TRUE(noise->get_source_code() == nullptr);
        EXPECT_EQ(std::string("shader plastic() {}"), plastic->get_source_code());
        EXPECT_TRUE(plastic->get_parent() == group.get());

        ASSERT_EQ(1, group->shader_connections().size());
        const ShaderConnection* connection = group->shader_connections().get_by_index(0);
        // A connection's name is built from its four parts, as source layer:param->destination
        // layer:param.
        EXPECT_EQ(std::string("noise_layer:out->plastic_layer:Kd"), connection->get_name());
        EXPECT_EQ(std::string("Kd"), connection->get_dst_param());

        // Clearing empties both containers and leaves the flags at zero, so the group can be
        // filled again from scratch.
        group->clear();
        EXPECT_TRUE(group->shaders().empty());
        EXPECT_TRUE(group->shader_connections().empty());
        EXPECT_EQ(0, group->get_flags());
    }

    TEST_CASE(AddShader_ParsesEveryValueAndWritesItBack)
    {
        // Pairs a parameter string with the string expected back once it has been parsed and
        // stored; the two differ where parsing or float precision changes the value.
        struct Row
        {
            const char* m_value;
            const char* m_written;
        };

        // A single color component is spread to all three, so 0.5 gives 0.5 0.5 0.5. Floats go
        // through 32 bits and come back with up to nine significant digits: 16777217 is 2^24 + 1,
        // which no float can hold, and returns as 16777216. Outer blanks of a string are trimmed
        // while the one between its words stays, and array values are written with a space after
        // each element, the last included.
        const Row rows[] =
        {
            { "color 1 0.5 0.25",       "color 1 0.5 0.25" },
            { "color 0.5",              "color 0.5 0.5 0.5" },
            { "float 0.123456789",      "float 0.123456791" },
            { "float 16777217",         "float 16777216" },
            { "vector 0.1 1e-07 3e+38", "vector 0.100000001 1.00000001e-07 3.00000001e+38" },
            { "int 42",                 "int 42" },
            { "normal 0 0 1",           "normal 0 0 1" },
            { "point 1 2 3",            "point 1 2 3" },
            { "vector -1 0 0",          "vector -1 0 0" },
            { "string  a b ",           "string a b" },
            { "float[] 1 2",            "float[] 1 2 " },
            { "int[] 3 4 5",            "int[] 3 4 5 " },
            { "color[] 1 2 3 4 5 6",    "color[] 1 2 3 4 5 6 " },
            { "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",  "matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1" }
        };

        // Parameter names sort like the rows, so the parameters come in row order.
        ParamArray params;
        // The names run from "pa" for the first row to "pn" for the fourteenth. One letter is
        // appended, so the scheme holds for 26 rows at most.
        for (std::size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
            params.insert(std::string("p") + static_cast<char>('a' + i), rows[i].m_value);

        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");
        group->add_shader("shader", "s", "layer", params);

        const ShaderParamContainer& shader_params = group->shaders().get_by_index(0)->shader_params();
        // A value that cannot be parsed is skipped, which would shift the later parameters against
        // their rows. Asserting equal sizes first catches that and keeps rows[i] in range below.
        ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), shader_params.size());

        for (std::size_t i = 0; i < shader_params.size(); ++i)
            EXPECT_EQ(std::string(rows[i].m_written), shader_params.get_by_index(i)->get_value_as_string());
    }

    TEST_CASE(AddShader_GivenMalformedValues_SkipsThemWithAnError)
    {
        ParamArray params;
        // A vector needs three components; unlike a color, it does not spread a single one.
        params.insert("a", "vector 7");
        // One value too many is an error as well: the parameter is refused, not cut down to 1.
        params.insert("b", "float 1 2");
        // A valid value after the two bad ones shows that an error drops that parameter alone and
        // parsing goes on.
        params.insert("c", "float 3");

        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");

        const CapturedGlobalLog log;
        group->add_shader("shader", "s", "layer", params);

        EXPECT_TRUE(log.contains("error: error parsing OSL param value, param = a, value = vector 7; will use the default value.\n"));
        EXPECT_TRUE(log.contains("error: error parsing OSL param value, param = b, value = float 1 2; will use the default value.\n"));

        const ShaderParamContainer& shader_params = group->shaders().get_by_index(0)->shader_params();
        // Bad parameters leave no entry behind, so "c" sits at index 0 and the shader itself is
        // still added.
        ASSERT_EQ(1, shader_params.size());
        EXPECT_EQ(std::string("c"), shader_params.get_by_index(0)->get_name());
    }

    TEST_CASE(ShaderParam_HandsOSLTheValueInTheLayoutOfItsType)
    {
        std::vector<int> ints = { 1, 2, 3 };
        const auto_release_ptr<ShaderParam> int_array = ShaderParam::create_int_array_param("i", ints);
        // Creating the parameter takes the contents of the caller's vector and leaves it empty, so
        // a caller must not count on the values afterwards.
        EXPECT_TRUE(ints.empty());
        EXPECT_EQ(3, int_array->get_type().arraylen);
        EXPECT_EQ(OIIO::TypeDesc::INT, int_array->get_type().basetype);
        EXPECT_EQ(3, static_cast<const int*>(int_array->get_value())[2]);

        std::vector<float> colors = { 1, 2, 3, 4, 5, 6 };
        const auto_release_ptr<ShaderParam> color_array = ShaderParam::create_color_array_param("c", colors);
        // The length counts colors, not floats: six floats at three per color give 2. The data
        // itself stays a flat run of floats, which is why index 5 reads the last component.
        EXPECT_EQ(2, color_array->get_type().arraylen);
        EXPECT_EQ(OIIO::TypeDesc::COLOR, color_array->get_type().vecsemantics);
        EXPECT_EQ(6.0f, static_cast<const float*>(color_array->get_value())[5]);

        const auto_release_ptr<ShaderParam> text = ShaderParam::create_string_param("s", "hello");
        EXPECT_TRUE(text->get_type() == OIIO::TypeString);
        // For strings, get_value returns the address of a character pointer, not the characters,
        // hence the extra dereference. Wrapping one side in std::string makes the comparison go by
        // content instead of by address.
        EXPECT_EQ(std::string("hello"), *static_cast<const char* const*>(text->get_value()));

        const auto_release_ptr<ShaderParam> number = ShaderParam::create_int_param("n", 7);
        EXPECT_EQ(7, *static_cast<const int*>(number->get_value()));

        const auto_release_ptr<ShaderParam> normal = ShaderParam::create_normal_param("v", 0.0f, 1.0f, 0.5f);
        // The type has to be the normal one and not merely three floats, since points, vectors and
        // normals share that layout and differ only in their semantics.
        EXPECT_TRUE(normal->get_type() == OIIO::TypeNormal);
        EXPECT_EQ(0.5f, static_cast<const float*>(normal->get_value())[2]);
    }
}

TEST_SUITE(Renderer_Modeling_ShaderGroup_OSLShaderGroup)
{
    using global_log_test::CapturedGlobalLog;

    struct Fixture
    {
        shading_test::TestOSLShadingSystem m_shading_system;

        // A group of one layer whose shader runs that body; not built.
        static auto_release_ptr<ShaderGroup> make_group(const char* name, const std::string& body)
        {
            auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create(name);
            // The group's name doubles as the shader's name, and the layer is called "layer" in
            // every group made here. The temporary string behind c_str lives until this call
            // returns.
            group->add_source_shader(
                "surface", name, "layer",
                shading_test::shader_source(body).c_str(),
                ParamArray());
            return group;
        }

        // Returns what the group's create call returns, which is not the same as validity: check
        // is_valid too when an abort switch is passed.
        bool build(ShaderGroup& group, IAbortSwitch* abort_switch = nullptr)
        {
            // The compiler lives only for this call, so a group that has been built must not
            // depend on it later.
            const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
            return group.create_optimized_osl_shader_group(*m_shading_system, compiler.get(), abort_switch);
        }
    };

    TEST_CASE_F(Create_GivenCompiledLayerThatOSLCannotFind_FailsNamingTheShaderAndTheLayer, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("marble");
        // Shaders added by name are looked up already compiled, so this case can build without a
        // shader compiler.
        group->add_shader("shader", "lw_no_such_shader", "marble_layer", ParamArray().insert("Kd", "float 0.5"));
        group->add_shader("surface", "lw_other_shader", "closure_layer", ParamArray());

        const CapturedGlobalLog log;
        EXPECT_FALSE(group->create_optimized_osl_shader_group(*m_shading_system));

        EXPECT_TRUE(log.contains("debug: setting up shader group \"/marble\"...\n"));
        EXPECT_TRUE(log.contains("lw_no_such_shader"));
        EXPECT_TRUE(log.contains("error: error adding shader \"lw_no_such_shader\" for layer \"marble_layer\".\n"));
        // The second shader does not exist either, yet it goes unmentioned: setup stops at the
        // first layer that fails.
        EXPECT_FALSE(log.contains("lw_other_shader"));
        EXPECT_FALSE(group->is_valid());
        // A failed build leaves the group's own description as it was; both shaders are still in
        // it.
        EXPECT_EQ(2, group->shaders().size());

        // The failed group was ended: the next one builds.
        auto_release_ptr<ShaderGroup> next = make_group("next", "Ci = diffuse(N);");
        EXPECT_TRUE(build(*next));
    }

    TEST_CASE_F(Create_GivenSourceThatDoesNotCompile_FailsWithTheCompilersErrorNamingTheGroupAndTheShader, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("source");
        // The semicolon after diffuse(N) is left out to provoke a syntax error.
        group->add_source_shader("surface", "plastic", "plastic_layer", "shader plastic() { Ci = diffuse(N) }", ParamArray());

        {
            const CapturedGlobalLog log;
            // Source code without a compiler is an error in its own right, reported before any
            // syntax can be looked at.
            EXPECT_FALSE(group->create_optimized_osl_shader_group(*m_shading_system));
            EXPECT_TRUE(log.contains("error: OSL source shader found but shader compiler is not available.\n"));
        }

        {
            const CapturedGlobalLog log;
            EXPECT_FALSE(build(*group));
            // The compiler's own message must reach the global log with an "osl:" prefix; the
            // group then adds a second error that tells which shader and layer it concerns.
            EXPECT_TRUE(log.contains("error: osl: <buffer>:1: error: Syntax error: syntax error\n"));
            EXPECT_TRUE(
                log.contains(
                    "error: failed to setup shader group \"/source\": "
                    "the source of shader \"plastic\" for layer \"plastic_layer\" did not compile.\n"));
        }

        EXPECT_FALSE(group->is_valid());
    }

    TEST_CASE_F(Create_GivenConnectionThatOSLRefuses_FailsNamingTheConnection, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("wired");
        // Neither layer exists in this group. Adding the connection does not detect that; it comes
        // to light when OSL is asked to make the connection during the build.
        group->add_connection("noise", "out", "plastic", "Kd");

        const CapturedGlobalLog log;
        EXPECT_FALSE(group->create_optimized_osl_shader_group(*m_shading_system));
        EXPECT_TRUE(log.contains("error: error connecting shaders noise::out -> plastic::Kd.\n"));
        EXPECT_FALSE(group->is_valid());
    }

    TEST_CASE_F(Create_GivenShaderWithoutClosures_BuildsAndReportsWhatItHas, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = make_group("empty", "Ci = 0;");

        const CapturedGlobalLog log;
        EXPECT_TRUE(build(*group));

        EXPECT_TRUE(group->is_valid());
        // Zero flags are a valid outcome of a successful build, so flags cannot tell whether a
        // group was built; is_valid does.
        EXPECT_EQ(0, group->get_flags());
        // The eight lines are searched for as one string, so they must follow each other in this
        // order with nothing logged in between.
        EXPECT_TRUE(
            log.contains(
                "debug: shader group \"/empty\" does not have bsdf closures.\n"
                "debug: shader group \"/empty\" does not have emission closures.\n"
                "debug: shader group \"/empty\" does not have transparent closures.\n"
                "debug: shader group \"/empty\" does not have lw_subsurface closures.\n"
                "debug: shader group \"/empty\" does not have debug closures.\n"
                "debug: shader group \"/empty\" does not have NPR closures.\n"
                "debug: shader group \"/empty\" does not have lw_matte closures.\n"
                "debug: shader group \"/empty\" does not use the dPdtime global.\n"));
    }

    TEST_CASE_F(Create_SetsTheFlagOfEveryClosureKindAndOfTheMotionGlobal, Fixture)
    {
        // A shader body and the exact set of flags that building it must give.
        struct Row
        {
            const char*     m_body;
            std::uint32_t   m_flags;
        };

        // A closure behind a test of a global is one the shader can produce.
        const Row Rows[] =
        {
            { "Ci = transparent();", ShaderGroup::TransparentClosures },
            { "if (P[0] > N[2]) Ci = background();", ShaderGroup::BSDFClosures },
            { "Ci = diffuse(N); if (dPdtime[0] > 0) Ci += lw_glossy(N, dPdu, 0.5, 0, 1.5);",
              ShaderGroup::BSDFClosures | ShaderGroup::UsesdPdtimeGlobal },
            { "Ci = emission();", ShaderGroup::EmissionClosures },
            { "Ci = lw_subsurface(\"gaussian\", N, 0.5, 1, 1.3) + lw_randomwalk_glass(N, 0.5, 1, 1.3, 0.1);",
              ShaderGroup::SubsurfaceClosures },
            { "Ci = debug(\"tag\");", ShaderGroup::DebugClosures },
            { "Ci = lw_npr_shading() + lw_npr_contour(color(1, 0, 0), 1, 1, 1, 0, 0, 0, 0, 0);", ShaderGroup::NPRClosures },
            { "Ci = holdout();", ShaderGroup::MatteClosures },
            { "Ci = lw_matte(color(1, 0, 0), 0.5) + emission();", ShaderGroup::MatteClosures | ShaderGroup::EmissionClosures }
        };

        for (const Row& row : Rows)
        {
            auto_release_ptr<ShaderGroup> group = make_group("group", row.m_body);
            EXPECT_TRUE(build(*group));
            // The flags are compared for equality, so a bit too many fails as surely as a missing
            // one. For example, lw_matte plus emission must give the matte and emission bits and
            // no BSDF bit.
            EXPECT_EQ(row.m_flags, group->get_flags());
        }
    }

    TEST_CASE_F(Create_OnValidGroup_ChangesNothingAndReleaseKeepsTheFlags, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = make_group("emitter", "Ci = emission();");
        EXPECT_TRUE(build(*group));
        // Remembered to tell a kept OSL group from a rebuilt one after the second build.
        OSL::ShaderGroup* osl_group = &group->osl_shader_group();

        {
            const CapturedGlobalLog log;
            EXPECT_TRUE(build(*group));
            // Building a group that is already valid returns true at once without logging
            // anything, not even the usual setup message.
            EXPECT_EQ("", log.text());
        }

        EXPECT_EQ(osl_group, &group->osl_shader_group());
        EXPECT_EQ(ShaderGroup::EmissionClosures, group->get_flags());

        group->release_optimized_osl_shader_group();
        EXPECT_FALSE(group->is_valid());
        // Releasing drops the OSL group but not what was learnt from it, so flags stay readable
        // while the group is invalid. Only clear, further down, resets them.
        EXPECT_EQ(ShaderGroup::EmissionClosures, group->get_flags());

        // The layer keeps its bytecode: a second build needs no compiler.
        EXPECT_TRUE(group->create_optimized_osl_shader_group(*m_shading_system));
        // The group is valid again at this point, so clearing is shown to drop the built OSL group
        // along with the shaders and flags.
        group->clear();
        EXPECT_FALSE(group->is_valid());
        EXPECT_EQ(0, group->get_flags());
    }

    TEST_CASE_F(Create_GivenLayersWhoseLocalsTogetherPassHalfAWorkerStack_FailsNamingTheLargestLayer, Fixture)
    {
        // Array sizes of the two layers in floats, and the expected error, or null when the build
        // must succeed.
        struct Row
        {
            int             m_upstream_floats;
            int             m_downstream_floats;
            const char*     m_error;
        };

        // Each layer fits on its own; a run holds both layers' locals at once.
        const Row Rows[] =
        {
            { 300000, 700000, nullptr },
            { 400000, 800000,
              "error: failed to setup shader group \"/group\": its layers need 4688 KB of local storage "
              "(layer \"downstream\" 3126 KB), more than the 4096 KB that a rendering thread's stack holds for them.\n" },
            { 900000, 200000,
              "error: failed to setup shader group \"/group\": its layers need 4297 KB of local storage "
              "(layer \"upstream\" 3516 KB), more than the 4096 KB that a rendering thread's stack holds for them.\n" }
        };

        // A float takes 4 bytes. The first row needs 1,000,000 * 4 / 1024, about 3906 KB, and fits
        // in 4096. The second needs 1,200,000 * 4 / 1024 = 4687.5, reported as 4688, and the third
        // about 4296.9, reported as 4297. Its largest layer is the upstream one, so the layer
        // named follows size and not position.
        for (const Row& row : Rows)
        {
            // The array is written and read at indices that come from u and v, which are known
            // only at run time, so it cannot be folded into constants. The downstream source does
            // the same and also reads its connected input.
            const std::string upstream =
                "shader lw_upstream(output float out = 0) { float a[" + std::to_string(row.m_upstream_floats) +
                "]; a[int(u * 100)] = v; out = a[int(v * 100)]; }";
            const std::string downstream =
                "surface lw_downstream(float in = 0) { float a[" + std::to_string(row.m_downstream_floats) +
                "]; a[int(v * 100)] = u; Ci = (in + a[int(u * 100)]) * diffuse(N); }";

            auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("group");
            group->add_source_shader("shader", "lw_upstream", "upstream", upstream.c_str(), ParamArray());
            group->add_source_shader("surface", "lw_downstream", "downstream", downstream.c_str(), ParamArray());
            group->add_connection("upstream", "out", "downstream", "in");

            const CapturedGlobalLog log;
            EXPECT_EQ(row.m_error == nullptr, build(*group));
            EXPECT_EQ(row.m_error == nullptr, group->is_valid());
            if (row.m_error != nullptr)
                EXPECT_TRUE(log.contains(row.m_error));
        }
    }

    TEST_CASE_F(Create_WhenAbortedBeforeALayer_SucceedsLeavingTheGroupInvalid, Fixture)
    {
        auto_release_ptr<ShaderGroup> group = make_group("marble", "Ci = diffuse(N);");

        AbortSwitch abort_switch;
        // The switch is set before the build begins, so no layer gets set up.
        abort_switch.abort();

        const CapturedGlobalLog log;
        // For a single group an abort is not a failure: the call returns true and logs no error,
        // and is_valid alone shows that nothing was built. Building through a scene treats it
        // differently and returns false.
        EXPECT_TRUE(build(*group, &abort_switch));
        EXPECT_FALSE(group->is_valid());
        EXPECT_FALSE(log.contains("error"));
    }

    TEST_CASE(SurfaceAreas_AreStoredPerInstancePairAndReadWithoutInserting)
    {
        const auto_release_ptr<ShaderGroup> group = ShaderGroupFactory::create("emitter");
        // No objects exist at these addresses. The pointers are distinct, non-null keys, and code
        // that dereferenced them would break this case.
        const AssemblyInstance* ai = reinterpret_cast<const AssemblyInstance*>(std::uintptr_t(16));
        const ObjectInstance* oi1 = reinterpret_cast<const ObjectInstance*>(std::uintptr_t(32));
        const ObjectInstance* oi2 = reinterpret_cast<const ObjectInstance*>(std::uintptr_t(48));

        // A pair that was never stored reads as zero.
        EXPECT_EQ(0.0f, group->get_surface_area(ai, oi1));

        group->set_surface_area(ai, oi1, 2.5f);
        group->set_surface_area(ai, oi2, 4.0f);
        // Storing the same pair again replaces the area: 2.5 becomes 3.0 and is not added to it,
        // while the entry for the other object instance keeps 4.0.
        group->set_surface_area(ai, oi1, 3.0f);

        EXPECT_EQ(3.0f, group->get_surface_area(ai, oi1));
        EXPECT_EQ(4.0f, group->get_surface_area(ai, oi2));
        EXPECT_EQ(0.0f, group->get_surface_area(nullptr, oi2));
    }

    TEST_CASE_F(BaseGroup_BuildsNestedAssembliesFirstAndStopsAtTheFirstGroupThatFails, Fixture)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();

        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->shader_groups().insert(make_group("inner", "Ci = diffuse(N);"));
        // Taken before the insertion below hands the assembly over to the scene, after which the
        // smart pointer can no longer be used to reach it.
        Assembly* assembly_ptr = assembly.get();
        scene->assemblies().insert(assembly);

        auto_release_ptr<ShaderGroup> failing = ShaderGroupFactory::create("failing");
        failing->add_shader("shader", "lw_no_such_shader", "marble_layer", ParamArray());
        scene->shader_groups().insert(failing);
        scene->shader_groups().insert(make_group("last", "Ci = diffuse(N);"));

        const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
        const CapturedGlobalLog log;
        EXPECT_FALSE(scene->create_optimized_osl_shader_groups(*m_shading_system, compiler.get()));

        // The scene's own group fails, yet the nested one is valid, which can only be so if
        // assemblies are built before the scene's groups. It also stays built: a later failure
        // does not undo earlier groups.
        EXPECT_TRUE(assembly_ptr->shader_groups().get_by_name("inner")->is_valid());
        EXPECT_FALSE(scene->shader_groups().get_by_name("failing")->is_valid());
        // Nothing is wrong with this group; it is invalid because building stopped at the one
        // before it.
        EXPECT_FALSE(scene->shader_groups().get_by_name("last")->is_valid());

        // The group's failure is reported once, naming it.
        const std::string text = log.text();
        const std::string error = "error: error adding shader \"lw_no_such_shader\" for layer \"marble_layer\".\n";
        // Needed ahead of the comparison below: if the error were absent, find and rfind would
        // both return npos and be equal.
        EXPECT_TRUE(text.find(error) != std::string::npos);
        // The first and last occurrence are the same, so the message appears exactly once.
        EXPECT_EQ(text.find(error), text.rfind(error));

        // Releasing on the scene reaches into nested assemblies too, just as building does.
        scene->release_optimized_osl_shader_groups();
        EXPECT_FALSE(assembly_ptr->shader_groups().get_by_name("inner")->is_valid());
    }

    TEST_CASE_F(BaseGroup_WhenAborted_Fails, Fixture)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        scene->shader_groups().insert(make_group("group", "Ci = diffuse(N);"));

        AbortSwitch abort_switch;
        abort_switch.abort();

        const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
        EXPECT_FALSE(scene->create_optimized_osl_shader_groups(*m_shading_system, compiler.get(), &abort_switch));
        EXPECT_FALSE(scene->shader_groups().get_by_name("group")->is_valid());
    }

    // Set once the group is set up, as a signal arriving then.
    class AbortOnceSetUp
      : public IAbortSwitch
    {
      public:
        // Keeps a reference to the group, which must therefore outlive the switch.
        explicit AbortOnceSetUp(const ShaderGroup& group)
          : m_group(group)
        {
        }

        // Computed anew on each call, so the answer turns from false to true the moment the
        // watched group becomes valid, without anyone calling an abort method.
        bool is_aborted() const override
        {
            return m_group.is_valid();
        }

      private:
        const ShaderGroup& m_group;
    };

    TEST_CASE_F(BaseGroup_WhenAbortedBetweenGroups_SetsUpNoFurtherGroup, Fixture)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        for (const char* name : { "first", "second", "third" })
            scene->shader_groups().insert(make_group(name, "Ci = diffuse(N);"));

        // The groups must be in the scene before this line, since the switch watches the stored
        // one. While "first" is being built it is still invalid and the switch reads false; once
        // it is done the switch reads true, and "second" is not started.
        AbortOnceSetUp abort_switch(*scene->shader_groups().get_by_name("first"));

        const auto_release_ptr<ShaderCompiler> compiler = shading_test::make_shader_compiler();
        EXPECT_FALSE(scene->create_optimized_osl_shader_groups(*m_shading_system, compiler.get(), &abort_switch));
        // The group finished before the abort keeps its result although the call as a whole
        // returns false, so a caller that gives up must still release what was built.
        EXPECT_TRUE(scene->shader_groups().get_by_name("first")->is_valid());
        EXPECT_FALSE(scene->shader_groups().get_by_name("second")->is_valid());
        EXPECT_FALSE(scene->shader_groups().get_by_name("third")->is_valid());
    }
}
