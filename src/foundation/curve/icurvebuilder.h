#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// Receiver of the curves a curve file reader parses. Calls come in the order
// begin_curve_object, then per curve begin_curve, its vertex data and end_curve,
// then end_curve_object; a file may hold several curve objects. A reader may
// push all positions of a curve before any of its widths: the vertex data of
// a curve is matched by order within each kind.
//

class ICurveBuilder
  : public NonCopyable
{
  public:
    virtual ~ICurveBuilder() = default;

    // The number of curves that follow, or 0 when the file does not announce it.
    virtual void begin_curve_object(const CurveBasis basis, const std::size_t curve_count) = 0;

    virtual void begin_curve() = 0;

    virtual void push_vertex(const Vector3f& v) = 0;
    virtual void push_vertex_width(const float w) = 0;
    virtual void push_vertex_color(const Color3f& c) = 0;
    virtual void push_vertex_opacity(const float o) = 0;

    virtual void end_curve() = 0;

    virtual void end_curve_object() = 0;
};

}   // namespace foundation
