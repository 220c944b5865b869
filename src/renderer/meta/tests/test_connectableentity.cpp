/*
 * Exercises the checks that an entity makes on its input sources: whether a light emits anything,
 * whether an input is uniform, and whether a source is zero throughout. A small emitter with two
 * inputs is placed under a scene entity, so that messages can name it by its full path. The tests
 * bind scalar, color, varying or no sources to the inputs, run a check, and compare its result or
 * the captured log text. Sources have to be bound before the check runs, as it looks at what is
 * bound at that moment.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/input/colorsource.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;
using namespace renderer::source_test;

TEST_SUITE(Renderer_Modeling_Entity_ConnectableEntity)
{
    // A light-like entity with a radiance and a multiplier, under the entity "scene".
    class EmitterEntity
      : public ConnectableEntity
    {
      public:
        EmitterEntity()
          : ConnectableEntity(0, ParamArray())
        {
            // This name and the parent's together give the "/scene/light" in the expected
            // messages. The radiance is declared without a default, the multiplier with "1.0".
            set_name("light");
            get_inputs().declare("radiance", InputFormatEmission);
            get_inputs().declare("radiance_multiplier", InputFormatScalar, "1.0");
        }

        void release() override
        {
            // The entity frees itself, so it must be created with new and must not be used after
            // this call.
            delete this;
        }
    };

    struct Fixture
    {
        // The scene is declared before the emitter, so it is created first and destroyed last. The
        // emitter refers to it through a plain parent pointer, which must stay valid for as long
        // as the emitter exists.
        auto_release_ptr<Entity>        m_scene;
        auto_release_ptr<EmitterEntity> m_emitter;

        Fixture()
          : m_scene(new DummyEntity("scene"))
          , m_emitter(new EmitterEntity())
        {
            m_emitter->set_parent(m_scene.get());
        }

        void bind(const char* input_name, Source* source)
        {
            m_emitter->get_inputs().find(input_name).bind(source);
        }

        // Runs the check on both inputs and returns what it logged; an empty text means that no
        // warning was given.
        std::string check_emission()
        {
            return global_log_test::logged(
                [this]() { m_emitter->check_non_zero_emission("radiance", "radiance_multiplier"); });
        }
    };

    const char* ZeroEmissionWarning =
        "warning: \"/scene/light\" does not emit any light and will slow down rendering "
        "without contributing to the lighting.\n";

    TEST_CASE_F(CheckNonZeroEmission_GivenUniformZeroRadianceOrMultiplier_WarnsOnce, Fixture)
    {
        struct Row
        {
            float           radiance;
            float           multiplier;
            const char*     expected_log;
        };

        // A zero in either input is enough for a warning, since the two are multiplied, and zeros
        // in both still give a single one. NaN does not equal zero, so it does not count as dark.
        const Row rows[] =
        {
            { 0.0f, 1.0f, ZeroEmissionWarning },
            { 1.0f, 0.0f, ZeroEmissionWarning },
            { 0.0f, 0.0f, ZeroEmissionWarning },
            { 1.0f, 1.0f, "" },
            { std::numeric_limits<float>::quiet_NaN(), 1.0f, "" },
        };

        for (const Row& row : rows)
        {
            // Both inputs are bound anew for every row, so no value is carried over from the row
            // before.
            bind("radiance", new ScalarSource(row.radiance));
            bind("radiance_multiplier", new ScalarSource(row.multiplier));

            EXPECT_EQ(row.expected_log, check_emission());
        }
    }

    TEST_CASE_F(CheckNonZeroEmission_GivenVaryingRadiance_NeverWarns, Fixture)
    {
        bind("radiance", new VaryingSource());
        bind("radiance_multiplier", new ScalarSource(1.0f));

        EXPECT_EQ("", check_emission());
        // The multiplier can be left out. Both forms stay silent, because a source that varies
        // can't be known to be zero everywhere.
        EXPECT_EQ("", global_log_test::logged([this]() { m_emitter->check_non_zero_emission("radiance"); }));
        EXPECT_FALSE(m_emitter->is_uniform_zero_spectrum("radiance"));
    }

    TEST_CASE_F(CheckUniform_GivenBoundSources_ReportsVaryingOnes, Fixture)
    {
        bind("radiance", new VaryingSource());
        bind("radiance_multiplier", new ScalarSource(2.0f));

        // The flag starts as the opposite of the expected result, so the test fails if the lambda
        // never assigns it. The flag for the multiplier below does the same with false.
        bool radiance_is_uniform = true;
        EXPECT_EQ(
            "error: the \"radiance\" input of \"/scene/light\" must be bound to a scalar or a color.\n",
            global_log_test::logged([&]() { radiance_is_uniform = m_emitter->check_uniform("radiance"); }));
        EXPECT_FALSE(radiance_is_uniform);

        bool multiplier_is_uniform = false;
        EXPECT_EQ(
            "",
            global_log_test::logged([&]() { multiplier_is_uniform = m_emitter->check_uniform("radiance_multiplier"); }));
        EXPECT_TRUE(multiplier_is_uniform);
    }

    TEST_CASE_F(IsUniformZeroSpectrum_InSpectralMode_NeedsEveryBandZero, Fixture)
    {
        // Spectral mode has to be in force before the colors and their sources are made, and this
        // object keeps it so until the test ends.
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        std::vector<float> values(31, 0.0f);
        ParamArray params;
        params.insert("color_space", "spectral");
        params.insert("wavelength_range", "400 700");

        auto_release_ptr<ColorEntity> black =
            ColorEntityFactory::create("black", params, FloatArray(values.size(), values.data()));
        // Changed after "black" was created, which must keep its zeros. The second color is zero
        // in bands 0 to 29 and 0.5 in band 30, the last one, so a test that stopped early or
        // looked at a few bands would wrongly call it black.
        values[30] = 0.5f;
        auto_release_ptr<ColorEntity> red_edge =
            ColorEntityFactory::create("red_edge", params, FloatArray(values.size(), values.data()));

        bind("radiance", new ColorSource(*black));
        EXPECT_TRUE(m_emitter->is_uniform_zero_spectrum("radiance"));

        bind("radiance", new ColorSource(*red_edge));
        EXPECT_FALSE(m_emitter->is_uniform_zero_spectrum("radiance"));
        EXPECT_FALSE(m_emitter->is_uniform_zero("radiance", "radiance_multiplier"));
    }

    TEST_CASE_F(ZeroTests_GivenMissingSources_AreFalse, Fixture)
    {
        // A missing source is not a zero source. The cast chooses the overload that takes a
        // source, as a bare nullptr could also stand for an input name.
        EXPECT_FALSE(ConnectableEntity::is_uniform_zero_scalar(static_cast<const Source*>(nullptr)));
        EXPECT_FALSE(ConnectableEntity::is_uniform_zero_spectrum(static_cast<const Source*>(nullptr)));
        EXPECT_FALSE(m_emitter->is_uniform_zero("radiance", "undeclared"));
        EXPECT_EQ("", check_emission());
    }
}
