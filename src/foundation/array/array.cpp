/*
 * Implements a growable array whose element type is picked at run time. Each array owns one heap
 * object behind an abstract interface, and a template supplies that object for each element type
 * around a typed vector. Constructors go through a factory switch that turns the type value into
 * the matching template instance; afterwards the public methods forward through the single owning
 * pointer. Copies duplicate the object, while moves hand over the pointer and leave the source
 * null. The forwarding methods dereference that pointer without a test, so they need an array that
 * has storage.
 */
#include "foundation/array/array.h"

#include "foundation/array/arrayallocator.h"
#include "foundation/array/arrayelements.h"
#include "foundation/core/exceptions/switchexception.h"

#include <cstring>
#include <utility>
#include <vector>

namespace foundation
{

// Elements cross this interface as untyped pointers and byte ranges, so callers must know the
// element type from type(). The class is nested publicly in Array, which lets the file-local
// factory below name it.
class Array::Concept
{
  public:
    virtual ~Concept() = default;

    // Returns a new object that the caller owns and must delete.
    virtual Concept* copy() const = 0;

    virtual ArrayType type() const = 0;
    virtual std::size_t item_size() const = 0;

    virtual bool empty() const = 0;
    virtual std::size_t size() const = 0;
    virtual std::size_t capacity() const = 0;

    virtual void clear() = 0;
    virtual void reserve(const std::size_t count) = 0;
    virtual void resize(const std::size_t count) = 0;
    virtual void shrink_to_fit() = 0;

    virtual void push_back(const void* element) = 0;

    // These are byte pointers: three uint32 elements span 12 bytes between begin() and end(), not
    // 3.
    virtual std::uint8_t* begin() = 0;
    virtual std::uint8_t* end() = 0;
    virtual const std::uint8_t* begin() const = 0;
    virtual const std::uint8_t* end() const = 0;

    // The other is of the same type.
    virtual bool equals(const Concept& other) const = 0;
};

namespace
{
    // Floating-point components compare with ==, so a NaN is never equal.
    template <typename T>
    bool elements_equal(const T& lhs, const T& rhs)
    {
        return lhs == rhs;
    }

    template <std::size_t N>
    bool elements_equal(const Vector<float, N>& lhs, const Vector<float, N>& rhs)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            // Component-wise == treats 0.0 and -0.0 as equal although their bytes differ, so a
            // memcmp here would change the result.
            if (!(lhs[i] == rhs[i]))
                return false;
        }
        return true;
    }

    bool elements_equal(const Color3f& lhs, const Color3f& rhs)
    {
        return lhs.r == rhs.r && lhs.g == rhs.g && lhs.b == rhs.b;
    }

    // Both 16-bit components equal.
    bool elements_equal(const CompressedUnitVector& lhs, const CompressedUnitVector& rhs)
    {
        return std::memcmp(&lhs, &rhs, sizeof(CompressedUnitVector)) == 0;
    }
}

template <typename T>
class Array::Model
  : public Array::Concept
{
  public:
    // Goes through resize() so that the initial elements are zeroed by the same code as later
    // growth.
    explicit Model(const std::size_t size)
    {
        resize(size);
    }

    Concept* copy() const override
    {
        return new Model(*this);
    }

    ArrayType type() const override { return ArrayElementType<T>::Value; }
    std::size_t item_size() const override { return sizeof(T); }

    bool empty() const override { return m_items.empty(); }
    std::size_t size() const override { return m_items.size(); }
    std::size_t capacity() const override { return m_items.capacity(); }

    void clear() override { m_items.clear(); }
    void reserve(const std::size_t count) override { m_items.reserve(count); }

    void resize(const std::size_t count) override
    {
        // Zero bytes are zero values of every element type.
        const std::size_t old_size = m_items.size();
        // The vector changes its size first, then only the new tail is overwritten: growing from 2
        // to 5 elements clears elements 2 to 4 and keeps 0 and 1. The explicit fill makes the zero
        // guarantee independent of what an element's default constructor does. After clear() the
        // old size is 0, so old contents do not reappear.
        m_items.resize(count);
        if (count > old_size)
            std::memset(static_cast<void*>(m_items.data() + old_size), 0, (count - old_size) * sizeof(T));
    }

    void shrink_to_fit() override { m_items.shrink_to_fit(); }

    // The pointer must refer to a live T. It may point into this same array, because std::vector
    // handles that case even when it reallocates.
    void push_back(const void* element) override
    {
        m_items.push_back(*static_cast<const T*>(element));
    }

    std::uint8_t* begin() override { return reinterpret_cast<std::uint8_t*>(m_items.data()); }
    std::uint8_t* end() override { return reinterpret_cast<std::uint8_t*>(m_items.data() + m_items.size()); }
    const std::uint8_t* begin() const override { return reinterpret_cast<const std::uint8_t*>(m_items.data()); }
    const std::uint8_t* end() const override { return reinterpret_cast<const std::uint8_t*>(m_items.data() + m_items.size()); }

    bool equals(const Concept& other) const override
    {
        // The unchecked cast is valid only because Array::operator== compares the types before
        // calling equals().
        const Model& rhs = static_cast<const Model&>(other);

        if (m_items.size() != rhs.m_items.size())
            return false;

        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            if (!elements_equal(m_items[i], rhs.m_items[i]))
                return false;
        }

        return true;
    }

  private:
    std::vector<T, ArrayAllocator<T>> m_items;
};

namespace
{
    Array::Concept* create_model(const ArrayType type, const std::size_t size)
    {
        // Each supported type needs its own case here. ArrayTypeCount, which
        // string_to_array_type() returns for an unknown name, falls to the default and throws
        // before any storage exists.
        switch (type)
        {
          case UInt8Type:                   return new Array::Model<ArrayElement<UInt8Type>::Type>(size);
          case UInt16Type:                  return new Array::Model<ArrayElement<UInt16Type>::Type>(size);
          case UInt32Type:                  return new Array::Model<ArrayElement<UInt32Type>::Type>(size);
          case FloatType:                   return new Array::Model<ArrayElement<FloatType>::Type>(size);
          case Vector2fType:                return new Array::Model<ArrayElement<Vector2fType>::Type>(size);
          case Vector3fType:                return new Array::Model<ArrayElement<Vector3fType>::Type>(size);
          case CompressedUnitVectorType:    return new Array::Model<ArrayElement<CompressedUnitVectorType>::Type>(size);
          case Color3fType:                 return new Array::Model<ArrayElement<Color3fType>::Type>(size);
          default: throw SwitchException();
        }
    }
}

Array::Array()
  : m_self(nullptr)
{
}

Array::Array(const ArrayType type, const std::size_t size)
  : m_self(create_model(type, size))
{
}

// The source must have storage; copying a default-constructed or moved-from array is outside the
// contract.
Array::Array(const Array& other)
  : m_self(other.m_self->copy())
{
}

Array::Array(Array&& other) noexcept
  : m_self(other.m_self)
{
    // Clearing the source leaves one owner, so its destructor deletes null, which does nothing.
    other.m_self = nullptr;
}

Array::~Array()
{
    delete m_self;
}

Array& Array::operator=(const Array& other)
{
    // Copying before deleting keeps the old content if the allocation throws, and makes
    // self-assignment work. The target may be without storage, but the source may not.
    Concept* copy = other.m_self->copy();
    delete m_self;
    m_self = copy;
    return *this;
}

Array& Array::operator=(Array&& other) noexcept
{
    // Without this test, a self-move would delete the storage and then lose the pointer to it.
    if (this != &other)
    {
        delete m_self;
        m_self = other.m_self;
        other.m_self = nullptr;
    }
    return *this;
}

ArrayType Array::type() const { return m_self->type(); }
std::size_t Array::item_size() const { return m_self->item_size(); }

bool Array::empty() const { return m_self->empty(); }
std::size_t Array::size() const { return m_self->size(); }
std::size_t Array::capacity() const { return m_self->capacity(); }

void Array::clear() { m_self->clear(); }
void Array::reserve(const std::size_t count) { m_self->reserve(count); }
void Array::resize(const std::size_t count) { m_self->resize(count); }
void Array::shrink_to_fit() { m_self->shrink_to_fit(); }

void Array::push_back(const void* element) { m_self->push_back(element); }

// The pointer lasts until the storage is reallocated, which push_back(), reserve(), resize() and
// shrink_to_fit() can do. An ArrayView keeps such pointers from its construction and must be
// rebuilt after that; a MutableArrayView asks the array again on each access.
void* Array::data() { return m_self->begin(); }
const void* Array::data() const { return m_self->begin(); }

std::uint8_t* Array::begin() { return m_self->begin(); }
std::uint8_t* Array::end() { return m_self->end(); }
const std::uint8_t* Array::begin() const { return m_self->begin(); }
const std::uint8_t* Array::end() const { return m_self->end(); }

bool Array::operator==(const Array& other) const
{
    // The short circuit matters: equals() is reached only with matching types. Two empty arrays of
    // different types are therefore unequal, and capacity plays no part.
    return type() == other.type() && m_self->equals(*other.m_self);
}

bool Array::operator!=(const Array& other) const
{
    return !(*this == other);
}

bool Array::is_moved() const
{
    return m_self == nullptr;
}

}   // namespace foundation
