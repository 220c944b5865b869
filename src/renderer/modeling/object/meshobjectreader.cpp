/*
 * Loads mesh objects from one mesh file, or from a set of files that each hold one pose of a
 * deforming mesh. The parameters are checked first, then each file is parsed into a builder that
 * receives vertices, normals and faces through callbacks and fills one mesh object at a time. With
 * several files, the earliest pose supplies the topology and the later ones only add positions and
 * normals, after which meshes that never move are reduced to static ones. Smooth normals and
 * tangents are computed last, on the objects whose names match the given expressions. The caller's
 * array is changed only once reading has succeeded; errors are logged and reported as false.
 */
#include "renderer/modeling/object/meshobjectreader.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/math/scalar.h"
#include "foundation/math/triangulator.h"
#include "foundation/math/vector.h"
#include "foundation/mesh/genericmeshfilereader.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/filter/regexfilter.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Owns its objects: whatever is still in such a vector when a function returns early is
    // released with it, so the error paths need no cleanup.
    typedef std::vector<auto_release_ptr<MeshObject>> MeshObjectVector;

    //
    // Turns every mesh of one file into a mesh object, triangulating polygons.
    //

    class MeshObjectBuilder
      : public IMeshBuilder
    {
      public:
        // The parameters are kept by reference and must outlive the builder, since each
        // begin_mesh() creates an object from them.
        MeshObjectBuilder(
            const ParamArray&       params,
            const std::string&      base_object_name,
            const bool              ignore_vertex_normals)
          : m_params(params)
          , m_base_object_name(base_object_name)
          , m_ignore_vertex_normals(ignore_vertex_normals)
          , m_unnamed_mesh_counter(0)
          , m_triangulator(Triangulator<double>::KeepDegenerateTriangles)
          , m_total_vertex_count(0)
          , m_total_triangle_count(0)
        {
        }

        MeshObjectVector& get_objects() { return m_objects; }
        std::size_t get_total_vertex_count() const { return m_total_vertex_count; }
        std::size_t get_total_triangle_count() const { return m_total_triangle_count; }

        // Starts a new current mesh, the target of the pushes that follow until the next
        // begin_mesh(). Its object name is the base name, a dot and the part name, so part "wheel"
        // under base "car" becomes "car.wheel".
        void begin_mesh(const char* name) override
        {
            std::string part_name = name;
            // Unnamed meshes are numbered from 0 across the file, and only they advance the
            // counter: the parts "", "wheel", "" become 0, wheel and 1.
            if (part_name.empty())
                part_name = std::to_string(m_unnamed_mesh_counter++);

            // The second mesh named wheel is wheel.0, the third wheel.1.
            const auto used = m_used_part_names.find(part_name);
            // The map holds the next suffix for each name. The first use stores 0 and leaves the
            // name bare; the post-increment then hands out 0, 1 and so on to the repeats.
            if (used == m_used_part_names.end())
                m_used_part_names.emplace(part_name, 0);
            else part_name += "." + std::to_string(used->second++);

            const std::string object_name = m_base_object_name + "." + part_name;
            m_objects.push_back(MeshObjectFactory::create_mesh(object_name.c_str(), m_params));
            m_mesh = m_objects.back().get();

            // These counts feed the warnings of end_mesh() and so restart with each mesh. The name
            // map and the totals are left alone because they span the whole file.
            m_pushed_normal_count = 0;
            m_face_count = 0;
            m_untriangulated_face_count = 0;
            m_refused_large_face_count = 0;
            m_null_normal_count = 0;
        }

        std::size_t push_vertex(const Vector3d& v) override
        {
            return m_mesh->push_vertex(Vector3f(v));
        }

        // Stores the normal at unit length, so (0, 3, 4) becomes (0, 0.6, 0.8). The returned index
        // is the one that faces refer to.
        std::size_t push_vertex_normal(const Vector3d& n) override
        {
            ++m_pushed_normal_count;

            // The length is taken after the conversion to single precision, so a vector as short
            // as 1e-60 becomes zero here and is treated as null instead of being divided by zero.
            const Vector3f normal(n);
            const float length = norm(normal);

            if (length > 0.0f)
                return m_mesh->push_vertex_normal(normal / length);

            // A null normal still takes up an entry. Skipping it would shift the indices of all
            // later normals and make faces refer to the wrong ones.
            ++m_null_normal_count;
            return m_mesh->push_vertex_normal(Vector3f(1.0f, 0.0f, 0.0f));
        }

        std::size_t push_tex_coords(const Vector2d& c) override
        {
            return m_mesh->push_tex_coords(Vector2f(c));
        }

        std::size_t push_material_slot(const char* name) override
        {
            return m_mesh->push_material_slot(name);
        }

        // Must come before the set_face calls, which read exactly this many entries from the bare
        // arrays they are given. Clearing the lists keeps a face that sets no normals, texture
        // coordinates or material from inheriting those of the face before it.
        void begin_face(const std::size_t vertex_count) override
        {
            m_face_vertex_count = vertex_count;
            m_face_vertices.clear();
            m_face_normals.clear();
            m_face_tex_coords.clear();
            m_face_material = Triangle::NoIndex;
            ++m_face_count;
        }

        void set_face_vertices(const std::size_t vertices[]) override
        {
            m_face_vertices.assign(vertices, vertices + m_face_vertex_count);
        }

        void set_face_vertex_normals(const std::size_t vertex_normals[]) override
        {
            m_face_normals.assign(vertex_normals, vertex_normals + m_face_vertex_count);
        }

        void set_face_vertex_tex_coords(const std::size_t tex_coords[]) override
        {
            m_face_tex_coords.assign(tex_coords, tex_coords + m_face_vertex_count);
        }

        void set_face_material(const std::size_t material) override
        {
            m_face_material = static_cast<std::uint32_t>(material);
        }

        // Turns the collected corners into triangles of the current mesh: directly for three
        // corners, through the triangulator for more. The vertices must already have been pushed,
        // because the polygon is built from their stored positions.
        void end_face() override
        {
            const std::size_t n = m_face_vertex_count;

            // A face without three corners to its vertex indices has no triangle.
            if (n < 3 || m_face_vertices.size() != n)
                return;

            // The lists are empty unless the face has set them, so the size test tells whether the
            // attribute is there. When normals are ignored, the triangles simply don't refer to
            // them; those already pushed stay in the mesh.
            const bool has_normals = !m_ignore_vertex_normals && m_face_normals.size() == n;
            const bool has_tex_coords = m_face_tex_coords.size() == n;

            if (n == 3)
            {
                push_triangle(has_normals, has_tex_coords, 0, 1, 2);
                return;
            }

            // The polygon and the index list are members so that their memory is reused from face
            // to face. Both must be emptied first, or corners of the previous polygon would mix
            // with this one.
            m_polygon.clear();
            for (const std::uint32_t vertex : m_face_vertices)
                m_polygon.push_back(Vector3d(m_mesh->get_vertex(vertex)));

            m_triangles.clear();
            if (m_triangulator.triangulate(m_polygon, m_triangles))
            {
                // The triangulator's indices count corners of this polygon, not vertices of the
                // mesh; push_triangle() translates them. For face vertices 10, 11, 12, 13, the
                // indices 0, 2, 3 give the triangle 10, 12, 13.
                for (std::size_t i = 0; i + 2 < m_triangles.size(); i += 3)
                    push_triangle(has_normals, has_tex_coords, m_triangles[i], m_triangles[i + 1], m_triangles[i + 2]);
            }
            else
            {
                // The face keeps its n - 2 triangle slots, without area.
                if (m_triangulator.last_run_exceeded_bound())
                    ++m_refused_large_face_count;
                else ++m_untriangulated_face_count;
                // A face with 5 corners gets 3 triangles here, for i = 0, 1 and 2, all made of its
                // first corner. Keeping the number at n - 2 lets a pose in which a face can't be
                // triangulated still match the triangle count of the other poses, which
                // read_key_frames() requires.
                for (std::size_t i = 0; i + 2 < n; ++i)
                    push_triangle(has_normals, has_tex_coords, 0, 0, 0);
            }
        }

        // Reports at most one warning of each kind per mesh, with counts, instead of one per face
        // or normal, then adds the mesh to the file totals used in the final log message.
        void end_mesh() override
        {
            if (m_untriangulated_face_count > 0)
            {
                LOG_WARNING(
                    global_logger(),
                    "while loading mesh object \"%s\": %s polygonal %s (out of %s) could not be triangulated "
                    "and have been replaced by zero-area triangles.",
                    m_mesh->get_path().c_str(),
                    pretty_uint(m_untriangulated_face_count).c_str(),
                    plural(m_untriangulated_face_count, "face", "faces"),
                    pretty_uint(m_face_count).c_str());
            }

            if (m_refused_large_face_count > 0)
            {
                const bool several = m_refused_large_face_count > 1;
                const std::string max_steps = pretty_uint(Triangulator<double>::MaxEarClippingSteps);
                LOG_WARNING(
                    global_logger(),
                    "while loading mesh object \"%s\": %s polygonal %s (out of %s) too large to clip into ears "
                    "within %s steps, which are triangulated only when convex, %s not convex and %s been replaced "
                    "by zero-area triangles.",
                    m_mesh->get_path().c_str(),
                    pretty_uint(m_refused_large_face_count).c_str(),
                    several ? "faces" : "face",
                    pretty_uint(m_face_count).c_str(),
                    max_steps.c_str(),
                    several ? "are" : "is",
                    several ? "have" : "has");
            }

            if (m_null_normal_count > 0)
            {
                LOG_WARNING(
                    global_logger(),
                    "while loading mesh object \"%s\": %s normal %s (out of %s) were null "
                    "and have been replaced by arbitrary unit-length vectors.",
                    m_mesh->get_path().c_str(),
                    pretty_uint(m_null_normal_count).c_str(),
                    plural(m_null_normal_count, "vector", "vectors"),
                    pretty_uint(m_pushed_normal_count).c_str());
            }

            m_total_vertex_count += m_mesh->get_vertex_count();
            m_total_triangle_count += m_mesh->get_triangle_count();
        }

      private:
        const ParamArray&                   m_params;
        const std::string                   m_base_object_name;
        const bool                          m_ignore_vertex_normals;
        MeshObjectVector                    m_objects;
        // The mesh being built, owned by the last entry of m_objects. It points to the object
        // itself, so it stays valid when the vector grows; it is null until the first
        // begin_mesh().
        MeshObject*                         m_mesh = nullptr;
        std::size_t                         m_unnamed_mesh_counter;
        // Part names seen so far in this file, each with the suffix that its next repeat will get.
        std::map<std::string, std::size_t>  m_used_part_names;

        std::size_t                         m_face_vertex_count = 0;
        // Vertex, normal and texture coordinate indices of the current face, one per corner and in
        // the same corner order, so that one corner number selects from all three lists.
        std::vector<std::uint32_t>          m_face_vertices;
        std::vector<std::uint32_t>          m_face_normals;
        std::vector<std::uint32_t>          m_face_tex_coords;
        std::uint32_t                       m_face_material = Triangle::NoIndex;

        Triangulator<double>                m_triangulator;
        Triangulator<double>::Polygon3      m_polygon;
        Triangulator<double>::IndexArray    m_triangles;

        std::size_t                         m_pushed_normal_count = 0;
        std::size_t                         m_face_count = 0;
        std::size_t                         m_untriangulated_face_count = 0;
        std::size_t                         m_refused_large_face_count = 0;
        std::size_t                         m_null_normal_count = 0;

        std::size_t                         m_total_vertex_count;
        std::size_t                         m_total_triangle_count;

        // Yields NoIndex without touching the list when the attribute is absent, since the list
        // may then be empty or shorter than the face.
        static std::uint32_t pick(const std::vector<std::uint32_t>& indices, const bool present, const std::size_t corner)
        {
            return present ? indices[corner] : std::uint32_t(Triangle::NoIndex);
        }

        // Takes corner numbers within the current face, from 0 to n - 1, and not mesh indices. All
        // three normals are set or none is, which lets unshare_normals() test only the first.
        void push_triangle(
            const bool          has_normals,
            const bool          has_tex_coords,
            const std::size_t   a,
            const std::size_t   b,
            const std::size_t   c)
        {
            m_mesh->push_triangle(
                Triangle(
                    m_face_vertices[a], m_face_vertices[b], m_face_vertices[c],
                    pick(m_face_normals, has_normals, a), pick(m_face_normals, has_normals, b), pick(m_face_normals, has_normals, c),
                    pick(m_face_tex_coords, has_tex_coords, a), pick(m_face_tex_coords, has_tex_coords, b), pick(m_face_tex_coords, has_tex_coords, c),
                    m_face_material));
        }
    };

    // False, after logging why, when the parameters name no files that can be read.
    bool check_files(const char* base_object_name, const ParamArray& params)
    {
        // Strings and dictionaries are separate collections, so the same key can be present in
        // both. Neither being present is accepted too, and read_geometry() then yields no objects.
        const bool has_file = params.strings().exist("filename");
        const bool has_group = params.dictionaries().exist("filename");

        if (has_file && has_group)
        {
            LOG_ERROR(
                global_logger(),
                "while reading geometry for object \"%s\": conflicting presence of both a \"filename\" parameter "
                "and a \"filename\" parameter group.",
                base_object_name);
            return false;
        }

        if (!has_group)
            return true;

        // Each entry of the group is one pose: the key is its time and the value the path of its
        // mesh file.
        const StringDictionary& group = params.dictionaries().get("filename").strings();

        if (group.empty())
        {
            LOG_ERROR(
                global_logger(),
                "while reading geometry for object \"%s\": no pose defined (the \"filename\" parameter group is empty).",
                base_object_name);
            return false;
        }

        // Returns before the time check because a single entry is read as a plain mesh file and
        // its key is never converted to a number.
        if (group.size() == 1)
            return true;

        // 2, 4 or 8 poses pass, giving 1, 3 or 7 motion segments; 3 or 6 are refused.
        if (!is_pow2(group.size()))
        {
            LOG_ERROR(
                global_logger(),
                "while reading geometry for object \"%s\": the number of poses must be a power of two, "
                "but %zu poses were defined.",
                base_object_name,
                group.size());
            return false;
        }

        for (const auto& entry : group)
        {
            // The converted value is dropped; only whether the conversion throws matters.
            // read_key_frames() converts the same keys again with no handler of its own and relies
            // on this check having passed.
            try
            {
                from_string<double>(entry.key());
            }
            catch (const ExceptionStringConversionError&)
            {
                LOG_ERROR(
                    global_logger(),
                    "while reading geometry for object \"%s\": invalid key frame time \"%s\".",
                    base_object_name,
                    entry.key());
                return false;
            }
        }

        return true;
    }

    bool ignores_vertex_normals(const ParamArray& params)
    {
        return params.get_optional<bool>("ignore_vertex_normals", false);
    }

    // Reads the mesh file found through the search paths. A name that leads to no
    // file is named with the search paths tried.
    bool read_mesh_file(
        const SearchPaths&  search_paths,
        const char*         filename,
        const std::string&  base_object_name,
        const ParamArray&   params,
        MeshObjectVector&   objects)
    {
        std::string filepath;

        try
        {
            // The qualified path is what the reader opens and what the later messages show. A name
            // that leads outside the permitted root raises an exception here, which becomes a
            // logged error and a false result.
            filepath = search_paths.qualify(filename).c_str();
        }
        catch (const ExceptionPathOutsideRoot& e)
        {
            LOG_ERROR(
                global_logger(),
                "while reading geometry for object \"%s\": %s.",
                base_object_name.c_str(),
                e.what());
            return false;
        }

        if (!search_paths.exist(filename))
        {
            // The paths go into the message so that the user sees where the file was looked for.
            // With none defined, the message ends in "not found; there are no search paths."
            const APIString tried = search_paths.to_string_reversed();
            LOG_ERROR(
                global_logger(),
                "failed to load mesh file %s: not found; %s%s.",
                filepath.c_str(),
                tried.empty() ? "there are no search paths" : "search paths tried: ",
                tried.c_str());
            return false;
        }

        GenericMeshFileReader reader(filepath.c_str());

        // Invalid faces are reported, never dropped silently.
        int obj_options = OBJMeshFileReader::StrictFaceDefinitions;
        // Fast number parsing is used unless "precise" is asked for. An unknown mode such as
        // "exact" is warned about and then handled as "fast", so a typing error does not stop the
        // load.
        const std::string obj_parsing_mode = params.get_optional<std::string>("obj_parsing_mode", "fast");
        if (obj_parsing_mode != "precise")
        {
            if (obj_parsing_mode != "fast")
            {
                LOG_WARNING(
                    global_logger(),
                    "while reading geometry for object \"%s\" from mesh file %s: invalid OBJ parsing mode: \"%s\"; "
                    "valid values are \"precise\" and \"fast\", using default value \"fast\".",
                    base_object_name.c_str(),
                    filepath.c_str(),
                    obj_parsing_mode.c_str());
            }

            obj_options |= OBJMeshFileReader::FastNumberParsing;
        }
        reader.set_obj_options(obj_options);

        MeshObjectBuilder builder(
            params,
            base_object_name,
            ignores_vertex_normals(params));

        Stopwatch<DefaultWallclockTimer> stopwatch(0);
        stopwatch.start();

        // A failure halfway through the file leaves finished and unfinished meshes in the builder.
        // They are released with it, and the caller's vector is not touched.
        try
        {
            reader.read(builder);
        }
        catch (const std::exception& e)
        {
            // An OBJ file's error names the line and what is wrong on it.
            LOG_ERROR(global_logger(), "failed to load mesh file %s: %s.", filepath.c_str(), e.what());
            return false;
        }

        stopwatch.measure();

        // A reference, so the swap further down empties the builder itself. The log message has to
        // come before that swap, as it still counts these objects.
        MeshObjectVector& built = builder.get_objects();

        LOG_INFO(
            global_logger(),
            "loaded mesh file %s (%s %s, %s %s, %s %s) in %s.",
            filepath.c_str(),
            pretty_uint(built.size()).c_str(),
            plural(built.size(), "object", "objects"),
            pretty_uint(builder.get_total_vertex_count()).c_str(),
            plural(builder.get_total_vertex_count(), "vertex", "vertices"),
            pretty_uint(builder.get_total_triangle_count()).c_str(),
            plural(builder.get_total_triangle_count(), "triangle", "triangles"),
            pretty_time(stopwatch.get_seconds(), 1).c_str());

        objects.swap(built);
        return true;
    }

    // Gives each triangle three normals of its own, in triangle order.
    void unshare_normals(MeshObject& object)
    {
        const std::size_t normal_count = object.get_vertex_normal_count();
        const std::size_t triangle_count = object.get_triangle_count();

        // Normals and triangles are copied out first because both are cleared from the object and
        // rebuilt, and the old indices can only be resolved against the old list.
        std::vector<Vector3f> normals;
        normals.reserve(normal_count);
        for (std::size_t i = 0; i < normal_count; ++i)
            normals.push_back(object.get_vertex_normal(i));

        std::vector<Triangle> triangles;
        triangles.reserve(triangle_count);
        for (std::size_t i = 0; i < triangle_count; ++i)
            triangles.push_back(object.get_triangle(i));

        object.clear_vertex_normals();
        object.clear_triangles();
        object.reserve_vertex_normals(3 * triangle_count);
        object.reserve_triangles(triangle_count);

        for (Triangle triangle : triangles)
        {
            // A triangle without normals is pushed back as it was and adds no normals, so the new
            // count can be below the reserved three per triangle.
            if (triangle.m_n0 != Triangle::NoIndex)
            {
                triangle.m_n0 = static_cast<std::uint32_t>(object.push_vertex_normal(normals[triangle.m_n0]));
                triangle.m_n1 = static_cast<std::uint32_t>(object.push_vertex_normal(normals[triangle.m_n1]));
                triangle.m_n2 = static_cast<std::uint32_t>(object.push_vertex_normal(normals[triangle.m_n2]));
            }

            object.push_triangle(triangle);
        }
    }

    void unshare_normals(MeshObjectVector& objects)
    {
        for (auto& object : objects)
        {
            // Without normals there is nothing to separate, and rebuilding the triangles would
            // change nothing.
            if (object->get_vertex_normal_count() > 0)
                unshare_normals(*object);
        }
    }

    // One pose of the animation. The time serves only to sort the poses; after that a pose is
    // known by its position in the sorted list.
    struct KeyFrame
    {
        double      m_time;
        std::string m_filepath;
    };

    // Returns true silently when the counts agree. The noun follows the expected count, as in
    // "expected 1 object, got 3". The entity is the base object name when objects are counted and
    // the path of a single mesh otherwise.
    bool check_key_frame_count(
        const char*         entity,
        const std::string&  key_frame_filepath,
        const std::size_t   expected,
        const std::size_t   found,
        const char*         singular,
        const char*         plural_form)
    {
        if (expected == found)
            return true;

        LOG_ERROR(
            global_logger(),
            "while reading key frame for object \"%s\" from mesh file %s: expected %zu %s, got %zu.",
            entity,
            key_frame_filepath.c_str(),
            expected,
            plural(expected, singular, plural_form),
            found);

        return false;
    }

    // Builds the objects from the earliest pose and adds each later file as a further pose.
    // check_files() must have accepted the group. On failure the vector may hold objects with only
    // some of their poses, so the caller must discard it.
    bool read_key_frames(
        const SearchPaths&          search_paths,
        const std::string&          base_object_name,
        const ParamArray&           params,
        const StringDictionary&     group,
        MeshObjectVector&           objects)
    {
        // The times are checked.
        std::vector<KeyFrame> key_frames;
        for (const auto& entry : group)
            key_frames.push_back(KeyFrame{ from_string<double>(entry.key()), entry.value() });

        // The times are compared as numbers, since text order would put "10" before "9". The first
        // pose after sorting becomes the base mesh.
        std::sort(
            key_frames.begin(),
            key_frames.end(),
            [](const KeyFrame& lhs, const KeyFrame& rhs) { return lhs.m_time < rhs.m_time; });

        if (!read_mesh_file(search_paths, key_frames[0].m_filepath.c_str(), base_object_name, params, objects))
            return false;

        // The base mesh holds the first pose, so 4 files make 3 segments.
        const std::size_t segment_count = key_frames.size() - 1;
        for (auto& object : objects)
            object->set_motion_segment_count(segment_count);
        // The base must be treated the same way as the later poses and before any pose is stored,
        // because normal poses are addressed by the new indices.
        unshare_normals(objects);

        for (std::size_t j = 1; j < key_frames.size(); ++j)
        {
            const std::string& key_frame_filepath = key_frames[j].m_filepath;

            MeshObjectVector key_frame_objects;
            if (!read_mesh_file(search_paths, key_frame_filepath.c_str(), base_object_name, params, key_frame_objects))
                return false;
            unshare_normals(key_frame_objects);

            if (!check_key_frame_count(
                    base_object_name.c_str(), key_frame_filepath, objects.size(), key_frame_objects.size(), "object", "objects"))
                return false;

            // Meshes are paired by their position in the files, not by name, so every file must
            // list its objects in the same order.
            for (std::size_t k = 0; k < objects.size(); ++k)
            {
                MeshObject& object = *objects[k];
                const MeshObject& key_frame_object = *key_frame_objects[k];
                const std::string path = object.get_path().c_str();

                // Checking stops at the first mismatch, so one error is logged. Equal counts are
                // what make index i valid in both meshes in the loops below. Connectivity is not
                // compared: triangles, texture coordinates and material slots remain those of the
                // first pose.
                if (!check_key_frame_count(
                        path.c_str(), key_frame_filepath, object.get_vertex_count(), key_frame_object.get_vertex_count(),
                        "vertex", "vertices") ||
                    !check_key_frame_count(
                        path.c_str(), key_frame_filepath, object.get_vertex_normal_count(), key_frame_object.get_vertex_normal_count(),
                        "vertex normal", "vertex normals") ||
                    !check_key_frame_count(
                        path.c_str(), key_frame_filepath, object.get_triangle_count(), key_frame_object.get_triangle_count(),
                        "triangle", "triangles"))
                    return false;

                // Pose slots leave out the base pose: file 1 fills slot 0 and, with 4 files, file
                // 3 fills slot 2.
                for (std::size_t i = 0; i < object.get_vertex_count(); ++i)
                    object.set_vertex_pose(i, j - 1, key_frame_object.get_vertex(i));

                for (std::size_t i = 0; i < object.get_vertex_normal_count(); ++i)
                    object.set_vertex_normal_pose(i, j - 1, key_frame_object.get_vertex_normal(i));
            }
        }

        return true;
    }

    // Compares every pose with the base mesh exactly, without tolerance, so a single vertex that
    // moves slightly keeps the mesh animated. With no segments the result is true.
    bool has_static_poses(const MeshObject& object)
    {
        const std::size_t segment_count = object.get_motion_segment_count();

        for (std::size_t s = 0; s < segment_count; ++s)
        {
            for (std::size_t i = 0; i < object.get_vertex_count(); ++i)
            {
                if (!(object.get_vertex_pose(i, s) == object.get_vertex(i)))
                    return false;
            }

            for (std::size_t i = 0; i < object.get_vertex_normal_count(); ++i)
            {
                if (!(object.get_vertex_normal_pose(i, s) == object.get_vertex_normal(i)))
                    return false;
            }

            for (std::size_t i = 0; i < object.get_vertex_tangent_count(); ++i)
            {
                if (!(object.get_vertex_tangent_pose(i, s) == object.get_vertex_tangent(i)))
                    return false;
            }
        }

        return true;
    }

    void collapse_static_meshes(MeshObjectVector& objects)
    {
        for (auto& object : objects)
        {
            const std::size_t segment_count = object->get_motion_segment_count();
            // A mesh without segments also passes has_static_poses(), so it is excluded here to
            // avoid logging a collapse that does nothing.
            if (segment_count == 0 || !has_static_poses(*object))
                continue;

            const std::size_t vertex_count = object->get_vertex_count();
            const std::size_t triangle_count = object->get_triangle_count();

            LOG_INFO(
                global_logger(),
                "collapsing mesh object \"%s\" (%s %s, %s %s, %s %s) to static mesh.",
                object->get_path().c_str(),
                pretty_uint(vertex_count).c_str(),
                plural(vertex_count, "vertex", "vertices"),
                pretty_uint(triangle_count).c_str(),
                plural(triangle_count, "triangle", "triangles"),
                pretty_uint(segment_count).c_str(),
                plural(segment_count, "motion segment", "motion segments"));

            // The poses and the segment count go together: clearing the poses alone would leave
            // the object announcing segments that have no data.
            object->clear_vertex_poses();
            object->clear_vertex_normal_poses();
            object->clear_vertex_tangent_poses();
            object->set_motion_segment_count(0);
        }
    }

    // Chooses between a single file, a group with one entry and a group of poses. check_files()
    // has to run first, as it rules out the empty group whose first entry would otherwise be read
    // and the invalid times that read_key_frames() would fail on.
    bool read_geometry(
        const SearchPaths&  search_paths,
        const std::string&  base_object_name,
        const ParamArray&   params,
        MeshObjectVector&   objects)
    {
        if (!check_files(base_object_name.c_str(), params))
            return false;

        if (params.strings().exist("filename"))
            return read_mesh_file(search_paths, params.strings().get("filename"), base_object_name, params, objects);

        if (params.dictionaries().exist("filename"))
        {
            const StringDictionary& group = params.dictionaries().get("filename").strings();

            // A lone entry is the mesh file whatever its key.
            if (group.size() == 1)
                return read_mesh_file(search_paths, group.begin().value(), base_object_name, params, objects);

            if (!read_key_frames(search_paths, base_object_name, params, group, objects))
                return false;

            // Only this branch can create motion segments, so the two single-file branches return
            // without looking for static meshes.
            collapse_static_meshes(objects);
        }

        return true;
    }

    // Calls the visitor with each mesh object whose name the expression matches somewhere;
    // an expression that does not compile matches nothing.
    template <typename Visitor>
    void for_each_matching(const char* expression, MeshObjectVector& objects, const Visitor& visitor)
    {
        const RegExFilter filter(expression, RegExFilter::CaseSensitive);
        if (!filter.is_valid())
            return;

        for (auto& object : objects)
        {
            if (filter.accepts(object->get_name()))
                visitor(*object, object->get_path());
        }
    }

    void compute_smooth_normals(const char* expression, MeshObjectVector& objects)
    {
        // The lambda runs once per matching object, so its return skips that object and the others
        // are still processed. Normals that came from the file are never overwritten.
        for_each_matching(expression, objects, [](MeshObject& object, const APIString& path)
        {
            if (object.get_vertex_normal_count() > 0)
            {
                LOG_WARNING(
                    global_logger(),
                    "skipping computation of smooth normal vectors for mesh object \"%s\" because it already has normal vectors.",
                    path.c_str());
                return;
            }

            LOG_INFO(global_logger(), "computing smooth normal vectors for mesh object \"%s\"...", path.c_str());
            compute_smooth_vertex_normals(object);
        });
    }

    void compute_smooth_tangents(const char* expression, MeshObjectVector& objects)
    {
        for_each_matching(expression, objects, [](MeshObject& object, const APIString& path)
        {
            // Two conditions must hold: no tangents yet, and texture coordinates to derive them
            // from. An object that fails either is left as it is with a warning, and the read
            // still succeeds.
            if (object.get_vertex_tangent_count() > 0)
            {
                LOG_WARNING(
                    global_logger(),
                    "skipping computation of smooth tangent vectors for mesh object \"%s\" because it already has tangent vectors.",
                    path.c_str());
                return;
            }

            if (object.get_tex_coords_count() == 0)
            {
                LOG_WARNING(
                    global_logger(),
                    "cannot compute smooth tangent vectors for mesh object \"%s\" because it lacks texture coordinates.",
                    path.c_str());
                return;
            }

            LOG_INFO(global_logger(), "computing smooth tangent vectors for mesh object \"%s\"...", path.c_str());
            compute_smooth_vertex_tangents(object);
        });
    }
}

// Makes the checks that need no file access: a missing or malformed mesh file is only discovered
// by read().
bool MeshObjectReader::check_parameters(const char* base_object_name, const ParamArray& params)
{
    if (!check_files(base_object_name, params))
        return false;

    // Read for the error that reading it logs.
    ignores_vertex_normals(params);
    return true;
}

bool MeshObjectReader::read(
    const SearchPaths&  search_paths,
    const char*         base_object_name,
    const ParamArray&   params,
    MeshObjectArray&    objects)
{
    // The caller's parameters are constant, so the base name is added to a copy. That copy is what
    // the builder creates objects from, so each of them receives the base name as well.
    ParamArray object_params(params);
    object_params.insert("__base_object_name", base_object_name);

    // Objects are gathered here first. If reading fails, they are released on return and the
    // caller's array keeps its previous content.
    MeshObjectVector read_objects;
    if (!read_geometry(search_paths, base_object_name, object_params, read_objects))
        return false;

    // Runs after the poses have been read and static meshes collapsed. Doing it earlier would give
    // the base mesh normals that the later pose files lack, and their counts would no longer
    // match.
    if (object_params.strings().exist("compute_smooth_normals"))
        compute_smooth_normals(object_params.strings().get("compute_smooth_normals"), read_objects);

    if (object_params.strings().exist("compute_smooth_tangents"))
        compute_smooth_tangents(object_params.strings().get("compute_smooth_tangents"), read_objects);

    objects.clear();
    // release() gives up ownership, so the local vector no longer frees the objects when it goes
    // out of scope and the array's holder becomes responsible for them.
    for (auto& object : read_objects)
        objects.push_back(object.release());

    return true;
}

}   // namespace renderer
