/*
 * Inverts matrices for Python, turning the library's exception for a singular matrix into a Python
 * error.
 */
#pragma once

#include "python/pythoncommon.h"
#include "python/unalignedmatrix44.h"

#include "foundation/math/matrix.h"

namespace bindmatrix
{
    // Thresholds handed to foundation::inverse, one per precision. The primary template has no
    // definition, so any other element type fails to compile.
    template <typename T> struct InverseEps;
    template <> struct InverseEps<float>  { static constexpr float  value = 1.0e-6f; };
    template <> struct InverseEps<double> { static constexpr double value = 1.0e-14; };

    // The inverse, or a RuntimeError for a singular matrix.
    template <typename T>
    foundation::UnalignedMatrix44<T> invert_matrix(const foundation::UnalignedMatrix44<T>& m)
    {
        try
        {
            return foundation::UnalignedMatrix44<T>(
                foundation::inverse(m.as_foundation_matrix(), InverseEps<T>::value));
        }
        catch (const foundation::ExceptionSingularMatrix&)
        {
            raise_python_error(PyExc_RuntimeError, "Singular matrix in lanterrow.Matrix.inverse");
        }
    }
}
