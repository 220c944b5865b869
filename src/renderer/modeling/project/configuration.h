#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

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

    void release() override;

    // Null for none.
    void set_base(const Configuration* base);
    const Configuration* get_base() const;

    // The base's own parameters with this configuration's own ones merged into them
    // (own values win, child sets merge key by key), or a copy of the own parameters
    // without a base.
    ParamArray get_inherited_parameters() const;

    // The description of every render setting, for settings editors: one child set per
    // setting or group of settings.
    static foundation::Dictionary get_metadata();

  private:
    friend class BaseConfigurationFactory;
    friend class ConfigurationFactory;

    const Configuration* m_base;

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
}

inline const Configuration* Configuration::get_base() const
{
    return m_base;
}

}   // namespace renderer
