/*
 * Keeps the books of a shading system while running no shader code: a group holds no layers, and
 * executing it hands back a closure tree stored under its name. The standin_ setters fill a table
 * by group name, ShaderGroupBegin() copies the matching entry into the new group, and
 * getattribute() and execute() then read that group alone. So the setters must run before the
 * group begins. Calls that would load or connect a shader report an error and return false.
 */
#include "OSL/oslexec.h"

#include <OpenImageIO/paramlist.h>

#include <cstring>
#include <map>
#include <string>

namespace OSL
{

class PerThreadInfo
{
};

class ShadingContext
{
};

// What was declared of one group.
class ShaderGroup
{
  public:
    std::string             m_name;
    // Filled once by ShaderGroupBegin() and not changed after, so the pointers that getattribute()
    // gives into both lists hold as long as the group lives.
    std::vector<ustring>    m_closures_needed;
    std::vector<ustring>    m_globals_needed;
    // Not owned. Null makes execute() leave an empty tree.
    ClosureColor*           m_closure_tree = nullptr;
};

namespace
{
    // What groups of one name stand for in place of shader code.
    struct Needs
    {
        std::vector<ustring>    m_closures;
        std::vector<ustring>    m_globals;
        ClosureColor*           m_closure_tree = nullptr;
    };

    struct RegisteredClosure
    {
        ustring             m_name;
        int                 m_id;
        const ClosureParam* m_params;
    };

    // Writes the integer into val when type asks for one.
    bool get_int(const TypeDesc type, const int value, void* val)
    {
        if (type != TypeDesc::TypeInt)
            return false;

        *static_cast<int*>(val) = value;
        return true;
    }

    // Writes the address of the first name, not copies of the names. An empty list gives null with
    // a true result, so callers need the matching count to know where the array ends.
    bool get_names(const TypeDesc type, const std::vector<ustring>& names, void* val)
    {
        if (type != TypeDesc::PTR)
            return false;

        *static_cast<const ustring**>(val) = names.empty() ? nullptr : names.data();
        return true;
    }
}

struct ShadingSystem::Impl
{
    RendererServices*               m_renderer;
    TextureSystem*                  m_texture_system;
    ErrorHandler&                   m_error_handler;
    // Null except between ShaderGroupBegin() and ShaderGroupEnd(). The caller shares ownership, so
    // dropping this reference does not destroy a group still held outside.
    ShaderGroupRef                  m_open_group;
    std::map<std::string, Needs>    m_needs;
    // In order of first registration, with each name at most once; ids may repeat.
    std::vector<RegisteredClosure>  m_closures;
    OIIO::ParamValueList            m_attributes;

    Impl(RendererServices* renderer, TextureSystem* texture_system, ErrorHandler* error_handler)
      : m_renderer(renderer)
      , m_texture_system(texture_system)
      , m_error_handler(error_handler != nullptr ? *error_handler : ErrorHandler::default_handler())
    {
    }

    bool check_open_group(const char* call)
    {
        if (m_open_group)
            return true;

        m_error_handler.error(std::string(call) + " called without ShaderGroupBegin()");
        return false;
    }

    // Reads the open group's name, so callers must pass check_open_group() first.
    void report_no_runtime(const std::string& what)
    {
        m_error_handler.error(
            "shader group \"" + m_open_group->m_name + "\": cannot load " + what +
            ": this build has no OSL runtime.");
    }
};

ShadingSystem::ShadingSystem(
    RendererServices*   renderer,
    TextureSystem*      texturesystem,
    ErrorHandler*       err)
  : m_impl(new Impl(renderer, texturesystem, err))
{
}

// Defaulted here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
ShadingSystem::~ShadingSystem() = default;

ShaderGroupRef ShadingSystem::ShaderGroupBegin(string_view groupname)
{
    m_impl->m_open_group = std::make_shared<ShaderGroup>();
    m_impl->m_open_group->m_name = groupname;

    // A plain find, since indexing would add an entry for every unknown name. A name without an
    // entry leaves the group with empty lists and no tree.
    const auto i = m_impl->m_needs.find(m_impl->m_open_group->m_name);
    if (i != m_impl->m_needs.end())
    {
        m_impl->m_open_group->m_closures_needed = i->second.m_closures;
        m_impl->m_open_group->m_globals_needed = i->second.m_globals;
        m_impl->m_open_group->m_closure_tree = i->second.m_closure_tree;
    }

    return m_impl->m_open_group;
}

bool ShadingSystem::ShaderGroupEnd()
{
    if (!m_impl->check_open_group("ShaderGroupEnd()"))
        return false;

    m_impl->m_open_group.reset();
    return true;
}

bool ShadingSystem::Parameter(string_view name, TypeDesc t, const void* val)
{
    // The value would go to the next layer, which the stand-in cannot load.
    return m_impl->check_open_group("Parameter()");
}

bool ShadingSystem::Shader(string_view shaderusage, string_view shadername, string_view layername)
{
    if (!m_impl->check_open_group("Shader()"))
        return false;

    m_impl->report_no_runtime(
        "shader \"" + std::string(shadername) + "\" for layer \"" + std::string(layername) + "\"");
    return false;
}

bool ShadingSystem::ConnectShaders(
    string_view         srclayer,
    string_view         srcparam,
    string_view         dstlayer,
    string_view         dstparam)
{
    if (!m_impl->check_open_group("ConnectShaders()"))
        return false;

    // No layer is ever declared.
    m_impl->m_error_handler.error(
        "ConnectShaders: source layer \"" + std::string(srclayer) + "\" not found");
    return false;
}

void ShadingSystem::register_closure(
    string_view         name,
    int                 id,
    const ClosureParam* params,
    PrepareClosureFunc  prepare,
    SetupClosureFunc    setup)
{
    const RegisteredClosure closure = { ustring(name), id, params };

    // Replacing in place keeps names unique and the search order stable. After ("a", 1) and ("b",
    // 1), id 1 finds "a"; registering ("a", 5) makes id 1 find "b".
    for (RegisteredClosure& registered : m_impl->m_closures)
    {
        if (registered.m_name == closure.m_name)
        {
            registered = closure;
            return;
        }
    }

    m_impl->m_closures.push_back(closure);
}

bool ShadingSystem::query_closure(const char** name, int* id, const ClosureParam** params)
{
    for (const RegisteredClosure& closure : m_impl->m_closures)
    {
        // Both name and id must point to variables, as they are read here and written on a match.
        // Set *name to null to search by id; a stale name would win over it. The name given back
        // stays valid because ustring characters are never freed. Without a match nothing is
        // written.
        if (*name != nullptr ? closure.m_name == *name : closure.m_id == *id)
        {
            *name = closure.m_name.c_str();
            *id = closure.m_id;
            if (params != nullptr)
                *params = closure.m_params;
            return true;
        }
    }

    return false;
}

bool ShadingSystem::LoadMemoryCompiledShader(string_view shadername, string_view buffer)
{
    if (!m_impl->check_open_group("LoadMemoryCompiledShader()"))
        return false;

    m_impl->report_no_runtime("compiled shader \"" + std::string(shadername) + "\"");
    return false;
}

bool ShadingSystem::attribute(string_view name, TypeDesc type, const void* val)
{
    m_impl->m_attributes.attribute(name, type, val);
    return true;
}

bool ShadingSystem::attribute(string_view name, int val)
{
    return attribute(name, TypeDesc::TypeInt, &val);
}

bool ShadingSystem::attribute(string_view name, string_view val)
{
    // The view may lack a terminating null, which the ustring adds. A ustring holds a single
    // character pointer, so its address can stand for the const char* that TypeString data
    // consists of.
    const ustring value(val);
    return attribute(name, TypeDesc::TypeString, &value);
}

bool ShadingSystem::getattribute(string_view name, TypeDesc type, void* val)
{
    // Looks up by name whatever the type, case-sensitively; the exact type is compared next. An
    // attribute set as int and asked for as float gives false and leaves val untouched.
    const auto i = m_impl->m_attributes.find(name, TypeDesc::UNKNOWN, true);

    if (i == m_impl->m_attributes.end() || i->type() != type)
        return false;

    // Copies type.size() bytes, 4 for an int, so val must have room for the whole type.
    std::memcpy(val, i->data(), type.size());
    return true;
}

bool ShadingSystem::getattribute(ShaderGroup* group, string_view name, TypeDesc type, void* val)
{
    if (group == nullptr)
        return false;

    if (name == "groupname")
    {
        if (type != TypeDesc::TypeString)
            return false;

        *static_cast<ustring*>(val) = ustring(group->m_name);
        return true;
    }

    // Both are 0 for every group, as no layer is ever added.
    if (name == "num_layers" || name == "unknown_closures_needed")
        return get_int(type, 0, val);

    if (name == "num_closures_needed")
        return get_int(type, static_cast<int>(group->m_closures_needed.size()), val);

    if (name == "closures_needed")
        return get_names(type, group->m_closures_needed, val);

    if (name == "num_globals_needed")
        return get_int(type, static_cast<int>(group->m_globals_needed.size()), val);

    if (name == "globals_needed")
        return get_names(type, group->m_globals_needed, val);

    return false;
}

PerThreadInfo* ShadingSystem::create_thread_info()
{
    return new PerThreadInfo();
}

void ShadingSystem::destroy_thread_info(PerThreadInfo* threadinfo)
{
    delete threadinfo;
}

ShadingContext* ShadingSystem::get_context(PerThreadInfo* threadinfo)
{
    // The context is not tied to threadinfo; the caller owns it until release_context().
    return new ShadingContext();
}

void ShadingSystem::release_context(ShadingContext* ctx)
{
    delete ctx;
}

bool ShadingSystem::execute(ShadingContext& ctx, ShaderGroup& group, ShaderGlobals& globals, bool run)
{
    // A group that built has no layers: it leaves the tree it stands for, none by default.
    globals.context = &ctx;
    // Written even when null, so a tree left by an earlier group does not stay in reused globals.
    // Only the arguments are touched, no state of the system.
    globals.Ci = group.m_closure_tree;
    return true;
}

RendererServices* ShadingSystem::renderer() const
{
    return m_impl->m_renderer;
}

TextureSystem* ShadingSystem::texturesys() const
{
    return m_impl->m_texture_system;
}

void ShadingSystem::standin_set_group_needs(
    string_view                 groupname,
    const std::vector<ustring>& closures,
    const std::vector<ustring>& globals)
{
    // Creates the entry if needed and leaves a tree set earlier under that name in place. Groups
    // already begun keep their own copies.
    Needs& needs = m_impl->m_needs[std::string(groupname)];
    needs.m_closures = closures;
    needs.m_globals = globals;
}

void ShadingSystem::standin_set_group_closure_tree(string_view groupname, ClosureColor* ci)
{
    // Stores just the pointer, so the tree must outlive every group begun under this name that is
    // still executed.
    m_impl->m_needs[std::string(groupname)].m_closure_tree = ci;
}

}   // namespace OSL
