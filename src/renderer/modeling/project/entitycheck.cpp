/*
 * Rebuilds the written entities of a project from their stored names and parameters and throws at
 * the first one that cannot be rebuilt without an error. The walk starts in check(), goes down
 * from the scene through nested assemblies, then takes the frame, the configurations and the
 * display. At the leaves, a factory call or parameter check is wrapped in a callable and handed to
 * check_remade(), which turns collected errors or an exception into one refusal message; duplicate
 * names and bad transforms go straight to throw_refusal(). The remade objects are thrown away, so
 * the project itself is only read. The search paths shared by the checks are a private copy of the
 * project's.
 */
#include "renderer/modeling/project/entitycheck.h"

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
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectreader.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/iassemblyfactory.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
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
#include "renderer/utility/transformsequence.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Walks the entities of the project that the writer writes; the first that the reader
    // would refuse ends the walk.
    class EntityCheck
      : public NonCopyable
    {
      public:
        // Only the reader of a packed project confines its search paths, and Pack As copies
        // every file inside: a file named outside the project's folder is found where it is.
        explicit EntityCheck(const Project& project)
          : m_project(project)
          , m_search_paths(project.search_paths())
        {
            // Acts on the member copy only; the project's own search paths keep their setting.
            m_search_paths.set_confined_to_root(false);
        }

        // Returning normally means that nothing was refused. A missing scene, frame or display is
        // skipped, not reported. As the first refusal leaves by exception, a project with several
        // bad entities has to be checked again after each correction.
        void check() const
        {
            if (const Scene* scene = m_project.get_scene())
                check_scene(*scene);

            if (const Frame* frame = m_project.get_frame())
                check_frame(*frame);

            // The built-in bases are not written.
            check_unique_names("configuration", m_project.configurations());
            // The name check above took in the whole container, built-in bases included; only the
            // remaking below leaves them out.
            for (const Configuration& configuration : m_project.configurations())
            {
                if (!BaseConfigurationFactory::is_base_configuration(configuration.get_name()))
                {
                    check_remade("configuration", configuration, [&]()
                    {
                        // The returned pointer is a temporary, so the remade configuration is
                        // released at the end of this statement. Only the errors raised on the way
                        // matter. The other calls that drop a factory's result work the same way.
                        ConfigurationFactory::create(configuration.get_name(), configuration.get_parameters());
                    });
                }
            }

            if (const Display* display = m_project.get_display())
                check_remade("display", *display, [&]() { DisplayFactory::create(display->get_name(), display->get_parameters()); });
        }

      private:
        // Held by reference, so the project must outlive the check. check_entities() keeps to this
        // by using the object within a single statement.
        const Project&  m_project;
        // A copy, which lets the constructor change its confinement although the project is const.
        SearchPaths     m_search_paths;

        // Throws when making the entity again logs errors, or throws, naming the entity of
        // that kind (the reader's label) and every error.
        template <typename Make>
        static void check_remade(const char* kind, const Entity& entity, const Make& make)
        {
            // Declared outside the inner block so that the errors outlive the collecting scope,
            // which must end before the refusal is thrown.
            std::vector<std::string> errors;
            {
                const ParamArray::CollectErrorsScope collect(errors);
                // An exception counts as one more error and is added after those already
                // collected, so the message keeps the order in which things went wrong. Catching
                // it here also lets the refusal name the entity, which the exception's own text
                // may not do.
                try
                {
                    make();
                }
                catch (const std::exception& e)
                {
                    errors.emplace_back(e.what());
                }
            }

            // The verdict rests on this list alone: whatever make() builds is not looked at. A new
            // check passed in as make() therefore has to log an error or throw to be noticed.
            if (!errors.empty())
                throw_refusal(kind, entity, errors);
        }

        // Joins the reasons into a single sentence. For example, the errors "a is missing." and "b
        // is invalid" end the message with "a is missing; b is invalid".
        [[noreturn]] static void throw_refusal(const char* kind, const Entity& entity, const std::vector<std::string>& errors)
        {
            std::vector<std::string> reasons;
            // Drops one final period so that none stands before the "; " separator. An empty error
            // does not end with a period and is kept as it is, so size() - 1 cannot wrap around.
            for (const std::string& error : errors)
                reasons.push_back(ends_with(error, ".") ? error.substr(0, error.size() - 1) : error);

            // Names need to differ only within one container, so two assemblies may each hold a
            // "wall"; the path tells them apart where the name could not.
            throw Exception(
                format(
                    "{0} \"{1}\" holds what the reader refuses: {2}",
                    kind,
                    entity.get_path().c_str(),
                    join(reasons, "; ")).c_str());
        }

        // The entity of a model, made again by the project's factory of that model. A
        // model that the project does not know may be a plug-in's, which the reader loads
        // from the search paths: there is nothing to make such an entity with.
        template <typename EntityType, typename... Args>
        void check_model(const char* kind, const EntityType& entity, const Args&... args) const
        {
            // The registrar is chosen by the static type of the argument, so callers must pass the
            // entity as its kind's base type, such as Texture or Light, and not as a derived
            // class.
            const auto* factory = m_project.template get_factory_registrar<EntityType>().lookup(entity.get_model());
            // The extra arguments follow the name and the parameters in the factory's create().
            // Textures use this to pass the search paths; the kinds that need nothing more pass
            // none.
            if (factory != nullptr)
                check_remade(kind, entity, [&]() { factory->create(entity.get_name(), entity.get_parameters(), args...); });
        }

        // The reader drops the second entity of a name in one container, and fails.
        template <typename Container>
        static void check_unique_names(const char* kind, const Container& container)
        {
            // Holds strings, so names are compared by their characters, case included. The set
            // lives for one call: the same name in two containers, or in two kinds of entity, is
            // no clash.
            std::set<std::string> names;
            for (const auto& entity : container)
            {
                // insert() reports false for a name already present. With the names "a", "b", "a",
                // the third entity is the one refused, as it is the one the reader would drop.
                if (!names.insert(entity.get_name()).second)
                    throw_refusal(kind, entity, { std::string("another ") + kind + " of its container has its name" });
            }
        }

        template <typename Container>
        void check_models(const char* kind, const Container& container) const
        {
            // Names come first, so a duplicate anywhere in the container is reported before a bad
            // parameter of an earlier entity.
            check_unique_names(kind, container);
            for (const auto& entity : container)
                check_model(kind, entity);
        }

        // The transform as written, read back as the reader reads it.
        static void check_transform(const char* kind, const Entity& entity, const float time, const Matrix4d& local_to_parent)
        {
            // An empty description means that the transform is accepted; otherwise the text
            // becomes the reason given in the message.
            const std::string problem = ProjectFileReader::describe_refused_transform(time, local_to_parent);
            if (!problem.empty())
                throw_refusal(kind, entity, { "its transform: " + problem });
        }

        static void check_transform_sequence(const char* kind, const Entity& entity, const TransformSequence& sequence)
        {
            // Checks each key with its own time, and stops at the first bad one. A sequence
            // without keys passes.
            for (std::size_t i = 0; i < sequence.size(); ++i)
            {
                // Both are output arguments, filled by get_transform() before they are read.
                float time;
                Transformd transform;
                sequence.get_transform(i, time, transform);
                check_transform(kind, entity, time, transform.get_local_to_parent());
            }
        }

        void check_scene(const Scene& scene) const
        {
            for (const Camera& camera : scene.cameras())
            {
                check_model("camera", camera);
                check_transform_sequence("camera", camera, camera.get_transform_sequence());
            }

            // A scene and an assembly share the BaseGroup part, so the same function serves here
            // and in check_assembly().
            check_group(scene);

            check_unique_names("environment edf", scene.environment_edfs());
            for (const EnvironmentEDF& edf : scene.environment_edfs())
            {
                // Written as a loop instead of check_models() because these entities also carry a
                // transform sequence.
                check_model("environment edf", edf);
                check_transform_sequence("environment edf", edf, edf.get_transform_sequence());
            }

            check_models("environment shader", scene.environment_shaders());

            if (const Environment* environment = scene.get_environment())
                check_remade("environment", *environment, [&]() { EnvironmentFactory::create(environment->get_name(), environment->get_parameters()); });
        }

        // What scenes and assemblies both hold.
        void check_group(const BaseGroup& group) const
        {
            // Recursive: an assembly met below leads through check_assembly() back to this
            // function for its own content. The walk follows ownership, while instances name their
            // assembly only by text, so an assembly with many instances is checked once.
            check_unique_names("color", group.colors());
            for (const ColorEntity& color : group.colors())
            {
                check_remade("color", color, [&]()
                {
                    // The color values and alpha are kept apart from the parameters and have to be
                    // passed along, or the color would be remade without them.
                    ColorEntityFactory::create(color.get_name(), color.get_parameters(), color.get_values(), color.get_alpha());
                });
            }

            check_unique_names("texture", group.textures());
            // check_models() has no way to pass extra arguments, hence the separate loop for
            // textures.
            for (const Texture& texture : group.textures())
                check_model("texture", texture, m_search_paths);

            check_unique_names("texture instance", group.texture_instances());
            for (const TextureInstance& instance : group.texture_instances())
            {
                check_remade("texture instance", instance, [&]()
                {
                    // The texture is given by name only, so this call tests the instance's own
                    // data and not whether such a texture exists. The same holds for the assembly
                    // and object names of the other instances.
                    TextureInstanceFactory::create(
                        instance.get_name(), instance.get_parameters(), instance.get_texture_name(), instance.get_transform());
                });
                // A single transform has no time of its own and is checked at time 0. The
                // conversion gives check_transform() the Matrix4d that it takes.
                check_transform("texture instance", instance, 0.0f, Matrix4d(instance.get_transform().get_local_to_parent()));
            }

            check_unique_names("shader group", group.shader_groups());
            for (const ShaderGroup& shader_group : group.shader_groups())
                check_shader_group(shader_group);

            check_unique_names("assembly", group.assemblies());
            for (const Assembly& assembly : group.assemblies())
                check_assembly(assembly);

            check_unique_names("assembly instance", group.assembly_instances());
            for (const AssemblyInstance& instance : group.assembly_instances())
            {
                check_remade("assembly instance", instance, [&]()
                {
                    AssemblyInstanceFactory::create(instance.get_name(), instance.get_parameters(), instance.get_assembly_name());
                });
                // Assembly instances can move, so every key of the sequence is checked, unlike the
                // single transform of a texture or object instance.
                check_transform_sequence("assembly instance", instance, instance.transform_sequence());
            }
        }

        // Its layers as written: the values of their parameters as texts.
        static void check_shader_group(const ShaderGroup& shader_group)
        {
            check_remade("shader group", shader_group, [&]()
            {
                // Starts as an empty group to which the layers are added one by one in their
                // stored order. The pointer releases the group when the callable ends, also when
                // adding a layer throws.
                auto_release_ptr<ShaderGroup> remade = ShaderGroupFactory::create(shader_group.get_name());

                for (const Shader& shader : shader_group.shaders())
                {
                    // Made anew for each layer, so that the parameters of one do not carry over
                    // into the next.
                    ParamArray params;
                    for (const ShaderParam& param : shader.shader_params())
                        params.insert(param.get_name(), param.get_value_as_string());

                    // A null source means that the layer refers to its shader by name; otherwise
                    // the source text has to go along with it.
                    if (const char* source = shader.get_source_code())
                        remade->add_source_shader(shader.get_type(), shader.get_shader(), shader.get_layer(), source, params);
                    else remade->add_shader(shader.get_type(), shader.get_shader(), shader.get_layer(), params);
                }
            });
        }

        void check_assembly(const Assembly& assembly) const
        {
            // Done before the test for a procedural assembly, so the parameters of such an
            // assembly are checked even though its content is not.
            check_model("assembly", assembly);

            // The content of a procedural assembly is generated when rendering.
            if (dynamic_cast<const ProceduralAssembly*>(&assembly) != nullptr)
                return;

            // Covers what the assembly shares with a scene, nested assemblies included; the kinds
            // that only assemblies hold follow.
            check_group(assembly);
            check_models("bsdf", assembly.bsdfs());
            check_models("bssrdf", assembly.bssrdfs());
            check_models("edf", assembly.edfs());
            check_models("surface shader", assembly.surface_shaders());
            check_models("material", assembly.materials());

            check_unique_names("light", assembly.lights());
            for (const Light& light : assembly.lights())
            {
                // Lights have a transform besides their parameters, which is why check_models() is
                // not enough for them.
                check_model("light", light);
                check_transform("light", light, 0.0f, light.get_transform().get_local_to_parent());
            }

            check_unique_names("object", assembly.objects());
            for (const Object& object : assembly.objects())
                check_object(object);

            check_unique_names("object instance", assembly.object_instances());
            for (const ObjectInstance& instance : assembly.object_instances())
            {
                check_remade("object instance", instance, [&]()
                {
                    // The mappings of both sides are passed as well, since they are stored outside
                    // the parameters.
                    ObjectInstanceFactory::create(
                        instance.get_name(),
                        instance.get_parameters(),
                        instance.get_object_name(),
                        instance.get_transform(),
                        instance.get_front_material_mappings(),
                        instance.get_back_material_mappings());
                });
                check_transform("object instance", instance, 0.0f, instance.get_transform().get_local_to_parent());
            }

            check_models("volume", assembly.volumes());
        }

        // Made without reading its files, whose faults the reader tells as it reads them:
        // the parameters of the files of meshes and curves are checked as their readers
        // check them, and a primitive mesh's without generating it.
        void check_object(const Object& object) const
        {
            const ParamArray& params = object.get_parameters();

            // The kind is told by the model name and not by a cast. The temporary factory lives
            // until the end of the whole condition, so the name it returns can still be read
            // during the comparison.
            if (std::strcmp(object.get_model(), MeshObjectFactory().get_model()) == 0)
            {
                check_remade("object", object, [&]()
                {
                    // The mere presence of the "primitive" string decides, whatever its value:
                    // with it the shape parameters are checked, without it those of the mesh
                    // files.
                    if (params.strings().exist("primitive"))
                        check_primitive_mesh_parameters(object.get_name(), params);
                    else MeshObjectReader::check_parameters(object.get_name(), params);
                });
                // Keeps meshes away from the general path below, which calls the factory's
                // create() and so would build the object instead of checking its parameters.
                return;
            }

            // The writer gives a curve object without a file one of its own, which the
            // reader reads with the object's parameters.
            if (std::strcmp(object.get_model(), CurveObjectFactory().get_model()) == 0)
            {
                check_remade("object", object, [&]() { CurveObjectReader::check_parameters(object.get_name(), params); });
                return;
            }

            // Reached by models other than the built-in mesh and curve ones. As in check_model(),
            // an unknown model is passed over without an error.
            const IObjectFactory* factory = m_project.get_factory_registrar<Object>().lookup(object.get_model());
            if (factory == nullptr)
                return;

            check_remade("object", object, [&]()
            {
                // One call may yield several objects, or none, so the factory fills an array
                // instead of returning a pointer.
                ObjectArray objects;
                factory->create(object.get_name(), params, m_search_paths, true, objects);
                // The array gives plain pointers to objects that serve no further purpose, so each
                // is released here; without this they would leak.
                for (std::size_t i = 0; i < objects.size(); ++i)
                    objects[i]->release();
            });
        }

        // With its AOVs, as the reader makes them: those of the models that the project
        // knows.
        void check_frame(const Frame& frame) const
        {
            // Used twice: to remake the AOVs and, further down, as an argument of the frame's
            // factory, so both work from the same set of models.
            const AOVFactoryRegistrar& registrar = m_project.get_factory_registrar<AOV>();
            check_unique_names("aov", frame.aovs());

            check_remade("frame", frame, [&]()
            {
                // Their own errors are told again when the frame makes them.
                AOVContainer aovs;
                {
                    // A second collecting scope inside the one of check_remade(). Its errors are
                    // dropped with the vector, as otherwise one bad AOV parameter would appear
                    // twice in the message. The block must close before the frame is made, so that
                    // the frame's errors reach the outer list. An exception is not held back here:
                    // it leaves the callable and is caught in check_remade().
                    std::vector<std::string> told_again;
                    const ParamArray::CollectErrorsScope collect(told_again);
                    for (const AOV& aov : frame.aovs())
                    {
                        // An AOV of an unknown model is left out of the container, so the frame is
                        // remade without it instead of being refused.
                        if (const IAOVFactory* factory = registrar.lookup(aov.get_model()))
                            aovs.insert(factory->create(aov.get_parameters()));
                    }
                }

                FrameFactory::create(frame.get_name(), frame.get_parameters(), aovs, m_search_paths, registrar);
            });

            // The stages are not part of the remade frame, so they get a check of their own, by
            // name and by model.
            check_models("post-processing stage", frame.post_processing_stages());
        }
    };
}

// The checker is a temporary that lives for this one statement, so no state is kept between calls.
// The exception of a refusal passes through to the caller.
void check_entities(const Project& project)
{
    EntityCheck(project).check();
}

}   // namespace renderer
