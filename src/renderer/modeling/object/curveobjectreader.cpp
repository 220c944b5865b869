/*
 * Builds curve objects from a curve file or from two procedural generators, a hairball and a furry
 * ball. Both kinds of source drive one builder in the same order: begin_curve_object, then
 * begin_curve, the vertex pushes and end_curve for each curve, then end_curve_object. The builder
 * cuts the vertices into segments, brings cubic ones into Bezier form, halves them as often as
 * asked and pushes them into the object. check_parameters shares the parameter readers and the
 * memory estimate with read, but builds nothing.
 */
#include "renderer/modeling/object/curveobjectreader.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/curve/genericcurvefilereader.h"
#include "foundation/curve/icurvebuilder.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/qmc.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const std::size_t MaxReservedCurveCount = std::size_t(1) << 20;

    // How many times each curve read is split in two.
    std::size_t read_presplits(const ParamArray& params)
    {
        return params.get_optional<std::size_t>("presplits", 0);
    }

    // Why the curves that SOURCE_COUNT segments make, each stored as 2^presplits curves,
    // exceed the machine's physical memory; empty when they fit.
    std::string describe_excess_curves(
        const char*         name,
        const CurveBasis    basis,
        const std::size_t   source_count,
        const std::size_t   presplits)
    {
        // Only cubic segments are split.
        const std::size_t splits = basis == CurveBasis::Linear ? 0 : presplits;
        // 1000 cubic segments with 3 presplits count as 8000 curves of this size. The exponent is
        // clamped below because a huge presplits value would not fit the int that ldexp takes;
        // 2^4096 is already infinite in a double, so the clamp changes no result.
        const std::size_t curve_size =
            basis == CurveBasis::Linear ? sizeof(BezierCurve1f) : sizeof(BezierCurve3f);

        // In doubles, which saturate to infinity where 2^presplits overflows any integer.
        const double bytes =
            static_cast<double>(source_count) *
            std::ldexp(1.0, static_cast<int>(std::min<std::size_t>(splits, 4096))) *
            static_cast<double>(curve_size);

        return
            System::describe_excess_physical_memory(
                "curve object \"" + std::string(name) + "\" with presplits " + std::to_string(presplits) +
                " would store " + std::to_string(source_count) + " x 2^" + std::to_string(splits) +
                " curves of " + std::to_string(curve_size) + " bytes, which need more memory",
                bytes);
    }

    // Turns the vertices of each source curve into the stored segments.
    class CurveObjectBuilder
      : public ICurveBuilder
    {
      public:
        // Keeps its own copies of the parameters and the name. No object exists until
        // begin_curve_object, so a source that never calls it leaves m_object empty.
        CurveObjectBuilder(const ParamArray& params, const char* name)
          : m_params(params)
          , m_name(name)
          , m_presplits(0)
          , m_segment_count(0)
          , m_checked_segment_count(0)
          , m_total_vertex_count(0)
        {
        }

        void begin_curve_object(const CurveBasis basis, const std::size_t curve_count) override
        {
            m_object = CurveObjectFactory::create_curves(m_name.c_str(), m_params);
            // The memory check that follows needs the presplits, and it comes before any
            // reservation, so that an oversized count throws before the arrays are enlarged.
            m_presplits = read_presplits(m_params);

            check_segment_count(basis, curve_count);

            m_object->push_basis(basis);
            m_object->push_curve_count(curve_count);

            // A count is only announced: a small compressed file may announce millions of
            // curves of no vertex, so what it reserves is bounded; the arrays grow past it.
            const std::size_t reserved = std::min(curve_count, MaxReservedCurveCount);

            if (basis == CurveBasis::Linear)
                m_object->reserve_curves1(reserved);
            else m_object->reserve_curves3(reserved);
        }

        void begin_curve() override
        {
            // clear() keeps the capacity, so the four buffers are reused from one curve to the
            // next.
            m_vertices.clear();
            m_widths.clear();
            m_opacities.clear();
            m_colors.clear();
        }

        // The four push operations fill parallel arrays: the k-th width, opacity and colour belong
        // to the k-th vertex. Their order within a vertex does not matter.
        void push_vertex(const Vector3f& v) override
        {
            m_vertices.push_back(v);
        }

        void push_vertex_width(const float w) override
        {
            m_widths.push_back(w);
        }

        void push_vertex_color(const Color3f& c) override
        {
            m_colors.push_back(c);
        }

        void push_vertex_opacity(const float o) override
        {
            m_opacities.push_back(o);
        }

        // Cuts the buffered vertices into segments and stores them. With 7 complete vertices a
        // linear curve gives 6 segments, a Bezier curve 2 (starting at 0 and 3), and a B-spline or
        // Catmull-Rom curve 4 (starting at 0 to 3).
        void end_curve() override
        {
            // A source that pushed fewer attributes than positions yields fewer segments.
            const std::size_t n =
                std::min({ m_vertices.size(), m_widths.size(), m_opacities.size(), m_colors.size() });

            switch (m_object->get_basis())
            {
              case CurveBasis::Linear:
                // Written as i + 1 < n because n - 1 would wrap around for an empty curve. A
                // single vertex makes no segment.
                for (std::size_t i = 0; i + 1 < n; ++i)
                {
                    m_object->push_curve1(
                        BezierCurve1f(&m_vertices[i], &m_widths[i], &m_opacities[i], &m_colors[i]));
                }
                break;

              // Vertices left over after the last full group of three are not stored: 6 vertices
              // give one segment, from the first 4.
              case CurveBasis::Bezier:
                // Consecutive segments share their end vertex.
                for (std::size_t s = 0; s + 3 < n; s += 3)
                    store_segment(s);
                break;

              case CurveBasis::BSpline:
              case CurveBasis::CatmullRom:
                for (std::size_t s = 0; s + 3 < n; ++s)
                    store_segment(s);
                break;

              // A basis outside the four above stores no segment, though its vertices are still
              // counted below.
              default:
                break;
            }

            m_total_vertex_count += m_vertices.size();
        }

        void end_curve_object() override
        {
        }

        auto_release_ptr<CurveObject> get_object()
        {
            return m_object;
        }

        std::size_t get_total_vertex_count() const
        {
            return m_total_vertex_count;
        }

      private:
        const ParamArray                m_params;
        const std::string               m_name;
        auto_release_ptr<CurveObject>   m_object;
        std::size_t                     m_presplits;
        std::size_t                     m_segment_count;
        // The segment count that last passed the memory check; storing more triggers a new one.
        // With 1000 curves announced, the 1001st cubic segment has 1001 + 125 = 1126 checked, and
        // the next check comes at the 1127th.
        std::size_t                     m_checked_segment_count;
        std::vector<Vector3f>           m_vertices;
        std::vector<float>              m_widths;
        std::vector<float>              m_opacities;
        std::vector<Color3f>            m_colors;
        std::size_t                     m_total_vertex_count;

        // The window in Bezier form: halving by de Casteljau's construction only keeps
        // the curve when its control points are Bezier ones.
        void store_segment(const std::size_t s)
        {
            // Curves of many segments store more than the announced count: the count is
            // checked ahead in steps of an eighth, the memory being read once per check.
            if (++m_segment_count > m_checked_segment_count)
                check_segment_count(m_object->get_basis(), m_segment_count + m_segment_count / 8);

            // Four consecutive elements of each array are read from s on, which the s + 3 < n
            // tests in end_curve guarantee.
            split_and_store(
                to_bezier_form(
                    BezierCurve3f(&m_vertices[s], &m_widths[s], &m_opacities[s], &m_colors[s]),
                    m_object->get_basis()),
                m_presplits);
        }

        // Throws when the curves of COUNT segments would not fit in the machine's memory.
        void check_segment_count(const CurveBasis basis, const std::size_t count)
        {
            const std::string excess = describe_excess_curves(m_name.c_str(), basis, count, m_presplits);
            if (!excess.empty())
                throw Exception(excess.c_str());

            m_checked_segment_count = count;
        }

        // Recurses presplits levels deep and stores the left half before the right, so the pieces
        // stay in order along the curve: 2 presplits store quarters 1, 2, 3, 4.
        void split_and_store(const BezierCurve3f& curve, const std::size_t presplits)
        {
            if (presplits == 0)
            {
                // The curve is already in Bezier form here; push_curve3 would convert it from the
                // object's basis a second time.
                m_object->push_bezier_curve3(curve);
                return;
            }

            BezierCurve3f left, right;
            curve.split(left, right);
            split_and_store(left, presplits - 1);
            split_and_store(right, presplits - 1);
        }
    };

    const Color3f GeneratedCurveColor(0.2f, 0.0f, 0.7f);

    // Uniform numbers and directions drawn from one fixed-seed generator.
    class CurveRandom
    {
      public:
        // The seed is fixed and each generator makes its own instance, so the same parameters give
        // the same curves on each run.
        CurveRandom()
          : m_rng(5489)
        {
        }

        // In [0, 1).
        float uniform()
        {
            // Converting to float can round the largest integers up to 2^32. The extra factor 1 -
            // 2^-23 brings that case down to just below 1, which keeps the range half open.
            return static_cast<float>(m_rng.rand_uint32()) * (0x1.0p-32f * (1.0f - 0x1.0p-23f));
        }

        // In [0, 1], exactly x times 2^-32.
        float uniform_closed()
        {
            return static_cast<float>(m_rng.rand_uint32()) * 0x1.0p-32f;
        }

        // A unit vector, uniform over the sphere: equal steps in height y cover equal areas, so y
        // is drawn uniformly. The angle is drawn first; swapping the two draws changes the
        // generated shapes.
        Vector3f direction()
        {
            const float phi = 6.2831855f * uniform();
            const float y = 1.0f - 2.0f * uniform();
            const float s = std::sqrt(1.0f - y * y);
            return Vector3f(std::cos(phi) * s, y, std::sin(phi) * s);
        }

      private:
        SimdMersenneTwister m_rng;
    };

    void push_generated_vertex(CurveObjectBuilder& builder, const Vector3f& v, const float width)
    {
        builder.push_vertex(v);
        builder.push_vertex_width(width);
        builder.push_vertex_color(GeneratedCurveColor);
        builder.push_vertex_opacity(1.0f);
    }

    // The cast keeps the low byte, so 258 reads as 2. There is no range check as in
    // read_file_parameters: a value that end_curve has no case for gives an object without curves.
    CurveBasis get_generator_basis(const ParamArray& params)
    {
        // Generators accept any basis: the low 8 bits of the value.
        return static_cast<CurveBasis>(static_cast<std::uint8_t>(params.get_optional<std::uint32_t>("basis", 2)));
    }

    // The parameters of a generator, read in its order when it is made.
    struct HairballParameters
    {
        // Members are initialised in declaration order, so reordering the fields changes the order
        // in which the parameters are read and their errors reported.
        const std::size_t   m_curve_count;
        const float         m_width;
        const CurveBasis    m_basis;

        explicit HairballParameters(const ParamArray& params)
          : m_curve_count(params.get_optional<std::size_t>("curves", 100))
          , m_width(params.get_optional<float>("width", 0.002f))
          , m_basis(get_generator_basis(params))
        {
        }
    };

    struct FurryballParameters
    {
        const std::size_t   m_curve_count;
        const float         m_length;
        // Largest relative change of the length: 0.3 lets hairs vary by 30 percent either way.
        const float         m_length_fuzziness;
        const float         m_root_width;
        const float         m_tip_width;
        const float         m_curliness;
        const CurveBasis    m_basis;

        explicit FurryballParameters(const ParamArray& params)
          : m_curve_count(params.get_optional<std::size_t>("curves", 100))
          , m_length(params.get_optional<float>("length", 0.1f))
          , m_length_fuzziness(params.get_optional<float>("length_fuzziness", 0.3f))
          , m_root_width(params.get_optional<float>("root_width", 0.001f))
          , m_tip_width(params.get_optional<float>("tip_width", 0.0001f))
          , m_curliness(params.get_optional<float>("curliness", 0.5f))
          , m_basis(get_generator_basis(params))
        {
        }
    };

    // Curves of 4 control points uniformly distributed in the unit ball.
    void generate_hairball(CurveObjectBuilder& builder, const HairballParameters& params)
    {
        const std::size_t curve_count = params.m_curve_count;
        const float width = params.m_width;

        builder.begin_curve_object(params.m_basis, curve_count);

        CurveRandom random;

        for (std::size_t c = 0; c < curve_count; ++c)
        {
            builder.begin_curve();

            for (std::size_t k = 0; k < 4; ++k)
            {
                // The cube root makes the density uniform in volume: 1/8 of the points must lie
                // within radius 0.5, and 0.125 maps to 0.5. Taking 1 - uniform() gives a value in
                // (0, 1], so the radius is never 0.
                const float r = std::pow(1.0f - random.uniform(), 0.33333334f);
                push_generated_vertex(builder, r * random.direction(), width);
            }

            builder.end_curve();
        }

        builder.end_curve_object();
    }

    // Hairs of 4 control points rooted on the unit sphere, growing outwards.
    void generate_furryball(CurveObjectBuilder& builder, const FurryballParameters& params)
    {
        const std::size_t curve_count = params.m_curve_count;
        const float length = params.m_length;
        const float length_fuzziness = params.m_length_fuzziness;
        const float root_width = params.m_root_width;
        const float tip_width = params.m_tip_width;
        const float curliness = params.m_curliness;

        builder.begin_curve_object(params.m_basis, curve_count);

        // Linear from root to tip at thirds of the hair. The defaults 0.001 and 0.0001 give 0.001,
        // 0.0007, 0.0004 and 0.0001.
        const float widths[4] =
        {
            root_width,
            0.6666666f * root_width + 0.33333334f * tip_width,
            0.3333333f * root_width + 0.6666667f * tip_width,
            tip_width
        };

        const float fractions[4] = { 0.0f, 0.33333334f, 0.6666667f, 1.0f };

        CurveRandom random;

        for (std::size_t i = 0; i < curve_count; ++i)
        {
            builder.begin_curve();

            // Roots follow a Hammersley point set: the angle goes around once over the whole set
            // while the bit-reversed index spreads the heights. Indices 0 to 3 give y = 1, 0, 0.5
            // and -0.5. No random number is used, so the roots depend only on the curve count.
            const float phi = (static_cast<float>(i) / static_cast<float>(curve_count)) * 6.2831855f;
            const float y = 1.0f - 2.0f * radical_inverse_base2<float>(i);
            const float s = std::sqrt(1.0f - y * y);
            const Vector3f root(std::cos(phi) * s, y, std::sin(phi) * s);
            push_generated_vertex(builder, root, widths[0]);

            const float u = random.uniform_closed();
            // Equals length * (1 + length_fuzziness * (2u - 1)): the defaults 0.1 and 0.3 give
            // lengths between 0.07 and 0.13.
            const float hair_length = length * (u * length_fuzziness - (1.0f - u) * length_fuzziness + 1.0f);

            for (std::size_t k = 1; k < 4; ++k)
            {
                // The root is also the outward normal, as the sphere has radius 1 and is centred
                // at the origin. Each point goes outwards along it and gets its own random offset;
                // the root itself stays on the sphere.
                const Vector3f d = random.direction();
                push_generated_vertex(builder, root + hair_length * (root * fractions[k] + curliness * d), widths[k]);
            }

            builder.end_curve();
        }

        builder.end_curve_object();
    }
}

namespace
{
    // The basis and the radius of the curves of a file; false, after logging why, when
    // one is out of range.
    bool read_file_parameters(const ParamArray& params, std::size_t& basis, float& radius)
    {
        basis = params.get_optional<std::size_t>("basis", 2);
        if (basis < 1 || basis > 4)
        {
            LOG_ERROR(global_logger(), "curves basis must be between 1 and 4 but was %zu.", basis);
            return false;
        }

        radius = params.get_optional<float>("radius", 0.01f);
        // Negated so that a NaN radius is refused too, which radius <= 0.0f would let through.
        if (!(radius > 0.0f))
        {
            LOG_ERROR(global_logger(), "curves radius must be greater than zero.");
            return false;
        }

        return true;
    }
}

// Follows the branches of read() with the same parameter structures, so both see the same
// defaults. A parameter added to a generator belongs in its structure to be read here as well.
bool CurveObjectReader::check_parameters(const char* name, const ParamArray& params)
{
    // A missing path is not an error here: it falls to the file branch below, whose parameters can
    // still be checked. read() throws in that case.
    const std::string filepath = params.strings().exist("filepath") ? params.strings().get("filepath") : "";

    // The values are read for the errors that reading them logs. What a file holds is
    // only known once it is read: the memory its curves need is checked then.
    std::string excess;
    if (filepath == "builtin:hairball")
    {
        const HairballParameters hairball(params);
        excess = describe_excess_curves(name, hairball.m_basis, hairball.m_curve_count, read_presplits(params));
    }
    else if (filepath == "builtin:furryball")
    {
        const FurryballParameters furryball(params);
        excess = describe_excess_curves(name, furryball.m_basis, furryball.m_curve_count, read_presplits(params));
    }
    else
    {
        std::size_t basis;
        float radius;
        if (!read_file_parameters(params, basis, radius))
            return false;
        read_presplits(params);
    }

    if (!excess.empty())
    {
        LOG_ERROR(global_logger(), "%s.", excess.c_str());
        return false;
    }

    return true;
}

auto_release_ptr<CurveObject> CurveObjectReader::read(
    const SearchPaths&  search_paths,
    const char*         name,
    const ParamArray&   params)
{
    CurveObjectBuilder builder(params, name);

    const std::string filepath = params.strings().get("filepath");

    if (filepath == "builtin:hairball" || filepath == "builtin:furryball")
    {
        // begin_curve_object throws when the curves would not fit in memory; the caller then gets
        // an empty pointer rather than that exception.
        try
        {
            if (filepath == "builtin:hairball")
                generate_hairball(builder, HairballParameters(params));
            else generate_furryball(builder, FurryballParameters(params));
        }
        catch (const Exception& e)
        {
            LOG_ERROR(global_logger(), "%s.", e.what());
            return auto_release_ptr<CurveObject>();
        }

        return builder.get_object();
    }

    std::size_t basis;
    float radius;
    if (!read_file_parameters(params, basis, radius))
        return auto_release_ptr<CurveObject>();

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    try
    {
        GenericCurveFileReader reader(search_paths.qualify(filepath.c_str()).c_str(), radius, basis);
        reader.read(builder);
    }
    catch (const ExceptionPathOutsideRoot& e)
    {
        // Handlers are tried in order, so this one has to stand before the general one to give its
        // own message.
        LOG_ERROR(global_logger(), "while reading curves for object \"%s\": %s.", name, e.what());
        return auto_release_ptr<CurveObject>();
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to load curve file %s: %s.", filepath.c_str(), e.what());
        return auto_release_ptr<CurveObject>();
    }

    stopwatch.measure();

    auto_release_ptr<CurveObject> object = builder.get_object();

    // A file without any curve object still yields an object, without curves.
    if (!object)
        object = CurveObjectFactory::create_curves(name, params);

    // The two counts measure different things: stored segments after presplitting, and vertices as
    // read. A single Bezier curve of 4 vertices with 2 presplits is logged as 4 curves and 4
    // vertices.
    const std::size_t curve_count = object->get_curve_count();
    const std::size_t vertex_count = builder.get_total_vertex_count();

    LOG_INFO(
        global_logger(),
        "loaded curve file %s (%s) in %s.",
        filepath.c_str(),
        describe_curves(curve_count, object->get_basis(), vertex_count).c_str(),
        pretty_time(stopwatch.get_seconds()).c_str());

    return object;
}

}   // namespace renderer
