#pragma once

// Part of the OSL stand-in (see ../README.md).

#include <Imath/ImathVec.h>

namespace OSL
{

class RendererServices;
class ShadingContext;
struct ClosureColor;

typedef Imath::V3f Vec3;

// A transformation handle, interpreted only by the renderer services.
typedef const void* TransformationPtr;

//
// The state of the point at which a shader group runs: the renderer fills it before
// execute(), the shaders read it, and execute() leaves the group's closure tree in Ci.
//

struct ShaderGlobals
{
    Vec3                P, dPdx, dPdy;
    Vec3                dPdz;
    Vec3                I, dIdx, dIdy;
    Vec3                N;
    Vec3                Ng;
    float               u, dudx, dudy;
    float               v, dvdx, dvdy;
    Vec3                dPdu, dPdv;
    float               time;
    float               dtime;
    Vec3                dPdtime;
    Vec3                Ps;
    Vec3                dPsdx, dPsdy;
    void*               renderstate;
    void*               tracedata;
    void*               objdata;
    ShadingContext*     context;
    RendererServices*   renderer;
    TransformationPtr   object2common;
    TransformationPtr   shader2common;
    ClosureColor*       Ci;
    float               surfacearea;
    int                 raytype;
    int                 flipHandedness;
    int                 backfacing;
};

}   // namespace OSL
