/*
 * Lets Python build, change, read and write projects and their render configurations. Functions
 * that change a project or configuration first ask RenderingProjects whether that is allowed, then
 * convert their arguments and call the library. Long library calls run with the interpreter lock
 * released, so Python values are converted before them and Python results are made after them.
 * Configurations name their base by a plain pointer, which is tested for life before it is
 * followed. Writing a project claims it for the length of the write and may then move its path and
 * root search path to the new file.
 */
#include "python/bindentity.h"
#include "python/bindings.h"
#include "python/gillocks.h"

#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/camerafactoryregistrar.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/entity/entitylifetimes.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/searchpaths.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <set>

namespace bindproject
{
    using renderer::Configuration;
    using renderer::Project;

    Handle<Configuration> create_config(const bpy::object& name)
    {
        // The extracted string is a temporary that lives to the end of this statement, long enough
        // for the factory call that reads its characters.
        return Handle<Configuration>::owning(renderer::ConfigurationFactory::create(extract_text(name, "name").c_str()));
    }

    Handle<Configuration> create_config_with_params(const bpy::object& name, const bpy::dict& params)
    {
        // The name is extracted first, so a name of the wrong type is reported before any of the
        // parameters are converted.
        const std::string config_name = extract_text(name, "name");
        return Handle<Configuration>::owning(
            renderer::ConfigurationFactory::create(config_name.c_str(), bpy_dict_to_param_array(params)));
    }

    Handle<Configuration> create_base_final()
    {
        return Handle<Configuration>::owning(renderer::BaseConfigurationFactory::create_base_final());
    }

    Handle<Configuration> create_base_interactive()
    {
        return Handle<Configuration>::owning(renderer::BaseConfigurationFactory::create_base_interactive());
    }

    // The configuration keeps a plain pointer: the script keeps the base alive. A base
    // that leads back to the configuration is refused: its inherited parameters would
    // be its own, and no project file could name the bases in order.
    void config_set_base(Configuration& config, const bpy::object& base)
    {
        // Comes before anything else, so a refused call leaves the present base in place.
        RenderingProjects::check_changeable(config);
        if (base.is_none())
        {
            config.set_base(nullptr);
            return;
        }
        // Testing the extraction first lets a wrong type raise a TypeError that names the
        // argument, where a direct extraction would raise Boost.Python's general message.
        bpy::extract<Configuration&> extracted(base);
        if (!extracted.check())
            raise_python_error(PyExc_TypeError, "base must be a Configuration or None");

        // Walks from the proposed base towards the root. If A is already based on B, then
        // B.set_base(A) visits A, moves on to B, finds the configuration itself and raises; a
        // configuration given as its own base is caught in the first round. The visited set ends
        // the walk if the chain loops without reaching this configuration: the second insertion of
        // the same address fails, which stops the loop.
        std::set<const Configuration*> visited;
        for (const Configuration* c = &extracted(); c != nullptr && visited.insert(c).second; )
        {
            if (c == &config)
            {
                // PyErr_Format only records the Python exception; the throw after it unwinds the
                // C++ code up to Boost.Python, which lets the interpreter raise it.
                PyErr_Format(
                    PyExc_ValueError,
                    "configuration \"%s\" cannot be based on configuration \"%s\": the bases would form a cycle",
                    config.get_name(),
                    extracted().get_name());
                bpy::throw_error_already_set();
            }

            // A base further up may have been destroyed, so its pointer is tested with the
            // identifier that c recorded for it, before anything is read through it. A dead base
            // ends the walk as a null one does.
            const Configuration* next = c->get_base();
            c = next != nullptr && renderer::is_entity_alive(next, c->get_base_uid()) ? next : nullptr;
        }

        // Only the address is stored and no ownership passes. If the script drops its last
        // reference to the base, checked_base reports that later.
        config.set_base(&extracted());
    }

    // The base of a configuration, or null; RuntimeError when the script let it be
    // destroyed while the configuration still names it.
    const Configuration* checked_base(const Configuration& config)
    {
        const Configuration* base = config.get_base();
        // No base is a normal state and returns null. The identifier recorded with the pointer is
        // what tells a living base from one that has gone, so the pointer itself is not followed
        // to find out.
        if (base != nullptr && !renderer::is_entity_alive(base, config.get_base_uid()))
        {
            PyErr_Format(
                PyExc_RuntimeError,
                "The base of configuration \"%s\" is gone: it was destroyed while the configuration named it.",
                config.get_name());
            bpy::throw_error_already_set();
        }
        return base;
    }

    bpy::object config_get_base(Configuration& config)
    {
        // The library returns a const pointer while the Python wrapper needs a mutable one, hence
        // the cast. Null becomes None, and a destroyed base raises before a wrapper is made.
        return detail::reference_object(const_cast<Configuration*>(checked_base(config)));
    }

    bpy::dict config_get_inherited_parameters(Configuration& config)
    {
        // Called for its exception alone: the merge on the next line draws on the base's
        // parameters, so a base that was destroyed has to be reported before it starts.
        checked_base(config);
        return param_array_to_bpy_dict(config.get_inherited_parameters());
    }

    std::string config_value_text(const bpy::object& value)
    {
        // Parameters are stored as text, and this turns the accepted Python types into it. The
        // order of the tests matters, because a Python bool also passes the test for int.
        PyObject* object = value.ptr();

        if (PyUnicode_Check(object))
            return extract_text(value, "value");

        // Must precede the integer test, or True would be stored as "1" instead of "true". Python
        // has a single True object, so comparing the pointers is enough.
        if (PyBool_Check(object))
            return object == Py_True ? "true" : "false";

        if (PyLong_Check(object))
        {
            // PyLong_AsLong returns -1 both for the number -1 and for a failure, and only the
            // pending exception tells them apart. Without the second half of the test, a value of
            // -1 would be taken for an error.
            const long n = PyLong_AsLong(object);
            if (n == -1 && PyErr_Occurred())
                bpy::throw_error_already_set();
            // Matters where long has 64 bits: 2147483647 is accepted, while 2147483648 fits the
            // long but is refused here. Where long has 32 bits, the conversion above has already
            // raised OverflowError for such a number.
            if (n < INT_MIN || n > INT_MAX)
                raise_python_error(PyExc_OverflowError, "value does not fit a 32-bit signed integer");
            return std::to_string(n);
        }

        if (PyFloat_Check(object))
            return number_to_text(PyFloat_AsDouble(object));

        // None, lists, dicts and other types end here. Nested parameters are set one dotted path
        // at a time, not by passing a dict as the value.
        raise_python_error(PyExc_TypeError, "Unsupported value type.");
    }

    void config_insert_path(Configuration& config, const bpy::object& path, const bpy::object& value)
    {
        RenderingProjects::check_changeable(config);
        // Path and value are both converted before the parameters are touched, so an argument of
        // the wrong type leaves the configuration as it was.
        const std::string path_text = extract_text(path, "path");
        const std::string value_text = config_value_text(value);

        // Each part is an element of the project file, inside the project's, the
        // configurations' and the configuration's.
        const std::size_t max_parts = renderer::ProjectFileReader::MaxElementDepth - 3;
        // A path has one part more than it has dots: "pt.max_bounces" has one dot and so two
        // parts, and a path without dots has one.
        const std::size_t parts = static_cast<std::size_t>(std::count(path_text.begin(), path_text.end(), '.')) + 1;
        // The limit itself is allowed. If MaxElementDepth were 10, three levels would go to the
        // enclosing elements, so a path of 7 parts would pass and one of 8 would raise ValueError.
        // Checking here reports the problem at the insertion, not when the project is saved or
        // read back.
        if (parts > max_parts)
        {
            PyErr_Format(
                PyExc_ValueError,
                "a parameter path of %zu parts would nest parameters more than %zu deep, which no project file can hold",
                parts,
                max_parts);
            bpy::throw_error_already_set();
        }

        // The parameter array rejects a malformed path with a C++ exception of its own; catching
        // it here gives the script a ValueError with the same message.
        try
        {
            config.get_parameters().insert_path(path_text.c_str(), value_text);
        }
        catch (const renderer::ExceptionInvalidParameterPath& e)
        {
            raise_python_error(PyExc_ValueError, e.what());
        }
    }

    void config_remove_path(Configuration& config, const bpy::object& path)
    {
        // A removal is a change like an insertion and is held to the same check, made before the
        // path is even read.
        RenderingProjects::check_changeable(config);
        config.get_parameters().remove_path(extract_text(path, "path").c_str());
    }

    bpy::dict config_get_metadata()
    {
        // The metadata belongs to the class and not to one configuration, so this takes no self
        // and is registered as a static method.
        return dictionary_to_bpy_dict(Configuration::get_metadata());
    }

    // Projects are built, read and written with the interpreter lock released: the
    // library logs while it does so.

    Handle<Project> create_project(const bpy::object& name)
    {
        // Extracting the name reads a Python object and so happens before the lock is released;
        // the lambda sees only the C++ string.
        const std::string project_name = extract_text(name, "name");
        return Handle<Project>::owning(without_gil([&] { return renderer::ProjectFactory::create(project_name.c_str()); }));
    }

    Handle<Project> create_default_project()
    {
        // This factory takes no arguments, so it can be handed over directly: nothing has to be
        // converted before the lock is released.
        return Handle<Project>::owning(without_gil(&renderer::DefaultProjectFactory::create));
    }

    Handle<Project> create_cornell_box_project()
    {
        return Handle<Project>::owning(without_gil(&renderer::CornellBoxProjectFactory::create));
    }

    // A registrar lives with its project.
    template <typename T>
    auto* project_registrar(Project& project)
    {
        using Registrar = typename std::decay<decltype(project.get_factory_registrar<T>())>::type;
        // The getter returns a const reference, while the binding returns a mutable pointer. The
        // project keeps ownership, and the return policy given with each registrar getter in
        // bind_project keeps the project alive for as long as Python holds the registrar.
        return const_cast<Registrar*>(&project.get_factory_registrar<T>());
    }

    // The preparation of a render reads the project's path, its rendering threads the
    // search paths.
    void project_set_path(Project& project, const bpy::object& path)
    {
        RenderingProjects::check_project_changeable(project);
        project.set_path(extract_text(path, "path").c_str());
    }

    bpy::object project_get_path(Project& project)
    {
        // A project that was never given a path yields None, so a script can tell that state from
        // a path.
        return project.has_path() ? bpy::object(bpy::str(project.get_path())) : bpy::object();
    }

    bpy::list project_get_search_paths(Project& project)
    {
        // Only the explicit paths are listed, in their stored order, and the root path is not
        // among them. The list is a copy: to change the paths, a script passes a whole new list to
        // project_set_search_paths.
        const foundation::SearchPaths& paths = project.search_paths();
        bpy::list result;
        for (std::size_t i = 0, e = paths.get_explicit_path_count(); i < e; ++i)
            result.append(bpy::str(paths.get_explicit_path(i)));
        return result;
    }

    void project_set_search_paths(Project& project, const bpy::list& paths)
    {
        RenderingProjects::check_project_changeable(project);
        foundation::SearchPaths& search_paths = project.search_paths();
        // Clearing first makes the call a replacement; without it the new paths would be added
        // after the old ones. An empty list therefore removes all explicit paths.
        search_paths.clear_explicit_paths();
        append_explicit_paths(search_paths, paths, "Incompatible type. Only strings accepted.");
    }

    std::string project_qualify_path(Project& project, const bpy::object& filepath)
    {
        // The library returns its own string type as a temporary, whose characters are copied into
        // the std::string result before the temporary ends.
        return project.search_paths().qualify(extract_text(filepath, "filepath").c_str()).c_str();
    }

    void project_set_scene(Project& project, const bpy::object& scene)
    {
        // Setting a scene changes the project and also displaces the scene it holds, so both must
        // be changeable. The checks come before the new scene is taken over from its Python
        // object, so a refusal leaves the script's scene with its owner.
        RenderingProjects::check_changeable(project);
        if (project.get_scene() != nullptr)
            RenderingProjects::check_changeable(*project.get_scene());
        project.set_scene(detail::take_entity<renderer::Scene>(scene, "scene"));
    }

    bpy::object project_get_scene(Project& project)
    {
        return detail::reference_object(project.get_scene());
    }

    void project_set_frame(Project& project, const bpy::object& frame)
    {
        // Follows the order of project_set_scene: the project, then the frame about to be
        // displaced if there is one, and only then the transfer of the new frame.
        RenderingProjects::check_changeable(project);
        if (project.get_frame() != nullptr)
            RenderingProjects::check_changeable(*project.get_frame());
        project.set_frame(detail::take_entity<renderer::Frame>(frame, "frame"));
    }

    bpy::object project_get_frame(Project& project)
    {
        return detail::reference_object(project.get_frame());
    }

    void project_set_display(Project& project, const bpy::object& display)
    {
        // A project without a display needs only its own check; otherwise the display being
        // replaced must be changeable as well.
        RenderingProjects::check_changeable(project);
        if (project.get_display() != nullptr)
            RenderingProjects::check_changeable(*project.get_display());
        project.set_display(detail::take_entity<renderer::Display>(display, "display"));
    }

    bpy::object project_get_display(Project& project)
    {
        return detail::reference_object(project.get_display());
    }

    bpy::object project_get_active_camera(Project& project)
    {
        // The camera is looked up at the call and not taken from a cached result, so the answer
        // follows the scene and the frame's parameter as they stand now.
        return detail::reference_object(project.get_uncached_active_camera());
    }

    // The host lends its project by address; an address that is not that of a live
    // project (tracked since the module was imported) is refused instead of followed.
    bpy::object wrap_cpp_project_pointer(const std::uint64_t address)
    {
        // A host without a project can pass zero and the script gets None; any other number must
        // pass both tests below or raise.
        if (address == 0)
            return bpy::object();

        // The number is read as the address of a Project and then converted to its Entity base,
        // the type that the liveness test works with.
        const renderer::Entity* entity = reinterpret_cast<const Project*>(static_cast<std::uintptr_t>(address));
        if (!renderer::is_live_entity(entity))
            raise_python_error(PyExc_RuntimeError, "Not the address of a live lanterrow.Project");

        // A live entity need not be a project: the address of a live configuration, for example,
        // may pass the test above and is refused here. The dynamic cast reads the object's type
        // information, so it has to come after the liveness test.
        Project* project = dynamic_cast<Project*>(const_cast<renderer::Entity*>(entity));
        if (project == nullptr)
            raise_python_error(PyExc_RuntimeError, "Not the address of a live lanterrow.Project");

        return detail::reference_object(project);
    }

    // A schema path of None gives the reader no schema, which it accepts only with the
    // option that omits validation.
    bpy::object read_project_with_options(
        renderer::ProjectFileReader&                reader,
        const bpy::object&                          project_path,
        const bpy::object&                          schema_path,
        const renderer::ProjectFileReader::Options  options)
    {
        // Both paths are extracted while the lock is held, and they live in locals because the
        // reader is given pointers to their characters.
        const std::string path = extract_text(project_path, "project_path");
        const std::string schema = schema_path.is_none() ? std::string() : extract_text(schema_path, "schema_path");
        // None must reach the reader as a null pointer, which means no schema, and not as an empty
        // file name.
        const char* schema_file = schema_path.is_none() ? nullptr : schema.c_str();
        // The read runs without the lock, and the project is wrapped only after the lock is held
        // again, since that creates a Python object. A failed read gives None.
        return detail::owning_object(without_gil([&] { return reader.read(path.c_str(), schema_file, options); }));
    }

    bpy::object read_project(
        renderer::ProjectFileReader&    reader,
        const bpy::object&              project_path,
        const bpy::object&              schema_path)
    {
        // The default options leave validation on, so this form needs a schema path to read
        // anything.
        return read_project_with_options(reader, project_path, schema_path, renderer::ProjectFileReader::Defaults);
    }

    bpy::object load_builtin(renderer::ProjectFileReader& reader, const bpy::object& name)
    {
        const std::string project_name = extract_text(name, "name");
        // The built-in project is returned as a new object that Python owns, in the same way as
        // one read from a file.
        return detail::owning_object(without_gil([&] { return reader.load_builtin(project_name.c_str()); }));
    }

    bool write_project_with_comments(
        renderer::ProjectFileWriter&    writer,
        Project&                        project,
        const bpy::object&              path,
        const int                       options,
        const bpy::object&              extra_comments)
    {
        // A write changes the search paths and the asset paths while it runs, and reads
        // all of the project: listed before any Python code may run, and claimed in the
        // library, where the studio that embeds the module sees it.
        RenderingProjects::check_project_changeable(project);
        // Lasts until the function returns or throws, so the project stays listed as being written
        // through the argument conversions as well as the write itself.
        const RenderingProjects::Scope writing(project, RenderingProjects::Use::Writing);
        // Held in an optional so that the claim can be ended by hand before this function returns,
        // which a plain local would not allow.
        std::optional<renderer::ProjectWriteClaim> claim(std::in_place, project);
        // The claim fails when another write already holds the project. The exception raised then
        // also ends the scope above, so the failed attempt leaves no mark on the project.
        if (!claim->is_held())
            RenderingProjects::raise_being_written(project);
        const std::string file_path = extract_text(path, "path");
        // Run for its exceptions, before the file is touched: a configuration whose base was
        // destroyed stops the write here. It cannot move into the lambda, because raising a Python
        // exception needs the interpreter lock.
        for (const Configuration& config : project.configurations())
            checked_base(config);
        const std::string comments = extra_comments.is_none() ? std::string() : extract_text(extra_comments, "extra_comments");
        // Null means no extra comments were given. Otherwise the pointer refers to the string
        // above, which outlives the write.
        const char* comments_text = extra_comments.is_none() ? nullptr : comments.c_str();
        // Captures by reference, which holds because without_gil returns before the locals end.
        // Everything inside must stay free of Python calls, including any code added to the steps
        // after the write.
        return without_gil([&]
        {
            // A failed write returns False and skips the change of paths below, but still reaches
            // the release of the claim.
            const bool written = writer.write(project, file_path.c_str(), options, comments_text);

            // The asset paths now name the files beside the written file: the project takes
            // that file and its folder, as the studio's Save As does, so that its renders and
            // its next write find them. A packed write leaves the project as it was.
            if (written &&
                (options & renderer::ProjectFileWriter::OmitHandlingAssetFiles) == 0 &&
                !renderer::ProjectFileWriter::is_packed_project_path(file_path.c_str()))
            {
                // The path is kept as the script gave it, while the root path is made absolute.
                // With /work as the current directory, writing to "out/room.xml" sets the path to
                // "out/room.xml" and the root to "/work/out". For a bare "room.xml" the parent
                // would be empty without the call to absolute; with it, the root is "/work".
                project.set_path(file_path.c_str());
                project.search_paths().set_root_path(
                    boost::filesystem::absolute(boost::filesystem::path(file_path)).parent_path().string().c_str());
            }

            // Ended before this thread waits for the interpreter lock again: a host that
            // waits for the write while it holds the lock (the studio quitting) sees it end.
            claim.reset();
            // If the write throws, the reset above is skipped and the claim ends with the optional
            // instead, when the function unwinds.
            return written;
        });
    }

    // The options are an int and not the enum, because combining two Boost.Python enum values with
    // | gives a plain int, which a parameter of the enum type would not accept.
    bool write_project_with_options(
        renderer::ProjectFileWriter&    writer,
        Project&                        project,
        const bpy::object&              path,
        const int                       options)
    {
        // A default-constructed object is None, which the full version turns into no extra
        // comments.
        return write_project_with_comments(writer, project, path, options, bpy::object());
    }

    bool write_project(renderer::ProjectFileWriter& writer, Project& project, const bpy::object& path)
    {
        // Zero sets no flag, so asset files are handled, and a successful write to a path that is
        // not packed also changes the project's path and root search path.
        return write_project_with_comments(writer, project, path, 0, bpy::object());
    }
}

void bind_project()
{
    using namespace bindproject;
    using renderer::Entity;
    using renderer::ProjectFileReader;
    using renderer::ProjectFileWriter;

    // The Entity class must already be registered, as it is named as the base. A staticmethod call
    // has to come after the def of the same name, because it converts the function that def has
    // stored in the class. The two constructors are told apart by their number of arguments.
    bpy::class_<Configuration, Handle<Configuration>, bpy::bases<Entity>, boost::noncopyable>(
        "Configuration",
        "A render configuration entity: the parameters of a render, over those of a base configuration.",
        bpy::no_init)
        .def("create_base_final", &create_base_final, "Makes \"base_final\", the library's configuration of final renders.")
        .staticmethod("create_base_final")
        .def("create_base_interactive", &create_base_interactive,
             "Makes \"base_interactive\", the library's configuration of interactive renders.")
        .staticmethod("create_base_interactive")
        .def("__init__", named_constructor(&create_config, bpy::args("self", "name")), "Makes a configuration without parameters.")
        .def("__init__", named_constructor(&create_config_with_params, bpy::args("self", "name", "params")),
             "Makes a configuration of a dict of parameters.")
        .def("set_base", &config_set_base, bpy::args("self", "base"),
             "Makes a Configuration, which the script keeps alive, or None the base whose parameters this one overrides.")
        .def("get_base", &config_get_base, bpy::args("self"), "The base Configuration, or None.")
        .def("get_inherited_parameters", &config_get_inherited_parameters, bpy::args("self"),
             "A dict of the base's parameters overridden by this configuration's: what a render uses.")
        .def("insert_path", &config_insert_path, bpy::args("self", "path", "value"),
             "Sets the parameter of a dotted path, such as \"pt.max_bounces\", to a str, bool, int or float.")
        .def("remove_path", &config_remove_path, bpy::args("self", "path"), "Removes the parameter of a dotted path, if there is one.")
        .def("get_metadata", &config_get_metadata,
             "A dict of the metadata of every render parameter: type, default, range, label and help.")
        .staticmethod("get_metadata");

    // Registers the container type that Project.configurations gives to scripts.
    bind_typed_entity_map<Configuration>("ConfigurationContainer");

    // The registrar getters return pointers to objects inside the project, so each one carries
    // return_internal_reference: Python then keeps the project alive as long as the script holds
    // the registrar. A new getter for something the project owns needs the same care. Setters are
    // bound to the checking functions above and not to the library's own methods, since a direct
    // binding would bypass the checks.
    bpy::class_<Project, Handle<Project>, bpy::bases<Entity>, boost::noncopyable>(
        "Project", "A project: a scene, the frame to render and the render configurations, with its file's path and search paths.",
        bpy::no_init)
        .def("create_default", &create_default_project,
             "Makes the built-in project \"default\": a scene of an empty assembly \"assembly\", its instance "
             "\"assembly_inst\" and a pinhole camera \"camera\" at (1, 1, 1) looking at the origin, a 1024 x 576 frame "
             "\"beauty\" of that camera, and the configurations \"final\" and \"interactive\" over \"base_final\" "
             "and \"base_interactive\".")
        .staticmethod("create_default")
        .def("create_cornell_box", &create_cornell_box_project,
             "Makes the built-in project \"cornell_box\": the box's walls, blocks and light in an assembly "
             "\"assembly\" with its instance \"assembly_inst\", a pinhole camera \"camera\", a black environment, "
             "a 512 x 512 frame \"beauty\" of that camera, and the configurations \"final\" and \"interactive\" over "
             "\"base_final\" and \"base_interactive\".")
        .staticmethod("create_cornell_box")
        .def("__init__", named_constructor(&create_project, bpy::args("self", "name")),
             "Makes a project without scene or frame, holding the configurations \"base_final\" and \"base_interactive\".")
        .def("add_default_configurations", &detail::ChangeableEdit<&Project::add_default_configurations>::call, bpy::args("self"),
             "Adds the configurations \"final\" over \"base_final\" and \"interactive\" over \"base_interactive\".")
        .def("configurations", &detail::owned_container<Project, renderer::ConfigurationContainer, &Project::configurations>,
             bpy::args("self"), "The ConfigurationContainer of the project's configurations.")
        .def("get_aov_factory_registrar", &project_registrar<renderer::AOV>, bpy::args("self"),
             "The AOVFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_assembly_factory_registrar", &project_registrar<renderer::Assembly>, bpy::args("self"),
             "The AssemblyFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_bsdf_factory_registrar", &project_registrar<renderer::BSDF>, bpy::args("self"),
             "The BSDFFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_bssrdf_factory_registrar", &project_registrar<renderer::BSSRDF>, bpy::args("self"),
             "The BSSRDFFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_camera_factory_registrar", &project_registrar<renderer::Camera>, bpy::args("self"),
             "The CameraFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_edf_factory_registrar", &project_registrar<renderer::EDF>, bpy::args("self"),
             "The EDFFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_environment_edf_factory_registrar", &project_registrar<renderer::EnvironmentEDF>, bpy::args("self"),
             "The EnvironmentEDFFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_environment_shader_factory_registrar", &project_registrar<renderer::EnvironmentShader>, bpy::args("self"),
             "The EnvironmentShaderFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_light_factory_registrar", &project_registrar<renderer::Light>, bpy::args("self"),
             "The LightFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_material_factory_registrar", &project_registrar<renderer::Material>, bpy::args("self"),
             "The MaterialFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_object_factory_registrar", &project_registrar<renderer::Object>, bpy::args("self"),
             "The ObjectFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_post_processing_stage_factory_registrar", &project_registrar<renderer::PostProcessingStage>, bpy::args("self"),
             "The PostProcessingStageFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_surface_shader_factory_registrar", &project_registrar<renderer::SurfaceShader>, bpy::args("self"),
             "The SurfaceShaderFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_texture_factory_registrar", &project_registrar<renderer::Texture>, bpy::args("self"),
             "The TextureFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("get_volume_factory_registrar", &project_registrar<renderer::Volume>, bpy::args("self"),
             "The VolumeFactoryRegistrar of the project: the built-in models and those of its plug-ins.",
             bpy::return_internal_reference<>())
        .def("has_path", &Project::has_path, bpy::args("self"), "Whether the project has the path of a file.")
        .def("set_path", &project_set_path, bpy::args("self", "path"), "Sets the path of the project's file.")
        .def("get_path", &project_get_path, bpy::args("self"), "The path of the project's file, or None.")
        .def("get_search_paths", &project_get_search_paths, bpy::args("self"), "The list of the project's explicit search paths.")
        .def("set_search_paths", &project_set_search_paths, bpy::args("self", "paths"),
             "Replaces the project's explicit search paths with a list of str.")
        .def("qualify_path", &project_qualify_path, bpy::args("self", "filepath"),
             "The path of a file found in the search paths, or the name unchanged when none holds it.")
        .def("set_scene", &project_set_scene, bpy::args("self", "scene"), "Takes a Scene over as the project's.")
        .def("get_scene", &project_get_scene, bpy::args("self"), "The project's Scene, or None.")
        .def("set_frame", &project_set_frame, bpy::args("self", "frame"), "Takes a Frame over as the project's.")
        .def("get_frame", &project_get_frame, bpy::args("self"), "The project's Frame, or None.")
        .def("get_display", &project_get_display, bpy::args("self"), "The project's Display, or None.")
        .def("set_display", &project_set_display, bpy::args("self", "display"), "Takes a Display over as the project's.")
        .def("get_active_camera", &project_get_active_camera, bpy::args("self"),
             "The Camera of the scene that the frame's \"camera\" parameter names, or None.")
        .def("_wrap_cpp_project_pointer", &wrap_cpp_project_pointer, bpy::args("address"),
             "The Project of the address a host program lends; raises RuntimeError when no live project has it.")
        .staticmethod("_wrap_cpp_project_pointer");

    // The values are not exported to the module, so scripts write
    // ProjectFileReaderOptions.Defaults; the writer's enum also has a Defaults, and the two names
    // stay apart.
    bpy::enum_<ProjectFileReader::Options>(
        "ProjectFileReaderOptions", "Flags of ProjectFileReader.read(): parts of reading a project file to skip.")
        .value("Defaults", ProjectFileReader::Defaults)
        .value("OmitReadingMeshFiles", ProjectFileReader::OmitReadingMeshFiles)
        .value("OmitProjectFileUpdate", ProjectFileReader::OmitProjectFileUpdate)
        .value("OmitSearchPaths", ProjectFileReader::OmitSearchPaths)
        .value("OmitProjectSchemaValidation", ProjectFileReader::OmitProjectSchemaValidation);

    // The reader is a plain C++ value held by its Python object. The two read methods differ in
    // their number of arguments, so leaving the options out selects the validating form.
    bpy::class_<ProjectFileReader>(
        "ProjectFileReader",
        "Reads project files; a project that does not load gives None, and the library logs why.",
        bpy::init<>(bpy::args("self"), "Makes a reader."))
        .def("read", &read_project, bpy::args("self", "project_path", "schema_path"),
             "The Project of a file validated against a schema file (such as the installation's "
             "schemas/project.xsd), or None. A schema_path of None reads nothing: to read without "
             "validation, give None and ProjectFileReaderOptions.OmitProjectSchemaValidation, as in "
             "read(project_path, None, ProjectFileReaderOptions.OmitProjectSchemaValidation).")
        .def("read", &read_project_with_options, bpy::args("self", "project_path", "schema_path", "options"),
             "The Project of a file read with ProjectFileReaderOptions, or None; validated against "
             "schema_path unless the options hold OmitProjectSchemaValidation, when it may be None.")
        .def("load_builtin", &load_builtin, bpy::args("self", "name"),
             "The built-in project of a name, such as \"cornell_box\", or None.");

    // These values are flags that scripts may combine with | before passing them to write, where
    // they arrive as an int.
    bpy::enum_<ProjectFileWriter::Options>(
        "ProjectFileWriterOptions", "Flags of ProjectFileWriter.write(): parts of writing a project file to skip or add.")
        .value("Defaults", ProjectFileWriter::Defaults)
        .value("OmitHeaderComment", ProjectFileWriter::OmitHeaderComment)
        .value("OmitWritingGeometryFiles", ProjectFileWriter::OmitWritingGeometryFiles)
        .value("OmitHandlingAssetFiles", ProjectFileWriter::OmitHandlingAssetFiles)
        .value("CopyAllAssets", ProjectFileWriter::CopyAllAssets);

    // The three forms of write differ only in their number of arguments, and the shorter ones fill
    // in the rest, so the checks, the claim and the change of paths are the same for each. To give
    // extra comments, a script must also pass options.
    bpy::class_<ProjectFileWriter>(
        "ProjectFileWriter",
        "Writes projects to files, with their geometry and assets; a write that fails gives False, and the library logs why.",
        bpy::init<>(bpy::args("self"), "Makes a writer."))
        .def("write", &write_project, bpy::args("self", "project", "path"), "Writes a project to a file; True on success.")
        .def("write", &write_project_with_options, bpy::args("self", "project", "path", "options"),
             "Writes a project to a file with ProjectFileWriterOptions flags (an int); True on success.")
        .def("write", &write_project_with_comments, bpy::args("self", "project", "path", "options", "extra_comments"),
             "Writes a project to a file with options and extra header comments (a str or None); True on success.");
}
