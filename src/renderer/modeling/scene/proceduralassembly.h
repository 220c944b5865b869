#pragma once

#include "renderer/modeling/scene/assembly.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class ExpansionBudget; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// An assembly whose contents are produced when a render starts: the scene expands
// it, before the inputs are bound, and the generated entities then belong to it like
// written-out ones. A successful expansion runs once in the assembly's life; a failed
// one is tried again at the next render.
//

class ProceduralAssembly
  : public Assembly
{
  public:
    ProceduralAssembly(const char* name, const ParamArray& params);

    // Runs do_expand_contents() unless it already succeeded, and logs what it made.
    // What the expansion loads is charged to the budget of the scene's expansion.
    bool expand_contents(
        const Project&              project,
        const Assembly*             parent,
        ExpansionBudget&            budget,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Exchanges the contents of every container with the other assembly's; every
    // entity that changes sides gets its new assembly as parent.
    void swap_contents(Assembly& other);

  protected:
    ~ProceduralAssembly() override;

    // Fills the assembly; false when it could not.
    virtual bool do_expand_contents(
        const Project&              project,
        const Assembly*             parent,
        ExpansionBudget&            budget,
        foundation::IAbortSwitch*   abort_switch) = 0;

  private:
    bool m_expanded;
};

}   // namespace renderer
