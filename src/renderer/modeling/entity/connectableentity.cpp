/*
 * Tests whether the inputs of an entity are constant and whether a constant emission is zero, and
 * holds the block of uniform values for the length of a frame. The variants that take input names
 * look up the sources and forward to those that take sources, so missing sources are dealt with in
 * one place. The zero tests are silent, while the checks built on them log a warning and the
 * uniformity checks log an error. The frame hooks nest inside those of Entity: values are cached
 * after its begin and cleared before its end.
 */
#include "renderer/modeling/entity/connectableentity.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/log/logger.h"

using namespace foundation;

namespace renderer
{

ConnectableEntity::ConnectableEntity(const UniqueID class_uid, const ParamArray& params)
  : Entity(class_uid, params)
{
}

ConnectableEntity::~ConnectableEntity()
{
}

bool ConnectableEntity::is_uniform_zero_scalar(const Source* source)
{
    // A varying source has no single value to test, so evaluate_uniform is reached only once the
    // source has said that it is uniform.
    if (source == nullptr || !source->is_uniform())
        return false;

    float value;
    source->evaluate_uniform(value);
    // The comparison is exact: -0.0 counts as zero, but 1e-30 does not.
    return value == 0.0f;
}

bool ConnectableEntity::is_uniform_zero_spectrum(const Source* source)
{
    if (source == nullptr || !source->is_uniform())
        return false;

    DynamicSpectrum31f value;
    source->evaluate_uniform(value);
    return is_zero(value);
}

bool ConnectableEntity::is_uniform_zero(const Source* spectrum_source, const Source* multiplier_source)
{
    // One zero factor is enough to make the product zero: a spectrum of 5 with a multiplier of 0
    // emits nothing, even if the spectrum comes from a texture.
    return is_uniform_zero_spectrum(spectrum_source) || is_uniform_zero_scalar(multiplier_source);
}

bool ConnectableEntity::is_uniform_zero_scalar(const char* input_name) const
{
    return is_uniform_zero_scalar(m_inputs.source(input_name));
}

bool ConnectableEntity::is_uniform_zero_spectrum(const char* input_name) const
{
    return is_uniform_zero_spectrum(m_inputs.source(input_name));
}

bool ConnectableEntity::is_uniform_zero(const char* spectrum_input_name, const char* multiplier_input_name) const
{
    return is_uniform_zero(m_inputs.source(spectrum_input_name), m_inputs.source(multiplier_input_name));
}

bool ConnectableEntity::check_uniform(const char* input_name) const
{
    const Source* source = m_inputs.source(input_name);
    // A missing source fails just like a varying one and gets the same message.
    if (source != nullptr && source->is_uniform())
        return true;

    LOG_ERROR(
        global_logger(),
        "the \"%s\" input of \"%s\" must be bound to a scalar or a color.",
        input_name,
        get_path().c_str());

    return false;
}

bool ConnectableEntity::check_uniform_inputs() const
{
    // Stopping at the first failure means at most one error per call, so a second varying input is
    // reported only after the first is corrected. An entity without inputs passes.
    for (const auto& input : m_inputs)
    {
        if (!check_uniform(input.name()))
            return false;
    }

    return true;
}

void ConnectableEntity::check_non_zero_emission(const Source* spectrum_source) const
{
    if (is_uniform_zero_spectrum(spectrum_source))
        warn_zero_emission();
}

void ConnectableEntity::check_non_zero_emission(const char* spectrum_input_name) const
{
    check_non_zero_emission(m_inputs.source(spectrum_input_name));
}

void ConnectableEntity::check_non_zero_emission(const Source* spectrum_source, const Source* multiplier_source) const
{
    if (is_uniform_zero(spectrum_source, multiplier_source))
        warn_zero_emission();
}

void ConnectableEntity::check_non_zero_emission(const char* spectrum_input_name, const char* multiplier_input_name) const
{
    check_non_zero_emission(m_inputs.source(spectrum_input_name), m_inputs.source(multiplier_input_name));
}

void ConnectableEntity::warn_zero_emission() const
{
    LOG_WARNING(
        global_logger(),
        "\"%s\" does not emit any light and will slow down rendering without contributing to the lighting.",
        get_path().c_str());
}

bool ConnectableEntity::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    // Once this call has recorded the entity, its end hook is due even if a derived class fails
    // later, so the values cached below still get cleared.
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_inputs.cache_uniform_values();
    return true;
}

void ConnectableEntity::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    // Undoes frame begin in reverse order, dropping the cached block before the base class ends.
    m_inputs.clear_uniform_values();
    Entity::on_frame_end(project, parent);
}

}   // namespace renderer
