#pragma once

// Part of the OSL stand-in (see ../README.md).

#include "OSL/shaderglobals.h"

#include <OpenImageIO/oiioversion.h>
#include <OpenImageIO/string_view.h>
#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <Imath/ImathMatrix.h>

OIIO_NAMESPACE_BEGIN
class TextureSystem;
OIIO_NAMESPACE_END

namespace OSL
{

typedef OIIO::TextureSystem TextureSystem;
typedef Imath::M44f Matrix44;

//
// What the shading system asks the renderer while shaders run. The renderer derives its
// own services from it and hands them to the shading system, which does not own them.
// Every query answers false for what it does not know; the shading system then applies
// its own default. Queries run on every shading thread at once.
//

class RendererServices
{
  public:
    // The options of a trace() call of a shader.
    struct TraceOpt
    {
        float           mindist = 0.0f;
        float           maxdist = 1.0e30f;
        bool            shade = false;
        OIIO::ustring   traceset;
    };

    explicit RendererServices(TextureSystem* texsys = nullptr);

    virtual ~RendererServices();

    virtual int supports(OIIO::string_view feature) const;

    // The matrix of a transformation handle, at a time or when it is not animated.
    virtual bool get_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform, float time);
    virtual bool get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform, float time);
    virtual bool get_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform);
    virtual bool get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform);

    // The matrix of a named space; the inverses by default invert get_matrix().
    virtual bool get_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring from, float time);
    virtual bool get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring to, float time);
    virtual bool get_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring from);
    virtual bool get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring to);

    // Points or vectors from one named space into another that has no matrix.
    virtual bool transform_points(
        ShaderGlobals*                  sg,
        OIIO::ustring                   from,
        OIIO::ustring                   to,
        float                           time,
        const Vec3*                     Pin,
        Vec3*                           Pout,
        int                             npoints,
        OIIO::TypeDesc::VECSEMANTICS    vectype);

    // A value of that type, followed by its two derivatives when they are asked for.
    virtual bool get_attribute(
        ShaderGlobals*                  sg,
        bool                            derivatives,
        OIIO::ustring                   object,
        OIIO::TypeDesc                  type,
        OIIO::ustring                   name,
        void*                           val);
    virtual bool get_array_attribute(
        ShaderGlobals*                  sg,
        bool                            derivatives,
        OIIO::ustring                   object,
        OIIO::TypeDesc                  type,
        OIIO::ustring                   name,
        int                             index,
        void*                           val);
    virtual bool get_userdata(
        bool                            derivatives,
        OIIO::ustring                   name,
        OIIO::TypeDesc                  type,
        ShaderGlobals*                  sg,
        void*                           val);

    // A ray traced by a shader; true when it hit something.
    virtual bool trace(
        TraceOpt&                       options,
        ShaderGlobals*                  sg,
        const Vec3&                     P,
        const Vec3&                     dPdx,
        const Vec3&                     dPdy,
        const Vec3&                     R,
        const Vec3&                     dRdx,
        const Vec3&                     dRdy);

    // What the last trace from the point found, by message name.
    virtual bool getmessage(
        ShaderGlobals*                  sg,
        OIIO::ustring                   source,
        OIIO::ustring                   name,
        OIIO::TypeDesc                  type,
        void*                           val,
        bool                            derivatives);

    // The texture system that texture lookups of shaders use; not owned.
    virtual TextureSystem* texturesys() const;

  protected:
    TextureSystem* m_texturesys;
};

}   // namespace OSL
