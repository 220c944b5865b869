#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"

#include <string>

namespace renderer { class BSDFSample; }
namespace renderer { class BSSRDF; }
namespace renderer { class BSSRDFSample; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer {
namespace bssrdf_test {

// Parameters of a BSSRDF of any built-in model: the inputs that every one requires.
ParamArray bssrdf_params(const char* reflectance, const char* mfp);

// Adds to the built-in Cornell box's assembly a sphere of radius 0.1 in front of the
// blocks, of a material made of a BSSRDF of that model and parameters, or of the box's
// white Lambertian material when the model is null.
void add_sphere_to_cornell_box(Project& project, const char* model, const ParamArray& params);

//
// A sphere of radius 1 at the origin whose material has only a BSSRDF of that model,
// begun for a frame, with one rendering thread's context and the point where a ray
// from above hits its top (front side, normal +z).
//

class SubsurfaceSphere
{
  public:
    SubsurfaceSphere(const char* model, const ParamArray& params);

    Project& project();

    const ShadingContext& shading_context() const;

    const BSSRDF& bssrdf() const;

    const ShadingPoint& top() const;

    // The BSSRDF's inputs at the top point, in the context's arena, which the caller
    // rewinds.
    void* evaluate_inputs() const;

    // One sample at the top for light leaving straight up, all modes allowed.
    bool sample(
        SamplingContext&        sampling_context,
        const void*             data,
        BSSRDFSample&           bssrdf_sample,
        BSDFSample&             bsdf_sample) const;

  private:
    shading_context_test::BegunScene    m_scene;
    ShadingPoint                        m_top;
};

}   // namespace bssrdf_test
}   // namespace renderer
