#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/input/inputarray.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }
namespace renderer { class Source; }

namespace renderer
{

//
// An entity driven by inputs: it declares them in its constructor, the input binder
// binds them before rendering, and its models evaluate them while rendering. The
// checks below run while a frame is prepared; they only read the entity and its
// sources, and never fail the caller themselves.
//
// A value counts as zero only when it compares equal to 0 (a NaN is not zero); a
// source that is missing or not uniform is never zero.
//

class ConnectableEntity
  : public Entity
{
  public:
    InputArray& get_inputs();
    const InputArray& get_inputs() const;

    // True when the source is uniform and its float value is 0.
    static bool is_uniform_zero_scalar(const Source* source);

    // True when the source is uniform and every component of its spectrum value, in
    // the calling thread's spectrum mode, is 0.
    static bool is_uniform_zero_spectrum(const Source* source);

    // True when the spectrum or the multiplier is uniformly zero.
    static bool is_uniform_zero(const Source* spectrum_source, const Source* multiplier_source);

    // The same tests on the sources of declared inputs.
    bool is_uniform_zero_scalar(const char* input_name) const;
    bool is_uniform_zero_spectrum(const char* input_name) const;
    bool is_uniform_zero(const char* spectrum_input_name, const char* multiplier_input_name) const;

    // True when the input is bound to a uniform source; otherwise logs an error naming
    // the input and this entity.
    bool check_uniform(const char* input_name) const;

    // The same for every declared input, in declaration order; false at the first that
    // is not uniform.
    bool check_uniform_inputs() const;

    // Warns once when the emission is uniformly zero.
    void check_non_zero_emission(const Source* spectrum_source) const;
    void check_non_zero_emission(const char* spectrum_input_name) const;
    void check_non_zero_emission(const Source* spectrum_source, const Source* multiplier_source) const;
    void check_non_zero_emission(const char* spectrum_input_name, const char* multiplier_input_name) const;

    // The warning that this entity emits no light.
    void warn_zero_emission() const;

    // Keeps the block of the inputs' values when they are all uniform, so that models
    // evaluate them per point with a copy; drops it at frame end.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

  protected:
    ConnectableEntity(const foundation::UniqueID class_uid, const ParamArray& params);

    ~ConnectableEntity() override;

  private:
    InputArray m_inputs;
};


//
// ConnectableEntity class implementation.
//

inline InputArray& ConnectableEntity::get_inputs()
{
    return m_inputs;
}

inline const InputArray& ConnectableEntity::get_inputs() const
{
    return m_inputs;
}

}   // namespace renderer
