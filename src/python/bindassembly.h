#pragma once

namespace renderer { class Assembly; }

namespace bindassembly
{
    // Raises RuntimeError when the assembly (null: none) instances itself, directly or
    // through the assemblies it instances: bounding it would recurse without end.
    void check_instance_cycle(const renderer::Assembly* assembly);
}
