#pragma once

// Part of the OSL stand-in (see ../README.md).

#include "OSL/oslclosure.h"
#include "OSL/rendererservices.h"
#include "OSL/shaderglobals.h"

#include <OpenImageIO/errorhandler.h>
#include <OpenImageIO/string_view.h>
#include <OpenImageIO/typedesc.h>
#include <OpenImageIO/ustring.h>

#include <memory>
#include <vector>

namespace OSL
{

using OIIO::string_view;
using OIIO::TypeDesc;
using OIIO::ustring;

typedef OIIO::ErrorHandler ErrorHandler;

class PerThreadInfo;
class ShaderGroup;
class ShadingContext;

typedef std::shared_ptr<ShaderGroup> ShaderGroupRef;

//
// Builds shader groups and runs them. A group is declared between ShaderGroupBegin() and
// ShaderGroupEnd(): parameter values, each for the next layer declared, then its layers,
// then the connections between them. Failures are reported through the error handler
// given at construction (OpenImageIO's default handler without one) and by a false
// result. Groups are built on one thread; execute() runs on any number of threads at
// once, each with a context of its own from get_context().
//
// The stand-in refuses every shader it is asked to load; see ../README.md.
//

class ShadingSystem
{
  public:
    // Neither the services, the texture system nor the error handler are owned.
    explicit ShadingSystem(
        RendererServices*   renderer = nullptr,
        TextureSystem*      texturesystem = nullptr,
        ErrorHandler*       err = nullptr);

    ~ShadingSystem();

    ShadingSystem(const ShadingSystem&) = delete;
    ShadingSystem& operator=(const ShadingSystem&) = delete;

    // Begins a new group, abandoning one begun before and not ended.
    ShaderGroupRef ShaderGroupBegin(string_view groupname = string_view());

    // False when no group is begun.
    bool ShaderGroupEnd();

    // A value for a parameter of the next layer declared; val is in the layout of t.
    bool Parameter(string_view name, TypeDesc t, const void* val);

    bool Shader(string_view shaderusage, string_view shadername, string_view layername);

    bool ConnectShaders(
        string_view         srclayer,
        string_view         srcparam,
        string_view         dstlayer,
        string_view         dstparam);

    // Makes a closure known to shaders under that name and id, with its parameter record
    // (a list that ends as ClosureParam says; it must outlive the system). Registering a
    // name again replaces it.
    void register_closure(
        string_view         name,
        int                 id,
        const ClosureParam* params,
        PrepareClosureFunc  prepare,
        SetupClosureFunc    setup);

    // A registered closure, by its name when *name is not null, else by *id; the other
    // two are written. False when there is no such closure.
    bool query_closure(const char** name, int* id, const ClosureParam** params);

    // Makes compiled shader code known under that name.
    bool LoadMemoryCompiledShader(string_view shadername, string_view buffer);

    // System attributes, kept as given ("lockgeom", "colorspace", "raytypes",
    // "searchpath:shader" ...); getattribute() gives a string as a ustring. False when
    // the attribute was never set or the type differs.
    bool attribute(string_view name, TypeDesc type, const void* val);
    bool attribute(string_view name, int val);
    bool attribute(string_view name, string_view val);
    bool getattribute(string_view name, TypeDesc type, void* val);

    // What a built group needs, by name: "groupname" (string), "num_layers",
    // "unknown_closures_needed", "num_closures_needed", "num_globals_needed" (int), and
    // "closures_needed", "globals_needed" (a pointer to an array of ustrings). False for
    // any other name or type.
    bool getattribute(ShaderGroup* group, string_view name, TypeDesc type, void* val);

    PerThreadInfo* create_thread_info();
    void destroy_thread_info(PerThreadInfo* threadinfo);

    ShadingContext* get_context(PerThreadInfo* threadinfo = nullptr);
    void release_context(ShadingContext* ctx);

    // Runs the group at the point of the globals and leaves its closure tree in Ci.
    bool execute(ShadingContext& ctx, ShaderGroup& group, ShaderGlobals& globals, bool run = true);

    RendererServices* renderer() const;
    TextureSystem* texturesys() const;

    // Stand-in only: the closure and global names that groups of that name report as
    // needed, and the closure tree (not owned) that executing them leaves in Ci, from
    // their next ShaderGroupBegin() on.
    void standin_set_group_needs(
        string_view                 groupname,
        const std::vector<ustring>& closures,
        const std::vector<ustring>& globals);
    void standin_set_group_closure_tree(string_view groupname, ClosureColor* ci);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}   // namespace OSL
