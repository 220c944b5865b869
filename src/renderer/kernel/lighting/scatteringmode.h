#pragma once

namespace renderer
{

// The kinds of scattering that a scattering model can produce; a modes mask ORs them.
struct ScatteringMode
{
    enum Mode
    {
        None        = 0,        // no scattering
        Diffuse     = 1 << 0,
        Glossy      = 1 << 1,
        Specular    = 1 << 2,
        Volume      = 1 << 3,

        All         = Diffuse | Glossy | Specular | Volume
    };
};

}   // namespace renderer
