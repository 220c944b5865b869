#pragma once

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// Turns mouse drags into camera motion around a target point: tumbling orbits the
// target, tracking moves camera and target across the view, dollying moves the camera
// toward or away from the target. Window positions are normalized: x from 0 (left) to
// 1 (right), y from 0 (bottom) to 1 (top). World up is +Y; the camera looks along -Z of
// its own frame. A plain value, driven by one thread.
//

template <typename T>
class CameraController
{
  public:
    using VectorType = Vector<T, 3>;
    using Vector2Type = Vector<T, 2>;
    using MatrixType = Matrix<T, 4, 4>;

    enum Movement : std::int32_t
    {
        None = 0,
        Tumble = 1,
        Track = 2,
        Dolly = 3
    };

    // The target is one unit in front of the camera.
    explicit CameraController(const MatrixType& m);

    void set_transform(const MatrixType& m);
    MatrixType get_transform() const;

    // Storing the target does not re-aim the camera.
    void set_target(const VectorType& target);
    const VectorType& get_target() const;

    // Re-aims the camera at the target without moving it.
    void look_at_target();

    void begin_drag(const Movement movement, const Vector2Type& point);
    void update_drag(const Vector2Type& point);
    void end_drag();
    bool is_dragging() const;

    // Orbits the camera about the target by a window-space delta.
    void tumble(const Vector2Type& delta);

  private:
    VectorType      m_position;
    VectorType      m_x;            // right
    VectorType      m_y;            // up
    VectorType      m_z;            // backward
    VectorType      m_target;
    Vector2Type     m_drag_origin;
    Movement        m_movement;

    // Aims -m_z along -offset and rebuilds the other axes from world up.
    void set_axes_from_offset(const VectorType& offset);

    static VectorType rotate(const VectorType& v, const VectorType& axis, const T angle);
};

using CameraControllerd = CameraController<double>;


//
// CameraController class implementation.
//

template <typename T>
CameraController<T>::CameraController(const MatrixType& m)
  : m_drag_origin(T(0.0))
  , m_movement(None)
{
    set_transform(m);
}

template <typename T>
void CameraController<T>::set_transform(const MatrixType& m)
{
    m_position = VectorType(m(0, 3), m(1, 3), m(2, 3));
    m_x = normalize(VectorType(m(0, 0), m(1, 0), m(2, 0)));
    m_y = normalize(VectorType(m(0, 1), m(1, 1), m(2, 1)));
    m_z = normalize(VectorType(m(0, 2), m(1, 2), m(2, 2)));
    m_target = m_position - m_z;
}

template <typename T>
typename CameraController<T>::MatrixType CameraController<T>::get_transform() const
{
    MatrixType m;

    for (std::size_t i = 0; i < 3; ++i)
    {
        m(i, 0) = m_x[i];
        m(i, 1) = m_y[i];
        m(i, 2) = m_z[i];
        m(i, 3) = m_position[i];
    }

    m(3, 0) = T(0.0);
    m(3, 1) = T(0.0);
    m(3, 2) = T(0.0);
    m(3, 3) = T(1.0);

    return m;
}

template <typename T>
inline void CameraController<T>::set_target(const VectorType& target)
{
    m_target = target;
}

template <typename T>
inline const typename CameraController<T>::VectorType& CameraController<T>::get_target() const
{
    return m_target;
}

template <typename T>
void CameraController<T>::look_at_target()
{
    set_axes_from_offset(m_position - m_target);
}

template <typename T>
inline void CameraController<T>::begin_drag(const Movement movement, const Vector2Type& point)
{
    m_movement = movement;
    m_drag_origin = point;
}

template <typename T>
void CameraController<T>::update_drag(const Vector2Type& point)
{
    const Vector2Type delta = point - m_drag_origin;
    T speed = std::pow(norm(delta) + T(0.7), T(1.8));

    if (m_movement == Track || m_movement == Dolly)
        speed *= T(2.0) * norm(m_target - m_position);
    else if (m_movement == Tumble)
        speed *= T(2.0);

    const Vector2Type d = delta * speed;
    m_drag_origin = point;

    switch (m_movement)
    {
      case Tumble:
        tumble(d);
        break;

      case Track:
        {
            const VectorType offset = d[0] * m_x + d[1] * m_y;
            m_position -= offset;
            m_target -= offset;
        }
        break;

      case Dolly:
        {
            // Up, or left along a horizontal line, moves forward.
            T amount = norm(d);
            if (d[1] < T(0.0) || (d[1] == T(0.0) && d[0] > T(0.0)))
                amount = -amount;
            m_position -= amount * m_z;
        }
        break;

      case None:
        break;
    }
}

template <typename T>
inline void CameraController<T>::end_drag()
{
    m_movement = None;
}

template <typename T>
inline bool CameraController<T>::is_dragging() const
{
    return m_movement != None;
}

template <typename T>
void CameraController<T>::tumble(const Vector2Type& delta)
{
    const VectorType v = m_position - m_target;
    const T square_length = square_norm(v);

    // A camera on its target has no direction to orbit.
    if (square_length == T(0.0))
        return;

    const T HalfPi = T(1.5707963267948966);
    const T MinTheta = T(0.08726646259971647);    // 5 degrees from world up
    const T MaxTheta = T(3.0543261909900767);     // 175 degrees

    // Keep the angle to world up within [MinTheta, MaxTheta]: never over the top.
    const T cos_theta = v[1] / std::sqrt(square_length);
    const T theta = std::acos(cos_theta < T(-1.0) ? T(-1.0) : cos_theta > T(1.0) ? T(1.0) : cos_theta);
    T a = delta[1] * HalfPi;
    if (theta + a < MinTheta)
        a = MinTheta - theta;
    if (theta + a > MaxTheta)
        a = MaxTheta - theta;

    const T b = delta[0] * HalfPi;

    VectorType rotated = rotate(v, m_x, a);
    rotated = rotate(rotated, m_y, -b);

    // The rotations preserve length up to rounding drift.
    rotated *= square_length / square_norm(rotated);

    m_position = m_target + rotated;
    set_axes_from_offset(rotated);
}

template <typename T>
void CameraController<T>::set_axes_from_offset(const VectorType& offset)
{
    if (square_norm(offset) == T(0.0))
        return;

    m_z = normalize(offset);

    // World up crossed with m_z; looking straight up or down, keep the current right
    // axis, made orthogonal to the new view direction.
    VectorType x(m_z[2], T(0.0), -m_z[0]);
    if (square_norm(x) == T(0.0))
        x = m_x - dot(m_x, m_z) * m_z;

    if (square_norm(x) > T(0.0))
    {
        m_x = normalize(x);
        m_y = normalize(cross(m_z, m_x));
    }
}

template <typename T>
inline typename CameraController<T>::VectorType CameraController<T>::rotate(
    const VectorType&   v,
    const VectorType&   axis,
    const T             angle)
{
    return Matrix<T, 3, 3>::make_rotation(axis, angle) * v;
}

}   // namespace foundation
