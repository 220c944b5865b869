#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the models of light arriving from infinitely far away. An environment EDF
// owns its transforms keyed by time; its local frame has +Y up. Its factory creates
// it and the scene's environment EDF container owns it; the scene's environment names
// the one in use.
//

class EnvironmentEDF
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    EnvironmentEDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    TransformSequence& get_transform_sequence();
    const TransformSequence& get_transform_sequence() const;
    void set_transform_sequence(const TransformSequence& transform_sequence);

  protected:
    ~EnvironmentEDF() override;

  private:
    TransformSequence m_transform_sequence;
};


//
// EnvironmentEDF class implementation.
//

inline TransformSequence& EnvironmentEDF::get_transform_sequence()
{
    return m_transform_sequence;
}

inline const TransformSequence& EnvironmentEDF::get_transform_sequence() const
{
    return m_transform_sequence;
}

inline void EnvironmentEDF::set_transform_sequence(const TransformSequence& transform_sequence)
{
    m_transform_sequence = transform_sequence;
}

}   // namespace renderer
