#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/searchpaths.h"

#include <OSL/rendererservices.h>

#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace renderer { class Camera; }
namespace renderer { class Project; }
namespace renderer { class ShaderGroup; }
namespace renderer { class TextureStore; }

namespace renderer
{

//
// What the OSL shading system asks the renderer while shader groups run at a project's
// shading points: the matrices of the object and camera spaces, projections into the
// camera's NDC and raster spaces, named attributes of the hit, the camera, the ray path
// and the library, geometric user data, and rays traced by shaders with the messages
// that report their hits. The shader globals' render state is the ShadingPoint whose
// globals were initialized with these services.
//
// The render device creates one per device, before the shading system, hands it to the
// shading system, which does not own it, and calls initialize() before each render.
// Between two initialize() calls it is read by every rendering thread at once; queries
// write only into the calling thread's shading point.
//
// Texture names that shaders look up are files of the project, found as its image files
// are: through its search paths, inside its folder only when they are confined to it,
// never a URL or anything but a regular file, OpenEXR files checked before any library
// reads them. The texture system is given only the absolute path of a name so resolved.
// A name is resolved once per render: those the shading system knows when it sets a
// group up when it asks for their handles, the others at their first lookup, after
// which each thread finds them in a table of its own. A refused name is logged once,
// with the shader group that looked it up first; its lookups fail, leaving the fill
// value (zero unless the shader gives one) and an error message.
//
// The files of fprintf() and dict_find() are opened as find_shader_file() and
// open_shader_file() (shader.h) say, in the search paths that search_paths() gives; a
// refused or failed opening ends the group's run, naming the operation, the file and why.
//
// An exception of a call that a running shader makes (a lookup, a trace) cannot pass
// through OSL's compiled code: the call fails, and the group's run ends with the
// exception's message once OSL returns (OSLShaderGroupExec::fail_running_group).
//

class RendererServices
  : public OSL::RendererServices
{
  public:
    // Neither the project nor the texture system, which texturesys() returns, are
    // owned; both must outlive the services.
    RendererServices(const Project& project, OIIO::TextureSystem& texture_sys);

    // Binds the texture store that traces read through, the project's active camera,
    // its shutter and projection, and the resolution of the frame's main image.
    // Virtual, as register_shading_context() and unregister_shading_context(), so that
    // liblanterrow calls them without linking the services (osllibrary.h).
    virtual void initialize(TextureStore& texture_store);

    // The search paths in which the project's shaders find their files: the project's,
    // confined to its folder and the environment's paths when it has a folder
    // (SearchPaths::confined_to_root_and_environment()); virtual for the same reason.
    virtual foundation::SearchPaths search_paths() const;

    std::FILE* open_shader_file(
        OSL::ShadingContext*            context,
        OIIO::string_view               opname,
        OIIO::ustring                   filename,
        bool                            append) override;

    bool get_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OSL::TransformationPtr xform, float time) override;
    bool get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OSL::TransformationPtr xform, float time) override;
    bool get_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OSL::TransformationPtr xform) override;
    bool get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OSL::TransformationPtr xform) override;

    // Only the "camera" space is known by name.
    bool get_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring from, float time) override;
    bool get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring to, float time) override;
    bool get_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring from) override;
    bool get_inverse_matrix(OSL::ShaderGlobals* sg, OSL::Matrix44& result, OIIO::ustring to) override;

    // Points and vectors into "NDC" or "raster" space.
    bool transform_points(
        OSL::ShaderGlobals*             sg,
        OIIO::ustring                   from,
        OIIO::ustring                   to,
        float                           time,
        const OSL::Vec3*                Pin,
        OSL::Vec3*                      Pout,
        int                             npoints,
        OIIO::TypeDesc::VECSEMANTICS    vectype) override;

    // Names that are no attribute are looked up as user data.
    bool get_attribute(
        OSL::ShaderGlobals*             sg,
        bool                            derivatives,
        OIIO::ustring                   object,
        OIIO::TypeDesc                  type,
        OIIO::ustring                   name,
        void*                           val) override;

    bool get_array_attribute(
        OSL::ShaderGlobals*             sg,
        bool                            derivatives,
        OIIO::ustring                   object,
        OIIO::TypeDesc                  type,
        OIIO::ustring                   name,
        int                             index,
        void*                           val) override;

    bool get_userdata(
        bool                            derivatives,
        OIIO::ustring                   name,
        OIIO::TypeDesc                  type,
        OSL::ShaderGlobals*             sg,
        void*                           val) override;

    // A probe ray through the scene from P along R; its hit, or its miss, is what the
    // point's "trace" messages report from then on.
    bool trace(
        TraceOpt&                       options,
        OSL::ShaderGlobals*             sg,
        const OSL::Vec3&                P,
        const OSL::Vec3&                dPdx,
        const OSL::Vec3&                dPdy,
        const OSL::Vec3&                R,
        const OSL::Vec3&                dRdx,
        const OSL::Vec3&                dRdy) override;

    bool getmessage(
        OSL::ShaderGlobals*             sg,
        OIIO::ustring                   source,
        OIIO::ustring                   name,
        OIIO::TypeDesc                  type,
        void*                           val,
        bool                            derivatives) override;

    // Null for a refused name.
    TextureHandle* get_texture_handle(OIIO::ustring filename, OSL::ShadingContext* context) override;

    bool texture(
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
        OIIO::ustring*                  errormessage) override;

    bool texture3d(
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
        OIIO::ustring*                  errormessage) override;

    bool environment(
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
        OIIO::ustring*                  errormessage) override;

    // A refused name leaves the error message alone: the shading system would report a
    // message it is given at every run of a group whose query it folds away.
    bool get_texture_info(
        OIIO::ustring                   filename,
        TextureHandle*                  texture_handle,
        TexturePerthread*               texture_thread_info,
        OSL::ShadingContext*            shading_context,
        int                             subimage,
        OIIO::ustring                   dataname,
        OIIO::TypeDesc                  datatype,
        void*                           data,
        OIIO::ustring*                  errormessage) override;

    bool get_texture_info(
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
        OIIO::ustring*                  errormessage) override;

    // Zeroes the two derivatives that follow a value of that type, but for a string.
    static void clear_derivatives(const OIIO::TypeDesc& type, void* val);

    // A rendering thread's shading context and where the thread keeps the group it runs,
    // which refusals of the names it looks up name; registered for the context's life.
    virtual void register_shading_context(const OSL::ShadingContext* context, const ShaderGroup* const* running_group);
    virtual void unregister_shading_context(const OSL::ShadingContext* context);

    // While it lives, refusals of names that the calling thread looks up through no
    // registered context name that group: made around the set-up of a group. Part of
    // liblanterrow, which makes it.
    class ShaderGroupScope
      : public foundation::NonCopyable
    {
      public:
        explicit ShaderGroupScope(const ShaderGroup& shader_group);
        ~ShaderGroupScope();

        // The group of the calling thread's innermost scope; null outside any.
        static const ShaderGroup* current();

      private:
        const ShaderGroup* const m_previous;
    };

    // What a texture name resolves to: the handle of its file, or null and why it is refused.
    struct ResolvedTextureName
    {
        TextureHandle*                  m_handle;
        OIIO::ustring                   m_refusal;
    };

  private:
    typedef bool (RendererServices::*AttrGetterFun)(
        OSL::ShaderGlobals* sg, bool derivatives, OIIO::ustring object, OIIO::TypeDesc type, OIIO::ustring name, void* val) const;
    typedef bool (RendererServices::*UserDataGetterFun)(
        bool derivatives, OIIO::ustring name, OIIO::TypeDesc type, OSL::ShaderGlobals* sg, void* val) const;

    // An attribute's getter, and whether it reads the shading point (a background shader
    // runs without one).
    struct AttrGetter
    {
        AttrGetterFun                   m_fun;
        bool                            m_reads_point;
    };

    const Project&                                          m_project;
    TextureStore*                                           m_texture_store;
    const Camera*                                           m_camera;
    int                                                     m_resolution[2];
    OIIO::ustring                                           m_cam_projection;
    float                                                   m_shutter[2];
    float                                                   m_shutter_interval;
    std::unordered_map<OIIO::ustring, AttrGetter>           m_global_attr_getters;
    std::unordered_map<OIIO::ustring, UserDataGetterFun>    m_global_user_data_getters;

    // The names resolved since the last initialize(), which gave a new generation.
    std::uint64_t                                           m_texture_name_generation;
    std::mutex                                              m_texture_names_mutex;
    std::unordered_map<OIIO::ustring, ResolvedTextureName>  m_texture_names;
    std::unordered_map<const OSL::ShadingContext*, const ShaderGroup* const*> m_running_groups;

    // From the calling thread's table; the first lookup of a name resolves it.
    const ResolvedTextureName& find_texture_name(const OIIO::ustring name, const OSL::ShadingContext* context);
    ResolvedTextureName resolve_texture_name(const OIIO::ustring name, const OSL::ShadingContext* context);

    bool get_camera_matrix(const float time, const bool inverse, OSL::Matrix44& result) const;

    #define LW_DECLARE_ATTR_GETTER(what) \
        bool get_attr_##what(OSL::ShaderGlobals* sg, bool derivatives, OIIO::ustring object, OIIO::TypeDesc type, OIIO::ustring name, void* val) const

    LW_DECLARE_ATTR_GETTER(object_instance_id);
    LW_DECLARE_ATTR_GETTER(object_instance_index);
    LW_DECLARE_ATTR_GETTER(assembly_instance_id);
    LW_DECLARE_ATTR_GETTER(assembly_name);
    LW_DECLARE_ATTR_GETTER(assembly_instance_name);
    LW_DECLARE_ATTR_GETTER(object_instance_name);
    LW_DECLARE_ATTR_GETTER(object_name);
    LW_DECLARE_ATTR_GETTER(camera_resolution);
    LW_DECLARE_ATTR_GETTER(camera_projection);
    LW_DECLARE_ATTR_GETTER(camera_pixelaspect);
    LW_DECLARE_ATTR_GETTER(camera_screen_window);
    LW_DECLARE_ATTR_GETTER(camera_fov);
    LW_DECLARE_ATTR_GETTER(camera_clip);
    LW_DECLARE_ATTR_GETTER(camera_clip_near);
    LW_DECLARE_ATTR_GETTER(camera_clip_far);
    LW_DECLARE_ATTR_GETTER(camera_shutter);
    LW_DECLARE_ATTR_GETTER(camera_shutter_open);
    LW_DECLARE_ATTR_GETTER(camera_shutter_close);
    LW_DECLARE_ATTR_GETTER(ray_depth);
    LW_DECLARE_ATTR_GETTER(ray_length);
    LW_DECLARE_ATTR_GETTER(ray_ior);
    LW_DECLARE_ATTR_GETTER(ray_has_differentials);
    LW_DECLARE_ATTR_GETTER(surface_shader_diffuse);
    LW_DECLARE_ATTR_GETTER(surface_shader_glossy);
    LW_DECLARE_ATTR_GETTER(surface_shader_emission);
    LW_DECLARE_ATTR_GETTER(lanterrow_version_major);
    LW_DECLARE_ATTR_GETTER(lanterrow_version_minor);
    LW_DECLARE_ATTR_GETTER(lanterrow_version_patch);
    LW_DECLARE_ATTR_GETTER(lanterrow_version);

    #undef LW_DECLARE_ATTR_GETTER

    #define LW_DECLARE_USER_DATA_GETTER(what) \
        bool get_user_data_##what(bool derivatives, OIIO::ustring name, OIIO::TypeDesc type, OSL::ShaderGlobals* sg, void* val) const

    LW_DECLARE_USER_DATA_GETTER(tn);
    LW_DECLARE_USER_DATA_GETTER(bn);
    LW_DECLARE_USER_DATA_GETTER(dndu);
    LW_DECLARE_USER_DATA_GETTER(dndv);
    LW_DECLARE_USER_DATA_GETTER(vertex_color);

    #undef LW_DECLARE_USER_DATA_GETTER
};

}   // namespace renderer
