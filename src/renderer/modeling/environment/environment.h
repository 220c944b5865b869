#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class EnvironmentShader; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// The scene's environment: it names, through its entity inputs "environment_edf" and
// "environment_shader", the environment EDF that lights the scene from infinitely far
// away and the environment shader that shades escaping camera rays. It caches both
// from frame begin to frame end; either may be absent. The scene owns it.
//

class Environment
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    // "generic_environment".
    const char* get_model() const;

    void release() override;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    // The entities cached at frame begin; null outside a frame.
    const EnvironmentEDF* get_environment_edf() const;
    const EnvironmentShader* get_environment_shader() const;

    // The entities bound to the inputs, looked up at each call.
    const EnvironmentEDF* get_uncached_environment_edf() const;
    const EnvironmentShader* get_uncached_environment_shader() const;

  private:
    friend class EnvironmentFactory;

    const EnvironmentEDF*       m_environment_edf;
    const EnvironmentShader*    m_environment_shader;

    Environment(const char* name, const ParamArray& params);

    ~Environment() override;
};


//
// Creates environments.
//

class EnvironmentFactory
{
  public:
    static const char* get_model();

    static foundation::DictionaryArray get_input_metadata();

    static foundation::auto_release_ptr<Environment> create(
        const char*         name,
        const ParamArray&   params);
};


//
// Environment class implementation.
//

inline const EnvironmentEDF* Environment::get_environment_edf() const
{
    return m_environment_edf;
}

inline const EnvironmentShader* Environment::get_environment_shader() const
{
    return m_environment_shader;
}

}   // namespace renderer
