/*
 * Implements what the built-in shapes share: reading sizes, reporting one material slot and
 * describing the shapes to users of the factories. At frame begin, Shape prepares its base class
 * and then calls the derived cache_sizes(), which is expected to use read_size_for_frame(). Size
 * reads outside a frame use read_size(), which applies the same clamping but logs nothing.
 */
#include "renderer/modeling/object/proceduralobjecthelpers.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer {
namespace procedural_object {

namespace
{
    double positive_or_zero(const double value)
    {
        // Written this way so that NaN gives 0.
        return value > 0.0 ? value : 0.0;
    }
}

double read_size(const ParamArray& params, const char* name)
{
    return positive_or_zero(params.get_optional<double>(name, 1.0));
}

double read_size_for_frame(const Object& object, const char* kind, const char* name)
{
    const OnFrameBeginMessageContext context(kind, &object);
    const double value = object.get_parameters().get_optional<double>(name, 1.0, context);

    // The negated comparison also catches NaN, which value <= 0.0 would let through unreported.
    if (!(value > 0.0))
    {
        LOG_ERROR(
            global_logger(),
            "%s\"%s\" must be greater than zero; the %s will not be hit.",
            context.get(),
            name,
            kind);
    }

    // The frame goes on after the error: a width of -2 is logged and then cached as 0.
    return positive_or_zero(value);
}

//
// Shape class implementation.
//

Shape::Shape(const char* name, const ParamArray& params, const char* model)
  : ProceduralObject(name, params)
  , m_model(model)
{
}

Shape::~Shape() = default;

void Shape::release()
{
    // Requires that the shape was allocated with new, as the factories do; nothing may touch it
    // afterwards.
    delete this;
}

const char* Shape::get_model() const
{
    // Returns the constructor's pointer, not a copy, so the string must outlive the shape; string
    // literals do.
    return m_model;
}

std::size_t Shape::get_material_slot_count() const
{
    return 1;
}

const char* Shape::get_material_slot(const std::size_t index) const
{
    // The index is ignored; with a slot count of 1, only 0 is valid.
    return "default";
}

bool Shape::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ProceduralObject::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // Reached only once the base class has succeeded; otherwise the sizes of an earlier frame
    // remain.
    cache_sizes();
    return true;
}


//
// ShapeFactory class implementation.
//

ShapeFactory::ShapeFactory(const char* model, const char* label, std::initializer_list<SizeInput> size_inputs)
  : m_model(model)
  , m_label(label)
  , m_size_inputs(size_inputs)
{
}

void ShapeFactory::release()
{
    delete this;
}

const char* ShapeFactory::get_model() const
{
    return m_model;
}

Dictionary ShapeFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", m_model)
            .insert("label", m_label);
}

DictionaryArray ShapeFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    for (const SizeInput& input : m_size_inputs)
    {
        // The default of 1.0 has to agree with the fallback in read_size() and
        // read_size_for_frame(), or the metadata would announce a size other than the one used.
        metadata.push_back(
            make_numeric_input_metadata(input.first, input.second, "optional", "1.0", "0.0", "hard", "10.0", "soft"));
    }

    return metadata;
}

bool ShapeFactory::create(
    const char*         name,
    const ParamArray&   params,
    const SearchPaths&  search_paths,
    const bool          omit_loading_assets,
    ObjectArray&        objects) const
{
    // The two-argument create() is the concrete factory's. release() gives up ownership because
    // the array stores plain pointers and owns none, so the caller must release the shape.
    objects.push_back(create(name, params).release());
    return true;
}

}   // namespace procedural_object
}   // namespace renderer
