/*
 * Compares the parameters of a project's entities with the input metadata of their models or
 * kinds, and logs a warning for names that nothing declares and for numbers beyond a hard limit.
 * The metadata is first reduced to known names and limited inputs, which are cached per factory or
 * per kind. A walk through the scene and its nested assemblies, then the frame, applies both
 * checks, and the number of warnings is the result. The search for unknown names also works alone
 * on a parameter set and a metadata array, without an entity, a cache or logging.
 */
#include "renderer/modeling/input/parameterchecker.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/camera/icamerafactory.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/modeling/volume/ivolumefactory.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The name of the metadata entry that stands for parameter sets of any other name.
    const char* const AnySetName = "*";

    // The names that a parameter set may hold at its top level, and the sets whose
    // metadata lists the names they may hold in turn.
    struct KnownNames
    {
        // In the order of the metadata, which list() keeps. The wildcard "*" is not stored here,
        // only flagged below.
        std::vector<std::string>    m_names;
        bool                        m_any_set = false;     // a set of any name is known
        // A set whose metadata lists no names has no pair here, which keeps "may hold any name"
        // distinct from "may hold no name", a pair with an empty list. The wildcard's list is
        // stored under "*".
        std::vector<std::pair<std::string, std::vector<std::string>>> m_set_names;

        bool contains(const std::string& name) const
        {
            return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
        }

        // Null means that no list restricts the set, not that the set is unknown. The pointer
        // leads into m_set_names and holds only while that vector is unchanged.
        const std::vector<std::string>* find_set_names(const std::string& name) const
        {
            for (const auto& set : m_set_names)
            {
                if (set.first == name)
                    return &set.second;
            }

            return nullptr;
        }
    };

    KnownNames collect_known_names(const DictionaryArray& metadata)
    {
        KnownNames known;

        for (std::size_t i = 0; i < metadata.size(); ++i)
        {
            const Dictionary& entry = metadata[i];
            // Read without an exist() test, so every metadata entry must carry a "name".
            const std::string name = entry.strings().get("name");

            // As an ordinary name, "*" would be offered as a suggestion and would let a plain
            // value called "*" pass.
            if (name == AnySetName)
                known.m_any_set = true;
            else known.m_names.push_back(name);

            if (entry.dictionaries().exist("parameters"))
            {
                std::vector<std::string> set_names;
                for (const auto& value : entry.dictionary("parameters").strings())
                    set_names.emplace_back(value.key());
                known.m_set_names.emplace_back(name, std::move(set_names));
            }
        }

        return known;
    }

    // The names that the parameters of an entity may use at their top level: those of the
    // metadata, then those of the inputs the entity declares, if an entity is given. The
    // inputs are looked at only for the names that the metadata lacks.
    class TopLevelNames
    {
      public:
        // Only a reference and a pointer are kept, so the known names and the entity must outlive
        // this object. With a null entity the metadata alone decides.
        TopLevelNames(const KnownNames& known, const Entity* entity)
          : m_known(known)
          , m_entity(entity)
        {
        }

        const KnownNames& known() const
        {
            return m_known;
        }

        // Serves plain values and sets alike, so both share one set of names at the top level: a
        // set that bears the name of a numeric input counts as known.
        bool contains(const std::string& name) const
        {
            if (m_known.contains(name))
                return true;

            const InputArray* inputs = declared_inputs();
            return inputs != nullptr && inputs->find(name.c_str()) != inputs->end();
        }

        // Each of them once, in that order; built only to describe an unknown name.
        std::vector<std::string> list() const
        {
            // Starts from a copy, because the known names are shared with other entities through
            // the cache.
            std::vector<std::string> names = m_known.m_names;

            if (const InputArray* inputs = declared_inputs())
            {
                for (const auto& input : *inputs)
                {
                    // The search covers the names added so far: metadata names a and b with
                    // declared inputs b and c give a, b, c.
                    if (std::find(names.begin(), names.end(), input.name()) == names.end())
                        names.emplace_back(input.name());
                }
            }

            return names;
        }

      private:
        const KnownNames&   m_known;
        const Entity*       m_entity;

        const InputArray* declared_inputs() const
        {
            // The cast gives null both for a null entity and for one that is not connectable, so
            // the two cases need no separate test.
            const auto* connectable = dynamic_cast<const ConnectableEntity*>(m_entity);
            return connectable != nullptr ? &connectable->get_inputs() : nullptr;
        }
    };

    // "name" or "name" (did you mean "closest"?), the names prefixed with the set's.
    std::string describe_unknown(
        const std::string&              prefix,
        const std::string&              name,
        const std::vector<std::string>& known_names)
    {
        // The bare name is compared with bare names, and the prefix is added afterwards: with the
        // prefix "layer1.", "colr" and a closest name of "color", the text quotes "layer1.colr"
        // and suggests "layer1.color". An empty result gets no prefix, or else "layer1." alone
        // would be suggested.
        const std::string closest = find_closest(name, known_names);

        return "\"" + prefix + name + "\"" + did_you_mean(closest.empty() ? closest : prefix + closest);
    }

    // Every value and set that the known names do not name, described.
    std::vector<std::string> describe_unknown_parameters(const ParamArray& params, const TopLevelNames& top_level_names)
    {
        // Two levels are examined: the names at the top and those directly inside a set. Whatever
        // lies deeper is not looked at, since the metadata lists names for one level of a set
        // only.
        const KnownNames& known = top_level_names.known();
        std::vector<std::string> unknown;

        for (const auto& value : params.strings())
        {
            // The full list is built only once a name has proved unknown, so parameters that are
            // all known cost no copying.
            if (!top_level_names.contains(value.key()))
                unknown.push_back(describe_unknown("", value.key(), top_level_names.list()));
        }

        for (const auto& set : params.dictionaries())
        {
            const std::string set_name = set.key();
            const std::vector<std::string>* set_names;

            // A set known by its own name uses its own list, even when that is null, and does not
            // fall back on the wildcard's. Any other set is held to the wildcard's list, and
            // without a wildcard it is itself unknown.
            if (top_level_names.contains(set_name))
                set_names = known.find_set_names(set_name);
            else if (known.m_any_set)
                set_names = known.find_set_names(AnySetName);
            else
            {
                unknown.push_back(describe_unknown("", set_name, top_level_names.list()));
                // The set is reported once as a whole. Its contents are skipped because no list
                // applies to them.
                continue;
            }

            // The set is known but its metadata lists no names, so any content is accepted.
            if (set_names == nullptr)
                continue;

            // The prefix is the set's real name even when the list came from "*": a set "layer1"
            // holding "wieght" is reported as "layer1.wieght".
            for (const auto& value : set.value().strings())
            {
                if (std::find(set_names->begin(), set_names->end(), value.key()) == set_names->end())
                    unknown.push_back(describe_unknown(set_name + ".", value.key(), *set_names));
            }

            // Nested dictionaries must be named in the same list as the values, but what they
            // contain is not examined.
            for (const auto& child : set.value().dictionaries())
            {
                if (std::find(set_names->begin(), set_names->end(), child.key()) == set_names->end())
                    unknown.push_back(describe_unknown(set_name + ".", child.key(), *set_names));
            }
        }

        return unknown;
    }

    // The number the text holds, if it holds a single one.
    bool read_number(const char* text, double& number)
    {
        // Failure is an ordinary outcome here, as a value may be the name of an entity instead of
        // a number. The exception is therefore turned into false, and number keeps its previous
        // content.
        try
        {
            number = from_string<double>(text);
            return true;
        }
        catch (const ExceptionStringConversionError&)
        {
            return false;
        }
    }

    // A hard limit of an input on one side, as its metadata writes it and as a number.
    struct HardLimit
    {
        // True only for a bound of type "hard" whose value reads as a number; m_value means
        // nothing otherwise.
        bool            m_exists = false;
        // Kept so that a warning quotes the limit as the metadata writes it, not as a double would
        // be printed.
        std::string     m_text;
        double          m_value = 0.0;
    };

    // The hard limit of the entry on that side ("min" or "max"), if it has one.
    HardLimit find_hard_limit(const Dictionary& entry, const char* side)
    {
        HardLimit limit;

        if (!entry.dictionaries().exist(side))
            return limit;

        const Dictionary& bound = entry.dictionary(side);
        // Soft bounds end here, as values may pass them. Each key is tested before it is read, so
        // an incomplete bound counts as no limit.
        if (!bound.strings().exist("type") || std::string(bound.strings().get("type")) != "hard" ||
            !bound.strings().exist("value"))
            return limit;

        // The text is filled in even when it does not read as a number, so callers must go by
        // m_exists and not by m_text.
        limit.m_text = bound.strings().get("value");
        limit.m_exists = read_number(limit.m_text.c_str(), limit.m_value);
        return limit;
    }

    // An input of the metadata whose numbers have a hard limit on either side.
    struct LimitedInput
    {
        std::string     m_name;
        HardLimit       m_min;
        HardLimit       m_max;
    };

    // The inputs of the metadata with hard limits, in its order (integer settings are
    // checked by the models that read them).
    std::vector<LimitedInput> collect_limited_inputs(const DictionaryArray& metadata)
    {
        std::vector<LimitedInput> inputs;

        for (std::size_t i = 0; i < metadata.size(); ++i)
        {
            const Dictionary& entry = metadata[i];

            // An entry without a type is skipped like any other that is neither numeric nor
            // colormap.
            const std::string type = entry.strings().exist("type") ? entry.strings().get("type") : "";
            if (type != "numeric" && type != "colormap")
                continue;

            LimitedInput input{ entry.strings().get("name"), find_hard_limit(entry, "min"), find_hard_limit(entry, "max") };
            // One hard side is enough: an input with a hard minimum of "0.0" and a soft maximum of
            // "1.0" is kept, with only m_min.m_exists set. Inputs with soft bounds alone are
            // dropped, so check_limits never visits them.
            if (input.m_min.m_exists || input.m_max.m_exists)
                inputs.push_back(std::move(input));
        }

        return inputs;
    }

    // What the checks need of the input metadata of a model or of a kind.
    struct Metadata
    {
        KnownNames                  m_known;
        std::vector<LimitedInput>   m_limited_inputs;

        // Everything needed is copied into strings and numbers, so the entries may be a temporary,
        // as they are in both callers.
        explicit Metadata(const DictionaryArray& entries)
          : m_known(collect_known_names(entries))
          , m_limited_inputs(collect_limited_inputs(entries))
        {
        }
    };

    // kind "path", then (model "model") when a model is given. The path takes a walk up
    // the entity's parents, so the text is built only for a warning.
    std::string describe_entity(const char* kind, const Entity& entity, const char* model)
    {
        std::string text = format("{0} \"{1}\"", kind, entity.get_path().c_str());

        if (model != nullptr)
            text += format(" (model \"{0}\")", model);

        return text;
    }

    // Walks one project and counts its warnings. The kind handed down through the methods is both
    // the first word of a warning and, for kinds without models, the key of the cache. The count
    // is never reset, so an object serves a single call of check_project(); a second call would
    // add to the first total.
    class ParameterChecker
    {
      public:
        explicit ParameterChecker(const Project& project)
          : m_project(project)
        {
        }

        std::size_t check_project()
        {
            // The scene and the frame may each be absent; a project with neither gives zero.
            if (const Scene* scene = m_project.get_scene())
                check_scene(*scene);

            if (const Frame* frame = m_project.get_frame())
            {
                check("frame", *frame, nullptr, kind_metadata("frame", &FrameFactory::get_input_metadata));
                check_models<AOV>("aov", frame->aovs());
                check_models<PostProcessingStage>("post-processing stage", frame->post_processing_stages());
            }

            return m_warning_count;
        }

      private:
        const Project&  m_project;
        // Counts warnings, not parameters: three unknown names in one entity add one, while each
        // value past a limit adds one of its own.
        std::size_t     m_warning_count = 0;

        // Built on first use and shared by the entities of a model or kind, for this check
        // only: the registrars may gain models between renders.
        std::map<const void*, Metadata>     m_model_metadata;   // by factory
        // The text of the kind is the whole key, so a kind must always come with the same metadata
        // function. If two functions shared a kind, the first one used would answer for both.
        std::map<std::string, Metadata>     m_kind_metadata;    // by kind, for kinds without models

        template <typename Factory>
        const Metadata& model_metadata(const Factory& factory)
        {
            // The address tells factories of all entity types apart, so one map serves them all.
            // It identifies a factory only while that factory stays alive, so the registrars must
            // not change during the check.
            auto i = m_model_metadata.find(&factory);
            if (i == m_model_metadata.end())
                i = m_model_metadata.emplace(&factory, Metadata(factory.get_input_metadata())).first;
            // A std::map does not move its elements when others are added, so the reference stays
            // valid while the cache grows.
            return i->second;
        }

        const Metadata& kind_metadata(const char* kind, DictionaryArray (*get_input_metadata)())
        {
            // The lookup comes first so that the metadata function is called only for the first
            // entity of a kind.
            auto i = m_kind_metadata.find(kind);
            if (i == m_kind_metadata.end())
                i = m_kind_metadata.emplace(kind, Metadata(get_input_metadata())).first;
            return i->second;
        }

        void check_scene(const Scene& scene)
        {
            check_models<Camera>("camera", scene.cameras());
            check_base_group(scene);
            check_models<EnvironmentEDF>("environment edf", scene.environment_edfs());
            check_models<EnvironmentShader>("environment shader", scene.environment_shaders());

            // A scene has at most one environment, checked by kind because it is not looked up by
            // model.
            if (const Environment* environment = scene.get_environment())
                check("environment", *environment, nullptr, kind_metadata("environment", &EnvironmentFactory::get_input_metadata));
        }

        // What scenes and assemblies both hold, assemblies at every depth included.
        void check_base_group(const BaseGroup& group)
        {
            check_all("color", group.colors(), &ColorEntityFactory::get_input_metadata);
            check_models<Texture>("texture", group.textures());
            check_all("texture instance", group.texture_instances(), &TextureInstanceFactory::get_input_metadata);
            check_all("shader group", group.shader_groups(), &ShaderGroupFactory::get_input_metadata);

            // check_assembly() calls back into this method, so the walk reaches the deepest
            // assembly before it turns to the instances of this level. Contents are checked where
            // the assembly is defined, so instancing it several times does not repeat their
            // warnings.
            for (const Assembly& assembly : group.assemblies())
                check_assembly(assembly);

            check_all("assembly instance", group.assembly_instances(), &AssemblyInstanceFactory::get_input_metadata);
        }

        void check_assembly(const Assembly& assembly)
        {
            check_model<Assembly>("assembly", assembly);
            check_models<BSDF>("bsdf", assembly.bsdfs());
            check_models<BSSRDF>("bssrdf", assembly.bssrdfs());
            check_models<EDF>("edf", assembly.edfs());
            check_models<SurfaceShader>("surface shader", assembly.surface_shaders());
            check_models<Material>("material", assembly.materials());
            check_models<Light>("light", assembly.lights());
            check_models<Object>("object", assembly.objects());
            check_all("object instance", assembly.object_instances(), &ObjectInstanceFactory::get_input_metadata);
            check_models<Volume>("volume", assembly.volumes());
            // Continues the recursion with what this assembly has in common with a scene, nested
            // assemblies included.
            check_base_group(assembly);
        }

        template <typename EntityType>
        void check_model(const char* kind, const EntityType& entity)
        {
            // A model that no factory is registered for has no metadata to compare with, so the
            // entity is passed over without a warning.
            const auto* factory = m_project.get_factory_registrar<EntityType>().lookup(entity.get_model());
            if (factory != nullptr)
                check(kind, entity, entity.get_model(), model_metadata(*factory));
        }

        // EntityType is named by the caller because it selects the registrar; the container's type
        // is deduced.
        template <typename EntityType, typename Container>
        void check_models(const char* kind, const Container& entities)
        {
            for (const EntityType& entity : entities)
                check_model<EntityType>(kind, entity);
        }

        template <typename Container>
        void check_all(const char* kind, const Container& entities, DictionaryArray (*get_input_metadata)())
        {
            // The metadata is requested inside the loop, so an empty container does not cause it
            // to be built.
            for (const Entity& entity : entities)
                check(kind, entity, nullptr, kind_metadata(kind, get_input_metadata));
        }

        void check(const char* kind, const Entity& entity, const char* model, const Metadata& metadata)
        {
            // The two checks are independent, and one entity can draw warnings from both.
            check_names(kind, entity, model, metadata.m_known);
            check_limits(kind, entity, metadata.m_limited_inputs);
        }

        void check_names(const char* kind, const Entity& entity, const char* model, const KnownNames& known)
        {
            // The entity is passed along so that inputs it declares itself count as known even
            // when the metadata lacks them. The temporary TopLevelNames lives until the end of the
            // statement, and the result holds its own strings.
            const std::vector<std::string> unknown =
                describe_unknown_parameters(entity.get_parameters(), TopLevelNames(known, &entity));

            if (unknown.empty())
                return;

            // All unknown names of an entity share one message, for instance: bsdf "path" (model
            // "m") ignores unknown parameters "a", "b".
            LOG_WARNING(
                global_logger(),
                "%s ignores unknown %s %s.",
                describe_entity(kind, entity, model).c_str(),
                unknown.size() == 1 ? "parameter" : "parameters",
                join(unknown, ", ").c_str());

            ++m_warning_count;
        }

        void check_limits(const char* kind, const Entity& entity, const std::vector<LimitedInput>& inputs)
        {
            const StringDictionary& values = entity.get_parameters().strings();

            for (const LimitedInput& input : inputs)
            {
                // Only values set in the parameters are compared; an input left at its default has
                // no entry here.
                if (!values.exist(input.m_name))
                    continue;

                const char* value_text = values.get(input.m_name);
                double value;
                // Text that is not a single number, such as the name of a colour bound to a
                // colormap input, has nothing to compare. The variable is still unset in that case
                // and must not be read.
                if (!read_number(value_text, value))
                    continue;

                // The comparisons are strict, so a value equal to its limit passes: with hard
                // limits 0.0 and 1.0, 1.0 gives no warning and 1.5 is reported as above the
                // maximum. At most one warning is given per input.
                if (input.m_min.m_exists && value < input.m_min.m_value)
                    report_limit(kind, entity, input.m_name, value_text, "below its hard minimum", input.m_min);
                else if (input.m_max.m_exists && value > input.m_max.m_value)
                    report_limit(kind, entity, input.m_name, value_text, "above its hard maximum", input.m_max);
            }
        }

        // Only reports: the value stays in the entity's parameters as it was. Value and limit are
        // both quoted as written, as in: value 1.5 of input "x" is above its hard maximum 1.0.
        void report_limit(
            const char*         kind,
            const Entity&       entity,
            const std::string&  name,
            const char*         value,
            const char*         relation,
            const HardLimit&    limit)
        {
            LOG_WARNING(
                global_logger(),
                "%s: value %s of input \"%s\" is %s %s.",
                describe_entity(kind, entity, nullptr).c_str(),
                value,
                name.c_str(),
                relation,
                limit.m_text.c_str());

            ++m_warning_count;
        }
    };
}

std::size_t check_entity_parameters(const Project& project)
{
    // A new checker for each call starts with empty caches and a zero count, so models registered
    // since the previous call are taken into account.
    return ParameterChecker(project).check_project();
}

std::vector<std::string> find_unknown_parameters(const ParamArray& params, const DictionaryArray& metadata)
{
    // Must be a named local, because TopLevelNames refers to it without copying. With no entity
    // given, inputs that only an entity declares are reported as unknown, and hard limits are not
    // checked.
    const KnownNames known = collect_known_names(metadata);
    return describe_unknown_parameters(params, TopLevelNames(known, nullptr));
}

}   // namespace renderer
