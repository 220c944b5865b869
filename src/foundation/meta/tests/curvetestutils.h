/*
 * Supports round-trip tests of curve files. A MemoryCurveObject is the source data:
 * MemoryCurveWalker feeds it to a writer, while expected_calls() gives the text that reading it
 * back should produce. RecordingCurveBuilder turns the reader's calls into text of the same form,
 * so a test compares two strings. Bytes assembles file contents by hand, field by field.
 */
#pragma once

#include "foundation/curve/curvebasis.h"
#include "foundation/curve/icurvebuilder.h"
#include "foundation/curve/icurvewalker.h"
#include "foundation/image/color.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace foundation {
namespace curve_test {

// Records every builder call as one line of text, floats exactly.
class RecordingCurveBuilder
  : public ICurveBuilder
{
  public:
    RecordingCurveBuilder()
    {
        // With max_digits10 significant digits, two different finite floats never print alike, so
        // equal text means equal values.
        m_calls.precision(std::numeric_limits<float>::max_digits10);
    }

    std::string calls() const
    {
        return m_calls.str();
    }

    void begin_curve_object(const CurveBasis basis, const std::size_t curve_count) override
    {
        // The basis is cast to an integer so that it prints as a number.
        m_calls << "object " << static_cast<std::uint32_t>(basis) << " " << curve_count << "\n";
    }

    void begin_curve() override
    {
        m_calls << "curve\n";
    }

    void push_vertex(const Vector3f& v) override
    {
        m_calls << "v " << v[0] << " " << v[1] << " " << v[2] << "\n";
    }

    void push_vertex_width(const float w) override
    {
        m_calls << "w " << w << "\n";
    }

    void push_vertex_color(const Color3f& c) override
    {
        m_calls << "c " << c[0] << " " << c[1] << " " << c[2] << "\n";
    }

    void push_vertex_opacity(const float o) override
    {
        m_calls << "o " << o << "\n";
    }

    void end_curve() override
    {
        m_calls << "end curve\n";
    }

    void end_curve_object() override
    {
        m_calls << "end object\n";
    }

  private:
    std::ostringstream m_calls;
};

// A curve object held in memory, walked by the writers of the round trips.
struct MemoryCurveObject
{
    struct Vertex
    {
        Vector3f    m_position;
        float       m_width;
        float       m_opacity;
        Color3f     m_color;
    };

    // The basis has no default and must be set before the object is walked or its calls are
    // listed.
    CurveBasis                          m_basis;
    std::vector<std::vector<Vertex>>    m_curves;

    // The calls a binary curve reader makes for this object: per curve all
    // positions, then all widths, opacities and colours.
    std::string expected_calls() const
    {
        // Using the same builder as the tests keeps the format of both texts identical.
        RecordingCurveBuilder builder;
        builder.begin_curve_object(m_basis, m_curves.size());
        for (const std::vector<Vertex>& curve : m_curves)
        {
            builder.begin_curve();
            // The order of these four loops is part of the expectation: a reader that interleaves
            // the attributes gives a different text, even with equal values.
            for (const Vertex& v : curve) builder.push_vertex(v.m_position);
            for (const Vertex& v : curve) builder.push_vertex_width(v.m_width);
            for (const Vertex& v : curve) builder.push_vertex_opacity(v.m_opacity);
            for (const Vertex& v : curve) builder.push_vertex_color(v.m_color);
            builder.end_curve();
        }
        builder.end_curve_object();
        return builder.calls();
    }
};

class MemoryCurveWalker
  : public ICurveWalker
{
  public:
    explicit MemoryCurveWalker(const MemoryCurveObject& object)
      : m_object(object)
    {
        // Joins the curves end to end, since the vertex getters take one index over the whole
        // object. These are copies, while the basis and the counts are read from the object, which
        // must therefore outlive the walker and stay unchanged.
        for (const std::vector<MemoryCurveObject::Vertex>& curve : object.m_curves)
            m_vertices.insert(m_vertices.end(), curve.begin(), curve.end());
    }

    CurveBasis get_basis() const override { return m_object.m_basis; }
    std::size_t get_curve_count() const override { return m_object.m_curves.size(); }
    // Here k is a curve, whereas i below runs across curves: with curves of 2 and 3 vertices, the
    // second one starts at i = 2.
    std::size_t get_vertex_count(const std::size_t k) const override { return m_object.m_curves[k].size(); }
    Vector3f get_vertex(const std::size_t i) const override { return m_vertices[i].m_position; }
    float get_vertex_width(const std::size_t i) const override { return m_vertices[i].m_width; }
    float get_vertex_opacity(const std::size_t i) const override { return m_vertices[i].m_opacity; }
    Color3f get_vertex_color(const std::size_t i) const override { return m_vertices[i].m_color; }

  private:
    const MemoryCurveObject&                    m_object;
    std::vector<MemoryCurveObject::Vertex>      m_vertices;
};

// Little-endian fields of a hand-made file.
class Bytes
{
  public:
    std::vector<std::uint8_t> m_bytes;

    Bytes& text(const char* s)
    {
        // The terminating zero is not stored; a format that needs one takes a u8(0) after the
        // text.
        m_bytes.insert(m_bytes.end(), s, s + std::strlen(s));
        return *this;
    }

    // The integer methods take 32 bits and keep the low ones, so u8(0x1FF) stores 0xFF. Each
    // method returns the object, which lets fields be chained in file order.
    Bytes& u8(const std::uint32_t v) { return put(static_cast<std::uint8_t>(v)); }
    Bytes& u16(const std::uint32_t v) { return put(static_cast<std::uint16_t>(v)); }
    Bytes& u32(const std::uint32_t v) { return put(v); }
    Bytes& f32(const float v) { return put(v); }

    // Writes the values alone, with no count before them.
    Bytes& f32s(const std::vector<float>& values)
    {
        for (const float v : values)
            put(v);
        return *this;
    }

    Bytes& append(const Bytes& other)
    {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }

  private:
    template <typename T>
    Bytes& put(const T& value)
    {
        // Copies the value as it lies in memory, so the byte order is the machine's: on a
        // little-endian one, u32(1) appends 01 00 00 00. No padding is added between fields.
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        m_bytes.insert(m_bytes.end(), b, b + sizeof(T));
        return *this;
    }
};

}   // namespace curve_test
}   // namespace foundation
