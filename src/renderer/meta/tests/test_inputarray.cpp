/*
 * Tests an array of declared inputs: finding them by name, binding sources and entities to them,
 * and evaluating them into one block of memory. Declaration order and formats fix where each value
 * lies in that block, and the spectrum mode of the thread decides how much of a spectrum slot is
 * written. The evaluation cases fill a block with a marker byte first, so they can tell written
 * bytes from skipped ones. Other cases follow the block of uniform values that the array can keep,
 * and the lifetime of the sources it owns.
 */
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;
using namespace renderer::source_test;

TEST_SUITE(Renderer_Modeling_Input_InputArray)
{
    // Starts each case with one declared input, "x", that has no source yet.
    struct Fixture
    {
        InputArray inputs;

        Fixture()
        {
            inputs.declare("x", InputFormatScalar);
        }
    };

    TEST_CASE_F(Find_GivenNameOfExistingInput_ReturnsInputIterator, Fixture)
    {
        const InputArray::const_iterator i = inputs.find("x");

        EXPECT_EQ("x", std::string(i.name()));
    }

    TEST_CASE_F(Find_GivenNameOfNonExistingInput_ReturnsEndIterator, Fixture)
    {
        const InputArray::const_iterator i = inputs.find("y");

        EXPECT_TRUE(i == inputs.end());
    }

    TEST_CASE_F(Source_GivenNameOfNonExistingInput_ReturnsZero, Fixture)
    {
        // The cast makes the lookup run on a const array.
        const Source* source = static_cast<const InputArray&>(inputs).source("y");

        EXPECT_EQ(nullptr, source);
    }

    TEST_CASE_F(Source_GivenNameOfUnboundExistingInput_ReturnsZero, Fixture)
    {
        const Source* source = static_cast<const InputArray&>(inputs).source("x");

        EXPECT_EQ(nullptr, source);
    }

    TEST_CASE_F(Source_GivenNameOfBoundExistingInput_ReturnsBoundSource, Fixture)
    {
        // Not deleted here: the array owns a source from the moment it is bound.
        Source* scalar_source = new ScalarSource(1.0f);
        inputs.find("x").bind(scalar_source);

        const Source* source = static_cast<const InputArray&>(inputs).source("x");

        EXPECT_EQ(scalar_source, source);
    }
}

TEST_SUITE(Renderer_Modeling_Input_InputArrayEvaluation)
{
    // Counts its destructions; otherwise a scalar source.
    class CountedSource
      : public ScalarSource
    {
      public:
        // The counter is held by reference, so it must outlive the source.
        CountedSource(const float value, std::size_t& destruction_count)
          : ScalarSource(value)
          , m_destruction_count(destruction_count)
        {
        }

        ~CountedSource() override
        {
            ++m_destruction_count;
        }

      private:
        std::size_t& m_destruction_count;
    };

    // A 16-byte aligned block whose bytes all hold a marker.
    struct Block
    {
        // Aligned because spectrum slots start at multiples of 16 bytes. The largest layout
        // evaluated here ends well inside the 1024 bytes.
        alignas(16) unsigned char m_bytes[1024];

        Block()
        {
            std::memset(m_bytes, 0xAB, sizeof(m_bytes));
        }

        float read(const std::size_t offset) const
        {
            float value;
            // Copying the bytes reads a float from raw storage without breaking the aliasing
            // rules.
            std::memcpy(&value, m_bytes + offset, sizeof(value));
            return value;
        }

        bool untouched(const std::size_t offset) const
        {
            // Looks at one byte, which is enough here: a float such as 0, 1, 2 or 3 stored at this
            // offset would not leave 0xAB in its first byte.
            return m_bytes[offset] == 0xAB;
        }
    };

    TEST_CASE(ComputeDataSize_GivenDeclarations_FollowsSlotLayout)
    {
        struct Row
        {
            std::vector<InputFormat>    formats;
            std::size_t                 expected_size;
        };

        // The sizes follow from these rules: a scalar takes 4 bytes, a spectrum starts at a
        // multiple of 16 and takes 128, its alpha adds 4, an entity reference takes none, and the
        // total is rounded up to 16. For scalar, reflectance with alpha, scalar: 4, padded to 16,
        // + 128 + 4 + 4 = 152, rounded to 160.
        const Row rows[] =
        {
            { {}, 0 },
            { { InputFormatEntityReference, InputFormatEntityReference }, 0 },
            { { InputFormatReflectance, InputFormatScalar }, 144 },
            { { InputFormatScalar, InputFormatScalar, InputFormatEmission }, 144 },
            { { InputFormatScalar, InputFormatReflectanceAlpha, InputFormatScalar }, 160 },
            { { InputFormatEntityReference, InputFormatScalar }, 16 },
            { { InputFormatEmissionAlpha, InputFormatEmissionAlpha }, 288 },
        };

        for (const Row& row : rows)
        {
            InputArray inputs;
            // The inputs share one name, which declare() accepts; the size depends on the formats
            // alone.
            for (const InputFormat format : row.formats)
                inputs.declare("i", format);

            EXPECT_EQ(row.expected_size, inputs.compute_data_size());
        }
    }

    TEST_CASE(Evaluate_GivenScalarSpectrumWithAlphaScalar_WritesSlotsAtTheirOffsets)
    {
        // In RGB mode four floats of a spectrum are written, though its slot keeps the full 128
        // bytes.
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);

        InputArray inputs;
        inputs.declare("a", InputFormatScalar);
        inputs.declare("b", InputFormatReflectanceAlpha);
        inputs.declare("c", InputFormatScalar);
        inputs.declare("d", InputFormatEntityReference);
        inputs.find("a").bind(new ScalarSource(1.0f));
        inputs.find("b").bind(new ScalarSource(2.0f));
        inputs.find("c").bind(new ScalarSource(3.0f));

        Block block;
        inputs.evaluate(unused_texture_cache(), SourceInputs(Vector2f(0.0f, 0.0f)), block.m_bytes);

        EXPECT_EQ(1.0f, block.read(0));
        // Bytes 4 to 15 are padding that brings the spectrum to offset 16.
        EXPECT_TRUE(block.untouched(4));
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(2.0f, block.read(16 + 4 * i));
        // The four floats fill bytes 16 to 31; the rest of the slot, up to 143, is left alone.
        EXPECT_TRUE(block.untouched(32));
        // The alpha follows the slot at 16 + 128 = 144. A scalar source gives alpha 1, not its own
        // value of 2.
        EXPECT_EQ(1.0f, block.read(144));
        EXPECT_EQ(3.0f, block.read(148));
        EXPECT_TRUE(block.untouched(152));
    }

    TEST_CASE(Evaluate_GivenUnboundInputs_ClearsOnlyTheGroupsOfTheThreadsSize)
    {
        InputArray inputs;
        // Layout: the spectrum at 0, the scalar at 128, then padding, the second spectrum at 144
        // and its alpha at 144 + 128 = 272.
        inputs.declare("spectrum", InputFormatReflectance);
        inputs.declare("scalar", InputFormatScalar);
        inputs.declare("spectrum_alpha", InputFormatEmissionAlpha);

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            Block block;
            inputs.evaluate_uniforms(block.m_bytes);

            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(0.0f, block.read(4 * i));
            EXPECT_TRUE(block.untouched(16));
            EXPECT_EQ(0.0f, block.read(128));
            EXPECT_EQ(0.0f, block.read(144));
            EXPECT_TRUE(block.untouched(160));
            EXPECT_EQ(0.0f, block.read(144 + 128));
        }

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            Block block;
            inputs.evaluate(unused_texture_cache(), SourceInputs(Vector2f(0.0f, 0.0f)), block.m_bytes);

            for (std::size_t i = 0; i < 32; ++i)
                EXPECT_EQ(0.0f, block.read(4 * i));
            // 33 floats: the 32 of the spectrum and the alpha right behind them.
            for (std::size_t i = 0; i < 33; ++i)
                EXPECT_EQ(0.0f, block.read(144 + 4 * i));
        }
    }

    TEST_CASE(EvaluateUniforms_GivenVaryingSource_ReadsZeroWhereEvaluateReadsItsValue)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);

        InputArray inputs;
        inputs.declare("varying", InputFormatEmissionAlpha);
        inputs.declare("uniform", InputFormatScalar);
        inputs.find("varying").bind(new VaryingSource());
        inputs.find("uniform").bind(new ScalarSource(0.5f));

        Block at_point;
        inputs.evaluate(unused_texture_cache(), SourceInputs(Vector2f(0.25f, 0.75f)), at_point.m_bytes);
        EXPECT_EQ(0.25f, at_point.read(0));
        // The fourth float of the RGB group is written too, as 0.
        EXPECT_EQ(0.0f, at_point.read(12));
        // This source gives its first channel from the first coordinate and its alpha from the
        // second, so the two cannot be mixed up.
        EXPECT_EQ(0.75f, at_point.read(128));
        EXPECT_EQ(0.5f, at_point.read(132));

        Block uniform;
        inputs.evaluate_uniforms(uniform.m_bytes);
        EXPECT_EQ(0.0f, uniform.read(0));
        EXPECT_EQ(0.0f, uniform.read(128));
        // The scalar directly after the alpha, at 132, keeps its value because its source is
        // uniform.
        EXPECT_EQ(0.5f, uniform.read(132));
    }

    // The kept block, read through every accessor: made by caching when no input varies,
    // dropped by binding and clearing, offered only in the spectrum mode it was made in.
    TEST_CASE(UniformValues_AreKeptFromCachingUntilBindingOrClearing)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);

        InputArray inputs;
        inputs.declare("a", InputFormatScalar);
        inputs.declare("b", InputFormatScalar);
        inputs.find("a").bind(new ScalarSource(1.0f));
        inputs.find("b").bind(new ScalarSource(2.0f));

        // The block's b, or -1 when no accessor offers a block; the accessors must agree.
        auto kept_b = [&]() -> float
        {
            const void* data = inputs.get_uniform_values();
            EXPECT_TRUE(data == inputs.get_uniform_values(DynamicSpectrumMode::RGB));
            // A block made in RGB mode must not be offered to a spectral reader, which would
            // expect 32 floats where 4 were written.
            EXPECT_TRUE(inputs.get_uniform_values(DynamicSpectrumMode::Spectral) == nullptr);

            Block copy;
            EXPECT_EQ(data != nullptr, inputs.copy_uniform_values(copy.m_bytes));
            if (data == nullptr)
                return -1.0f;

            // b is the second scalar, so it is float 1 of the block, at byte 4.
            EXPECT_EQ(static_cast<const float*>(data)[1], copy.read(4));
            return copy.read(4);
        };

        EXPECT_EQ(-1.0f, kept_b());

        inputs.cache_uniform_values();
        EXPECT_EQ(2.0f, kept_b());

        // Binding must drop the kept block, or readers would go on seeing 2.0.
        inputs.find("b").bind(new ScalarSource(3.0f));
        EXPECT_EQ(-1.0f, kept_b());

        inputs.cache_uniform_values();
        EXPECT_EQ(3.0f, kept_b());

        inputs.clear_uniform_values();
        EXPECT_EQ(-1.0f, kept_b());

        inputs.find("a").bind(new VaryingSource());
        // One varying input is enough to keep no block at all, although b is still uniform.
        inputs.cache_uniform_values();
        EXPECT_EQ(-1.0f, kept_b());
    }

    TEST_CASE(Bind_ReplacesAndOwnsSources)
    {
        // Declared outside the block because the array's destructor destroys the last source,
        // which writes to the counter.
        std::size_t destruction_count = 0;

        {
            InputArray inputs;
            inputs.declare("x", InputFormatScalar);

            inputs.find("x").bind(new CountedSource(1.0f, destruction_count));
            EXPECT_EQ(0, destruction_count);

            Source* second = new CountedSource(2.0f, destruction_count);
            inputs.find("x").bind(second);
            // The replaced source is destroyed at once, not together with the array.
            EXPECT_EQ(1, destruction_count);

            // Binding the bound source again keeps it.
            inputs.find("x").bind(second);
            EXPECT_EQ(1, destruction_count);
            EXPECT_EQ(second, inputs.source("x"));
        }

        // The array destroyed the source it still held: 1 + 1 = 2.
        EXPECT_EQ(2, destruction_count);
    }

    TEST_CASE(Declare_GivenDefaultValueOrNone_SetsRequirement)
    {
        InputArray inputs;
        inputs.declare("required", InputFormatScalar);
        // A default passed to declare(), whatever its text, makes the input optional; without one
        // it is required. The two cannot be told apart by default_value(), so type() must be
        // asked.
        inputs.declare("empty_default", InputFormatScalar, "");
        inputs.declare("with_default", InputFormatReflectance, "1.0");
        // The same name a second time adds another input instead of replacing the first.
        inputs.declare("required", InputFormatEntityReference);

        InputArray::const_iterator i = inputs.begin();
        EXPECT_EQ(InputRequired, i.type());
        EXPECT_EQ("", std::string(i.default_value()));
        ++i;
        EXPECT_EQ(InputOptional, i.type());
        EXPECT_EQ("", std::string(i.default_value()));
        ++i;
        EXPECT_EQ(InputOptional, i.type());
        EXPECT_EQ("1.0", std::string(i.default_value()));
        EXPECT_EQ(InputFormatReflectance, i.format());
        ++i;
        EXPECT_EQ(InputFormatEntityReference, i.format());
        ++i;
        EXPECT_TRUE(i == inputs.end());

        // A name lookup takes the first input of that name.
        EXPECT_EQ(InputFormatScalar, inputs.find("required").format());
    }

    TEST_CASE(Bind_GivenEntity_KeepsItBesideTheSource)
    {
        // The test keeps ownership of the entity; the array is given a plain pointer.
        auto_release_ptr<Entity> entity(new DummyEntity("bsdf"));

        InputArray inputs;
        inputs.declare("bsdf", InputFormatEntityReference);

        EXPECT_EQ(nullptr, inputs.get_entity("bsdf"));

        std::size_t count = 0;
        for (const InputArray::iterator& i : inputs)
        {
            i.bind(entity.get());
            // Neither binding displaces the other, so an input can hold an entity and a source at
            // the same time.
            i.bind(new ScalarSource(0.0f));
            ++count;
        }

        EXPECT_EQ(1, count);
        EXPECT_EQ(entity.get(), inputs.get_entity("bsdf"));
        EXPECT_TRUE(inputs.source("bsdf") != nullptr);
        EXPECT_EQ(nullptr, inputs.get_entity("other"));
        // An entity reference takes no room in the block, even with a source bound to it.
        EXPECT_EQ(0, inputs.compute_data_size());
    }
}
