/*
 * Gives the base answers of a renderer's services: queries are refused, and the texture system
 * given at construction is handed back. The inverse-matrix overloads do no lookup of their own.
 * They call the get_matrix() overload with the same arguments and invert what it wrote, so they
 * fail exactly when it does.
 */
#include "OSL/rendererservices.h"

namespace OSL
{

RendererServices::RendererServices(TextureSystem* texsys)
  : m_texturesys(texsys)
{
}

RendererServices::~RendererServices() = default;

int RendererServices::supports(OIIO::string_view) const
{
    return false;
}

bool RendererServices::get_matrix(ShaderGlobals*, Matrix44&, TransformationPtr, float)
{
    return false;
}

// The result serves as scratch space: it holds the forward matrix until it is inverted in place.
// When get_matrix() refuses, no inversion is made and the contents mean nothing to the caller.
bool RendererServices::get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform, float time)
{
    if (!get_matrix(sg, result, xform, time))
        return false;

    result.invert();
    return true;
}

bool RendererServices::get_matrix(ShaderGlobals*, Matrix44&, TransformationPtr)
{
    return false;
}

bool RendererServices::get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, TransformationPtr xform)
{
    if (!get_matrix(sg, result, xform))
        return false;

    result.invert();
    return true;
}

bool RendererServices::get_matrix(ShaderGlobals*, Matrix44&, OIIO::ustring, float)
{
    return false;
}

// The name goes to get_matrix() as the space to leave, so the inverse leads into that space: a
// forward move by (2, 0, 0) becomes one by (-2, 0, 0).
bool RendererServices::get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring to, float time)
{
    if (!get_matrix(sg, result, to, time))
        return false;

    result.invert();
    return true;
}

bool RendererServices::get_matrix(ShaderGlobals*, Matrix44&, OIIO::ustring)
{
    return false;
}

bool RendererServices::get_inverse_matrix(ShaderGlobals* sg, Matrix44& result, OIIO::ustring to)
{
    if (!get_matrix(sg, result, to))
        return false;

    result.invert();
    return true;
}

// The output array is left unwritten, so a caller must test the result before reading it.
bool RendererServices::transform_points(
    ShaderGlobals*, OIIO::ustring, OIIO::ustring, float, const Vec3*, Vec3*, int, OIIO::TypeDesc::VECSEMANTICS)
{
    return false;
}

bool RendererServices::get_attribute(ShaderGlobals*, bool, OIIO::ustring, OIIO::TypeDesc, OIIO::ustring, void*)
{
    return false;
}

bool RendererServices::get_array_attribute(ShaderGlobals*, bool, OIIO::ustring, OIIO::TypeDesc, OIIO::ustring, int, void*)
{
    return false;
}

bool RendererServices::get_userdata(bool, OIIO::ustring, OIIO::TypeDesc, ShaderGlobals*, void*)
{
    return false;
}

bool RendererServices::trace(
    TraceOpt&, ShaderGlobals*, const Vec3&, const Vec3&, const Vec3&, const Vec3&, const Vec3&, const Vec3&)
{
    return false;
}

bool RendererServices::getmessage(ShaderGlobals*, OIIO::ustring, OIIO::ustring, OIIO::TypeDesc, void*, bool)
{
    return false;
}

// The pointer is passed on unchecked: null at construction gives null here.
TextureSystem* RendererServices::texturesys() const
{
    return m_texturesys;
}

}   // namespace OSL
