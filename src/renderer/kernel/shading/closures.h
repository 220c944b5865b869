#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

#include <OSL/oslversion.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace foundation { class Arena; }
OSL_NAMESPACE_ENTER
struct ClosureColor;
OSL_NAMESPACE_EXIT
namespace renderer { class OSLShadingSystem; }

namespace renderer
{

// The identifiers of the renderer's OSL closures, found in every closure component.
// The subsurface profiles are never registered with OSL; they name the models that a
// subsurface closure stands for.
enum ClosureID
{
    AshikhminShirleyID = 0,
    BlinnID,
    DiffuseID,
    DisneyID,
    OrenNayarID,
    PhongID,
    ReflectionID,
    SheenID,
    TranslucentID,
    GlassID,
    GlossyID,
    MetalID,
    PlasticID,
    SubsurfaceID,
    SubsurfaceBetterDipoleID,
    SubsurfaceStandardDipoleID,
    SubsurfaceDirectionalDipoleID,
    SubsurfaceNormalizedDiffusionID,
    SubsurfaceGaussianID,
    SubsurfaceRandomwalkID,
    RandomwalkGlassID,
    EmissionID,
    BackgroundID,
    DebugID,
    HoldoutID,
    TransparentID,
    MatteID,
    NPRShadingID,
    NPRContourID,

    NumClosuresIDs
};

// Registers the closures with the shading system, each with its parameter record, and
// fills the process-wide tables through which closure trees are converted. Logs
// "registered osl closure %s." at debug level for each.
void register_closures(OSLShadingSystem& shading_system);

// The scattering modes (ScatteringMode bits) that the model recorded under that id in
// a surface composite can produce; 0 for ids of no BSDF.
int get_closure_scattering_modes(const ClosureID id);

// What converting a closure tree can fail with.
class ExceptionOSLRuntimeError
  : public foundation::Exception
{
  public:
    explicit ExceptionOSLRuntimeError(const char* message)
      : foundation::Exception(message)
    {
    }
};


//
// A closure tree flattened into at most MaxClosures weighted closures of one kind, each
// with its id, its weight as a spectrum and as a scalar, its shading basis and a filled
// input record of the model the id names. Built for one shading point by its caller;
// the records live in the thread's arena, so a composite must not outlive the shading
// of its point. Building throws ExceptionOSLRuntimeError past MaxClosures closures and
// foundation::Exception when the arena is exhausted.
//

class CompositeClosure
  : public foundation::NonCopyable
{
  public:
    static constexpr std::size_t MaxClosures = 16;

    std::size_t get_closure_count() const;
    ClosureID get_closure_type(const std::size_t index) const;
    const DynamicSpectrum31f& get_closure_weight(const std::size_t index) const;
    float get_closure_scalar_weight(const std::size_t index) const;
    const foundation::Basis3f& get_closure_shading_basis(const std::size_t index) const;
    void* get_closure_input_values(const std::size_t index) const;

    // Appends a closure and returns its zero-filled input record. Its basis is the point's
    // basis when the normal is zero, else built around the normalised normal from the
    // tangent when one is given and not zero, else from the point basis's first tangent.
    // Its scalar weight is the weight's luminance.
    template <typename InputValues>
    InputValues* add_closure(
        const ClosureID                 closure_type,
        const foundation::Basis3f&      original_shading_basis,
        const foundation::Color3f&      weight,
        const foundation::Vector3f&     normal,
        const bool                      has_tangent,
        const foundation::Vector3f&     tangent,
        foundation::Arena&              arena);

    // The conversions that know better replace the luminance.
    void set_closure_scalar_weight(const std::size_t index, const float weight);

  protected:
    std::size_t             m_closure_count;
    void*                   m_input_values[MaxClosures];
    ClosureID               m_closure_types[MaxClosures];
    DynamicSpectrum31f      m_weights[MaxClosures];
    float                   m_scalar_weights[MaxClosures];
    foundation::Basis3f     m_bases[MaxClosures];

    CompositeClosure();

    // Reserves the next slot, storing its id and weight; returns its index.
    std::size_t append(const ClosureID closure_type, const foundation::Color3f& weight);

    void* allocate_input_values(const std::size_t index, const std::size_t size, foundation::Arena& arena);
};

// The BSDF closures of a tree, for the OSL BSDF and for choosing a closure's basis.
class CompositeSurfaceClosure
  : public CompositeClosure
{
  public:
    CompositeSurfaceClosure(
        const foundation::Basis3f&      original_shading_basis,
        const OSL::ClosureColor*        ci,
        foundation::Arena&              arena);

    // Fills pdfs (MaxClosures entries) with the normalised scalar weights of the closures
    // whose model scatters in one of the modes, 0 for the others; returns their number.
    int compute_pdfs(const int modes, float pdfs[MaxClosures]) const;

    // The first of the n closures whose running sum of pdfs exceeds s, else the last.
    std::size_t choose_closure(const float s, const std::size_t n, const float pdfs[MaxClosures]) const;

    // The index of refraction of a glass closure, weighted by its weight's luminance.
    void add_ior(const foundation::Color3f& weight, const float ior);

    std::size_t get_ior_count() const;
    float get_ior_cdf(const std::size_t index) const;

    // One index of refraction, chosen in proportion to the weights; 1 without glass.
    float choose_ior(const float s) const;

  private:
    std::size_t     m_ior_count;
    float           m_iors[MaxClosures];
    float           m_ior_cdf[MaxClosures];
};

// The "emission" closures of a tree as diffuse EDF records, each selected in proportion
// to its largest component.
class CompositeEmissionClosure
  : public CompositeClosure
{
  public:
    CompositeEmissionClosure(const OSL::ClosureColor* ci, foundation::Arena& arena);

    float get_closure_pdf(const std::size_t index) const;

    // The first closure whose running sum of pdfs exceeds s, else the last.
    std::size_t choose_closure(const float s) const;

  private:
    float m_pdfs[MaxClosures];
};

// The subsurface closures of a tree as input records of the BSSRDF models their
// profiles name, each selected in proportion to its weight's luminance.
class CompositeSubsurfaceClosure
  : public CompositeClosure
{
  public:
    CompositeSubsurfaceClosure(
        const foundation::Basis3f&      original_shading_basis,
        const OSL::ClosureColor*        ci,
        foundation::Arena&              arena);

    float get_closure_pdf(const std::size_t index) const;

    // The first closure whose running sum of pdfs exceeds s, else the last.
    std::size_t choose_closure(const float s) const;

  private:
    float m_pdfs[MaxClosures];
};

// Input records of the NPR closures.
struct NPRShadingInputValues
{
};

struct NPRContourInputValues
{
    enum Features : std::uint32_t
    {
        ObjectContours      = 0x02,
        MaterialContours    = 0x04,
        OcclusionContours   = 0x08,
        CreaseContours      = 0x10
    };

    foundation::Color3f     m_color;                // linear RGB
    float                   m_opacity;
    float                   m_width;
    float                   m_occlusion_threshold;
    float                   m_cos_crease_threshold;
    std::uint32_t           m_features;
    std::size_t             m_quality;              // 1 to 4
};

// The "lw_npr_shading" and "lw_npr_contour" closures of a tree, whatever their weight;
// contours without features, opacity or width are left out.
class CompositeNPRClosure
  : public CompositeClosure
{
  public:
    CompositeNPRClosure(const OSL::ClosureColor* ci, foundation::Arena& arena);

    // The index of the (n+1)-th contour closure, or ~0 when there are not that many.
    std::size_t get_nth_contour_closure_index(const std::size_t n) const;
};

// The opacity of a tree: 1 minus the luminance of its "transparent" closures, at most 1;
// 1 for a tree without them.
void process_transparency_tree(const OSL::ClosureColor* ci, foundation::Color<float, 1>& alpha);

// True when the tree has a "holdout" or "lw_matte" closure; the colour and alpha of the
// matte are then written (see the definition for how sums and products combine them).
bool process_matte_tree(const OSL::ClosureColor* ci, foundation::Color3f& color, float& alpha);

// The sum of the tree's "background" closures, in linear RGB.
foundation::Color3f process_background_tree(const OSL::ClosureColor* ci);



//
// CompositeClosure class implementation.
//

inline std::size_t CompositeClosure::get_closure_count() const
{
    return m_closure_count;
}

inline ClosureID CompositeClosure::get_closure_type(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_closure_types[index];
}

inline const DynamicSpectrum31f& CompositeClosure::get_closure_weight(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_weights[index];
}

inline float CompositeClosure::get_closure_scalar_weight(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_scalar_weights[index];
}

inline const foundation::Basis3f& CompositeClosure::get_closure_shading_basis(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_bases[index];
}

inline void* CompositeClosure::get_closure_input_values(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_input_values[index];
}

inline void CompositeClosure::set_closure_scalar_weight(const std::size_t index, const float weight)
{
    assert(index < m_closure_count);
    m_scalar_weights[index] = weight;
}

// The basis of a closure of that normal and tangent hint at a point of that basis.
foundation::Basis3f compute_closure_shading_basis(
    const foundation::Basis3f&      original_shading_basis,
    const foundation::Vector3f&     normal,
    const bool                      has_tangent,
    const foundation::Vector3f&     tangent);

template <typename InputValues>
InputValues* CompositeClosure::add_closure(
    const ClosureID                 closure_type,
    const foundation::Basis3f&      original_shading_basis,
    const foundation::Color3f&      weight,
    const foundation::Vector3f&     normal,
    const bool                      has_tangent,
    const foundation::Vector3f&     tangent,
    foundation::Arena&              arena)
{
    const std::size_t index = append(closure_type, weight);
    m_scalar_weights[index] = foundation::luminance(weight);
    m_bases[index] = compute_closure_shading_basis(original_shading_basis, normal, has_tangent, tangent);
    return static_cast<InputValues*>(allocate_input_values(index, sizeof(InputValues), arena));
}


//
// CompositeSurfaceClosure class implementation.
//

inline std::size_t CompositeSurfaceClosure::get_ior_count() const
{
    return m_ior_count;
}

inline float CompositeSurfaceClosure::get_ior_cdf(const std::size_t index) const
{
    assert(index < m_ior_count);
    return m_ior_cdf[index];
}


//
// CompositeEmissionClosure class implementation.
//

inline float CompositeSubsurfaceClosure::get_closure_pdf(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_pdfs[index];
}

inline float CompositeEmissionClosure::get_closure_pdf(const std::size_t index) const
{
    assert(index < m_closure_count);
    return m_pdfs[index];
}

}   // namespace renderer
