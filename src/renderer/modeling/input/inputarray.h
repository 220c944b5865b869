#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace renderer { class Entity; }
namespace renderer { class Source; }
namespace renderer { class SourceInputs; }
namespace renderer { class TextureCache; }

namespace renderer
{

// The type of an input's value, which fixes its slot in the evaluated block.
enum InputFormat
{
    InputFormatScalar = 0,              // one float, 4-byte aligned
    InputFormatReflectance = 1,         // a spectrum of 32 floats, 16-byte aligned
    InputFormatEmission = 2,            // as a reflectance
    InputFormatReflectanceAlpha = 3,    // a spectrum then a float alpha, 132 bytes, 16-byte aligned
    InputFormatEmissionAlpha = 4,       // as a reflectance with alpha
    InputFormatEntityReference = 5      // the name of another entity; no slot
};

// Whether an input must be given: an input declared with a default value is optional.
enum InputRequirement
{
    InputRequired = 0,
    InputOptional = 1
};


//
// The named, typed inputs that a connectable entity declares when it is constructed,
// in declaration order. Before rendering the input binder binds each one to a source,
// which the array then owns, or to an entity, which it does not own. While rendering,
// evaluate fills a block with the value of every input at a point, and
// evaluate_uniforms with the values of the uniform sources only; unbound inputs, and
// in evaluate_uniforms inputs bound to sources that vary, get zeros.
//
// Layout of the block, which must start on a 16-byte boundary and hold at least
// compute_data_size() bytes: one slot per input in declaration order, each placed at
// the next multiple of its alignment (see InputFormat). Names need not be unique: a
// lookup takes the first input of a name, and every input keeps its own slot.
//
// declare and bind run on one thread while the scene is set up; evaluate,
// evaluate_uniforms and copy_uniform_values take no lock, allocate nothing and write
// only into the block.
//

class InputArray
  : public foundation::NonCopyable
{
  public:
    // What both iterators read of the input at their position.
    class Position
    {
      public:
        bool operator==(const Position& rhs) const;
        bool operator!=(const Position& rhs) const;

        const char* name() const;
        InputFormat format() const;
        InputRequirement type() const;

        // Empty for a required input, and for an optional one declared with "".
        const char* default_value() const;

        // Null while unbound.
        Source* source() const;

      protected:
        const InputArray*   m_array;
        std::size_t         m_index;

        Position(const InputArray* array, const std::size_t index);
        ~Position() = default;
    };

    class iterator;

    // Dereferencing yields the iterator itself, through which the input is read.
    class const_iterator
      : public Position
    {
      public:
        const_iterator(const InputArray* array, const std::size_t index);
        const_iterator(const iterator& rhs);

        const_iterator& operator++();
        const_iterator& operator--();

        const const_iterator& operator*() const;
    };

    // Dereferencing yields the iterator itself, through which the input is read and bound.
    class iterator
      : public Position
    {
      public:
        iterator(InputArray* array, const std::size_t index);

        iterator& operator++();
        iterator& operator--();

        const iterator& operator*() const;

        // Destroys the source bound so far; the array owns the new one.
        void bind(Source* source) const;

        // Not owned.
        void bind(Entity* entity) const;
    };

    InputArray();
    ~InputArray();

    // The input is optional, with that default value, when a default value is given,
    // else required. An existing input of the same name is not looked for.
    void declare(
        const char*             name,
        const InputFormat       format,
        const char*             default_value = nullptr);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // The first input of that name, or end().
    iterator find(const char* name);
    const_iterator find(const char* name) const;

    // The source or entity bound to the first input of that name; null when the input
    // is unbound or not declared.
    Source* source(const char* name) const;
    Entity* get_entity(const char* name) const;

    std::size_t compute_data_size() const;

    void evaluate(
        TextureCache&           texture_cache,
        const SourceInputs&     source_inputs,
        void*                   values) const;

    void evaluate_uniforms(void* values) const;

    // When every input with a slot is bound to a uniform source, evaluates the block
    // once in the calling thread's spectrum mode and keeps it; otherwise keeps nothing.
    // Called while a frame is prepared; binding an input drops the kept block.
    void cache_uniform_values();
    void clear_uniform_values();

    // Copies the kept block into values and returns true, on a thread of the spectrum
    // mode it was made in; otherwise returns false and leaves values alone.
    bool copy_uniform_values(void* values) const;

    // The kept block itself, valid until it is dropped, on a thread of the spectrum
    // mode it was made in; otherwise null.
    const void* get_uniform_values() const;

    // The same for a thread of that spectrum mode, read inline by the models' per-point
    // accessors.
    const void* get_uniform_values(const int spectrum_mode) const;

  private:
    // The kept block's data (null when none) and the spectrum mode it was made in.
    struct UniformBlock
    {
        const void*     m_data = nullptr;
        int             m_mode = 0;
    };

    struct Impl;
    Impl* impl;

    // Into impl, which keeps it with the block.
    const UniformBlock* m_uniform_block;
};


//
// InputArray class implementation.
//

inline const void* InputArray::get_uniform_values(const int spectrum_mode) const
{
    return m_uniform_block->m_mode == spectrum_mode ? m_uniform_block->m_data : nullptr;
}

}   // namespace renderer
