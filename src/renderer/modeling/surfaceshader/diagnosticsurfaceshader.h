#pragma once

#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/kvpair.h"

#include <cstddef>
#include <memory>

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// A surface shader that computes no lighting: it paints each hit with a false colour
// showing one geometric or shading quantity, chosen by its mode. The mode is fixed at
// construction (an unknown name logs an error and selects coverage); the scene box that
// the position mode normalises by is refreshed at every render begin. evaluate() only
// reads the shader and runs on every rendering thread at once.
//

class DiagnosticSurfaceShader
  : public SurfaceShader
{
  public:
    enum ShadingMode
    {
        Coverage,
        FacingRatio,
        Albedo,
        Barycentric,
        UV,
        Tangent,
        Bitangent,
        GeometricNormal,
        ShadingNormal,
        OriginalShadingNormal,
        WorldSpacePosition,
        WorldSpaceVelocity,
        ScreenSpaceVelocity,
        Sides,
        Depth,
        WorldSpaceWireframe,
        ScreenSpaceWireframe,
        AmbientOcclusion,
        Assemblies,
        AssemblyInstances,
        Objects,
        ObjectInstances,
        Primitives,
        Materials,
        RaySpread,
        ShadingModeCount
    };

    // The modes' names with their numbers, and with their labels, in mode order.
    static const foundation::KVPair<const char*, ShadingMode> ShadingModeValues[ShadingModeCount];
    static const foundation::KVPair<const char*, const char*> ShadingModeNames[ShadingModeCount];

    // The parameters' defaults, as the metadata gives them: "mode", and "max_distance" and
    // "samples" of the block "ambient_occlusion".
    static const char* const DefaultMode;
    static const char* const DefaultAOMaxDistance;
    static const char* const DefaultAOSamples;

    DiagnosticSurfaceShader(const char* name, const ParamArray& params);

    void release() override;

    const char* get_model() const override;

    // Takes the bounding box of the project's scene.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void evaluate(
        SamplingContext&            sampling_context,
        const PixelContext&         pixel_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        ShadingResult&              shading_result,
        ShadingComponents&          radiance,
        AOVComponents&              components) const override;

    // The ray spread mode shows them.
    bool reads_ray_differentials() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    ~DiagnosticSurfaceShader() override;
};


//
// The factory of the diagnostic surface shader ("diagnostic_surface_shader").
//

class DiagnosticSurfaceShaderFactory
  : public ISurfaceShaderFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<SurfaceShader> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
