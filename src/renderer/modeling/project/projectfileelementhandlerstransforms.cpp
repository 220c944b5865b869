/*
 * Computes the placement of entities from nested transform elements. The elementary handlers each
 * produce a matrix, TransformElementHandler multiplies these into one and checks the product when
 * <transform> ends, and the resulting keyed transforms are normalized before place() hands them to
 * a camera, an environment EDF or a light. Bad input is reported through signalled errors rather
 * than exceptions, and a fallback value is left behind so that parsing can go on.
 */
#include "renderer/modeling/project/projectfileelementhandlerstransforms.h"

#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/scalar.h"

#include <iterator>
#include <vector>

using namespace foundation;

namespace renderer {
namespace project_file {

namespace
{
    // One, or three, numbers of a vector attribute (more are not read); the zero vector
    // after an error.
    template <typename Handler>
    Vector3d get_vector3(Handler& handler, const xercesc::Attributes& attrs, const char* name, ParseContext& context)
    {
        double values[3];
        std::size_t count;

        try
        {
            count = tokenize(Handler::get_value(attrs, name), Blanks, values, 3);
        }
        catch (const ExceptionStringConversionError&)
        {
            // Text that is not a number joins the wrong-count case below, so both give the same
            // message; values is not read then.
            count = 0;
        }

        if (count == 3)
            return Vector3d(values[0], values[1], values[2]);

        // A single number fills all three components: "2" gives (2, 2, 2), a uniform scaling. Two
        // numbers are an error.
        if (count == 1)
            return Vector3d(values[0]);

        context.signal_element_error(handler.get_line(), "invalid vector format.");
        return Vector3d(0.0);
    }

    // A scalar attribute; 0 after an error.
    template <typename T, typename Handler>
    T get_scalar(Handler& handler, const xercesc::Attributes& attrs, const char* name, const char* default_value, ParseContext& context)
    {
        const std::string text = Handler::get_value(attrs, name, default_value);

        try
        {
            return from_string<T>(text);
        }
        catch (const ExceptionStringConversionError&)
        {
            context.signal_element_error(
                handler.get_line(),
                format_message("expected scalar value, got \"%s\".", text.c_str()));
            return T(0.0);
        }
    }
}

//
// <translation> and <scaling>.
//

template <Matrix4d (*MakeMatrix)(const Vector3d&)>
void VectorTransformElementHandler<MakeMatrix>::start_element(const xercesc::Attributes& attrs)
{
    // After a vector error the zero vector still goes through MakeMatrix: a translation becomes
    // the identity, but a scaling becomes a singular matrix, which the enclosing <transform>
    // refuses with an error of its own.
    m_matrix = MakeMatrix(get_vector3(*this, attrs, "value", m_context));
}

// The member is defined in this file only, and the header declares these instantiations extern.
// Another MakeMatrix needs its own line here, or linking fails.
template class VectorTransformElementHandler<&Matrix4d::make_translation>;
template class VectorTransformElementHandler<&Matrix4d::make_scaling>;

//
// <rotation>.
//

void RotationElementHandler::start_element(const xercesc::Attributes& attrs)
{
    // Set first, so that the early return below leaves the identity and not an earlier element's
    // matrix.
    m_matrix = Matrix4d::make_identity();

    const Vector3d axis = get_vector3(*this, attrs, "axis", m_context);
    const double angle = get_scalar<double>(*this, attrs, "angle", "", m_context);

    const double length = norm(axis);
    // Written as a negated comparison so that a NaN length is refused too. An axis that could not
    // be read is the zero vector and also ends here, with a second error.
    if (!(length > 0.0))
    {
        signal_element_error("while defining <rotation> element: the rotation axis cannot be null.");
        return;
    }

    // Counter-clockwise about the axis for a positive angle (degrees).
    m_matrix = Matrix4d::make_rotation(axis / length, deg_to_rad(angle));
}

//
// <look_at>.
//

void LookAtElementHandler::start_element(const xercesc::Attributes& attrs)
{
    m_matrix = Matrix4d::make_identity();

    const Vector3d origin = get_vector3(*this, attrs, "origin", m_context);
    const Vector3d target = get_vector3(*this, attrs, "target", m_context);
    const Vector3d up = get_vector3(*this, attrs, "up", m_context);

    const Vector3d d = origin - target;

    // The cross product catches an up vector parallel to the line of sight: origin (0, 5, 0),
    // target (0, 0, 0) and up (0, 1, 0) give d = (0, 5, 0) and a null product. NaN fails these
    // tests as well.
    if (!(norm(d) > 0.0) || !(norm(up) > 0.0) || !(norm(cross(up, d)) > 0.0))
    {
        signal_element_error(
            format_message(
                "while defining <look_at> element: the vectors\n"
                "  origin  (%f, %f, %f)\n"
                "  target  (%f, %f, %f)\n"
                "  up      (%f, %f, %f)\n"
                "form a singular transformation matrix.",
                origin.x, origin.y, origin.z,
                target.x, target.y, target.z,
                up.x, up.y, up.z));
        return;
    }

    m_matrix = Matrix4d::make_lookat(origin, target, up);
}

//
// <matrix>.
//

void MatrixElementHandler::start_element(const xercesc::Attributes& attrs)
{
    TextElementHandler::start_element(attrs);
    m_matrix = Matrix4d::make_identity();
}

void MatrixElementHandler::end_element()
{
    std::vector<double> values;
    if (!parse_numbers(get_text(), values))
    {
        signal_element_error("invalid vector format.");
        // Drops whatever was parsed before the bad token, so that broken text cannot pass the size
        // test; the second error then reports 0 coefficients.
        values.clear();
    }

    if (values.size() == 16)
        m_matrix = Matrix4d::from_array(values.data());
    else
    {
        signal_element_error(
            format_message(
                "while defining <matrix> element: expected 16 scalar coefficients, got %zu.",
                values.size()));
    }
}

//
// <transform>.
//

void TransformElementHandler::start_element(const xercesc::Attributes& attrs)
{
    m_time = get_scalar<float>(*this, attrs, "time", "0.0", m_context);
    m_matrix = Matrix4d::make_identity();
}

void TransformElementHandler::end_child_element(const ProjectElementID element, ElementHandlerType* handler)
{
    // Each child multiplies on the left: the first child acts first on a point.
    switch (element)
    {
      case ElementLookAt:
      case ElementRotation:
      case ElementScaling:
      case ElementTranslation:
        // With <scaling> by 2 followed by <translation> by (1, 0, 0), the point (1, 0, 0) goes to
        // (2, 0, 0), then to (3, 0, 0); the other order would give (4, 0, 0).
        m_matrix = static_cast<MatrixHandlerBase*>(handler)->get_matrix() * m_matrix;
        break;

      // MatrixElementHandler does not derive from MatrixHandlerBase, since it reads text, so it
      // needs its own cast. The casts are unchecked: the element ID must match the handler's type.
      case ElementMatrix:
        m_matrix = static_cast<MatrixElementHandler*>(handler)->get_matrix() * m_matrix;
        break;

      default:
        break;
    }
}

void TransformElementHandler::end_element()
{
    // Checked on the whole product and before m_transform is built, because the Transformd
    // constructor throws on a singular matrix.
    const std::string problem = ProjectFileReader::describe_refused_transform(m_time, m_matrix);
    if (problem.empty())
        m_transform = Transformd(m_matrix);
    else
    {
        signal_element_error("while defining <transform> element: " + problem + ".");
        m_transform = Transformd::make_identity();
    }
}

//
// Transform sequences.
//

void normalize_transforms(TransformMap& transforms)
{
    // Guarantees at least one key, which the users of begin() rely on.
    if (transforms.empty())
    {
        transforms.emplace(0.0f, Transformd::make_identity());
        return;
    }

    if (transforms.size() == 1)
        return;

    // Comparing neighbours is enough, as equality carries along the chain. The first difference
    // keeps every key: A, A, B stays three keys.
    for (auto i = transforms.begin(), next = std::next(i); next != transforms.end(); ++i, ++next)
    {
        if (i->second.get_local_to_parent() != next->second.get_local_to_parent())
            return;
    }

    // A copy, because clear() destroys the map's own transform.
    const Transformd transform = transforms.begin()->second;
    transforms.clear();
    transforms.emplace(0.0f, transform);
}

void set_transform_sequence(const TransformMap& transforms, TransformSequence& sequence)
{
    sequence.clear();
    for (const auto& key : transforms)
        sequence.set_transform(key.first, key.second);
}

void place(Camera& camera, const TransformMap& transforms)
{
    set_transform_sequence(transforms, camera.get_transform_sequence());
}

void place(EnvironmentEDF& environment_edf, const TransformMap& transforms)
{
    set_transform_sequence(transforms, environment_edf.get_transform_sequence());
}

// A light takes only the earliest key: with keys at 0 and 1 it stays where the key at 0 puts it.
// The map must not be empty, hence normalized beforehand.
void place(Light& light, const TransformMap& transforms)
{
    light.set_transform(transforms.begin()->second);
}

}   // namespace project_file
}   // namespace renderer
