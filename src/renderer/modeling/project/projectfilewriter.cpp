#include "renderer/modeling/project/projectfilewriter.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/curveobjectwriter.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/assethandler.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/entitycheck.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/savestaging.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/instancegraph.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/shadergroup/shaderparam.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/filesystem.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/core/lanterrow.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/indenter.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/settings/settingsfilewriter.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/xmlelement.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace bf = boost::filesystem;
using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Texts and numbers.
    //

    // A text of the project that an XML document cannot hold.
    class ExceptionUnwritableText
      : public Exception
    {
      public:
        explicit ExceptionUnwritableText(const std::string& text)
          : Exception(
                ("the text \"" + printable(text) + "\" holds characters that XML cannot represent").c_str())
        {
        }

      private:
        // The text with its control and non-ASCII bytes as \xNN, for the log.
        static std::string printable(const std::string& text)
        {
            std::string result;

            for (const char c : text)
            {
                const unsigned char byte = static_cast<unsigned char>(c);

                if (byte < 0x20 || byte >= 0x7F)
                {
                    char escape[5];
                    std::snprintf(escape, sizeof(escape), "\\x%02X", byte);
                    result += escape;
                }
                else result += c;
            }

            return result;
        }
    };

    const std::string& checked(const std::string& text)
    {
        if (!is_valid_xml_text(text))
            throw ExceptionUnwritableText(text);

        return text;
    }

    // The reader refuses a file whose elements nest deeper than it reads: the element,
    // by its tag and its name attribute (empty for none), would be that deep.
    void check_element_depth(const std::size_t depth, const char* tag, const std::string& name)
    {
        if (depth <= ProjectFileReader::MaxElementDepth)
            return;

        throw Exception(
            format(
                "element <{0}{1}> would be nested {2} deep, but the reader refuses elements nested more than {3} deep",
                tag,
                name.empty() ? std::string() : " name=\"" + name + "\"",
                depth,
                ProjectFileReader::MaxElementDepth).c_str());
    }

    // depth: that of the elements of the dictionary's values and child sets.
    void check_dictionary(const Dictionary& dictionary, const std::size_t depth)
    {
        for (const auto& entry : dictionary.strings())
        {
            // The reader refuses a parameter name with an empty part, and the whole file.
            if (!has_no_empty_part(checked(entry.key())))
            {
                throw Exception(
                    format("the parameter name \"{0}\" has an empty part, which no project file can hold", entry.key()).c_str());
            }

            checked(entry.value());
            check_element_depth(depth, "parameter", entry.key());
        }

        for (const auto& entry : dictionary.dictionaries())
        {
            check_element_depth(depth, "parameters", checked(entry.key()));
            check_dictionary(entry.value(), depth + 1);
        }
    }

    // The text of the value in the form and precision asked for, or, when that text
    // would not read back as the value, in the general form with the same number of
    // significant digits, which always does.
    template <typename T>
    std::string exact_number_text(const T value, const std::chars_format format, const int precision)
    {
        char text[512];

        const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value, format, precision);
        const std::string s(text, result.ec == std::errc() ? result.ptr : text);

        T read_back;
        const std::from_chars_result read = std::from_chars(s.data(), s.data() + s.size(), read_back);

        if (format != std::chars_format::general &&
            (s.empty() || read.ec != std::errc() || read_back != value))
            return exact_number_text(value, std::chars_format::general, precision);

        return s;
    }

    // The default text of a stream (6 significant digits) when it reads back as the
    // value, else the shortest general form of up to 9 digits that does.
    std::string float_attribute_text(const float value)
    {
        for (int precision = 6; precision < 9; ++precision)
        {
            const std::string text = exact_number_text(value, std::chars_format::general, precision);

            float read_back;
            const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), read_back);

            if (read.ec == std::errc() && read_back == value)
                return text;
        }

        return exact_number_text(value, std::chars_format::general, 9);
    }

    // Comment text cannot hold two hyphens in a row.
    std::string comment_text(const std::string& text)
    {
        std::string result = checked(text);

        for (std::size_t i = result.find("--"); i != std::string::npos; i = result.find("--", i))
            result.insert(i + 1, " ");

        return result;
    }


    //
    // Elements.
    //

    // An element whose attribute texts are checked before they are written, and whose
    // depth when it opens is checked against the reader's bound.
    class Element
      : public XMLElement
    {
      public:
        Element(const char* tag, std::FILE* file, Indenter& indenter)
          : XMLElement(tag, file, indenter)
          , m_tag(tag)
          , m_indenter(indenter)
        {
        }

        template <typename T>
        void add_attribute(const std::string& name, const T& value)
        {
            const std::string text = checked(to_string(value));
            if (name == "name")
                m_name = text;
            XMLElement::add_attribute(name, text);
        }

        void write(const ContentType content_type)
        {
            check_element_depth(m_indenter.get_level() + 1, m_tag, m_name);
            XMLElement::write(content_type);
        }

      private:
        const char*     m_tag;
        const Indenter& m_indenter;
        std::string     m_name;
    };

    bool has_parameters(const ParamArray& params)
    {
        return !params.strings().empty() || !params.dictionaries().empty();
    }

    // Sorts in ascending order of the names (strcmp); entities of equal names keep
    // their order.
    void sort_by_name(std::vector<const Entity*>& entities)
    {
        std::stable_sort(
            entities.begin(),
            entities.end(),
            [](const Entity* lhs, const Entity* rhs)
            {
                return std::strcmp(lhs->get_name(), rhs->get_name()) < 0;
            });
    }

    // The entities of a container in ascending order of their names.
    template <typename Container>
    auto sorted_by_name(Container& container)
    {
        using EntityType = std::remove_reference_t<decltype(*container.begin())>;

        std::vector<const Entity*> entities;
        entities.reserve(container.size());

        for (const auto& entity : container)
            entities.push_back(&entity);

        sort_by_name(entities);

        // The entities are the container's, mutable when it is.
        std::vector<EntityType*> result;
        result.reserve(entities.size());

        for (const Entity* entity : entities)
            result.push_back(const_cast<EntityType*>(static_cast<const EntityType*>(entity)));

        return result;
    }

    // Adds the configuration after those of the project it derives from: the reader
    // finds a base only among the configurations defined before.
    void order_configuration(
        const ConfigurationContainer&       configurations,
        const Configuration*                configuration,
        std::set<const Configuration*>&     visited,
        std::vector<const Configuration*>&  ordered)
    {
        if (configuration == nullptr ||
            configurations.get_by_uid(configuration->get_uid()) != configuration ||
            BaseConfigurationFactory::is_base_configuration(configuration->get_name()) ||
            !visited.insert(configuration).second)
            return;

        order_configuration(configurations, configuration->get_base(), visited, ordered);
        ordered.push_back(configuration);
    }

    // The configurations that are written, in the order they are: the built-in bases,
    // which every project holds from its construction on, are not.
    std::vector<const Configuration*> order_configurations(const ConfigurationContainer& configurations)
    {
        std::set<const Configuration*> visited;
        std::vector<const Configuration*> ordered;

        for (const Configuration* configuration : sorted_by_name(configurations))
            order_configuration(configurations, configuration, visited, ordered);

        return ordered;
    }

    // A NaN element is no identity element.
    template <typename T>
    bool is_identity(const Matrix<T, 4, 4>& matrix)
    {
        return matrix == Matrix<T, 4, 4>::identity();
    }


    //
    // Mesh objects.
    //

    enum class MeshGeometry
    {
        Primitive,      // generated from "primitive"
        SharedFile,     // one of the meshes of the file of "__base_object_name"
        OwnFile,        // read from "filename" (one file or one per key frame)
        NoFile          // held only in memory: the writer generates its file
    };

    const MeshObject* as_mesh_object(const Object& object)
    {
        return
            std::strcmp(object.get_model(), MeshObjectFactory().get_model()) == 0
                ? dynamic_cast<const MeshObject*>(&object)
                : nullptr;
    }

    // The key of a key frame names its time. The reader takes the dots of a parameter
    // name for nested sets, so a time with a fractional part is written in a form of
    // the same number without dot: 0.25 as 25e-2.
    std::string dotless_time_text(const std::string& key)
    {
        if (key.find('.') == std::string::npos)
            return key;

        double time;
        try
        {
            time = from_string<double>(key);
        }
        catch (const ExceptionStringConversionError&)
        {
            return key;
        }

        if (!std::isfinite(time))
            return key;

        // The shortest text of the time, "0.25" or "2.5e-05", as digits and an exponent.
        char text[64];
        const std::to_chars_result result = std::to_chars(text, text + sizeof(text), time);
        const std::string shortest(text, result.ptr);

        const std::size_t e = shortest.find('e');
        std::string digits = shortest.substr(0, e);
        long exponent = e == std::string::npos ? 0 : std::strtol(shortest.c_str() + e + 1, nullptr, 10);

        const std::size_t dot = digits.find('.');
        if (dot != std::string::npos)
        {
            exponent -= static_cast<long>(digits.size() - dot - 1);
            digits.erase(dot, 1);
        }

        // No leading zero but the last digit: "025" is "25".
        const std::size_t first = digits[0] == '-' ? 1 : 0;
        while (digits.size() > first + 1 && digits[first] == '0')
            digits.erase(first, 1);

        return exponent == 0 ? digits : digits + "e" + std::to_string(exponent);
    }

    // The parameters of a mesh object as written: its key frame times without dots.
    ParamArray get_written_mesh_parameters(const ParamArray& params)
    {
        ParamArray result(params);

        if (params.dictionaries().exist("filename"))
        {
            const Dictionary& key_frames = params.dictionaries().get("filename");

            Dictionary written_key_frames(key_frames);
            written_key_frames.strings().clear();

            for (const auto& key_frame : key_frames.strings())
                written_key_frames.strings().insert(dotless_time_text(key_frame.key()).c_str(), key_frame.value());

            result.dictionaries().insert("filename", written_key_frames);
        }

        return result;
    }

    MeshGeometry get_mesh_geometry(const MeshObject& object)
    {
        const ParamArray& params = object.get_parameters();

        if (params.strings().exist("primitive"))
            return MeshGeometry::Primitive;

        if (params.strings().exist("__base_object_name"))
            return MeshGeometry::SharedFile;

        if (params.strings().exist("filename") || params.dictionaries().exist("filename"))
            return MeshGeometry::OwnFile;

        return MeshGeometry::NoFile;
    }


    //
    // What a write changes in the project, so that it can be undone.
    //

    struct ProjectChanges
    {
        std::vector<std::string>    m_explicit_search_paths;    // as they were
        StringDictionary            m_asset_paths;              // old path -> new path
        std::vector<CurveObject*>   m_curve_objects;            // given a "filepath"

        void undo(Project& project) const
        {
            for (CurveObject* object : m_curve_objects)
                object->get_parameters().strings().remove("filepath");

            if (!m_asset_paths.empty())
            {
                // A path that several old paths map to, all naming the same file, goes
                // back to the old path equal to it when there is one.
                StringDictionary old_paths;

                for (const auto& pair : m_asset_paths)
                {
                    if (!old_paths.exist(pair.value()) || std::strcmp(pair.key(), pair.value()) == 0)
                        old_paths.insert(pair.value(), pair.key());
                }

                project.update_asset_paths(old_paths);
            }

            SearchPaths& search_paths = project.search_paths();
            search_paths.clear_explicit_paths();

            for (const std::string& path : m_explicit_search_paths)
                search_paths.push_back_explicit_path(path.c_str());
        }
    };


    // An option of write_to_text only: the document is written as a real write would
    // give it, but the project is not touched (generated file names are not recorded).
    const int LeaveProjectUnchanged = 1 << 16;

    // An option of the write of a packed project's inner file, whose paths cannot lead out
    // of its folder.
    const int IntoPackedProject = 1 << 17;


    // The object -> the name of the geometry file generated for it, as a write made them:
    // the interim project file names the same files where they are staged.
    using GeneratedFiles = std::map<const Object*, std::string>;


    //
    // The document writer.
    //

    class Writer
    {
      public:
        Writer(
            const Project&      project,
            const bf::path&     target_directory,
            std::FILE*          file,
            const int           options,
            ProjectChanges&     changes,
            SaveStaging*        staging,
            GeneratedFiles*     generated_files,
            const std::string&  staged_prefix = std::string())
          : m_target_directory(target_directory)
          , m_file(file)
          , m_options(options)
          , m_indenter(4)
          , m_changes(changes)
          , m_staging(staging)
          , m_generated_files(generated_files)
          , m_staged_prefix(staged_prefix)
          , m_in_project_directory(is_project_directory(project, target_directory))
        {
            // Generated geometry files must not take the place of a file the project
            // refers to.
            StringArray asset_paths;
            project.collect_asset_paths(asset_paths);

            for (std::size_t i = 0; i < asset_paths.size(); ++i)
            {
                if (!bf::path(asset_paths[i]).has_root_directory())
                    m_claimed_files.insert(make_path_key(asset_paths[i]));
            }
        }

        void write_project(const Project& project)
        {
            Element element("project", m_file, m_indenter);
            element.add_attribute("format_revision", project.get_format_revision());
            element.write(XMLElement::ElementContent);

            write_search_paths(project.search_paths());

            if (const Display* display = project.get_display())
            {
                Element display_element("display", m_file, m_indenter);
                display_element.add_attribute("name", display->get_name());
                write_parameters_of(display_element, display->get_parameters());
            }

            if (const Scene* scene = project.get_scene())
                write_scene(*scene);

            write_output(project.get_frame());
            write_configurations(project.configurations());
        }

      private:
        const bf::path          m_target_directory;
        std::FILE*              m_file;
        const int               m_options;
        Indenter                m_indenter;
        ProjectChanges&         m_changes;
        SaveStaging*            m_staging;          // null when nothing is staged: a text in memory, the interim file
        GeneratedFiles*         m_generated_files;  // filled, or read when staged_prefix is set; may be null
        const std::string       m_staged_prefix;    // the interim file's path to the staged files
        std::set<std::string>   m_claimed_files;    // path keys, relative to the target directory
        const bool              m_in_project_directory;

        // True when the project's file lies in the directory, from which the relative paths
        // of its assets are then found.
        static bool is_project_directory(const Project& project, const bf::path& directory)
        {
            if (!project.has_path())
                return false;

            boost::system::error_code ec;
            const bool same = bf::equivalent(bf::absolute(project.get_path()).parent_path(), bf::absolute(directory), ec);
            return !ec && same;
        }

        //
        // Shared forms.
        //

        // Inside the element opened last.
        void write_parameters(const ParamArray& params)
        {
            check_dictionary(params, m_indenter.get_level() + 1);
            write_dictionary(params, m_file, m_indenter);
        }

        // Opens the element, with content only when there are parameters, and writes them.
        void write_parameters_of(Element& element, const ParamArray& params)
        {
            element.write(has_parameters(params) ? XMLElement::ElementContent : XMLElement::NoContent);
            write_parameters(params);
        }

        // Opens the element with child lines, the entity's name and one more attribute,
        // and writes the entity's parameters.
        void open_entity_element(Element& element, const Entity& entity, const char* attribute, const std::string& value)
        {
            element.add_attribute("name", entity.get_name());
            element.add_attribute(attribute, value);
            element.write(XMLElement::ElementContent);
            write_parameters(entity.get_parameters());
        }

        // An element with a name and a model, with content only when there are parameters.
        void write_model_element(const char* element_name, const char* name, const char* model, const ParamArray& params)
        {
            Element element(element_name, m_file, m_indenter);
            element.add_attribute("name", name);
            element.add_attribute("model", model);
            write_parameters_of(element, params);
        }

        // The model is that of the entity's kind.
        void write_model_entity(const char* element_name, const Entity& entity, const char* model)
        {
            write_model_element(element_name, entity.get_name(), model, entity.get_parameters());
        }

        template <typename Container>
        void write_model_entities(const char* element_name, Container& container)
        {
            for (const auto* entity : sorted_by_name(container))
                write_model_entity(element_name, *entity, entity->get_model());
        }

        // Escaped text on a line of its own, at the current indentation.
        void write_text_line(const char* text, const bool indented)
        {
            std::fprintf(
                m_file,
                "%s%s\n",
                indented ? m_indenter.c_str() : "",
                escape_xml_text(checked(text)).c_str());
        }

        // Rows of numbers at the current indentation, row_length to a row.
        template <typename Text>
        void write_number_rows(const std::size_t count, const std::size_t row_length, const Text& text)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                std::fputs(i % row_length == 0 ? m_indenter.c_str() : " ", m_file);
                std::fputs(text(i).c_str(), m_file);

                if (i % row_length == row_length - 1 || i + 1 == count)
                    std::fputc('\n', m_file);
            }
        }

        // A transform element holding the matrix, with a time attribute when given.
        template <typename T>
        void write_transform_element(const Matrix<T, 4, 4>& matrix, const float* time)
        {
            Element transform("transform", m_file, m_indenter);
            if (time != nullptr)
                transform.add_attribute("time", float_attribute_text(*time));
            transform.write(XMLElement::ElementContent);

            Element matrix_element("matrix", m_file, m_indenter);
            matrix_element.write(XMLElement::ElementContent);

            write_number_rows(16, 4, [&matrix](const std::size_t i)
            {
                return exact_number_text(static_cast<double>(matrix[i]), std::chars_format::fixed, 17);
            });
        }

        template <typename T>
        void write_transform(const Transform<T>& transform)
        {
            if (!is_identity(transform.get_local_to_parent()))
                write_transform_element(transform.get_local_to_parent(), nullptr);
        }

        void write_transform_sequence(const TransformSequence& sequence)
        {
            const std::size_t key_count = sequence.size();

            for (std::size_t i = 0; i < key_count; ++i)
            {
                float time;
                Transformd transform;
                sequence.get_transform(i, time, transform);

                // A lone identity key is the default.
                if (key_count == 1 && is_identity(transform.get_local_to_parent()))
                    return;

                write_transform_element(transform.get_local_to_parent(), &time);
            }
        }

        //
        // Project level.
        //

        void write_search_paths(const SearchPaths& search_paths)
        {
            const std::size_t count = search_paths.get_explicit_path_count();

            if (count == 0)
                return;

            Element element("search_paths", m_file, m_indenter);
            element.write(XMLElement::ElementContent);

            for (std::size_t i = 0; i < count; ++i)
            {
                Element path_element("search_path", m_file, m_indenter);
                path_element.write(XMLElement::ElementContent);
                write_text_line(search_paths.get_explicit_path(i), true);
            }
        }

        void write_scene(const Scene& scene)
        {
            const bool has_content =
                has_parameters(scene.get_parameters()) ||
                !scene.cameras().empty() ||
                !scene.colors().empty() ||
                !scene.textures().empty() ||
                !scene.texture_instances().empty() ||
                !scene.environment_edfs().empty() ||
                !scene.environment_shaders().empty() ||
                !scene.shader_groups().empty() ||
                !scene.assemblies().empty() ||
                !scene.assembly_instances().empty() ||
                scene.get_environment() != nullptr;

            Element element("scene", m_file, m_indenter);
            element.write(has_content ? XMLElement::ElementContent : XMLElement::NoContent);

            write_parameters(scene.get_parameters());

            for (const Camera* camera : sorted_by_name(scene.cameras()))
                write_placed_entity("camera", *camera, camera->get_model(), camera->get_transform_sequence());

            write_colors(scene.colors());
            write_model_entities("texture", scene.textures());
            write_texture_instances(scene.texture_instances());

            for (const EnvironmentEDF* edf : sorted_by_name(scene.environment_edfs()))
                write_placed_entity("environment_edf", *edf, edf->get_model(), edf->get_transform_sequence());

            write_model_entities("environment_shader", scene.environment_shaders());

            if (const Environment* environment = scene.get_environment())
                write_model_entity("environment", *environment, environment->get_model());

            write_shader_groups(scene.shader_groups());
            write_assemblies(scene.assemblies());
            write_assembly_instances(scene.assembly_instances());
        }

        // A model-based entity placed by a transform sequence.
        void write_placed_entity(
            const char*                 element_name,
            const Entity&               entity,
            const char*                 model,
            const TransformSequence&    sequence)
        {
            Element element(element_name, m_file, m_indenter);
            open_entity_element(element, entity, "model", model);
            write_transform_sequence(sequence);
        }

        void write_output(const Frame* frame)
        {
            Element element("output", m_file, m_indenter);
            element.write(frame != nullptr ? XMLElement::ElementContent : XMLElement::NoContent);

            if (frame == nullptr)
                return;

            const bool has_content =
                has_parameters(frame->get_parameters()) ||
                !frame->aovs().empty() ||
                !frame->post_processing_stages().empty();

            Element frame_element("frame", m_file, m_indenter);
            frame_element.add_attribute("name", frame->get_name());
            frame_element.write(has_content ? XMLElement::ElementContent : XMLElement::NoContent);

            write_parameters(frame->get_parameters());

            if (!frame->aovs().empty())
            {
                Element aovs("aovs", m_file, m_indenter);
                aovs.write(XMLElement::ElementContent);

                // An AOV takes its name from its model.
                for (const AOV* aov : sorted_by_name(frame->aovs()))
                {
                    Element aov_element("aov", m_file, m_indenter);
                    aov_element.add_attribute("model", aov->get_model());
                    write_parameters_of(aov_element, aov->get_parameters());
                }
            }

            if (!frame->post_processing_stages().empty())
            {
                Element stages("post_processing_stages", m_file, m_indenter);
                stages.write(XMLElement::ElementContent);
                write_model_entities("post_processing_stage", frame->post_processing_stages());
            }
        }

        void write_configurations(const ConfigurationContainer& configurations)
        {
            const std::vector<const Configuration*> written = order_configurations(configurations);

            Element element("configurations", m_file, m_indenter);
            element.write(written.empty() ? XMLElement::NoContent : XMLElement::ElementContent);

            for (const Configuration* configuration : written)
            {
                Element configuration_element("configuration", m_file, m_indenter);
                configuration_element.add_attribute("name", configuration->get_name());
                if (const Configuration* base = configuration->get_base())
                    configuration_element.add_attribute("base", base->get_name());
                write_parameters_of(configuration_element, configuration->get_parameters());
            }
        }

        //
        // Entities of scenes and assemblies alike.
        //

        void write_value_array(const char* element_name, const FloatArray& values)
        {
            Element element(element_name, m_file, m_indenter);
            element.write(XMLElement::ElementContent);

            write_number_rows(values.size(), 8, [&values](const std::size_t i)
            {
                return exact_number_text(values[i], std::chars_format::fixed, 9);
            });
        }

        void write_colors(const ColorContainer& colors)
        {
            for (const ColorEntity* color : sorted_by_name(colors))
            {
                Element element("color", m_file, m_indenter);
                element.add_attribute("name", color->get_name());
                element.write(XMLElement::ElementContent);

                write_parameters(color->get_parameters());
                write_value_array("values", color->get_values());
                write_value_array("alpha", color->get_alpha());
            }
        }

        void write_texture_instances(const TextureInstanceContainer& texture_instances)
        {
            for (const TextureInstance* texture_instance : sorted_by_name(texture_instances))
            {
                Element element("texture_instance", m_file, m_indenter);
                open_entity_element(element, *texture_instance, "texture", texture_instance->get_texture_name());
                write_transform(texture_instance->get_transform());
            }
        }

        void write_shader_groups(const ShaderGroupContainer& shader_groups)
        {
            for (const ShaderGroup* shader_group : sorted_by_name(shader_groups))
            {
                Element element("shader_group", m_file, m_indenter);
                element.add_attribute("name", shader_group->get_name());
                element.write(XMLElement::ElementContent);

                // Layers and connections keep the group's order: it is OSL's.
                for (const Shader& shader : shader_group->shaders())
                    write_shader(shader);

                for (const ShaderConnection& connection : shader_group->shader_connections())
                {
                    Element connection_element("connect_shaders", m_file, m_indenter);
                    connection_element.add_attribute("src_layer", connection.get_src_layer());
                    connection_element.add_attribute("src_param", connection.get_src_param());
                    connection_element.add_attribute("dst_layer", connection.get_dst_layer());
                    connection_element.add_attribute("dst_param", connection.get_dst_param());
                    connection_element.write(XMLElement::NoContent);
                }
            }
        }

        void write_shader(const Shader& shader)
        {
            Element element("shader", m_file, m_indenter);
            element.add_attribute("type", shader.get_type());
            element.add_attribute("name", shader.get_shader());
            element.add_attribute("layer", shader.get_layer());
            element.write(XMLElement::ElementContent);

            for (const ShaderParam* param : sorted_by_name(shader.shader_params()))
            {
                Element param_element("parameter", m_file, m_indenter);
                param_element.add_attribute("name", param->get_name());
                param_element.add_attribute("value", param->get_value_as_string());
                param_element.write(XMLElement::NoContent);
            }

            if (const char* source = shader.get_source_code())
            {
                Element code("osl_code", m_file, m_indenter);
                code.write(XMLElement::ElementContent);
                write_text_line(source, false);
            }
        }

        //
        // Assemblies.
        //

        void write_assemblies(const AssemblyContainer& assemblies)
        {
            for (const Assembly* assembly : sorted_by_name(assemblies))
                write_assembly(*assembly);
        }

        void write_assembly_instances(const AssemblyInstanceContainer& assembly_instances)
        {
            for (const AssemblyInstance* assembly_instance : sorted_by_name(assembly_instances))
            {
                Element element("assembly_instance", m_file, m_indenter);
                open_entity_element(element, *assembly_instance, "assembly", assembly_instance->get_assembly_name());
                write_transform_sequence(assembly_instance->transform_sequence());
            }
        }

        void write_assembly(const Assembly& assembly)
        {
            Element element("assembly", m_file, m_indenter);
            element.add_attribute("name", assembly.get_name());
            if (std::strcmp(assembly.get_model(), AssemblyFactory().get_model()) != 0)
                element.add_attribute("model", assembly.get_model());

            // The content of a procedural assembly is generated when rendering.
            if (dynamic_cast<const ProceduralAssembly*>(&assembly) != nullptr)
            {
                write_parameters_of(element, assembly.get_parameters());
                return;
            }

            const bool has_content =
                has_parameters(assembly.get_parameters()) ||
                !assembly.colors().empty() ||
                !assembly.textures().empty() ||
                !assembly.texture_instances().empty() ||
                !assembly.shader_groups().empty() ||
                !assembly.assemblies().empty() ||
                !assembly.assembly_instances().empty() ||
                !assembly.bsdfs().empty() ||
                !assembly.bssrdfs().empty() ||
                !assembly.edfs().empty() ||
                !assembly.surface_shaders().empty() ||
                !assembly.materials().empty() ||
                !assembly.lights().empty() ||
                !assembly.objects().empty() ||
                !assembly.object_instances().empty() ||
                !assembly.volumes().empty();

            element.write(has_content ? XMLElement::ElementContent : XMLElement::NoContent);

            write_parameters(assembly.get_parameters());
            write_colors(assembly.colors());
            write_model_entities("texture", assembly.textures());
            write_texture_instances(assembly.texture_instances());
            write_model_entities("bsdf", assembly.bsdfs());
            write_model_entities("bssrdf", assembly.bssrdfs());
            write_model_entities("edf", assembly.edfs());
            write_shader_groups(assembly.shader_groups());
            write_model_entities("surface_shader", assembly.surface_shaders());
            write_model_entities("material", assembly.materials());

            for (const Light* light : sorted_by_name(assembly.lights()))
            {
                Element light_element("light", m_file, m_indenter);
                open_entity_element(light_element, *light, "model", light->get_model());
                write_transform(light->get_transform());
            }

            write_objects(assembly.objects());
            write_object_instances(assembly.object_instances());
            write_model_entities("volume", assembly.volumes());
            write_assemblies(assembly.assemblies());
            write_assembly_instances(assembly.assembly_instances());
        }

        //
        // Objects.
        //

        // A safe file name for the generated geometry of the object, that no other file
        // of the project takes, and that, beside the project file, no file takes that the
        // save may not replace.
        std::string claim_geometry_file(const char* object_name, const char* extension)
        {
            const std::string wanted = make_safe_filename(object_name) + extension;

            for (std::size_t i = 0; ; ++i)
            {
                const std::string filename = numbered_path(wanted, i);

                if (m_claimed_files.count(make_path_key(filename)) > 0 ||
                    (m_staging != nullptr && !m_staging->may_take(filename)))
                    continue;

                m_claimed_files.insert(make_path_key(filename));
                return filename;
            }
        }

        // Writes the geometry file of that name where the save stages it, with write(path,
        // descriptor); false when it cannot be written.
        template <typename Write>
        bool write_staged_geometry_file(const std::string& filename, const Write& write)
        {
            assert(m_staging != nullptr);
            const SaveStaging::StagedFile staged = m_staging->stage_file(filename);

            FileDescriptor fd(create_new_file(staged.m_folder, staged.m_name.c_str()));
            if (fd.get() < 0)
            {
                LOG_ERROR(
                    global_logger(),
                    "failed to write geometry file %s: %s.",
                    staged.m_path.c_str(),
                    describe_io_error(errno).c_str());
                return false;
            }

            return write(staged.m_path.c_str(), fd.release());
        }

        void record_generated_file(const Object& object, const std::string& filename)
        {
            if (m_generated_files != nullptr)
                m_generated_files->insert({ &object, filename });
        }

        // In the interim file: the object with its generated file where it is staged.
        bool write_staged_geometry_reference(const Object& object, const char* parameter)
        {
            if (m_staged_prefix.empty() || m_generated_files == nullptr)
                return false;

            const auto i = m_generated_files->find(&object);
            if (i == m_generated_files->end())
                return false;

            ParamArray written_params(object.get_parameters());
            written_params.insert(parameter, m_staged_prefix + i->second);
            write_model_element("object", object.get_name(), object.get_model(), written_params);
            return true;
        }

        void write_objects(ObjectContainer& objects)
        {
            // One element stands for all the objects read from one mesh file.
            std::set<std::string> written_base_names;

            for (Object* object : sorted_by_name(objects))
            {
                CurveObject* curve_object =
                    std::strcmp(object->get_model(), CurveObjectFactory().get_model()) == 0
                        ? dynamic_cast<CurveObject*>(object)
                        : nullptr;

                if (curve_object != nullptr)
                    write_curve_object(*curve_object);
                else if (const MeshObject* mesh_object = as_mesh_object(*object))
                    write_mesh_object(*mesh_object, written_base_names);
                else write_model_entity("object", *object, object->get_model());
            }
        }

        void write_curve_object(CurveObject& object)
        {
            if (write_staged_geometry_reference(object, "filepath"))
                return;

            if (!object.get_parameters().strings().exist("filepath"))
            {
                const std::string filename = claim_geometry_file(object.get_name(), ".binarycurve");
                record_generated_file(object, filename);

                if ((m_options & ProjectFileWriter::OmitWritingGeometryFiles) == 0 &&
                    !write_staged_geometry_file(
                        filename,
                        [&object](const char* path, const int fd)
                        {
                            return CurveObjectWriter::write(object, path, fd);
                        }))
                {
                    throw Exception(
                        format("the curves of object \"{0}\" could not be written", object.get_path()).c_str());
                }

                // The object refers to the file only where the reference leads to it:
                // from a project that lives in the directory written to.
                if ((m_options & LeaveProjectUnchanged) != 0 || !m_in_project_directory)
                {
                    ParamArray written_params(object.get_parameters());
                    written_params.insert("filepath", filename);
                    write_model_element("object", object.get_name(), object.get_model(), written_params);
                    return;
                }

                object.get_parameters().insert("filepath", filename);
                m_changes.m_curve_objects.push_back(&object);
            }

            write_model_entity("object", object, object.get_model());
        }

        void write_mesh_object(const MeshObject& object, std::set<std::string>& written_base_names)
        {
            const ParamArray& params = object.get_parameters();

            switch (get_mesh_geometry(object))
            {
              case MeshGeometry::SharedFile:
                {
                    const std::string base_name = params.strings().get("__base_object_name");

                    if (written_base_names.insert(base_name).second)
                    {
                        ParamArray written_params(get_written_mesh_parameters(params));
                        written_params.strings().remove("__base_object_name");
                        write_model_element("object", base_name.c_str(), object.get_model(), written_params);
                    }
                }
                break;

              case MeshGeometry::Primitive:
              case MeshGeometry::OwnFile:
                write_model_element("object", object.get_name(), object.get_model(), get_written_mesh_parameters(params));
                break;

              case MeshGeometry::NoFile:
                {
                    if (write_staged_geometry_reference(object, "filename"))
                        break;

                    const std::string filename = claim_geometry_file(object.get_name(), ".binarymesh");
                    record_generated_file(object, filename);

                    if ((m_options & ProjectFileWriter::OmitWritingGeometryFiles) == 0 &&
                        !write_staged_geometry_file(
                            filename,
                            [&object](const char* path, const int fd)
                            {
                                return MeshObjectWriter::write(object, object.get_name(), path, fd);
                            }))
                    {
                        throw Exception(
                            format("the mesh of object \"{0}\" could not be written", object.get_path()).c_str());
                    }

                    // The object keeps no reference to the file.
                    ParamArray written_params(params);
                    written_params.insert("filename", filename);
                    write_model_element("object", object.get_name(), object.get_model(), written_params);
                }
                break;
            }
        }

        // The name under which the instance's object exists when the file is read again:
        // the reader names the object made from a generated mesh file after the element
        // and the mesh, both the object's name.
        static std::string get_written_object_name(const ObjectInstance& object_instance)
        {
            const Object* object = object_instance.find_object();
            const MeshObject* mesh_object = object != nullptr ? as_mesh_object(*object) : nullptr;

            if (mesh_object != nullptr && get_mesh_geometry(*mesh_object) == MeshGeometry::NoFile)
                return std::string(mesh_object->get_name()) + "." + mesh_object->get_name();

            return object_instance.get_object_name();
        }

        void write_object_instances(const ObjectInstanceContainer& object_instances)
        {
            for (const ObjectInstance* object_instance : sorted_by_name(object_instances))
            {
                Element element("object_instance", m_file, m_indenter);
                open_entity_element(element, *object_instance, "object", get_written_object_name(*object_instance));
                write_transform(object_instance->get_transform());
                write_assign_materials("front", object_instance->get_front_material_mappings());
                write_assign_materials("back", object_instance->get_back_material_mappings());
            }
        }

        void write_assign_materials(const char* side, const StringDictionary& mappings)
        {
            for (const auto& mapping : mappings)
            {
                Element element("assign_material", m_file, m_indenter);
                element.add_attribute("slot", mapping.key());
                element.add_attribute("side", side);
                element.add_attribute("material", mapping.value());
                element.write(XMLElement::NoContent);
            }
        }
    };


    //
    // Whole files.
    //

    struct FileCloser
    {
        void operator()(std::FILE* file) const
        {
            std::fclose(file);
        }
    };

    void write_comment(std::FILE* file, const std::string& text)
    {
        std::fprintf(file, "<!-- %s -->\n", comment_text(text).c_str());
    }

    void write_header(std::FILE* file, const int options, const char* extra_comments)
    {
        std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", file);

        if ((options & ProjectFileWriter::OmitHeaderComment) != 0)
            return;

        write_comment(file, format("File generated by {0}.", Lanterrow::get_synthetic_version_string()));

        if (extra_comments != nullptr)
        {
            std::vector<std::string> lines;
            split(extra_comments, "\n", lines);

            for (const std::string& line : lines)
            {
                if (!line.empty())
                    write_comment(file, line);
            }
        }
    }

    // Throws for what the reader would refuse of the scene and the writer cannot tell
    // while it writes: assemblies nested deeper than a file holds them, which the
    // walks of the scene before the writing would follow as deep, cycles of assembly
    // instances and chains of them deeper than renders follow.
    void check_scene(const Project& project)
    {
        const Scene* scene = project.get_scene();
        if (scene == nullptr)
            return;

        const std::string nesting = describe_excess_nesting(scene->assemblies());
        if (!nesting.empty())
            throw Exception(nesting.c_str());

        const std::string fault = describe_instance_fault(scene->assemblies());
        if (!fault.empty())
            throw Exception((fault + ", which the reader refuses").c_str());
    }

    // Throws for configurations that the reader would refuse: once the project holds
    // configurations of its own (one holding only the built-in bases is still being
    // built, or an archive's project), those that every project file defines must be
    // among them, and each base must be a built-in one, which the reader makes itself,
    // or one of the project written before, which rules out cycles.
    void check_configurations(const Project& project)
    {
        const ConfigurationContainer& configurations = project.configurations();
        const std::vector<const Configuration*> ordered = order_configurations(configurations);
        if (ordered.empty())
            return;

        const std::vector<std::string> missing = ProjectFileReader::describe_missing_configurations(project);
        if (!missing.empty())
            throw Exception(join(missing, "; ").c_str());

        std::set<const Configuration*> written;

        for (const Configuration* configuration : ordered)
        {
            const Configuration* base = configuration->get_base();

            if (base != nullptr &&
                !BaseConfigurationFactory::is_base_configuration(base->get_name()) &&
                written.count(base) == 0)
            {
                if (configurations.get_by_uid(base->get_uid()) != base)
                {
                    throw Exception(
                        format(
                            "configuration \"{0}\" is based on a configuration \"{1}\" that the project does not hold, "
                            "which the reader refuses",
                            configuration->get_name(),
                            base->get_name()).c_str());
                }

                // A base of the project not written yet leads back to the configuration.
                std::string cycle = configuration->get_name();
                for (const Configuration* c = base; c != configuration; c = c->get_base())
                    cycle += std::string(" -> ") + c->get_name();
                cycle += std::string(" -> ") + configuration->get_name();

                throw Exception(
                    format(
                        "the bases of configuration \"{0}\" lead back to it: {1}, which the reader refuses",
                        configuration->get_name(),
                        cycle).c_str());
            }

            written.insert(configuration);
        }
    }

    // Throws for what the reader would refuse and the writer is to tell before it stages
    // anything.
    void check_project(const Project& project)
    {
        check_scene(project);
        check_configurations(project);
        check_entities(project);
    }

    // Logs that the project file could not be written, for the reason that the errno of
    // the failed call gives; 0 when no call told why.
    void log_write_error(const char* filepath, const int error)
    {
        LOG_ERROR(global_logger(), "failed to write project file %s: %s.", filepath, describe_io_error(error).c_str());
    }

    // Writes the header and the document that write_body writes to the new file that the
    // open descriptor writes (taken; -1, errno set, when the file could not be created);
    // false after logging why the project file could not be written.
    template <typename WriteBody>
    bool write_document(
        const int           fd,
        const char*         filepath,
        const int           options,
        const char*         extra_comments,
        const WriteBody&    write_body)
    {
        FileDescriptor descriptor(fd);
        std::unique_ptr<std::FILE, FileCloser> file(descriptor.get() < 0 ? nullptr : fdopen(descriptor.get(), "wt"));
        if (file == nullptr)
        {
            log_write_error(filepath, errno);
            return false;
        }
        descriptor.release();

        write_header(file.get(), options, extra_comments);
        write_body(file.get());

        // A full disk shows in the stream's error flag, when flushing or when closing. The
        // flag keeps no reason; a failed write dropped what it held, and the flush writes
        // what came after, failing again for the same reason.
        int error = std::fflush(file.get()) != 0 ? errno : 0;
        const bool write_failed = std::ferror(file.get()) != 0;
        const bool close_failed = std::fclose(file.release()) != 0;
        if (close_failed && error == 0)
            error = errno;

        if (write_failed || close_failed)
        {
            log_write_error(filepath, error);
            return false;
        }

        return true;
    }

    // While it lives, the project names the copies of its assets that the save staged
    // where they are staged, as the interim project file names them.
    class StagedAssetPaths
      : public NonCopyable
    {
      public:
        StagedAssetPaths(Project& project, const SaveStaging& staging)
          : m_project(project)
        {
            StringArray paths;
            project.collect_asset_paths(paths);

            for (std::size_t i = 0; i < paths.size(); ++i)
            {
                const std::string path = paths[i];
                const std::string staged_path = staging.is_staged(path) ? staging.get_staged_prefix() + path : path;
                m_staged.insert(path.c_str(), staged_path.c_str());
                m_placed.insert(staged_path.c_str(), path.c_str());
            }

            project.update_asset_paths(m_staged);
        }

        ~StagedAssetPaths()
        {
            m_project.update_asset_paths(m_placed);
        }

      private:
        Project&            m_project;
        StringDictionary    m_staged;   // path -> path where staged
        StringDictionary    m_placed;   // the reverse
    };

    enum class WriteResult
    {
        Written,
        Failed,
        PlaceTaken      // nothing written: a file came where a new one goes (SaveStaging::ExceptionPlaceTaken)
    };

    // A write that finds a place taken is made again, choosing other places, as long as
    // other writes keep taking them, up to this many times.
    const int MaxWriteAttempts = 100;

    // packing: the staging of the packed project whose packed files folder the file goes to.
    WriteResult write_project_file(
        Project&            project,
        const char*         filepath,
        const int           options,
        const char*         extra_comments,
        ProjectChanges&     changes,
        const bool          last_attempt = true,
        const SaveStaging*  packing = nullptr)
    {
        Stopwatch<DefaultWallclockTimer> stopwatch;
        stopwatch.start();

        LOG_INFO(global_logger(), "writing project file %s...", filepath);

        const SearchPaths& search_paths = project.search_paths();
        for (std::size_t i = 0; i < search_paths.get_explicit_path_count(); ++i)
            changes.m_explicit_search_paths.push_back(search_paths.get_explicit_path(i));

        try
        {
            check_replaceable(filepath);
            check_project(project);

            SaveStaging staging(filepath, packing);
            if (!staging.is_created())
            {
                log_write_error(filepath, staging.get_creation_error());
                return WriteResult::Failed;
            }

            if ((options & ProjectFileWriter::OmitHandlingAssetFiles) == 0)
            {
                const AssetHandler handler(
                    project,
                    staging,
                    (options & ProjectFileWriter::CopyAllAssets) != 0
                        ? AssetHandler::CopyAllAssets
                        : AssetHandler::CopyRelativeAssets,
                    (options & IntoPackedProject) != 0);

                if (!handler.handle_assets(&changes.m_asset_paths))
                {
                    LOG_ERROR(global_logger(), "failed to write project file %s.", filepath);
                    return WriteResult::Failed;
                }
            }

            // The project file, then the interim one, which names the staged files where
            // they are staged.
            const bf::path target_directory = bf::path(filepath).parent_path();
            GeneratedFiles generated_files;

            if (!write_document(
                    staging.create_file(), filepath, options, extra_comments,
                    [&](std::FILE* file)
                    {
                        Writer writer(project, target_directory, file, options, changes, &staging, &generated_files);
                        writer.write_project(project);
                    }))
                return WriteResult::Failed;

            if (staging.has_staged_files())
            {
                const StagedAssetPaths staged_asset_paths(project, staging);

                if (!write_document(
                        staging.create_interim_file(), filepath, options, extra_comments,
                        [&](std::FILE* file)
                        {
                            Writer writer(
                                project, target_directory, file,
                                options | ProjectFileWriter::OmitWritingGeometryFiles | LeaveProjectUnchanged,
                                changes, nullptr, &generated_files, staging.get_staged_prefix());
                            writer.write_project(project);
                        }))
                    return WriteResult::Failed;
            }

            staging.commit();
        }
        catch (const SaveStaging::ExceptionPlaceTaken& e)
        {
            if (last_attempt)
            {
                LOG_ERROR(global_logger(), "failed to write project file %s: %s.", filepath, e.what());
                return WriteResult::Failed;
            }

            LOG_INFO(global_logger(), "%s; writing project file %s again.", e.what(), filepath);
            return WriteResult::PlaceTaken;
        }
        catch (const std::exception& e)
        {
            LOG_ERROR(global_logger(), "failed to write project file %s: %s.", filepath, e.what());
            return WriteResult::Failed;
        }

        stopwatch.measure();

        LOG_INFO(
            global_logger(),
            "wrote project file %s in %s.",
            filepath,
            pretty_time(stopwatch.get_seconds()).c_str());

        return WriteResult::Written;
    }
}

bool ProjectFileWriter::write_to_text(Project& project, std::string& text)
{
    text.clear();

    char* buffer = nullptr;
    std::size_t size = 0;
    std::unique_ptr<std::FILE, FileCloser> file(open_memstream(&buffer, &size));
    if (file == nullptr)
        return false;

    const int options = OmitHeaderComment | OmitWritingGeometryFiles | OmitHandlingAssetFiles | LeaveProjectUnchanged;
    ProjectChanges changes;
    bool success = true;

    try
    {
        check_scene(project);
        write_header(file.get(), options, nullptr);

        const bf::path directory = project.has_path() ? bf::path(project.get_path()).parent_path() : bf::path();
        Writer writer(project, directory, file.get(), options, changes, nullptr, nullptr);
        writer.write_project(project);
    }
    catch (const std::exception&)
    {
        success = false;
    }

    // Closing sets the buffer and its size.
    std::fclose(file.release());

    if (success)
        text.assign(buffer, size);

    std::free(buffer);
    return success;
}

bool ProjectFileWriter::write(
    Project&        project,
    const char*     filepath,
    const int       options,
    const char*     extra_comments)
{
    return
        is_packed_project_path(filepath)
            ? write_packed_project_file(project, filepath, options, extra_comments)
            : write_plain_project_file(project, filepath, options, extra_comments);
}

bool ProjectFileWriter::is_packed_project_path(const char* filepath)
{
    return strcmp_nocase(bf::path(filepath).extension().string().c_str(), ".lanterrowz") == 0;
}

bool ProjectFileWriter::write_plain_project_file(
    Project&        project,
    const char*     filepath,
    const int       options,
    const char*     extra_comments)
{
    for (int attempt = 1; ; ++attempt)
    {
        ProjectChanges changes;
        const WriteResult result =
            write_project_file(project, filepath, options, extra_comments, changes, attempt == MaxWriteAttempts);

        if (result == WriteResult::Written)
            return true;

        changes.undo(project);

        if (result == WriteResult::Failed)
            return false;
    }
}

bool ProjectFileWriter::write_packed_project_file(
    Project&        project,
    const char*     filepath,
    const int       options,
    const char*     extra_comments)
{
    const bf::path archive_path(filepath);

    try
    {
        check_replaceable(filepath);
        check_project(project);
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to write project file %s: %s.", filepath, e.what());
        return false;
    }

    // The project's files are gathered in a folder of the staging folder, the archive
    // beside them.
    SaveStaging staging(archive_path);
    const bf::path content_directory = staging.get_packed_files_directory();
    const bf::path inner_filepath =
        content_directory / bf::path(archive_path.filename()).replace_extension(".lanterrow");

    if (!staging.is_created())
    {
        log_write_error(filepath, staging.get_creation_error());
        return false;
    }

    ProjectChanges changes;
    bool success = false;

    try
    {
        staging.make_packed_files_folder();

        if (write_project_file(
                project, inner_filepath.string().c_str(), options | CopyAllAssets | IntoPackedProject, extra_comments, changes,
                true, &staging) == WriteResult::Written)
        {
            Stopwatch<DefaultWallclockTimer> stopwatch;
            stopwatch.start();

            LOG_INFO(global_logger(), "packing project to %s...", filepath);

            FileDescriptor archive(staging.create_file());
            if (archive.get() < 0)
                throw ExceptionIOError(describe_io_error(errno).c_str());

            const FileDescriptor content(staging.open_packed_files_folder());
            if (content.get() < 0)
                throw ExceptionIOError(describe_io_error(errno).c_str());

            const std::set<std::string> packed =
                zip(archive.get(), staging.get_file_path(), content.get(), content_directory.string());
            if (!archive.close())
                throw ExceptionIOError(describe_io_error(errno).c_str());

            // A reader takes the archive's only *.lanterrow file for the project: an
            // asset of that extension (the file of an archive assembly) leaves it none.
            std::vector<std::string> project_files;
            for (const std::string& name : packed)
            {
                if (ends_with(name, ".lanterrow"))
                    project_files.push_back(name);
            }

            if (project_files.size() != 1)
            {
                throw Exception(
                    format(
                        "the archive would hold several *.lanterrow files ({0}), and no reader could tell its project file",
                        join(project_files, ", ")).c_str());
            }

            staging.commit();

            stopwatch.measure();

            LOG_INFO(
                global_logger(),
                "packed project to %s in %s.",
                filepath,
                pretty_time(stopwatch.get_seconds()).c_str());

            success = true;
        }
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to write project file %s: %s.", filepath, e.what());
    }

    // The copies and paths that asset handling made belong to the removed folder.
    changes.undo(project);

    return success;
}

}   // namespace renderer
