#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <string>
#include <vector>

namespace foundation { class Dictionary; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// A named set of render settings. A configuration may name one base configuration,
// whose own parameters its own ones override; inheritance is one level deep. The base
// is not owned and must outlive the configuration: inside a project both live in the
// project's configuration container. Nothing here reports an error.
//

class Configuration
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    // The top-level settings that every component's block receives as well.
    static constexpr const char* InheritedGlobals[] = { "passes", "spectrum_mode", "sampling_mode", "rendering_threads" };

    void release() override;

    // Null for none.
    void set_base(const Configuration* base);
    const Configuration* get_base() const;

    // The uid of the base when it was set (0 for none), by which a host that cannot
    // vouch for the base's life checks it before following get_base().
    foundation::UniqueID get_base_uid() const;

    // The base's own parameters with this configuration's own ones merged into them
    // (own values win, child sets merge key by key), or a copy of the own parameters
    // without a base.
    ParamArray get_inherited_parameters() const;

    // The description of every render setting, for settings editors: one child set per
    // setting or group of settings.
    static foundation::Dictionary get_metadata();

    // The dotted paths of the parameters' values that the description names no setting
    // for, in the parameters' order. The four settings that every component's block
    // inherits from the top level ("passes", "spectrum_mode", "sampling_mode" and
    // "rendering_threads") are known in the description's groups too.
    static std::vector<std::string> find_unknown_parameters(const ParamArray& params);

    // Logs one warning that names every unknown parameter after the prefix, each with the
    // known setting closest to it when one is close; the number of unknown parameters.
    static std::size_t report_unknown_parameters(const ParamArray& params, const char* prefix);

    // For the message of an invalid value of a top-level choice such as "lighting_engine":
    // "; the valid values are "pt", "bdpt" and "sppm"", preceded by the one other choice
    // that takes the value when there is one ("; "lighttracing" is a sample generator,
    // chosen by the "sample_generator" parameter"). Empty when the name is no choice.
    static std::string describe_choices(const char* name, const std::string& value);

  private:
    friend class BaseConfigurationFactory;
    friend class ConfigurationFactory;

    const Configuration* m_base;
    foundation::UniqueID m_base_uid;

    explicit Configuration(const char* name);

    ~Configuration() override;
};


//
// Creates configurations.
//

class ConfigurationFactory
{
  public:
    static foundation::auto_release_ptr<Configuration> create(const char* name);

    static foundation::auto_release_ptr<Configuration> create(
        const char*         name,
        const ParamArray&   params);
};


//
// Creates the built-in base configurations "base_final" (tiled final rendering) and
// "base_interactive" (progressive rendering), which have no base of their own.
//

class BaseConfigurationFactory
{
  public:
    static foundation::auto_release_ptr<Configuration> create_base_final();
    static foundation::auto_release_ptr<Configuration> create_base_interactive();

    // Exact, case-sensitive comparisons.
    static bool is_base_final_configuration(const char* name);
    static bool is_base_interactive_configuration(const char* name);
    static bool is_base_configuration(const char* name);
};


//
// Configuration class implementation.
//

inline void Configuration::set_base(const Configuration* base)
{
    m_base = base;
    m_base_uid = base != nullptr ? base->get_uid() : 0;
}

inline const Configuration* Configuration::get_base() const
{
    return m_base;
}

inline foundation::UniqueID Configuration::get_base_uid() const
{
    return m_base_uid;
}

}   // namespace renderer
