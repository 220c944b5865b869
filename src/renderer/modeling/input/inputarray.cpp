#include "renderer/modeling/input/inputarray.h"

#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/color.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Storage for an evaluated block, on a 16-byte boundary.
    struct AlignedBlock
      : public NonCopyable
    {
        const std::size_t   m_size;
        void*               m_data;

        explicit AlignedBlock(const std::size_t size)
          : m_size(size)
          , m_data(::operator new(size > 0 ? size : 16, std::align_val_t(16)))
        {
        }

        ~AlignedBlock()
        {
            ::operator delete(m_data, std::align_val_t(16));
        }
    };

    struct Input
    {
        std::string         m_name;
        InputFormat         m_format;
        InputRequirement    m_type;
        std::string         m_default_value;
        Source*             m_source;
        Entity*             m_entity;
    };

    std::uintptr_t align_up(const std::uintptr_t cursor, const std::uintptr_t alignment)
    {
        return (cursor + alignment - 1) & ~(alignment - 1);
    }

    // The slot of an input of that format at or after the cursor, which moves past it;
    // false for an input without a slot.
    bool place_slot(const InputFormat format, std::uintptr_t& cursor, std::uintptr_t& slot)
    {
        switch (format)
        {
          case InputFormatScalar:
            slot = align_up(cursor, 4);
            cursor = slot + sizeof(float);
            return true;

          case InputFormatReflectance:
          case InputFormatEmission:
            slot = align_up(cursor, 16);
            cursor = slot + sizeof(DynamicSpectrum31f);
            return true;

          case InputFormatReflectanceAlpha:
          case InputFormatEmissionAlpha:
            slot = align_up(cursor, 16);
            cursor = slot + sizeof(DynamicSpectrum31f) + sizeof(float);
            return true;

          default:
            return false;
        }
    }

    // Point evaluation: every bound source, at the point.
    struct PointEvaluator
    {
        TextureCache&       m_texture_cache;
        const SourceInputs& m_source_inputs;

        bool accepts(const Source& source) const
        {
            return true;
        }

        template <typename... Outputs>
        void operator()(const Source& source, Outputs&... outputs) const
        {
            source.evaluate(m_texture_cache, m_source_inputs, outputs...);
        }
    };

    // Uniform evaluation: only the sources that are the same everywhere.
    struct UniformEvaluator
    {
        bool accepts(const Source& source) const
        {
            return source.is_uniform();
        }

        template <typename... Outputs>
        void operator()(const Source& source, Outputs&... outputs) const
        {
            source.evaluate_uniform(outputs...);
        }
    };

    // Fills the block input by input; an input without an accepted source gets zeros.
    template <typename Evaluator>
    void evaluate_inputs(const std::vector<Input>& inputs, void* values, const Evaluator& evaluator)
    {
        std::uintptr_t cursor = reinterpret_cast<std::uintptr_t>(values);

        for (const Input& input : inputs)
        {
            std::uintptr_t slot;
            if (!place_slot(input.m_format, cursor, slot))
                continue;

            const Source* source =
                input.m_source != nullptr && evaluator.accepts(*input.m_source) ? input.m_source : nullptr;

            if (input.m_format == InputFormatScalar)
            {
                float& scalar = *reinterpret_cast<float*>(slot);
                if (source != nullptr)
                    evaluator(*source, scalar);
                else scalar = 0.0f;
                continue;
            }

            DynamicSpectrum31f& spectrum = *reinterpret_cast<DynamicSpectrum31f*>(slot);
            spectrum[DynamicSpectrum31f::size()] = 0.0f;

            if (input.m_format == InputFormatReflectance || input.m_format == InputFormatEmission)
            {
                if (source != nullptr)
                    evaluator(*source, spectrum);
                else spectrum.fill(0.0f);
                continue;
            }

            Color<float, 1>& alpha = *reinterpret_cast<Color<float, 1>*>(slot + sizeof(DynamicSpectrum31f));
            alpha[0] = 0.0f;

            if (source != nullptr)
                evaluator(*source, spectrum, alpha);
            else spectrum.fill(0.0f);
        }
    }
}

struct InputArray::Impl
{
    std::vector<Input> m_inputs;

    // The block of uniform values, when kept, and its data and spectrum mode.
    std::unique_ptr<AlignedBlock>   m_uniform_values;
    UniformBlock                    m_uniform_block;

    void drop_uniform_values()
    {
        m_uniform_values.reset();
        m_uniform_block.m_data = nullptr;
    }

    // The index of the first input of that name, or the input count.
    std::size_t find(const char* name) const
    {
        std::size_t i = 0;
        while (i < m_inputs.size() && m_inputs[i].m_name != name)
            ++i;
        return i;
    }
};


//
// InputArray::Position class implementation.
//

InputArray::Position::Position(const InputArray* array, const std::size_t index)
  : m_array(array)
  , m_index(index)
{
}

bool InputArray::Position::operator==(const Position& rhs) const
{
    return m_array == rhs.m_array && m_index == rhs.m_index;
}

bool InputArray::Position::operator!=(const Position& rhs) const
{
    return !(*this == rhs);
}

const char* InputArray::Position::name() const
{
    return m_array->impl->m_inputs[m_index].m_name.c_str();
}

InputFormat InputArray::Position::format() const
{
    return m_array->impl->m_inputs[m_index].m_format;
}

InputRequirement InputArray::Position::type() const
{
    return m_array->impl->m_inputs[m_index].m_type;
}

const char* InputArray::Position::default_value() const
{
    return m_array->impl->m_inputs[m_index].m_default_value.c_str();
}

Source* InputArray::Position::source() const
{
    return m_array->impl->m_inputs[m_index].m_source;
}


//
// InputArray::const_iterator class implementation.
//

InputArray::const_iterator::const_iterator(const InputArray* array, const std::size_t index)
  : Position(array, index)
{
}

InputArray::const_iterator::const_iterator(const iterator& rhs)
  : Position(rhs)
{
}

InputArray::const_iterator& InputArray::const_iterator::operator++()
{
    ++m_index;
    return *this;
}

InputArray::const_iterator& InputArray::const_iterator::operator--()
{
    --m_index;
    return *this;
}

const InputArray::const_iterator& InputArray::const_iterator::operator*() const
{
    return *this;
}


//
// InputArray::iterator class implementation.
//

InputArray::iterator::iterator(InputArray* array, const std::size_t index)
  : Position(array, index)
{
}

InputArray::iterator& InputArray::iterator::operator++()
{
    ++m_index;
    return *this;
}

InputArray::iterator& InputArray::iterator::operator--()
{
    --m_index;
    return *this;
}

const InputArray::iterator& InputArray::iterator::operator*() const
{
    return *this;
}

void InputArray::iterator::bind(Source* source) const
{
    Input& input = m_array->impl->m_inputs[m_index];
    m_array->impl->drop_uniform_values();

    if (input.m_source != source)
    {
        delete input.m_source;
        input.m_source = source;
    }
}

void InputArray::iterator::bind(Entity* entity) const
{
    m_array->impl->m_inputs[m_index].m_entity = entity;
}


//
// InputArray class implementation.
//

InputArray::InputArray()
  : impl(new Impl())
  , m_uniform_block(&impl->m_uniform_block)
{
}

InputArray::~InputArray()
{
    for (const Input& input : impl->m_inputs)
        delete input.m_source;

    delete impl;
}

void InputArray::declare(
    const char*         name,
    const InputFormat   format,
    const char*         default_value)
{
    Input input;
    input.m_name = name;
    input.m_format = format;
    input.m_type = default_value != nullptr ? InputOptional : InputRequired;
    input.m_default_value = default_value != nullptr ? default_value : "";
    input.m_source = nullptr;
    input.m_entity = nullptr;

    impl->m_inputs.push_back(input);
}

InputArray::iterator InputArray::begin()
{
    return iterator(this, 0);
}

InputArray::iterator InputArray::end()
{
    return iterator(this, impl->m_inputs.size());
}

InputArray::const_iterator InputArray::begin() const
{
    return const_iterator(this, 0);
}

InputArray::const_iterator InputArray::end() const
{
    return const_iterator(this, impl->m_inputs.size());
}

InputArray::iterator InputArray::find(const char* name)
{
    return iterator(this, impl->find(name));
}

InputArray::const_iterator InputArray::find(const char* name) const
{
    return const_iterator(this, impl->find(name));
}

Source* InputArray::source(const char* name) const
{
    const std::size_t i = impl->find(name);
    return i < impl->m_inputs.size() ? impl->m_inputs[i].m_source : nullptr;
}

Entity* InputArray::get_entity(const char* name) const
{
    const std::size_t i = impl->find(name);
    return i < impl->m_inputs.size() ? impl->m_inputs[i].m_entity : nullptr;
}

std::size_t InputArray::compute_data_size() const
{
    std::uintptr_t cursor = 0;

    for (const Input& input : impl->m_inputs)
    {
        std::uintptr_t slot;
        place_slot(input.m_format, cursor, slot);
    }

    return align_up(cursor, 16);
}

void InputArray::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    void*                   values) const
{
    evaluate_inputs(impl->m_inputs, values, PointEvaluator{ texture_cache, source_inputs });
}

void InputArray::evaluate_uniforms(void* values) const
{
    evaluate_inputs(impl->m_inputs, values, UniformEvaluator());
}

void InputArray::cache_uniform_values()
{
    impl->drop_uniform_values();

    std::uintptr_t cursor = 0;
    for (const Input& input : impl->m_inputs)
    {
        std::uintptr_t slot;
        if (place_slot(input.m_format, cursor, slot) && (input.m_source == nullptr || !input.m_source->is_uniform()))
            return;
    }

    std::unique_ptr<AlignedBlock> block(new AlignedBlock(compute_data_size()));
    evaluate_uniforms(block->m_data);

    impl->m_uniform_block.m_data = block->m_data;
    impl->m_uniform_block.m_mode = DynamicSpectrum31f::s_mode;
    impl->m_uniform_values = std::move(block);
}

void InputArray::clear_uniform_values()
{
    impl->drop_uniform_values();
}

bool InputArray::copy_uniform_values(void* values) const
{
    const void* data = get_uniform_values();
    if (data == nullptr)
        return false;

    std::memcpy(values, data, impl->m_uniform_values->m_size);
    return true;
}

const void* InputArray::get_uniform_values() const
{
    return get_uniform_values(DynamicSpectrum31f::s_mode);
}

}   // namespace renderer
