#pragma once

namespace renderer { class Assembly; }

namespace bindassembly
{
    // Raises RuntimeError when the assembly (null: none) instances itself, directly or
    // through the assemblies it instances, or instances assemblies deeper than a render
    // follows.
    void check_instance_fault(const renderer::Assembly* assembly);
}
