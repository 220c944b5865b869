/*
 * Writes the curves of an object to a curve file. A walker first flattens the stored segments into
 * vertex arrays, joining a segment to the one before it when their ends agree, so that a chain of
 * segments becomes a single curve again. The file writer then reads those arrays through the
 * walker interface. Output goes to the descriptor the caller supplies, or else to a temporary file
 * that is committed only after writing and closing have succeeded.
 */
#include "renderer/modeling/object/curveobjectwriter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/curveobject.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/curve/genericcurvefilewriter.h"
#include "foundation/curve/icurvewalker.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/vector.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The stored curves as the curve file writers see them: a curve whose first control
    // point is the last vertex walked continues the walked curve. The curves walked are
    // those the object holds, whatever basis it names (cubic curves are stored in Bezier
    // form); write refuses an object that holds both kinds.
    class CurveObjectWalker
      : public ICurveWalker
    {
      public:
        // All the walking happens here; the getters only read the arrays, so the walker does not
        // need the object afterwards.
        explicit CurveObjectWalker(const CurveObject& object)
          : m_basis(holds_linear_curves(object) ? CurveBasis::Linear : CurveBasis::Bezier)
        {
            m_vertex_counts.push_back(0);

            if (m_basis == CurveBasis::Linear)
            {
                for (std::size_t i = 0; i < object.get_curve1_count(); ++i)
                    walk(object.get_curve1(i));
            }
            else
            {
                for (std::size_t i = 0; i < object.get_curve3_count(); ++i)
                    walk(object.get_curve3(i));
            }

            // The count of a curve is pushed when the next one starts, so the last curve has to be
            // closed here. Two cubic curves sharing a point give 7 vertices and the counts 0, 7;
            // an empty object leaves only the leading 0.
            if (!m_vertices.empty())
                m_vertex_counts.push_back(m_vertices.size() - m_first_vertex);
        }

        CurveBasis get_basis() const override
        {
            return m_basis;
        }

        std::size_t get_curve_count() const override
        {
            return m_vertex_counts.size() - 1;
        }

        std::size_t get_vertex_count(const std::size_t curve_index) const override
        {
            return m_vertex_counts[curve_index + 1];
        }

        // The index runs over the vertices of all curves in sequence and does not restart with
        // each curve.
        Vector3f get_vertex(const std::size_t vertex_index) const override
        {
            return m_vertices[vertex_index];
        }

        float get_vertex_width(const std::size_t vertex_index) const override
        {
            return m_widths[vertex_index];
        }

        float get_vertex_opacity(const std::size_t vertex_index) const override
        {
            return m_opacities[vertex_index];
        }

        Color3f get_vertex_color(const std::size_t vertex_index) const override
        {
            return m_colors[vertex_index];
        }

        std::size_t get_total_vertex_count() const
        {
            return m_vertices.size();
        }

      private:
        const CurveBasis        m_basis;
        std::vector<Vector3f>   m_vertices;
        std::vector<float>      m_widths;
        std::vector<float>      m_opacities;
        std::vector<Color3f>    m_colors;
        std::vector<std::size_t> m_vertex_counts;   // a leading 0, then one count per walked curve
        std::size_t             m_first_vertex = 0; // of the walked curve in progress

        // An object without any curve is linear only if its basis says so, and otherwise counts as
        // Bezier. One holding both kinds counts as cubic until write() refuses it.
        static bool holds_linear_curves(const CurveObject& object)
        {
            return
                object.get_curve3_count() == 0 &&
                (object.get_curve1_count() > 0 || object.get_basis() == CurveBasis::Linear);
        }

        // The curve starts where the walked curve ends, with the same attributes there:
        // its first control point is that last vertex.
        template <typename Curve>
        bool continues(const Curve& curve) const
        {
            const float Eps = 1.0e-6f;

            // The emptiness test comes first because back() needs an element. The attributes must
            // match too, since one shared vertex carries only one width, opacity and colour.
            return
                !m_vertices.empty() &&
                feq(m_vertices.back(), curve.m_ctrl_pts[0], Eps) &&
                feq(m_widths.back(), curve.m_width[0], Eps) &&
                feq(m_opacities.back(), curve.m_opacity[0], Eps) &&
                feq(m_colors.back(), curve.m_color[0], Eps);
        }

        template <typename Curve>
        void walk(const Curve& curve)
        {
            // A continuing curve skips its first control point, which is already the last vertex;
            // a new one keeps it. Chained linear segments thus add 1 vertex each and cubic ones 3.
            std::size_t first = 1;

            if (!continues(curve))
            {
                // Closes the previous curve before m_first_vertex moves to the start of the new
                // one.
                if (!m_vertices.empty())
                    m_vertex_counts.push_back(m_vertices.size() - m_first_vertex);

                m_first_vertex = m_vertices.size();
                first = 0;
            }

            for (std::size_t k = first; k < Curve::ControlPointCount; ++k)
            {
                m_vertices.push_back(curve.m_ctrl_pts[k]);
                m_widths.push_back(curve.m_width[k]);
                m_opacities.push_back(curve.m_opacity[k]);
                m_colors.push_back(curve.m_color[k]);
            }
        }
    };
}

bool CurveObjectWriter::write(
    const CurveObject&  object,
    const char*         filepath,
    const int           fd)
{
    FileDescriptor descriptor(fd);

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    const CurveObjectWalker walker(object);

    try
    {
        // A curve file holds curves of one basis.
        if (object.get_curve1_count() > 0 && object.get_curve3_count() > 0)
            throw Exception("the object holds both linear and cubic curves, which no curve file holds together");

        // Only a negative fd leads to a replacement file; otherwise the writer receives the
        // descriptor and the pointer stays null.
        const std::unique_ptr<FileReplacement> file(descriptor.get() < 0 ? new FileReplacement(filepath) : nullptr);

        {
            // release() hands the descriptor over to the writer. The inner scope ends the writer
            // before the commit.
            GenericCurveFileWriter writer(file != nullptr ? file->get_temporary_path() : filepath, descriptor.release());
            writer.write(walker);

            // Closing reports the errors of the last writes; the destructor could not.
            writer.close();
        }

        // Reached only when writing and closing threw nothing, so a partly written file is not
        // committed.
        if (file != nullptr)
            file->commit();
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to write curve file %s: %s.", filepath, e.what());
        return false;
    }

    stopwatch.measure();

    const std::size_t curve_count = walker.get_curve_count();
    const std::size_t vertex_count = walker.get_total_vertex_count();

    LOG_INFO(
        global_logger(),
        "wrote curve file %s (%s) in %s.",
        filepath,
        describe_curves(curve_count, walker.get_basis(), vertex_count).c_str(),
        pretty_time(stopwatch.get_seconds()).c_str());

    return true;
}

}   // namespace renderer
