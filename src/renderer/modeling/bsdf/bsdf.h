#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the surface scattering models. A BSDF declares its inputs in its model's
// constructor; its factory creates it and an assembly's BSDF container owns it.
// The type says into which hemispheres the model scatters, the modes mask which
// renderer::ScatteringMode kinds it can produce; both are fixed at construction.
//

class BSDF
  : public ConnectableEntity
{
  public:
    enum Type
    {
        Reflective      = 1 << 0,
        Transmissive    = 1 << 1
    };

    // The probability of a sample drawn from a Dirac distribution.
    static const float DiracDelta;

    static foundation::UniqueID get_class_uid();

    BSDF(
        const char*         name,
        const Type          type,
        const int           modes,
        const ParamArray&   params);

    virtual const char* get_model() const = 0;

    Type get_type() const;
    int get_modes() const;

  protected:
    ~BSDF() override;

  private:
    const Type  m_type;
    const int   m_modes;
};


//
// BSDF class implementation.
//

inline BSDF::Type BSDF::get_type() const
{
    return m_type;
}

inline int BSDF::get_modes() const
{
    return m_modes;
}

}   // namespace renderer
