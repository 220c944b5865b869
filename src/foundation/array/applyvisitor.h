/*
 * Turns the runtime type of an Array into a compile-time element type, so that one visitor with a
 * templated call operator can handle the eight element types listed. The constness of the array
 * argument selects the overload, and with it the kind of view. The call is compiled for every
 * case, so a visitor must accept all eight views even if it only ever meets one type.
 */
#pragma once

#include "foundation/array/array.h"
#include "foundation/array/arrayelements.h"
#include "foundation/array/arrayview.h"
#include "foundation/core/exceptions/switchexception.h"

namespace foundation
{

// Calls the visitor once with the typed view of the array: an ArrayView for a
// read-only array, a MutableArrayView for a writable one.

template <typename Visitor>
void apply_visitor(const Array& array, Visitor& visitor)
{
    // Each label is paired by hand with an ArrayElement index, and the overload below repeats the
    // same pairs; a type without a case ends in SwitchException before the visitor runs.
    switch (array.type())
    {
      case UInt8Type:                   visitor(ArrayView<ArrayElement<0>::Type>(array)); break;
      case UInt16Type:                  visitor(ArrayView<ArrayElement<1>::Type>(array)); break;
      case UInt32Type:                  visitor(ArrayView<ArrayElement<2>::Type>(array)); break;
      case FloatType:                   visitor(ArrayView<ArrayElement<3>::Type>(array)); break;
      case Vector2fType:                visitor(ArrayView<ArrayElement<4>::Type>(array)); break;
      case Vector3fType:                visitor(ArrayView<ArrayElement<5>::Type>(array)); break;
      case CompressedUnitVectorType:    visitor(ArrayView<ArrayElement<6>::Type>(array)); break;
      case Color3fType:                 visitor(ArrayView<ArrayElement<7>::Type>(array)); break;
      default: throw SwitchException();
    }
}

// Chosen for a non-const array, as in copy_indexed, whose visitor appends to the result through
// the view. The visitor is taken by non-const reference, so whatever state it gathers stays with
// the caller.
template <typename Visitor>
void apply_visitor(Array& array, Visitor& visitor)
{
    switch (array.type())
    {
      case UInt8Type:                   visitor(MutableArrayView<ArrayElement<0>::Type>(array)); break;
      case UInt16Type:                  visitor(MutableArrayView<ArrayElement<1>::Type>(array)); break;
      case UInt32Type:                  visitor(MutableArrayView<ArrayElement<2>::Type>(array)); break;
      case FloatType:                   visitor(MutableArrayView<ArrayElement<3>::Type>(array)); break;
      case Vector2fType:                visitor(MutableArrayView<ArrayElement<4>::Type>(array)); break;
      case Vector3fType:                visitor(MutableArrayView<ArrayElement<5>::Type>(array)); break;
      case CompressedUnitVectorType:    visitor(MutableArrayView<ArrayElement<6>::Type>(array)); break;
      case Color3fType:                 visitor(MutableArrayView<ArrayElement<7>::Type>(array)); break;
      default: throw SwitchException();
    }
}

}   // namespace foundation
