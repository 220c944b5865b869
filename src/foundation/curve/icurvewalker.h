#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

// Source of the curve object a curve file writer writes. The vertices of all
// curves form one sequence: those of curve k follow those of curve k - 1.
class ICurveWalker
  : public NonCopyable
{
  public:
    virtual ~ICurveWalker() = default;

    virtual CurveBasis get_basis() const = 0;

    virtual std::size_t get_curve_count() const = 0;
    virtual std::size_t get_vertex_count(const std::size_t curve_index) const = 0;

    // Vertex indices run over all curves.
    virtual Vector3f get_vertex(const std::size_t vertex_index) const = 0;
    virtual float get_vertex_width(const std::size_t vertex_index) const = 0;
    virtual float get_vertex_opacity(const std::size_t vertex_index) const = 0;
    virtual Color3f get_vertex_color(const std::size_t vertex_index) const = 0;
};

}   // namespace foundation
