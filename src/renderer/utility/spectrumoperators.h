#pragma once

#include <cmath>
#include <cstddef>

namespace renderer
{

//
// Component-wise arithmetic shared by the renderer's spectrum types. Derived provides
// operator[], size() (the active components) and loop_size() (the components that
// arithmetic runs over: the active ones rounded up to a group of four when the
// storage is padded with zeros, which keeps the padding zero).
//

template <typename Derived, typename T>
class SpectrumOperators
{
  public:
    Derived& operator+=(const Derived& rhs)
    {
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            self()[i] += rhs[i];
        return self();
    }

    Derived& operator-=(const Derived& rhs)
    {
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            self()[i] -= rhs[i];
        return self();
    }

    Derived& operator*=(const Derived& rhs)
    {
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            self()[i] *= rhs[i];
        return self();
    }

    Derived& operator*=(const T rhs)
    {
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            self()[i] *= rhs;
        return self();
    }

    // Over the active components only: the padding would divide zero by zero.
    Derived& operator/=(const Derived& rhs)
    {
        for (std::size_t i = 0, n = Derived::size(); i < n; ++i)
            self()[i] /= rhs[i];
        return self();
    }

    Derived& operator/=(const T rhs)
    {
        return self() *= T(1.0) / rhs;
    }

    friend Derived operator+(Derived lhs, const Derived& rhs) { return lhs += rhs; }
    friend Derived operator-(Derived lhs, const Derived& rhs) { return lhs -= rhs; }
    friend Derived operator*(Derived lhs, const Derived& rhs) { return lhs *= rhs; }
    friend Derived operator*(Derived lhs, const T rhs) { return lhs *= rhs; }
    friend Derived operator*(const T lhs, Derived rhs) { return rhs *= lhs; }
    friend Derived operator/(Derived lhs, const Derived& rhs) { return lhs /= rhs; }
    friend Derived operator/(Derived lhs, const T rhs) { return lhs /= rhs; }

    friend bool operator==(const Derived& lhs, const Derived& rhs)
    {
        for (std::size_t i = 0, n = Derived::size(); i < n; ++i)
        {
            if (lhs[i] != rhs[i])
                return false;
        }
        return true;
    }

    friend bool operator!=(const Derived& lhs, const Derived& rhs)
    {
        return !(lhs == rhs);
    }

    // (1 - t) a + b t, component by component.
    friend Derived lerp(const Derived& a, const Derived& b, const Derived& t)
    {
        Derived result;
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            result[i] = (T(1.0) - t[i]) * a[i] + t[i] * b[i];
        return result;
    }

    friend Derived sqrt(const Derived& s)
    {
        Derived result;
        for (std::size_t i = 0, n = Derived::loop_size(); i < n; ++i)
            result[i] = std::sqrt(s[i]);
        return result;
    }

    friend T min_value(const Derived& s)
    {
        T result = s[0];
        for (std::size_t i = 1, n = Derived::size(); i < n; ++i)
        {
            if (s[i] < result)
                result = s[i];
        }
        return result;
    }

    friend T max_value(const Derived& s)
    {
        T result = s[0];
        for (std::size_t i = 1, n = Derived::size(); i < n; ++i)
        {
            if (s[i] > result)
                result = s[i];
        }
        return result;
    }

    // True when every active component equals 0; a NaN component is not zero.
    friend bool is_zero(const Derived& s)
    {
        for (std::size_t i = 0, n = Derived::size(); i < n; ++i)
        {
            if (!(s[i] == T(0.0)))
                return false;
        }
        return true;
    }

  protected:
    ~SpectrumOperators() = default;

  private:
    Derived& self()
    {
        return static_cast<Derived&>(*this);
    }
};

}   // namespace renderer
