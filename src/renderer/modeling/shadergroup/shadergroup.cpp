#include "renderer/modeling/shadergroup/shadergroup.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/job/workerthread.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <OSL/oslexec.h>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    const char* Model = "shader_group";

    // Made once: OSL compares closure and global names by identity.
    const OIIO::ustring g_emission_str("emission");
    const OIIO::ustring g_transparent_str("transparent");
    const OIIO::ustring g_subsurface_str("lw_subsurface");
    const OIIO::ustring g_randomwalk_glass_str("lw_randomwalk_glass");
    const OIIO::ustring g_debug_str("debug");
    const OIIO::ustring g_npr_shading_str("lw_npr_shading");
    const OIIO::ustring g_npr_contour_str("lw_npr_contour");
    const OIIO::ustring g_holdout_str("holdout");
    const OIIO::ustring g_matte_str("lw_matte");
    const OIIO::ustring g_dPdtime_str("dPdtime");

    const std::uint32_t ClosureFlags = ShaderGroup::AllClosures;

    // OSL's set-up of a group takes time that grows faster than its layers (10,000
    // layers of one compiled shader take 4 s, 20,000 take 12 s), and each layer of
    // source is compiled on its own, a few milliseconds each.
    const std::size_t MaxLayers = 1000;

    // A run of a group holds its layers' locals on the stack of its rendering thread;
    // the other half of that stack holds the renderer's frames down to the shading
    // point, OSL's library calls (a regular expression takes up to about 1.5 MB) and
    // the compiled code's own spills.
    const std::size_t MaxLocalStorage = WorkerThread::StackSize / 2;

    //
    // What a group may take: a group's layers add up to at most m_max. A bound on memory
    // also holds all set-up groups in the process to at most m_max_held together, so that
    // many groups cannot take what one may not; a bound on set-up time holds each group
    // alone, as the time of many groups is what the project holds.
    //

    struct GroupBound
    {
        std::uint64_t               m_max;
        std::uint64_t               m_unit_size;    // of one unit of the message
        const char*                 m_unit;
        const char*                 m_subject;
        const char*                 m_tail;
        std::uint64_t               m_max_held;     // the process total, when m_held is not null
        const char*                 m_held_tail;
        std::atomic<std::uint64_t>* m_held;
    };

    std::atomic<std::uint64_t> g_held_parameter_storage(0);

    // OSL holds a group's parameters and outputs with each layer's defaults, in the data
    // of the group's every instance and in each rendering thread's copy of them (three
    // times over with derivatives): a 100-byte shader could declare gigabytes of them.
    const GroupBound ParameterStorageBound =
    {
        std::uint64_t(16) << 20,
        1024,
        " KB",
        "its layers' parameters need",
        "that a group's parameters may take",
        std::uint64_t(64) << 20,
        "that the parameters of all groups may take",
        &g_held_parameter_storage
    };

    // OSL's set-up of a group takes time that grows faster than its instructions: 10,000
    // that add take 1.5 s, 40,000 take 10 s, 100,000 45 s and 600 MB, and those of calls
    // that OSL inlines (noise, closures) several times more. Groups are set up one after
    // the other, each in time that its own instructions bound.
    const GroupBound InstructionBound =
    {
        8192,
        1,
        " instructions",
        "its layers have",
        "that a group may have",
        0,
        nullptr,
        nullptr
    };

    // What one set-up group holds of a bound's process total, counted while it lives.
    class BoundHold
      : public NonCopyable
    {
      public:
        explicit BoundHold(const GroupBound& bound)
          : m_bound(bound)
        {
            assert(m_bound.m_held != nullptr);
        }

        ~BoundHold()
        {
            release();
        }

        // False, holding nothing, when the total would pass its bound.
        bool hold(const std::uint64_t amount)
        {
            release();

            std::uint64_t held = m_bound.m_held->load();
            do
            {
                if (held + amount > m_bound.m_max_held)
                    return false;
            } while (!m_bound.m_held->compare_exchange_weak(held, held + amount));

            m_amount = amount;
            return true;
        }

        void release()
        {
            *m_bound.m_held -= m_amount;
            m_amount = 0;
        }

      private:
        const GroupBound&   m_bound;
        std::uint64_t       m_amount = 0;
    };

    std::uint32_t closure_flag(const OIIO::ustring& name)
    {
        if (name == g_emission_str)
            return ShaderGroup::EmissionClosures;
        if (name == g_transparent_str)
            return ShaderGroup::TransparentClosures;
        if (name == g_subsurface_str || name == g_randomwalk_glass_str)
            return ShaderGroup::SubsurfaceClosures;
        if (name == g_debug_str)
            return ShaderGroup::DebugClosures;
        if (name == g_npr_shading_str || name == g_npr_contour_str)
            return ShaderGroup::NPRClosures;
        if (name == g_holdout_str || name == g_matte_str)
            return ShaderGroup::MatteClosures;
        return ShaderGroup::BSDFClosures;
    }

    // The layer's calls of OSL operations that open files themselves: refused when the
    // search paths are confined to their root alone, those of a folder unpacked from an
    // archive, whose shaders stay inside it; otherwise logged with each file. A file
    // that the renderer would refuse to open for fprintf() or dict_find() is refused
    // now when the code names it.
    bool check_file_calls(const ShaderGroup& group, const Shader& shader, const SearchPaths& search_paths)
    {
        for (const Shader::FileCall& call : shader.find_file_calls())
        {
            if (search_paths.is_confined_to_root())
            {
                LOG_ERROR(
                    global_logger(),
                    "failed to setup shader group \"%s\": layer \"%s\" calls %s(), which opens files "
                    "itself; the shaders of a packed project may not.",
                    group.get_path().c_str(),
                    shader.get_layer(),
                    call.m_operation.c_str());
                return false;
            }

            if (call.m_action == nullptr)
                continue;

            if (call.m_file.empty())
            {
                LOG_WARNING(
                    global_logger(),
                    "shader group \"%s\": layer \"%s\" %s a file named while rendering with %s().",
                    group.get_path().c_str(),
                    shader.get_layer(),
                    call.m_action,
                    call.m_operation.c_str());
                continue;
            }

            std::string path, problem;
            if (call.m_access != ShaderFileAccess::None &&
                !find_shader_file(search_paths, call.m_file.c_str(), call.m_access, path, problem))
            {
                LOG_ERROR(
                    global_logger(),
                    "failed to setup shader group \"%s\": layer \"%s\" %s \"%s\" with %s(): %s.",
                    group.get_path().c_str(),
                    shader.get_layer(),
                    call.m_action,
                    call.m_file.c_str(),
                    call.m_operation.c_str(),
                    problem.c_str());
                return false;
            }

            LOG_WARNING(
                global_logger(),
                "shader group \"%s\": layer \"%s\" %s \"%s\" with %s().",
                group.get_path().c_str(),
                shader.get_layer(),
                call.m_action,
                call.m_file.c_str(),
                call.m_operation.c_str());
        }

        return true;
    }

    // Whether the locals of the group's layers fit in a rendering thread's stack; an
    // error naming the group and its largest layer when they do not.
    bool check_local_storage(OSLShadingSystem& shading_system, const ShaderGroup& group)
    {
        std::vector<std::uint64_t> sizes(group.shaders().size());
        if (sizes.empty())
            return true;

        if (!shading_system.getattribute(
                &group.osl_shader_group(),
                "layer_local_mem",
                OIIO::TypeDesc(OIIO::TypeDesc::UINT64, static_cast<int>(sizes.size())),
                sizes.data()))
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": OSL cannot tell the local storage of its layers.",
                group.get_path().c_str());
            return false;
        }

        std::uint64_t total = 0;
        std::size_t largest = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i)
        {
            total += sizes[i];
            if (sizes[i] > sizes[largest])
                largest = i;
        }

        if (total <= MaxLocalStorage)
            return true;

        LOG_ERROR(
            global_logger(),
            "failed to setup shader group \"%s\": its layers need %llu KB of local storage "
            "(layer \"%s\" %llu KB), more than the %zu KB that a rendering thread's stack holds for them.",
            group.get_path().c_str(),
            static_cast<unsigned long long>((total + 1023) / 1024),
            group.shaders().get_by_index(largest)->get_layer(),
            static_cast<unsigned long long>((sizes[largest] + 1023) / 1024),
            MaxLocalStorage / 1024);
        return false;
    }

    // Whether the amounts of the group's layers, in the order of its shaders, stay within
    // the bound, held then by the hold of a bound with a process total; an error naming
    // the group and its largest layer when they do not.
    bool within_bound(
        const ShaderGroup&                  group,
        const std::vector<std::uint64_t>&   amounts,
        const GroupBound&                   bound,
        BoundHold*                          hold = nullptr)
    {
        std::uint64_t total = 0;
        std::size_t largest = 0;
        for (std::size_t i = 0; i < amounts.size(); ++i)
        {
            total += amounts[i];
            if (amounts[i] > amounts[largest])
                largest = i;
        }

        const bool within_group_bound = total <= bound.m_max;
        if (within_group_bound && (hold == nullptr || hold->hold(total)))
            return true;

        const auto units = [&bound](const std::uint64_t amount)
        {
            return std::to_string((amount + bound.m_unit_size - 1) / bound.m_unit_size) + bound.m_unit;
        };

        // "its layers have 9000 instructions in all (8000 instructions of them in layer "l")".
        const std::string amount =
            std::string(bound.m_subject) + " " + units(total) + " in all (" + units(amounts[largest]) +
            " of them in layer \"" + group.shaders().get_by_index(largest)->get_layer() + "\")";

        if (within_group_bound)
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": %s, and the shader groups set up before take %s: "
                "together more than the %s %s.",
                group.get_path().c_str(),
                amount.c_str(),
                units(bound.m_held->load()).c_str(),
                units(bound.m_max_held).c_str(),
                bound.m_held_tail);
        }
        else
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": %s, more than the %s %s.",
                group.get_path().c_str(),
                amount.c_str(),
                units(bound.m_max).c_str(),
                bound.m_tail);
        }

        return false;
    }

    // The instructions of each layer's compiled shader, which OSL tells without setting
    // the group up; false, after logging why, when it cannot.
    bool get_layer_instructions(
        OSLShadingSystem&           shading_system,
        const ShaderGroup&          group,
        OSL::ShaderGroup&           osl_group,
        std::vector<std::uint64_t>& counts)
    {
        counts.assign(group.shaders().size(), 0);
        if (counts.empty() ||
            shading_system.getattribute(
                &osl_group,
                "layer_instructions",
                OIIO::TypeDesc(OIIO::TypeDesc::UINT64, static_cast<int>(counts.size())),
                counts.data()))
            return true;

        LOG_ERROR(
            global_logger(),
            "failed to setup shader group \"%s\": OSL cannot tell the instructions of its layers.",
            group.get_path().c_str());
        return false;
    }

    typedef std::pair<const AssemblyInstance*, const ObjectInstance*> InstancePair;

    struct InstancePairHasher
    {
        std::size_t operator()(const InstancePair& pair) const
        {
            const std::size_t h = std::hash<const void*>()(pair.first);
            return h ^ (std::hash<const void*>()(pair.second) + 0x9E3779B9u + (h << 6) + (h >> 2));
        }
    };
    // The attribute of the group's OSL group; false, with a warning that the assumption
    // stands, when OSL cannot tell it.
    bool query_osl_group(
        OSLShadingSystem&       shading_system,
        const ShaderGroup&      group,
        const char*             attribute,
        const OIIO::TypeDesc&   type,
        void*                   value,
        const char*             assumption)
    {
        if (shading_system.getattribute(&group.osl_shader_group(), attribute, type, value))
            return true;

        LOG_WARNING(
            global_logger(),
            "getattribute: %s call failed for shader group \"%s\"; assuming shader group %s.",
            attribute,
            group.get_path().c_str(),
            assumption);

        return false;
    }
}

struct ShaderGroup::Impl
{
    ShaderContainer                                             m_shaders;
    ShaderConnectionContainer                                   m_connections;
    OSL::ShaderGroupRef                                         m_osl_group;
    BoundHold                                                   m_parameter_storage{ ParameterStorageBound };
    std::unordered_map<InstancePair, float, InstancePairHasher> m_surface_areas;
    std::unique_ptr<SearchPaths>                                m_search_paths;

    explicit Impl(ShaderGroup* group)
      : m_shaders(group)
      , m_connections(group)
    {
    }

    void release_osl_group()
    {
        m_osl_group.reset();
        m_parameter_storage.release();
    }
};

UniqueID ShaderGroup::get_class_uid()
{
    return g_class_uid;
}

ShaderGroup::ShaderGroup(const char* name)
  : ConnectableEntity(g_class_uid, ParamArray())
  , impl(new Impl(this))
  , m_flags(0)
{
    set_name(name);
}

ShaderGroup::~ShaderGroup()
{
    delete impl;
}

void ShaderGroup::release()
{
    delete this;
}

const char* ShaderGroup::get_model() const
{
    return Model;
}

void ShaderGroup::clear()
{
    impl->m_shaders.clear();
    impl->m_connections.clear();
    impl->release_osl_group();
    m_flags = 0;
}

void ShaderGroup::add_shader(
    const char*         type,
    const char*         name,
    const char*         layer,
    const ParamArray&   params)
{
    impl->m_shaders.insert(auto_release_ptr<Shader>(new Shader(type, name, layer, params)));

    LOG_DEBUG(global_logger(), "created shader %s, layer = %s.", name, layer);
}

void ShaderGroup::add_source_shader(
    const char*         type,
    const char*         name,
    const char*         layer,
    const char*         source,
    const ParamArray&   params)
{
    impl->m_shaders.insert(auto_release_ptr<Shader>(new Shader(type, name, layer, source, params)));

    LOG_DEBUG(global_logger(), "created source shader %s, layer = %s.", name, layer);
}

void ShaderGroup::add_connection(
    const char*         src_layer,
    const char*         src_param,
    const char*         dst_layer,
    const char*         dst_param)
{
    impl->m_connections.insert(
        auto_release_ptr<ShaderConnection>(
            new ShaderConnection(src_layer, src_param, dst_layer, dst_param)));

    LOG_DEBUG(
        global_logger(),
        "created shader connection: src_layer = %s, src_param = %s, dst_layer = %s, dst_param = %s.",
        src_layer,
        src_param,
        dst_layer,
        dst_param);
}

const ShaderContainer& ShaderGroup::shaders() const
{
    return impl->m_shaders;
}

const ShaderConnectionContainer& ShaderGroup::shader_connections() const
{
    return impl->m_connections;
}

void ShaderGroup::set_search_paths(const SearchPaths& search_paths)
{
    impl->m_search_paths = std::make_unique<SearchPaths>(search_paths);
}

SearchPaths ShaderGroup::get_search_paths(const SearchPaths& project_search_paths) const
{
    return (impl->m_search_paths != nullptr ? *impl->m_search_paths : project_search_paths).confined_to_root_and_environment();
}

bool ShaderGroup::create_optimized_osl_shader_group(
    OSLShadingSystem&           shading_system,
    const ShaderCompiler*       compiler,
    IAbortSwitch*               abort_switch)
{
    if (is_valid())
        return true;

    LOG_DEBUG(global_logger(), "setting up shader group \"%s\"...", get_path().c_str());

    const RendererServices* services = static_cast<const RendererServices*>(shading_system.renderer());
    const SearchPaths search_paths = get_search_paths(services != nullptr ? services->search_paths() : SearchPaths());

    if (impl->m_shaders.size() > MaxLayers)
    {
        LOG_ERROR(
            global_logger(),
            "failed to setup shader group \"%s\": it has %zu layers, more than the %zu a group may have.",
            get_path().c_str(),
            impl->m_shaders.size(),
            MaxLayers);
        return false;
    }

    for (Shader& shader : impl->m_shaders)
    {
        if (is_aborted(abort_switch))
            return true;

        if (!shader.compile_shader(compiler))
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": the source of shader \"%s\" for layer \"%s\" did not compile.",
                get_path().c_str(),
                shader.get_shader(),
                shader.get_layer());
            return false;
        }

        std::string problem;
        if (!shader.read_compiled_shader(search_paths, problem))
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": layer \"%s\" %s.",
                get_path().c_str(),
                shader.get_layer(),
                problem.c_str());
            return false;
        }

        if (!check_file_calls(*this, shader, search_paths))
            return false;
    }

    std::vector<std::uint64_t> parameter_storage;
    for (const Shader& shader : impl->m_shaders)
        parameter_storage.push_back(shader.get_parameter_storage());

    if (!within_bound(*this, parameter_storage, ParameterStorageBound, &impl->m_parameter_storage))
        return false;

    // A group that is not set up holds nothing.
    struct ReleaseUnlessSetUp
    {
        Impl& m_impl;
        ~ReleaseUnlessSetUp()
        {
            if (m_impl.m_osl_group.get() == nullptr)
                m_impl.release_osl_group();
        }
    } release_unless_set_up{ *impl };

    try
    {
        // The texture names that the shading system knows are resolved while it sets the
        // group up (the queries of closures and globals below optimize it already).
        const RendererServices::ShaderGroupScope scope(*this);

        OSL::ShaderGroupRef shader_group_ref = shading_system.ShaderGroupBegin(get_name());

        if (shader_group_ref.get() == nullptr)
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": ShaderGroupBegin() call failed.",
                get_path().c_str());
            return false;
        }

        enum class AddResult { Added, Aborted, Failed };

        // The layers, then the connections.
        const auto add_all = [&](auto& elements)
        {
            for (auto& element : elements)
            {
                if (is_aborted(abort_switch))
                    return AddResult::Aborted;

                if (!element.add(shading_system))
                    return AddResult::Failed;
            }

            return AddResult::Added;
        };

        AddResult result = add_all(impl->m_shaders);
        if (result == AddResult::Added)
            result = add_all(impl->m_connections);

        // The group begun is ended, so that the next one can begin.
        if (result != AddResult::Added)
        {
            shading_system.ShaderGroupEnd();
            return result == AddResult::Aborted;
        }

        if (!shading_system.ShaderGroupEnd())
        {
            LOG_ERROR(
                global_logger(),
                "failed to setup shader group \"%s\": ShaderGroupEnd() call failed.",
                get_path().c_str());
            return false;
        }

        // Before any query that would set the group up.
        std::vector<std::uint64_t> instructions;
        if (!get_layer_instructions(shading_system, *this, *shader_group_ref, instructions) ||
            !within_bound(*this, instructions, InstructionBound))
            return false;

        impl->m_osl_group = shader_group_ref;

        get_shadergroup_closures_info(shading_system);
        report_has_closures("bsdf", BSDFClosures);
        report_has_closures("emission", EmissionClosures);
        report_has_closures("transparent", TransparentClosures);
        report_has_closures("lw_subsurface", SubsurfaceClosures);
        report_has_closures("debug", DebugClosures);
        report_has_closures("NPR", NPRClosures);
        report_has_closures("lw_matte", MatteClosures);

        get_shadergroup_globals_info(shading_system);
        LOG_DEBUG(
            global_logger(),
            uses_dPdtime_global()
                ? "shader group \"%s\" uses the %s global."
                : "shader group \"%s\" does not use the %s global.",
            get_path().c_str(),
            "dPdtime");

        // Compiled to machine code now, at render start, rather than by the first
        // rendering thread that runs the group while the others wait for it.
        shading_system.optimize_group(shader_group_ref.get(), nullptr);

        if (!check_local_storage(shading_system, *this))
        {
            impl->release_osl_group();
            return false;
        }

        return true;
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(
            global_logger(),
            "failed to setup shader group \"%s\": %s.",
            get_path().c_str(),
            e.what());
        return false;
    }
}

void ShaderGroup::release_optimized_osl_shader_group()
{
    impl->release_osl_group();
}

bool ShaderGroup::is_valid() const
{
    return impl->m_osl_group.get() != nullptr;
}

OSL::ShaderGroup& ShaderGroup::osl_shader_group() const
{
    assert(is_valid());
    return *impl->m_osl_group;
}

void ShaderGroup::set_surface_area(
    const AssemblyInstance*     assembly_instance,
    const ObjectInstance*       object_instance,
    const float                 area) const
{
    impl->m_surface_areas[InstancePair(assembly_instance, object_instance)] = area;
}

float ShaderGroup::get_surface_area(
    const AssemblyInstance*     assembly_instance,
    const ObjectInstance*       object_instance) const
{
    const auto i = impl->m_surface_areas.find(InstancePair(assembly_instance, object_instance));
    return i != impl->m_surface_areas.end() ? i->second : 0.0f;
}

void ShaderGroup::get_shadergroup_closures_info(OSLShadingSystem& shading_system)
{
    const char* Assumption = "has all kinds of closures";

    // Whatever cannot be told is assumed present.
    m_flags |= ClosureFlags;

    int unknown_closures;
    if (!query_osl_group(shading_system, *this, "unknown_closures_needed", OIIO::TypeDesc::TypeInt, &unknown_closures, Assumption))
        return;

    if (unknown_closures != 0)
    {
        LOG_WARNING(
            global_logger(),
            "shader group \"%s\" has unknown closures; assuming shader group has all kinds of closures.",
            get_path().c_str());
        return;
    }

    int closure_count;
    if (!query_osl_group(shading_system, *this, "num_closures_needed", OIIO::TypeDesc::TypeInt, &closure_count, Assumption))
        return;

    if (closure_count == 0)
    {
        m_flags &= ~ClosureFlags;
        return;
    }

    const OIIO::ustring* closures;
    if (!query_osl_group(shading_system, *this, "closures_needed", OIIO::TypeDesc::PTR, &closures, Assumption))
        return;

    m_flags &= ~ClosureFlags;

    for (int i = 0; i < closure_count; ++i)
        m_flags |= closure_flag(closures[i]);
}

void ShaderGroup::report_has_closures(const char* closure_name, const std::uint32_t flag) const
{
    LOG_DEBUG(
        global_logger(),
        (m_flags & flag) != 0
            ? "shader group \"%s\" has %s closures."
            : "shader group \"%s\" does not have %s closures.",
        get_path().c_str(),
        closure_name);
}

void ShaderGroup::get_shadergroup_globals_info(OSLShadingSystem& shading_system)
{
    const char* Assumption = "uses all globals";

    // Whatever cannot be told is assumed read.
    m_flags |= UsesdPdtimeGlobal;

    int global_count;
    if (!query_osl_group(shading_system, *this, "num_globals_needed", OIIO::TypeDesc::TypeInt, &global_count, Assumption))
        return;

    if (global_count == 0)
    {
        m_flags &= ~UsesdPdtimeGlobal;
        return;
    }

    const OIIO::ustring* globals;
    if (!query_osl_group(shading_system, *this, "globals_needed", OIIO::TypeDesc::PTR, &globals, Assumption))
        return;

    m_flags &= ~UsesdPdtimeGlobal;

    for (int i = 0; i < global_count; ++i)
    {
        if (globals[i] == g_dPdtime_str)
            m_flags |= UsesdPdtimeGlobal;
    }
}


//
// ShaderGroupFactory class implementation.
//

const char* ShaderGroupFactory::get_model()
{
    return Model;
}

DictionaryArray ShaderGroupFactory::get_input_metadata()
{
    return DictionaryArray();
}

auto_release_ptr<ShaderGroup> ShaderGroupFactory::create(const char* name)
{
    return auto_release_ptr<ShaderGroup>(new ShaderGroup(name));
}

auto_release_ptr<ShaderGroup> ShaderGroupFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return create(name);
}

}   // namespace renderer
