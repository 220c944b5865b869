#pragma once

// Part of the OSL stand-in (see ../README.md).

#include "OSL/shaderglobals.h"

#include <OpenImageIO/typedesc.h>

#include <Imath/ImathColor.h>

namespace OSL
{

typedef Imath::C3f Color3;

//
// A node of a closure tree: a component, the product of a node by a colour, or the sum
// of two nodes. A null node is an empty tree. Trees are made where the shader runs and
// are read only by the renderer.
//

struct ClosureColor
{
    // Components carry their closure's id, 0 or more.
    enum ClosureID
    {
        COMPONENT_BASE_ID = 0,
        MUL = -1,
        ADD = -2
    };

    int id;
};

// One closure with its weight; its parameter record follows the weight.
struct ClosureComponent
  : public ClosureColor
{
    Vec3                w;
    alignas(8) char     mem[8];

    void* data() { return mem; }
    const void* data() const { return mem; }

    template <typename T> T* as() { return reinterpret_cast<T*>(mem); }
    template <typename T> const T* as() const { return reinterpret_cast<const T*>(mem); }
};

struct ClosureMul
  : public ClosureColor
{
    Color3              weight;
    const ClosureColor* closure;
};

struct ClosureAdd
  : public ClosureColor
{
    const ClosureColor* closureA;
    const ClosureColor* closureB;
};

//
// One field of a closure's parameter record, as the renderer registers it: its type, its
// byte offset in the record, the keyword that names it in a shader call (null for a
// positional parameter) and its size. A list ends with a field of unknown type whose
// offset is the record's size and whose size is the record's alignment.
//

struct ClosureParam
{
    OIIO::TypeDesc  type;
    int             offset;
    const char*     key;
    int             field_size;
};

// Called on a closure's parameter record before the shader fills it, to set defaults,
// and after (setup); both may be null.
typedef void (*PrepareClosureFunc)(RendererServices*, int id, void* data);
typedef void (*SetupClosureFunc)(RendererServices*, int id, void* data);

}   // namespace OSL
