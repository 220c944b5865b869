#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class Frame; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the models that transform a frame's finished main image in place. The frame
// owns its stages; they run after a successful render in ascending order, which is
// read from the "order" parameter at construction. A caller runs a stage's
// on_frame_begin, and calls execute() only when it returned true.
//

class PostProcessingStage
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    virtual const char* get_model() const = 0;

    int get_order() const;

    virtual void execute(const Frame& frame) const = 0;

  protected:
    PostProcessingStage(const char* name, const ParamArray& params);

    ~PostProcessingStage() override;

  private:
    int m_order;
};


//
// PostProcessingStage class implementation.
//

inline int PostProcessingStage::get_order() const
{
    return m_order;
}

}   // namespace renderer
