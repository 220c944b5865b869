#pragma once

namespace foundation
{

//
// A value with its derivatives along screen x and screen y. The derivatives are
// meaningful only while has_derivatives() is true; a value built without them
// leaves them zero. A plain value, copied freely.
//

template <typename T>
class Dual
{
  public:
    using ValueType = T;

    Dual() = default;

    explicit Dual(const T& value)
      : m_value(value)
      , m_dx(T(0.0))
      , m_dy(T(0.0))
      , m_has_derivatives(false)
    {
    }

    Dual(const T& value, const T& dx, const T& dy)
      : m_value(value)
      , m_dx(dx)
      , m_dy(dy)
      , m_has_derivatives(true)
    {
    }

    const T& get_value() const      { return m_value; }
    const T& get_dx() const         { return m_dx; }
    const T& get_dy() const         { return m_dy; }
    bool has_derivatives() const    { return m_has_derivatives; }

    void set_derivatives(const T& dx, const T& dy)
    {
        m_dx = dx;
        m_dy = dy;
        m_has_derivatives = true;
    }

  private:
    T       m_value;
    T       m_dx;
    T       m_dy;
    bool    m_has_derivatives;
};

}   // namespace foundation
