#include "renderer/modeling/environment/environment.h"

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* Model = "generic_environment";

    Dictionary entity_input(const char* name, const char* label, const char* entity_type, const char* entity_label)
    {
        return
            Dictionary()
                .insert("name", name)
                .insert("label", label)
                .insert("type", "entity")
                .insert("entity_types", Dictionary().insert(entity_type, entity_label))
                .insert("use", "optional");
    }
}

UniqueID Environment::get_class_uid()
{
    return g_class_uid;
}

Environment::Environment(const char* name, const ParamArray& params)
  : ConnectableEntity(g_class_uid, params)
  , m_environment_edf(nullptr)
  , m_environment_shader(nullptr)
{
    set_name(name);

    get_inputs().declare("environment_edf", InputFormatEntityReference, "");
    get_inputs().declare("environment_shader", InputFormatEntityReference, "");
}

Environment::~Environment() = default;

const char* Environment::get_model() const
{
    return Model;
}

void Environment::release()
{
    delete this;
}

bool Environment::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!ConnectableEntity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_environment_edf = get_uncached_environment_edf();
    m_environment_shader = get_uncached_environment_shader();

    return true;
}

void Environment::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    m_environment_edf = nullptr;
    m_environment_shader = nullptr;

    ConnectableEntity::on_frame_end(project, parent);
}

// The input binder binds each input only to an entity of its own kind.

const EnvironmentEDF* Environment::get_uncached_environment_edf() const
{
    return static_cast<const EnvironmentEDF*>(get_inputs().get_entity("environment_edf"));
}

const EnvironmentShader* Environment::get_uncached_environment_shader() const
{
    return static_cast<const EnvironmentShader*>(get_inputs().get_entity("environment_shader"));
}


//
// EnvironmentFactory class implementation.
//

const char* EnvironmentFactory::get_model()
{
    return Model;
}

DictionaryArray EnvironmentFactory::get_input_metadata()
{
    DictionaryArray metadata;
    metadata.push_back(entity_input("environment_edf", "Environment EDF", "environment_edf", "Environment EDFs"));
    metadata.push_back(entity_input("environment_shader", "Environment Shader", "environment_shader", "Environment Shaders"));
    return metadata;
}

auto_release_ptr<Environment> EnvironmentFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return auto_release_ptr<Environment>(new Environment(name, params));
}

}   // namespace renderer
