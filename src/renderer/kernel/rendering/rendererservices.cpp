/*
 * Answers what running OSL shaders ask of the renderer: matrices and projections, attributes, user
 * data, probe rays with their messages, files and textures. initialize() must run before shaders
 * do, since it takes in the camera, frame size, shutter and texture store that the callbacks read.
 * Data of the shading point come through the renderstate of the shader globals, and trace() leaves
 * its result in that point for getmessage(). A texture name passes through a table of the thread,
 * then a locked table of the object, before the texture system opens it.
 */
#include "renderer/kernel/rendering/rendererservices.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <OSL/shaderglobals.h>

#include <OpenImageIO/texture.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Interned at start-up: ustrings with equal text share one pointer, so the name tests in the
    // callbacks below compare pointers and read no text.
    const OIIO::ustring g_perspective_str("perspective");
    const OIIO::ustring g_spherical_str("spherical");
    const OIIO::ustring g_unknown_proj_str("unknown");

    const OIIO::ustring g_camera_str("camera");
    const OIIO::ustring g_common_str("common");
    const OIIO::ustring g_ndc_str("NDC");
    const OIIO::ustring g_object_str("object");
    const OIIO::ustring g_raster_str("raster");
    const OIIO::ustring g_shader_str("shader");
    const OIIO::ustring g_world_str("world");

    const OIIO::ustring g_trace_str("trace");
    const OIIO::ustring g_hit_str("hit");
    const OIIO::ustring g_hitdist_str("hitdist");
    const OIIO::ustring g_N_str("N");
    const OIIO::ustring g_Ng_str("Ng");
    const OIIO::ustring g_P_str("P");
    const OIIO::ustring g_u_str("u");
    const OIIO::ustring g_v_str("v");

    // Array types: a shader gets such a value only into an int[2], float[2] or float[4], since
    // write_value() compares the whole type and the array length is part of it.
    const OIIO::TypeDesc TypeInt2(OIIO::TypeDesc::INT, 2);
    const OIIO::TypeDesc TypeFloat2(OIIO::TypeDesc::FLOAT, 2);
    const OIIO::TypeDesc TypeFloat4(OIIO::TypeDesc::FLOAT, 4);

    // The renderstate pointer is untyped, so nothing checks this cast: the globals must carry a
    // ShadingPoint. It must not be null either; get_attribute(), get_userdata(), trace() and
    // getmessage() test that before control comes here.
    const ShadingPoint& shading_point_of(const OSL::ShaderGlobals* sg)
    {
        return *static_cast<const ShadingPoint*>(sg->renderstate);
    }

    // The renderer's matrix in OSL's layout, which is its transpose.
    OSL::Matrix44 to_osl_matrix(const Matrix4d& m)
    {
        OSL::Matrix44 result;
        for (int i = 0; i < 4; ++i)
        {
            // Row and column swap places: a translation in x at m(0, 3) lands in result[3][0],
            // where OSL's row-vector products look for it.
            for (int j = 0; j < 4; ++j)
                result[i][j] = static_cast<float>(m(j, i));
        }
        return result;
    }

    // A matrix already in OSL's layout.
    OSL::Matrix44 to_osl_matrix(const Matrix4f& m)
    {
        OSL::Matrix44 result;
        for (int i = 0; i < 4; ++i)
        {
            // The indices keep their order here; swapping them as the double version does would
            // move the translation out of the last row.
            for (int j = 0; j < 4; ++j)
                result[i][j] = m(i, j);
        }
        return result;
    }

    // Writes the value when the requested type is exactly that of the value.
    template <typename T>
    bool write_value(const OIIO::TypeDesc expected, const OIIO::TypeDesc type, const T* values, void* val, const bool derivatives)
    {
        // Base type, aggregate, meaning and array length must all agree, so no conversion takes
        // place: a float is not given to a shader that asks for an int. A refusal writes nothing.
        if (type != expected)
            return false;

        // Equal types have equal sizes, so the copy stays within the caller's value: 4 bytes for a
        // float, 12 for a triple.
        std::memcpy(val, values, type.size());

        // The value counts as constant across the surface. Without this, the shader would read
        // whatever the memory after the value held.
        if (derivatives)
            RendererServices::clear_derivatives(type, val);

        return true;
    }

    bool write_int(const int value, const OIIO::TypeDesc type, void* val, const bool derivatives)
    {
        return write_value(OIIO::TypeInt, type, &value, val, derivatives);
    }

    bool write_float(const float value, const OIIO::TypeDesc type, void* val, const bool derivatives)
    {
        return write_value(OIIO::TypeFloat, type, &value, val, derivatives);
    }

    bool write_string(const char* value, const OIIO::TypeDesc type, void* val)
    {
        // Strings have no derivatives, hence no flag for them. The text is interned, so what the
        // shader gets does not depend on the lifetime of the value passed in.
        if (type != OIIO::TypeString)
            return false;

        *static_cast<OIIO::ustring*>(val) = OIIO::ustring(value);
        return true;
    }

    bool write_triple(const OIIO::TypeDesc expected, const Vector3f& value, const OIIO::TypeDesc type, void* val, const bool derivatives)
    {
        // The local array gives write_value() three consecutive floats; the expected type is what
        // tells a colour, point, normal or vector apart.
        const float values[3] = { value[0], value[1], value[2] };
        return write_value(expected, type, values, val, derivatives);
    }

    // Every services object takes a new generation at each render, so that the threads'
    // tables of the names of another render or another project are not used.
    std::atomic<std::uint64_t> g_texture_name_generation(0);

    struct ThreadTextureNames
    {
        // The table is read without a lock, as it belongs to one thread. Generation 0 is held by
        // no services object, because the counter is raised before it is read, so a new thread's
        // table gets its stamp at the first lookup.
        std::uint64_t   m_generation = 0;
        std::unordered_map<OIIO::ustring, RendererServices::ResolvedTextureName> m_names;
    };

    thread_local ThreadTextureNames t_texture_names;

    // The run of the group fails for that reason, which a call of its shader gives.
    void fail_running_group(const ShaderGroup& shader_group, const std::string& reason)
    {
        OSLShaderGroupExec::fail_running_group(
            ("shader group \"" + std::string(shader_group.get_path().c_str()) + "\": " + reason).c_str());
    }

    // In a handler of a call of a running shader: the group's run fails with the
    // exception, which cannot pass through OSL's compiled code. Outside a run (OSL
    // folding constants at set-up) the exception goes on.
    void fail_running_group()
    {
        // Must be called from inside a catch block, since both throw statements below rethrow the
        // exception in flight.
        const ShaderGroup* shader_group = OSLShaderGroupExec::running_group();
        if (shader_group == nullptr)
            throw;

        std::string reason;
        // The callers catch with an ellipsis and do not know the type, so the exception is thrown
        // once more to sort it: a std::exception gives its text, anything else the fixed one.
        try
        {
            throw;
        }
        catch (const std::exception& e)
        {
            reason = e.what();
        }
        catch (...)
        {
            reason = "unknown exception";
        }

        fail_running_group(*shader_group, reason);
    }

    // A refused lookup: the shader's missing colour, else the fill value, in every
    // channel, and no derivatives. As the texture system has it, a missing colour makes
    // the lookup no failure; without one it fails, saying why.
    bool refuse_lookup(
        const RendererServices::ResolvedTextureName&    resolved,
        const OIIO::TextureOpt&                         options,
        const int                                       nchannels,
        float*                                          result,
        float* const                                    derivatives[3],
        OIIO::ustring*                                  errormessage)
    {
        // With three channels, no missing colour and a fill of 0.5, the result is 0.5, 0.5, 0.5
        // with zero derivatives, and the call returns false.
        for (int i = 0; i < nchannels; ++i)
        {
            result[i] = options.missingcolor != nullptr ? options.missingcolor[i] : options.fill;

            for (int j = 0; j < 3; ++j)
            {
                // A null entry is a derivative the caller did not ask for, or the third one of a
                // lookup that has only two.
                if (derivatives[j] != nullptr)
                    derivatives[j][i] = 0.0f;
            }
        }

        if (options.missingcolor != nullptr)
            return true;

        if (errormessage != nullptr)
            *errormessage = resolved.m_refusal;

        return false;
    }
}

// Fills the two dispatch tables, which the callbacks later search without a lock. The null
// pointers and the zero resolution and shutter stand until initialize().
RendererServices::RendererServices(const Project& project, OIIO::TextureSystem& texture_sys)
  : OSL::RendererServices(&texture_sys)
  , m_project(project)
  , m_texture_store(nullptr)
  , m_camera(nullptr)
  , m_resolution{ 0, 0 }
  , m_shutter{ 0.0f, 0.0f }
  , m_shutter_interval(0.0f)
  , m_texture_name_generation(++g_texture_name_generation)
{
    // The second argument is pasted onto get_attr_, so a misspelt one does not compile. The last
    // argument marks getters that go through the shading point; get_attribute() refuses these when
    // there is no point, while the others answer from members and constants. A getter that calls
    // shading_point_of() has to be entered with true, or it would dereference null.
    #define LW_ADD_ATTR_GETTER(name, fun, reads_point) m_global_attr_getters[OIIO::ustring(name)] = AttrGetter{ &RendererServices::get_attr_##fun, reads_point }

    LW_ADD_ATTR_GETTER("object:object_instance_id", object_instance_id, true);
    LW_ADD_ATTR_GETTER("object:object_instance_index", object_instance_index, true);
    LW_ADD_ATTR_GETTER("object:assembly_instance_id", assembly_instance_id, true);
    LW_ADD_ATTR_GETTER("object:assembly_name", assembly_name, true);
    LW_ADD_ATTR_GETTER("object:assembly_instance_name", assembly_instance_name, true);
    LW_ADD_ATTR_GETTER("object:object_instance_name", object_instance_name, true);
    LW_ADD_ATTR_GETTER("object:object_name", object_name, true);
    LW_ADD_ATTR_GETTER("camera:resolution", camera_resolution, false);
    LW_ADD_ATTR_GETTER("camera:projection", camera_projection, false);
    LW_ADD_ATTR_GETTER("camera:pixelaspect", camera_pixelaspect, false);
    LW_ADD_ATTR_GETTER("camera:screen_window", camera_screen_window, false);
    LW_ADD_ATTR_GETTER("camera:fov", camera_fov, false);
    LW_ADD_ATTR_GETTER("camera:clip", camera_clip, false);
    LW_ADD_ATTR_GETTER("camera:clip_near", camera_clip_near, false);
    LW_ADD_ATTR_GETTER("camera:clip_far", camera_clip_far, false);
    LW_ADD_ATTR_GETTER("camera:shutter", camera_shutter, false);
    LW_ADD_ATTR_GETTER("camera:shutter_open", camera_shutter_open, false);
    LW_ADD_ATTR_GETTER("camera:shutter_close", camera_shutter_close, false);
    LW_ADD_ATTR_GETTER("path:ray_depth", ray_depth, true);
    LW_ADD_ATTR_GETTER("path:ray_length", ray_length, true);
    LW_ADD_ATTR_GETTER("path:ray_ior", ray_ior, true);
    LW_ADD_ATTR_GETTER("path:ray_has_differentials", ray_has_differentials, true);
    LW_ADD_ATTR_GETTER("surface_shader:diffuse", surface_shader_diffuse, true);
    LW_ADD_ATTR_GETTER("surface_shader:glossy", surface_shader_glossy, true);
    LW_ADD_ATTR_GETTER("surface_shader:emission", surface_shader_emission, true);
    LW_ADD_ATTR_GETTER("lanterrow:version_major", lanterrow_version_major, false);
    LW_ADD_ATTR_GETTER("lanterrow:version_minor", lanterrow_version_minor, false);
    LW_ADD_ATTR_GETTER("lanterrow:version_patch", lanterrow_version_patch, false);
    LW_ADD_ATTR_GETTER("lanterrow:version", lanterrow_version, false);

    #undef LW_ADD_ATTR_GETTER

    // No flag is needed here: get_userdata() refuses all of these names when there is no shading
    // point.
    #define LW_ADD_USER_DATA_GETTER(name, fun) m_global_user_data_getters[OIIO::ustring(name)] = &RendererServices::get_user_data_##fun

    LW_ADD_USER_DATA_GETTER("Tn", tn);
    LW_ADD_USER_DATA_GETTER("Bn", bn);
    LW_ADD_USER_DATA_GETTER("dNdu", dndu);
    LW_ADD_USER_DATA_GETTER("dNdv", dndv);
    LW_ADD_USER_DATA_GETTER("vertex_color", vertex_color);

    #undef LW_ADD_USER_DATA_GETTER
}

// Call this with no shader running: it changes the name table and the generation without taking
// the lock that resolve_texture_name() uses.
void RendererServices::initialize(TextureStore& texture_store)
{
    m_texture_store = &texture_store;

    // Names are resolved again, with the search paths of this render.
    m_texture_names.clear();
    // Outdates the tables of the threads as well. Clearing the shared table alone would leave each
    // thread with the handles and refusals of the render before.
    m_texture_name_generation = ++g_texture_name_generation;

    m_camera = m_project.get_uncached_active_camera();

    // Without a camera, the projection and the shutter members are left as they were.
    if (m_camera != nullptr)
    {
        const std::string model = m_camera->get_model();
        // Chosen by the name of the model, so a camera model that is not listed here is reported
        // to shaders as "unknown".
        m_cam_projection =
            model == "pinhole_camera" || model == "thinlens_camera" ? g_perspective_str :
            model == "spherical_camera" ? g_spherical_str :
            g_unknown_proj_str;

        m_shutter[0] = m_camera->get_shutter_open_begin_time();
        m_shutter[1] = m_camera->get_shutter_close_end_time();
        m_shutter_interval = m_camera->get_shutter_time_interval();
    }

    if (const Frame* frame = m_project.get_frame())
    {
        // The size of the whole canvas in pixels, which scales raster coordinates in
        // transform_points() and gives the aspect ratio of camera:screen_window.
        const CanvasProperties& props = frame->image().properties();
        m_resolution[0] = static_cast<int>(props.m_canvas_width);
        m_resolution[1] = static_cast<int>(props.m_canvas_height);
    }
}

SearchPaths RendererServices::search_paths() const
{
    return m_project.search_paths().confined_to_root_and_environment();
}

std::FILE* RendererServices::open_shader_file(
    OSL::ShadingContext*,
    OIIO::string_view               opname,
    OIIO::ustring                   filename,
    bool                            append)
{
    const ShaderFileAccess access = append ? ShaderFileAccess::Append : ShaderFileAccess::Read;

    std::string path, problem;
    std::FILE* file = nullptr;
    // The search and the opening can each fail; both cases leave file null, and problem goes into
    // the message below. The namespace prefix picks the free function, as the bare name would find
    // this method.
    if (find_shader_file(search_paths(), filename.c_str(), access, path, problem))
        file = renderer::open_shader_file(path, access, problem);

    if (file == nullptr)
    {
        // Reads like: fprintf() cannot append to "out.txt": followed by the problem.
        const std::string reason =
            std::string(opname) + "() cannot " + (append ? "append to" : "read") +
            " \"" + filename.string() + "\": " + problem;

        // Only a shader run by none of the renderer's groups has no run to fail.
        if (const ShaderGroup* shader_group = OSLShaderGroupExec::running_group())
            fail_running_group(*shader_group, reason);
        else LOG_ERROR(global_logger(), "%s.", reason.c_str());
    }

    return file;
}

bool RendererServices::get_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OSL::TransformationPtr xform, float time)
{
    // xform is the opaque pointer kept in the shader globals and has to point to an
    // OSLObjectTransformInfo, which the cast below does not check. Null means that there is no
    // such space, and result stays unwritten.
    if (xform == nullptr)
        return false;

    result = to_osl_matrix(static_cast<const ShadingPoint::OSLObjectTransformInfo*>(xform)->get_transform(time));
    return true;
}

bool RendererServices::get_inverse_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OSL::TransformationPtr xform, float time)
{
    if (xform == nullptr)
        return false;

    // The inverse is asked of the record itself, so it has to be evaluated at the same time as the
    // matrix from get_matrix() for the two to cancel out.
    result = to_osl_matrix(static_cast<const ShadingPoint::OSLObjectTransformInfo*>(xform)->get_inverse_transform(time));
    return true;
}

bool RendererServices::get_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OSL::TransformationPtr xform)
{
    const auto* info = static_cast<const ShadingPoint::OSLObjectTransformInfo*>(xform);
    // This overload has no time, so it can answer only for a transform that does not move. False
    // tells OSL that no single matrix holds for the whole shutter.
    if (info == nullptr || info->is_animated())
        return false;

    result = to_osl_matrix(info->get_transform());
    return true;
}

bool RendererServices::get_inverse_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OSL::TransformationPtr xform)
{
    const auto* info = static_cast<const ShadingPoint::OSLObjectTransformInfo*>(xform);
    // Refuses in the same cases as get_matrix(), so that both directions of one space agree on
    // whether it is constant.
    if (info == nullptr || info->is_animated())
        return false;

    result = to_osl_matrix(info->get_inverse_transform());
    return true;
}

bool RendererServices::get_camera_matrix(const float time, const bool inverse, OSL::Matrix44& result) const
{
    // Local is camera space and parent is world space: local-to-parent takes camera to world, and
    // the inverse takes world to camera. There must be a camera. The fixed true lets callers
    // return the result of this call as their own.
    const Transformd transform = m_camera->get_transform_sequence().evaluate(time);
    result = to_osl_matrix(inverse ? transform.get_parent_to_local() : transform.get_local_to_parent());
    return true;
}

bool RendererServices::get_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OIIO::ustring from, float time)
{
    // The name is tested first, so any name other than "camera" fails before the camera is read
    // and leaves result unwritten.
    return from == g_camera_str && get_camera_matrix(time, false, result);
}

bool RendererServices::get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring to, float time)
{
    if (to == g_camera_str)
        return get_camera_matrix(time, true, result);

    // The base class inverts what the virtual get_matrix() gives, so a name that is refused there
    // is refused here too.
    return OSL::RendererServices::get_inverse_matrix(sg, result, to, time);
}

bool RendererServices::get_matrix(OSL::ShaderGlobals*, OSL::Matrix44& result, OIIO::ustring from)
{
    // With two or more keys the camera may move, and a matrix without a time could not stand for
    // the whole shutter. Otherwise the earliest transform is the one to use.
    if (from != g_camera_str || m_camera->get_transform_sequence().size() > 1)
        return false;

    result = to_osl_matrix(m_camera->get_transform_sequence().get_earliest_transform().get_local_to_parent());
    return true;
}

bool RendererServices::get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring to)
{
    if (to == g_camera_str)
    {
        // Ends here instead of going on to the base class, which would ask get_matrix() and be
        // refused for the same reason.
        if (m_camera->get_transform_sequence().size() > 1)
            return false;

        result = to_osl_matrix(m_camera->get_transform_sequence().get_earliest_transform().get_parent_to_local());
        return true;
    }

    return OSL::RendererServices::get_inverse_matrix(sg, result, to);
}

// Works in two stages: from the source space into world space, held in Pout, then through the
// camera's projection to NDC, of which raster is a scaled form. Targets that need no projection
// are left to the matrix callbacks by returning false.
bool RendererServices::transform_points(
    OSL::ShaderGlobals*             sg,
    OIIO::ustring                   from,
    OIIO::ustring                   to,
    float                           time,
    const OSL::Vec3*                Pin,
    OSL::Vec3*                      Pout,
    int                             npoints,
    OIIO::TypeDesc::VECSEMANTICS    vectype)
{
    const bool is_point = vectype == OIIO::TypeDesc::POINT;
    const bool is_vector = vectype == OIIO::TypeDesc::VECTOR;

    // Comes before any write, and so does the refusal of an unknown source space, so a call that
    // returns false leaves Pout untouched. Normals are refused along with the other kinds.
    if ((!is_point && !is_vector) || (to != g_ndc_str && to != g_raster_str))
        return false;

    // Into world space.
    if (from == g_world_str || from == g_common_str || from == g_shader_str)
    {
        // Common and shader space count as world space, so a copy is enough.
        for (int i = 0; i < npoints; ++i)
            Pout[i] = Pin[i];
    }
    else if (from == g_object_str || from == g_camera_str)
    {
        // The identity stands for a matrix that is not known.
        OSL::Matrix44 m;
        m.makeIdentity();

        if (from == g_object_str)
            get_matrix(sg, m, sg->object2common, time);
        else get_matrix(sg, m, g_camera_str, time);

        for (int i = 0; i < npoints; ++i)
        {
            // Points take the translation and directions do not: with a shift of 5 in x, (1, 0, 0)
            // becomes (6, 0, 0) as a point and stays (1, 0, 0) as a vector.
            if (is_point)
                m.multVecMatrix(Pin[i], Pout[i]);
            else m.multDirMatrix(Pin[i], Pout[i]);
        }
    }
    else return false;

    const auto project = [&](const OSL::Vec3& p)
    {
        // The start value (-1, -1) lies outside the image, which spans 0 to 1, and it remains if
        // project_point() sets nothing.
        Vector2d ndc(-1.0);
        m_camera->project_point(time, Vector3d(p.x, p.y, p.z), ndc);
        return ndc;
    };

    if (is_point)
    {
        for (int i = 0; i < npoints; ++i)
        {
            const Vector2d ndc = project(Pout[i]);
            // Depth is dropped: z is 0 for both NDC and raster.
            Pout[i] = OSL::Vec3(static_cast<float>(ndc[0]), static_cast<float>(ndc[1]), 0.0f);
        }
    }
    else
    {
        Vector2d ndc0(-1.0);
        if (sg != nullptr)
            ndc0 = project(sg->P);

        for (int i = 0; i < npoints; ++i)
        {
            // How a vector projects depends on where it stands, so it is measured from the shading
            // point, as its projected tip minus the projected P. If P lands at (0.5, 0.5) and P
            // plus the vector at (0.6, 0.5), the result is (0.1, 0, 0).
            const Vector2d ndc = project(sg != nullptr ? sg->P + Pout[i] : Pout[i]) - ndc0;
            Pout[i] = OSL::Vec3(static_cast<float>(ndc[0]), static_cast<float>(ndc[1]), 0.0f);
        }
    }

    if (to == g_raster_str)
    {
        // In a frame of 1920 by 1080, NDC (0.5, 0.25) becomes raster (960, 270). The same scaling
        // fits vectors, as they are differences of NDC positions.
        for (int i = 0; i < npoints; ++i)
        {
            Pout[i].x *= static_cast<float>(m_resolution[0]);
            Pout[i].y *= static_cast<float>(m_resolution[1]);
        }
    }

    return true;
}

bool RendererServices::get_attribute(
    OSL::ShaderGlobals*             sg,
    bool                            derivatives,
    OIIO::ustring                   object,
    OIIO::TypeDesc                  type,
    OIIO::ustring                   name,
    void*                           val)
{
    // Attributes are served only for the current object and the renderer itself, so a shader that
    // names another object gets false.
    if (!object.empty())
        return false;

    const auto i = m_global_attr_getters.find(name);
    // A known name ends here: if its getter refuses the type, user data are not tried. A name
    // found in neither table comes back false from get_userdata().
    if (i != m_global_attr_getters.end())
    {
        // With no point, camera:shutter can still be read but object:object_name cannot.
        if (i->second.m_reads_point && sg->renderstate == nullptr)
            return false;

        return (this->*(i->second.m_fun))(sg, derivatives, object, type, name, val);
    }

    return get_userdata(derivatives, name, type, sg, val);
}

bool RendererServices::get_array_attribute(
    OSL::ShaderGlobals*, bool, OIIO::ustring, OIIO::TypeDesc, OIIO::ustring, int, void*)
{
    // Single elements are not served; an array such as camera:resolution is read whole through
    // get_attribute().
    return false;
}

bool RendererServices::get_userdata(
    bool                            derivatives,
    OIIO::ustring                   name,
    OIIO::TypeDesc                  type,
    OSL::ShaderGlobals*             sg,
    void*                           val)
{
    // User data are the shading point's.
    if (sg->renderstate == nullptr)
        return false;

    // OSL calls this method directly as well as through get_attribute(), which is why the test for
    // a shading point above is repeated here.
    const auto i = m_global_user_data_getters.find(name);
    if (i != m_global_user_data_getters.end())
        return (this->*(i->second))(derivatives, name, type, sg, val);

    return false;
}

bool RendererServices::trace(
    TraceOpt&                       options,
    OSL::ShaderGlobals*             sg,
    const OSL::Vec3&                P,
    const OSL::Vec3&                dPdx,
    const OSL::Vec3&                dPdy,
    const OSL::Vec3&                R,
    const OSL::Vec3&                dRdx,
    const OSL::Vec3&                dRdy)
try
{
    // Rays leave shading points, whose records keep what they hit.
    if (sg->renderstate == nullptr)
        return false;

    const ShadingPoint& origin_point = shading_point_of(sg);
    ShadingPoint::OSLTraceData& trace_data = origin_point.m_osl_trace_data;

    Vector3d origin;
    const ShadingPoint* parent = nullptr;

    // The comparison is exact: a start that differs from P by the smallest amount counts as a free
    // position, with no offset and no parent.
    if (P == sg->P)
    {
        // From the point's own surface, off it on the side the ray leaves to.
        Vector3d front, back;
        // From the surface itself, rounding could make the ray hit the surface it leaves. With N
        // at (0, 0, 1), a ray along (0, 0, 1) starts at front and one along (0, 0, -1) at back.
        Intersector::fixed_offset(origin_point.get_point(), origin_point.get_geometric_normal(), front, back);
        origin = R.dot(sg->N) >= 0.0f ? front : back;
        parent = &origin_point;
    }
    else origin = Vector3d(P.x, P.y, P.z);

    const Vector3d direction(R.x, R.y, R.z);
    const ShadingRay& point_ray = origin_point.get_ray();
    // A direction of unit length makes distances along the ray world distances, which the two
    // limits and the stored hit distance rely on: (0, 0, 2) is scaled by 0.5 to (0, 0, 1). The ray
    // keeps the time of the point's own ray, so moving objects are met at the same instant, and it
    // counts as one level deeper.
    const ShadingRay ray(
        origin,
        direction * (1.0 / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2])),
        static_cast<double>(options.mindist),
        static_cast<double>(options.maxdist),
        point_ray.m_time,
        VisibilityFlags::ProbeRay,
        static_cast<ShadingRay::DepthType>(point_ray.m_depth + 1));

    // Made anew for each call over the store given to initialize(), so threads that trace at once
    // share no cache object.
    TextureCache texture_cache(*m_texture_store);
    const Intersector intersector(m_project.get_trace_context(), texture_cache);

    ShadingPoint hit;
    intersector.trace(ray, hit, parent);

    // Set only after the intersector has returned, so an exception leaves the earlier record as it
    // was.
    trace_data.m_traced = true;

    // A miss clears an earlier hit: the messages report the last trace.
    if (hit.get_primitive_type() == ShadingPoint::PrimitiveNone ||
        hit.get_primitive_type() == ShadingPoint::PrimitiveVolume)
    {
        // A volume counts as a miss, just like empty space. The return value and the "hit" message
        // agree in both outcomes.
        trace_data.m_hit = false;
        return false;
    }

    trace_data.m_hit = true;
    // The values are copied because hit is a local that is gone when the shader asks for them
    // through getmessage(). They are narrowed to single precision, which is what shaders work in.
    trace_data.m_hit_distance = static_cast<float>(hit.get_distance());
    trace_data.m_P = Vector3f(hit.get_point());
    trace_data.m_N = Vector3f(hit.get_shading_basis().get_normal());
    trace_data.m_Ng = Vector3f(hit.get_geometric_normal());
    trace_data.m_u = hit.get_uv(0)[0];
    trace_data.m_v = hit.get_uv(0)[1];
    return true;
}
catch (...)
{
    // The return below is reached only when a group is running; otherwise this call throws again
    // and the exception leaves the method.
    fail_running_group();
    return false;
}

bool RendererServices::getmessage(
    OSL::ShaderGlobals*             sg,
    OIIO::ustring                   source,
    OIIO::ustring                   name,
    OIIO::TypeDesc                  type,
    void*                           val,
    bool                            derivatives)
{
    if (sg->renderstate == nullptr)
        return false;

    const ShadingPoint::OSLTraceData& trace_data = shading_point_of(sg).m_osl_trace_data;

    // Messages exist only after a trace from this same point. A trace that missed still answers,
    // with 0 for "hit".
    if (!trace_data.m_traced || source != g_trace_str)
        return false;

    // The flag is an int, so a shader that asks for it as a float gets false.
    if (name == g_hit_str)
        return write_int(trace_data.m_hit ? 1 : 0, type, val, derivatives);

    if (name == g_hitdist_str)
        return write_float(trace_data.m_hit_distance, type, val, derivatives);

    // The meaning is part of the type: N and Ng go only into normals and P only into a point,
    // though all three are three floats.
    if (name == g_N_str)
        return write_triple(OIIO::TypeNormal, trace_data.m_N, type, val, derivatives);

    if (name == g_Ng_str)
        return write_triple(OIIO::TypeNormal, trace_data.m_Ng, type, val, derivatives);

    if (name == g_P_str)
        return write_triple(OIIO::TypePoint, trace_data.m_P, type, val, derivatives);

    if (name == g_u_str)
        return write_float(trace_data.m_u, type, val, derivatives);

    if (name == g_v_str)
        return write_float(trace_data.m_v, type, val, derivatives);

    return false;
}

RendererServices::TextureHandle* RendererServices::get_texture_handle(OIIO::ustring filename, OSL::ShadingContext* context)
try
{
    // Null for a refused name. A later lookup then comes without a handle and finds the stored
    // refusal by its name.
    return find_texture_name(filename, context).m_handle;
}
catch (...)
{
    fail_running_group();
    return nullptr;
}

bool RendererServices::texture(
    OIIO::ustring                   filename,
    TextureHandle*                  texture_handle,
    TexturePerthread*               texture_thread_info,
    OIIO::TextureOpt&               options,
    OSL::ShaderGlobals*             sg,
    float                           s,
    float                           t,
    float                           dsdx,
    float                           dtdx,
    float                           dsdy,
    float                           dtdy,
    int                             nchannels,
    float*                          result,
    float*                          dresultds,
    float*                          dresultdt,
    OIIO::ustring*                  errormessage)
try
{
    // A handle is one that get_texture_handle() gave for a name it resolved. texture3d
    // and environment repeat this block: a helper that takes the handle by reference
    // adds instructions to every lookup that comes with one.
    if (texture_handle == nullptr)
    {
        // Refers to an entry in this thread's own table, so no other thread can change it while it
        // is read.
        const ResolvedTextureName& resolved = find_texture_name(filename, sg->context);
        if (resolved.m_handle == nullptr)
        {
            // A plain texture has derivatives in s and t only; refuse_lookup() skips the null
            // third.
            float* const derivatives[3] = { dresultds, dresultdt, nullptr };
            return refuse_lookup(resolved, options, nchannels, result, derivatives, errormessage);
        }
        texture_handle = resolved.m_handle;
    }

    // The base class gets a handle in every case, so it does not look up the shader's own name
    // past the search in resolve_texture_name().
    return
        OSL::RendererServices::texture(
            filename, texture_handle, texture_thread_info, options, sg,
            s, t, dsdx, dtdx, dsdy, dtdy,
            nchannels, result, dresultds, dresultdt, errormessage);
}
catch (...)
{
    fail_running_group();
    return false;
}

bool RendererServices::texture3d(
    OIIO::ustring                   filename,
    TextureHandle*                  texture_handle,
    TexturePerthread*               texture_thread_info,
    OIIO::TextureOpt&               options,
    OSL::ShaderGlobals*             sg,
    const OSL::Vec3&                P,
    const OSL::Vec3&                dPdx,
    const OSL::Vec3&                dPdy,
    const OSL::Vec3&                dPdz,
    int                             nchannels,
    float*                          result,
    float*                          dresultds,
    float*                          dresultdt,
    float*                          dresultdr,
    OIIO::ustring*                  errormessage)
try
{
    if (texture_handle == nullptr)
    {
        const ResolvedTextureName& resolved = find_texture_name(filename, sg->context);
        if (resolved.m_handle == nullptr)
        {
            // A 3D lookup has a third derivative, which a refusal must clear too, or the shader
            // would read stale values from it.
            float* const derivatives[3] = { dresultds, dresultdt, dresultdr };
            return refuse_lookup(resolved, options, nchannels, result, derivatives, errormessage);
        }
        texture_handle = resolved.m_handle;
    }

    return
        OSL::RendererServices::texture3d(
            filename, texture_handle, texture_thread_info, options, sg,
            P, dPdx, dPdy, dPdz,
            nchannels, result, dresultds, dresultdt, dresultdr, errormessage);
}
catch (...)
{
    fail_running_group();
    return false;
}

bool RendererServices::environment(
    OIIO::ustring                   filename,
    TextureHandle*                  texture_handle,
    TexturePerthread*               texture_thread_info,
    OIIO::TextureOpt&               options,
    OSL::ShaderGlobals*             sg,
    const OSL::Vec3&                R,
    const OSL::Vec3&                dRdx,
    const OSL::Vec3&                dRdy,
    int                             nchannels,
    float*                          result,
    float*                          dresultds,
    float*                          dresultdt,
    OIIO::ustring*                  errormessage)
try
{
    if (texture_handle == nullptr)
    {
        const ResolvedTextureName& resolved = find_texture_name(filename, sg->context);
        if (resolved.m_handle == nullptr)
        {
            float* const derivatives[3] = { dresultds, dresultdt, nullptr };
            return refuse_lookup(resolved, options, nchannels, result, derivatives, errormessage);
        }
        texture_handle = resolved.m_handle;
    }

    return
        OSL::RendererServices::environment(
            filename, texture_handle, texture_thread_info, options, sg,
            R, dRdx, dRdy,
            nchannels, result, dresultds, dresultdt, errormessage);
}
catch (...)
{
    fail_running_group();
    return false;
}

bool RendererServices::get_texture_info(
    OIIO::ustring                   filename,
    TextureHandle*                  texture_handle,
    TexturePerthread*               texture_thread_info,
    OSL::ShadingContext*            shading_context,
    int                             subimage,
    OIIO::ustring                   dataname,
    OIIO::TypeDesc                  datatype,
    void*                           data,
    OIIO::ustring*                  errormessage)
try
{
    // A query has no channels to fill, so refuse_lookup() is not used. A refused name gives false
    // and leaves data and errormessage alone; its reason was logged when the name was first
    // resolved.
    if (texture_handle == nullptr)
        texture_handle = find_texture_name(filename, shading_context).m_handle;

    return
        texture_handle != nullptr &&
        OSL::RendererServices::get_texture_info(
            filename, texture_handle, texture_thread_info, shading_context,
            subimage, dataname, datatype, data, errormessage);
}
catch (...)
{
    fail_running_group();
    return false;
}

bool RendererServices::get_texture_info(
    OIIO::ustring                   filename,
    TextureHandle*                  texture_handle,
    float                           s,
    float                           t,
    TexturePerthread*               texture_thread_info,
    OSL::ShadingContext*            shading_context,
    int                             subimage,
    OIIO::ustring                   dataname,
    OIIO::TypeDesc                  datatype,
    void*                           data,
    OIIO::ustring*                  errormessage)
try
{
    // The coordinates s and t play no part in resolving the name and are only passed on.
    if (texture_handle == nullptr)
        texture_handle = find_texture_name(filename, shading_context).m_handle;

    return
        texture_handle != nullptr &&
        OSL::RendererServices::get_texture_info(
            filename, texture_handle, s, t, texture_thread_info, shading_context,
            subimage, dataname, datatype, data, errormessage);
}
catch (...)
{
    fail_running_group();
    return false;
}

const RendererServices::ResolvedTextureName& RendererServices::find_texture_name(
    const OIIO::ustring             name,
    const OSL::ShadingContext*      context)
{
    // The table belongs to the thread and not to this object, so two services objects used in turn
    // on one thread empty it at each change.
    ThreadTextureNames& names = t_texture_names;

    // A table stamped 3 that meets an object of generation 5 is emptied and stamped 5. Its names
    // then come back one at a time, as they are asked for.
    if (names.m_generation != m_texture_name_generation)
    {
        names.m_names.clear();
        names.m_generation = m_texture_name_generation;
    }

    const auto i = names.m_names.find(name);
    if (i != names.m_names.end())
        return i->second;

    // The lock inside resolve_texture_name() is thus taken once per name and thread in a
    // generation. If resolving throws, nothing is stored and the next lookup tries again. The
    // returned reference survives later insertions, as an unordered_map does not move its
    // elements.
    return names.m_names.emplace(name, resolve_texture_name(name, context)).first->second;
}

RendererServices::ResolvedTextureName RendererServices::resolve_texture_name(
    const OIIO::ustring             name,
    const OSL::ShadingContext*      context)
{
    // Held through the search and the opening, so threads that meet a new name together wait for
    // the first of them. A refused name is therefore logged once per render, not once per thread.
    std::lock_guard<std::mutex> lock(m_texture_names_mutex);

    const auto i = m_texture_names.find(name);
    if (i != m_texture_names.end())
        return i->second;

    // A null handle with a message stands for a refusal; with a handle the message stays empty.
    ResolvedTextureName resolved = { nullptr, OIIO::ustring() };
    std::string refusal;

    // Also what a string operation of the shader makes when it is refused.
    if (name.empty())
        refusal = "its name is empty (a string operation of the shader that was refused, such as format(), makes one), "
                  "which names no file";
    else
    {
        // A std::exception becomes the reason of a refusal and is stored like any other answer.
        // Exceptions of other types leave this method unstored and end in the handler of the
        // calling callback.
        try
        {
            const std::string path = find_texture_file(m_project.search_paths(), name.c_str());
            // The texture system is given the path that was found, not the name as the shader
            // wrote it.
            resolved.m_handle = texturesys()->get_texture_handle(OIIO::ustring(path));

            if (resolved.m_handle == nullptr)
                refusal = "the texture system cannot open \"" + path + "\"";
        }
        catch (const std::exception& e)
        {
            refusal = e.what();
        }
    }

    if (resolved.m_handle == nullptr)
    {
        // The map holds the address of a slot that is read only now, so it gives the group the
        // context is running at this moment. For a context that is not registered, the current
        // ShaderGroupScope is asked instead.
        const auto running = m_running_groups.find(context);
        const ShaderGroup* shader_group = running != m_running_groups.end() ? *running->second : ShaderGroupScope::current();
        const std::string group = shader_group != nullptr ? shader_group->get_path().c_str() : "";
        // Interned, so the copies in the thread tables and in the shader's error string share one
        // text.
        resolved.m_refusal = OIIO::ustring("texture \"" + name.string() + "\" refused: " + refusal);
        LOG_ERROR(
            global_logger(),
            "shader group \"%s\": %s.",
            group.c_str(),
            resolved.m_refusal.c_str());
    }

    // Refusals are stored too, so later lookups get the same answer with no new search and no
    // second log line.
    m_texture_names.emplace(name, resolved);
    return resolved;
}

void RendererServices::register_shading_context(const OSL::ShadingContext* context, const ShaderGroup* const* running_group)
{
    std::lock_guard<std::mutex> lock(m_texture_names_mutex);
    // Only the address of the slot is kept, so the slot must stay in place until
    // unregister_shading_context(). Registering a context again replaces its slot. The lock is
    // that of the name table, because resolve_texture_name() reads this map while it holds it.
    m_running_groups[context] = running_group;
}

void RendererServices::unregister_shading_context(const OSL::ShadingContext* context)
{
    std::lock_guard<std::mutex> lock(m_texture_names_mutex);
    // Must happen before the slot goes away. Erasing a context that was not registered does
    // nothing.
    m_running_groups.erase(context);
}

void RendererServices::clear_derivatives(const OIIO::TypeDesc& type, void* val)
{
    // The memory after a string is not set aside for derivatives, so it must not be touched.
    if (type == OIIO::TypeString)
        return;

    const std::size_t size = type.size();
    // A value with derivatives lies in memory as the value, its x derivative and its y derivative,
    // each of the same size. For a float, bytes 4 to 11 are cleared; for a colour, bytes 12 to 35.
    // The caller must have room for all three.
    std::memset(static_cast<char*>(val) + size, 0, 2 * size);
}


//
// Attribute getters.
//

#define LW_DEFINE_ATTR_GETTER(what)                                                 \
    bool RendererServices::get_attr_##what(                                         \
        OSL::ShaderGlobals*     sg,                                                 \
        bool                    derivatives,                                        \
        OIIO::ustring           object,                                             \
        OIIO::TypeDesc          type,                                               \
        OIIO::ustring           name,                                               \
        void*                   val) const

// The getters from here on are reached through the table filled in the constructor. Those that
// read the shading point rely on get_attribute() having tested renderstate.
LW_DEFINE_ATTR_GETTER(object_instance_id)
{
    return write_int(static_cast<int>(shading_point_of(sg).get_object_instance().get_uid()), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(object_instance_index)
{
    return write_int(static_cast<int>(shading_point_of(sg).get_object_instance_index()), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(assembly_instance_id)
{
    return write_int(static_cast<int>(shading_point_of(sg).get_assembly_instance().get_uid()), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(assembly_name)
{
    return write_string(shading_point_of(sg).get_assembly().get_name(), type, val);
}

LW_DEFINE_ATTR_GETTER(assembly_instance_name)
{
    return write_string(shading_point_of(sg).get_assembly_instance().get_name(), type, val);
}

LW_DEFINE_ATTR_GETTER(object_instance_name)
{
    return write_string(shading_point_of(sg).get_object_instance().get_name(), type, val);
}

LW_DEFINE_ATTR_GETTER(object_name)
{
    return write_string(shading_point_of(sg).get_object().get_name(), type, val);
}

LW_DEFINE_ATTR_GETTER(camera_resolution)
{
    // Width comes first, then height: { 1920, 1080 } for a frame of that size.
    return write_value(TypeInt2, type, m_resolution, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_projection)
{
    // The member is already a ustring, so it is assigned as it is; write_string() would intern its
    // text once more.
    if (type != OIIO::TypeString)
        return false;

    *static_cast<OIIO::ustring*>(val) = m_cam_projection;
    return true;
}

LW_DEFINE_ATTR_GETTER(camera_pixelaspect)
{
    return write_float(1.0f, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_screen_window)
{
    // The height spans -1 to 1 and the width is scaled by the aspect ratio, in the order left,
    // bottom, right, top: 1920 by 1080 gives about { -1.778, -1, 1.778, 1 }. Without the casts,
    // the integer division would give 1.
    const float aspect = static_cast<float>(m_resolution[0]) / static_cast<float>(m_resolution[1]);
    const float window[4] = { -aspect, -1.0f, aspect, 1.0f };
    return write_value(TypeFloat4, type, window, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_fov)
{
    // The name is registered but has no value to give, so the request fails here and is not passed
    // on to user data.
    return false;
}

LW_DEFINE_ATTR_GETTER(camera_clip)
{
    // The range is the widest one for distances in front of the camera. The two getters below give
    // the same limits singly and must change along with it.
    const float clip[2] = { 0.0f, std::numeric_limits<float>::max() };
    return write_value(TypeFloat2, type, clip, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_clip_near)
{
    return write_float(0.0f, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_clip_far)
{
    return write_float(std::numeric_limits<float>::max(), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_shutter)
{
    return write_value(TypeFloat2, type, m_shutter, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_shutter_open)
{
    return write_float(m_shutter[0], type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(camera_shutter_close)
{
    return write_float(m_shutter[1], type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(ray_depth)
{
    // The depth of the ray that reached this point; a probe ray from trace() carries one more.
    return write_int(static_cast<int>(shading_point_of(sg).get_ray().m_depth), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(ray_length)
{
    return write_float(static_cast<float>(shading_point_of(sg).get_distance_from_ray_start()), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(ray_ior)
{
    // No current medium stands for empty space, with an index of refraction of 1.
    const ShadingRay::Medium* medium = shading_point_of(sg).get_ray().get_current_medium();
    return write_float(medium != nullptr ? medium->m_ior : 1.0f, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(ray_has_differentials)
{
    // OSL has no boolean type, so the flag is given as 1 or 0.
    return write_int(shading_point_of(sg).get_ray().m_has_differentials ? 1 : 0, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(surface_shader_diffuse)
{
    // The colour goes through a Vector3f because write_triple() takes one; TypeColor is what makes
    // it a colour for the shader.
    const Color3f& c = shading_point_of(sg).m_surface_shader_diffuse;
    return write_triple(OIIO::TypeColor, Vector3f(c[0], c[1], c[2]), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(surface_shader_glossy)
{
    const Color3f& c = shading_point_of(sg).m_surface_shader_glossy;
    return write_triple(OIIO::TypeColor, Vector3f(c[0], c[1], c[2]), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(surface_shader_emission)
{
    const Color3f& c = shading_point_of(sg).m_surface_shader_emission;
    return write_triple(OIIO::TypeColor, Vector3f(c[0], c[1], c[2]), type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(lanterrow_version_major)
{
    // The three version getters and lanterrow_version each hold their own copy of the numbers, so
    // they must be changed together.
    return write_int(2, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(lanterrow_version_minor)
{
    return write_int(1, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(lanterrow_version_patch)
{
    return write_int(0, type, val, derivatives);
}

LW_DEFINE_ATTR_GETTER(lanterrow_version)
{
    // Gives 20000 + 100 + 0 = 20100. Versions compare correctly as plain integers as long as the
    // minor and patch numbers stay below 100.
    return write_int(2 * 10000 + 1 * 100 + 0, type, val, derivatives);
}

#undef LW_DEFINE_ATTR_GETTER


//
// User-data getters.
//

#define LW_DEFINE_USER_DATA_GETTER(what)                                            \
    bool RendererServices::get_user_data_##what(                                    \
        bool                    derivatives,                                        \
        OIIO::ustring           name,                                               \
        OIIO::TypeDesc          type,                                               \
        OSL::ShaderGlobals*     sg,                                                 \
        void*                   val) const

LW_DEFINE_USER_DATA_GETTER(tn)
{
    return write_triple(OIIO::TypeVector, Vector3f(shading_point_of(sg).get_shading_basis().get_tangent_u()), type, val, derivatives);
}

LW_DEFINE_USER_DATA_GETTER(bn)
{
    Vector3f bn(shading_point_of(sg).get_shading_basis().get_tangent_v());
    // Turns the vector to the side that dPdv points to: with bn at (0, -1, 0) and dPdv at (0, 2,
    // 0) the dot product is -2, so the shader gets (0, 1, 0). A dot product of 0 leaves it as it
    // is.
    if (dot(bn, Vector3f(sg->dPdv.x, sg->dPdv.y, sg->dPdv.z)) < 0.0f)
        bn = -bn;
    return write_triple(OIIO::TypeVector, bn, type, val, derivatives);
}

LW_DEFINE_USER_DATA_GETTER(dndu)
{
    // Given as a vector and not as a normal, since the change of a normal is a difference of two.
    return write_triple(OIIO::TypeVector, Vector3f(shading_point_of(sg).get_dndu(0)), type, val, derivatives);
}

LW_DEFINE_USER_DATA_GETTER(dndv)
{
    return write_triple(OIIO::TypeVector, Vector3f(shading_point_of(sg).get_dndv(0)), type, val, derivatives);
}

LW_DEFINE_USER_DATA_GETTER(vertex_color)
{
    // The type must be a colour; a request for a vector fails, though both hold three floats.
    const Color3f& c = shading_point_of(sg).get_per_vertex_color();
    return write_triple(OIIO::TypeColor, Vector3f(c[0], c[1], c[2]), type, val, derivatives);
}

#undef LW_DEFINE_USER_DATA_GETTER

}   // namespace renderer
