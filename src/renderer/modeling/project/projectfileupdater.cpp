/*
 * Brings a project in memory from the format revision it states up to a requested one, one
 * revision at a time. ProjectFileUpdater::update() bounds the range and calls migrate() for each
 * revision in it; migrate() builds that revision's step on the stack, runs its update(), and the
 * step's destructor records the new revision in the project. The steps edit parameter dictionaries
 * of configurations, of the frame and of scene entities in place, and a few also replace or merge
 * entities. Their order matters, because later steps read names that earlier ones wrote: light
 * exitance becomes radiance in the step from revision 3, then irradiance or intensity in the step
 * from revision 8. Steps that concern the contents of assemblies pass a static function to
 * walk_assemblies(), which applies it to the whole tree of nested assemblies.
 */
#include "renderer/modeling/project/projectfileupdater.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/colorsource.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/basegroup.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/math/aabb.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // What the migration steps share. Parameters stay text: a step converts a value
    // only where it must and writes numbers back with to_string().
    //

    template <typename EntityType>
    bool is_a(const EntityType& entity, const char* model)
    {
        // The test compares the text of the model names, exactly and with case. It says nothing
        // about the C++ class of the entity.
        return std::strcmp(entity.get_model(), model) == 0;
    }

    // The top-level value, or the empty text when there is none.
    std::string get_text(const Dictionary& params, const char* name)
    {
        // Callers cannot tell a missing value from one that is present but empty, and those here
        // treat both alike.
        return params.strings().exist(name) ? params.strings().get(name) : std::string();
    }

    // Copies the value `from` of the source into the value `to` of the destination,
    // when the source has it.
    void copy_value(
        const StringDictionary& source,
        const char*             from,
        Dictionary&             destination,
        const char*             to)
    {
        // Without the source value the destination is left as it is, so a value already stored
        // under the target name survives.
        if (source.exist(from))
            destination.strings().insert(to, source.get(from));
    }

    // Moves the top-level value `from` to the path `to`, unconverted, when there is one.
    void move_parameter(ParamArray& params, const char* from, const char* to)
    {
        // An entity that lacks the parameter passes through unchanged, which lets steps call this
        // without testing first. It also means that an existing value at the target path is kept
        // in that case.
        if (!params.strings().exist(from))
            return;

        // The text is copied out because the two edits below change the dictionary it comes from.
        const std::string value = params.strings().get(from);
        // The target may be a dotted path, as in "texture_store.max_size", which puts the value in
        // a child dictionary. It must differ from the source name: the insertion comes first, so
        // with equal names the removal would delete the value just written.
        params.insert_path(to, value);
        params.strings().remove(from);
    }

    // Steps pass their whole list of obsolete paths without checking which of them an entity has.
    void remove_paths(ParamArray& params, std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            params.remove_path(path);
    }

    // A move of a parameter of the entities of one model.
    struct ModelMove
    {
        // Matched with is_a(), so it has to be the full model name.
        const char* m_model;
        // Looked up among the top-level values alone; a dotted path would not be found here.
        const char* m_from;
        const char* m_to;
    };

    // Applies, in table order, the moves of the entity's model.
    template <typename EntityType, std::size_t N>
    void apply_moves(EntityType& entity, const ModelMove (&moves)[N])
    {
        // The array is taken by reference so that its length is deduced and the tables need no end
        // marker. A move sees the result of the moves before it: rows a to b and then b to c would
        // carry one value all the way to c, so take care when adding rows whose names chain.
        for (const ModelMove& move : moves)
        {
            // The loop goes on after a match, since a model may have several rows, such as an
            // input and its multiplier.
            if (is_a(entity, move.m_model))
                move_parameter(entity.get_parameters(), move.m_from, move.m_to);
        }
    }

    // Visits the assemblies of the container, each one before or after its children.
    enum class WalkOrder { ParentsFirst, ChildrenFirst };

    // The visitor is called with one assembly at a time and is handed down unchanged through the
    // recursion. A plain static function is enough, as the visitors here keep no state between
    // assemblies.
    template <typename Visitor>
    void walk_assemblies(AssemblyContainer& assemblies, const Visitor& visitor, const WalkOrder order)
    {
        // The container is being iterated while the visitor runs. A visitor may edit what the
        // assembly holds, but must not add assemblies to this container or remove them from it.
        for (Assembly& assembly : assemblies)
        {
            if (order == WalkOrder::ParentsFirst)
                visitor(assembly);

            // Nested assemblies are reached through the assembly itself, so the recursion ends at
            // assemblies whose own container is empty.
            walk_assemblies(assembly.assemblies(), visitor, order);

            if (order == WalkOrder::ChildrenFirst)
                visitor(assembly);
        }
    }

    // Visits every assembly of the project's scene, if there is one.
    template <typename Visitor>
    void walk_assemblies(const Project& project, const Visitor& visitor, const WalkOrder order = WalkOrder::ParentsFirst)
    {
        // A project without a scene is not an error: nothing is visited, and the step still counts
        // as done. The order defaults to parents first; the step from revision 9 is the one that
        // asks for the other.
        if (Scene* scene = project.get_scene())
            walk_assemblies(scene->assemblies(), visitor, order);
    }

    // The result is a reference to mappings held by the instance, not a copy. Callers must take
    // what they need from it before they clear or assign materials on the same side.
    const StringDictionary& material_mappings(const ObjectInstance& instance, const ObjectInstance::Side side)
    {
        return
            side == ObjectInstance::FrontSide
                ? instance.get_front_material_mappings()
                : instance.get_back_material_mappings();
    }

    // Both non-zero with a ratio within 1e-6 of 1, or one zero and the other below 1e-6
    // in magnitude. A ratio that overflows or underflows falls outside the bounds.
    bool approximately_equal(const float a, const float b)
    {
        // Zero is handled apart because a ratio with it is useless: 0 and 5e-7 count as equal
        // here, 0 and 0.001 do not.
        if (a == 0.0f)
            return std::abs(b) < 1.0e-6f;

        if (b == 0.0f)
            return std::abs(a) < 1.0e-6f;

        // The tolerance is relative, so it grows with the values: 1000 and 1000.01 give about
        // 0.99999 and are told apart, although the same ratio near 1 would mean a gap of a mere
        // 0.00001. Values of opposite sign give a negative ratio and never match.
        const float ratio = a / b;
        return ratio >= 1.0f - 1.0e-6f && ratio <= 1.0f + 1.0e-6f;
    }


    //
    // A migration step from one format revision to the next. Construction announces the
    // step; destruction sets the project's revision to the step's target, also when
    // update() threw, so that the revision names the last step that ran.
    //

    class Updater
      : public NonCopyable
    {
      public:
        // A step covers exactly one revision, so the target is derived here rather than passed in.
        // Each concrete step hands over its own starting revision, which must agree with its case
        // label in migrate(), as the log message and the recorded revision both come from it.
        Updater(Project& project, const std::size_t from_revision)
          : m_project(project)
          , m_to_revision(from_revision + 1)
        {
            LOG_INFO(
                global_logger(),
                "migrating project format from revision %zu to revision %zu...",
                from_revision,
                m_to_revision);
        }

        // The steps are local variables of run() or migrate(), so this executes as soon as
        // update() has returned or thrown, and before the next step is built.
        virtual ~Updater()
        {
            m_project.set_format_revision(m_to_revision);
        }

        // Called once, right after construction. The edits belong here and not in the constructor,
        // so that the announcement is logged ahead of any warning or error from the step.
        virtual void update() = 0;

      protected:
        // Held by reference: the project has to outlive the step, because the destructor still
        // writes to it.
        Project&            m_project;
        const std::size_t   m_to_revision;
    };

    // The steps whose format change needs no edit.
    class UpdateWithoutWork
      : public Updater
    {
      public:
        using Updater::Updater;

        // Nothing to edit, yet the step is still run: its constructor logs the move and its
        // destructor advances the revision, as for the other steps.
        void update() override
        {
        }
    };


    //
    // Revision 2 to 3: the tile renderer's sampling settings move into the pixel
    // renderers' dictionaries, its reconstruction filter into the frame.
    //

    class UpdateFromRevision_2
      : public Updater
    {
      public:
        // The 2 given to the base class is the revision this step starts from; the target, 3,
        // follows from it.
        explicit UpdateFromRevision_2(Project& project)
          : Updater(project, 2)
        {
        }

        // Two passes over the configurations. The first moves the sampling settings and leaves the
        // filter entries where they are; the second gives the filter to the frame and then removes
        // it from the tile renderer's dictionary.
        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();
                // A configuration without tile renderer settings of its own is skipped, and so
                // gains no empty pixel renderer dictionaries.
                if (params.dictionaries().exist(TileRenderer))
                    move_sampling_settings(params);
            }

            // May be null. The filter settings are then not copied anywhere, but the second pass
            // still removes them.
            Frame* frame = m_project.get_frame();

            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();
                if (!params.dictionaries().exist(TileRenderer))
                    continue;

                // Taken by reference, so that the removals below act on the configuration itself.
                Dictionary& tile_renderer = params.dictionaries().get(TileRenderer);

                // There is one frame but several configurations, which may disagree on the filter.
                // The configuration named "final" decides, and the filters of the others are
                // dropped.
                if (frame != nullptr && std::strcmp(configuration.get_name(), "final") == 0)
                {
                    copy_value(tile_renderer.strings(), "filter", frame->get_parameters(), "filter");
                    copy_value(tile_renderer.strings(), "filter_size", frame->get_parameters(), "filter_size");
                }

                // Outside the condition above, so that the entries disappear from each
                // configuration that has them and not just from the one whose filter was copied.
                tile_renderer.strings().remove("filter").remove("filter_size");
            }
        }

      private:
        static constexpr const char* TileRenderer = "generic_tile_renderer";

        static void move_sampling_settings(ParamArray& params)
        {
            // A copy: the inserts below write into the same set of child dictionaries.
            const StringDictionary tile_renderer = params.dictionaries().get(TileRenderer).strings();

            // The name of the sampler is carried over as it stands and becomes the top-level
            // choice of pixel renderer.
            if (tile_renderer.exist("sampler"))
                params.strings().insert("pixel_renderer", tile_renderer.get("sampler"));

            // The uniform renderer has a single sample count, which it gets from the old maximum;
            // the old minimum has no use there. The dictionary is inserted even if it stays empty.
            Dictionary uniform;
            copy_value(tile_renderer, "max_samples", uniform, "samples");
            params.dictionaries().insert("uniform_pixel_renderer", uniform);

            // The adaptive renderer gets both bounds. The old maximum therefore ends up in two
            // places, whichever sampler the configuration had chosen.
            Dictionary adaptive;
            copy_value(tile_renderer, "min_samples", adaptive, "min_samples");
            copy_value(tile_renderer, "max_samples", adaptive, "max_samples");
            // This is the one setting whose value changes and not just its name, so it has to be
            // parsed. Without it no quality is written.
            if (tile_renderer.exist("max_variation"))
            {
                const float max_variation = from_string<float>(tile_renderer.get("max_variation"));
                adaptive.insert("quality", compute_quality(max_variation));
            }
            copy_value(tile_renderer, "enable_adaptive_sampler_diagnostics", adaptive, "enable_diagnostics");
            params.dictionaries().insert("adaptive_pixel_renderer", adaptive);

            // Looked up again, and by reference this time, because the removals must reach the
            // stored dictionary and not the copy made at the top.
            StringDictionary& old_settings = params.dictionaries().get(TileRenderer).strings();
            // "max_contrast" has no successor and is simply dropped. The filter entries are absent
            // from this list on purpose: the second pass of update() still has to read them.
            for (const char* name : { "sampler", "min_samples", "max_samples", "max_contrast", "max_variation", "enable_adaptive_sampler_diagnostics" })
                old_settings.remove(name);
        }

        // The quality is minus the decimal logarithm of the variation, to one decimal
        // truncated toward zero: 0.01 gives 2, 0.05 gives 1.3.
        static float compute_quality(const float max_variation)
        {
            // Dividing by 2.3025851, the natural logarithm of 10, turns the natural logarithm into
            // a decimal one. The factor -10 flips the sign and moves the first decimal in front of
            // the point, ready for the truncation. For 0.05 the result is about 13.01.
            const float quality = std::log(max_variation) / 2.3025851f * -10.0f;
            // The cast cuts off what follows the first decimal and does not round: 0.02 gives
            // about 16.99, hence 16 and a quality of 1.6, not 1.7. A variation above 1 gives a
            // negative or zero quality.
            return static_cast<float>(static_cast<int>(quality)) / 10.0f;
        }
    };


    //
    // Revision 3 to 4: exitance inputs become radiance inputs.
    //

    class UpdateFromRevision_3
      : public Updater
    {
      public:
        explicit UpdateFromRevision_3(Project& project)
          : Updater(project, 3)
        {
        }

        void update() override
        {
            // The scene is fetched here because environment EDFs belong to it directly and are not
            // reached by walking the assemblies.
            Scene* scene = m_project.get_scene();
            if (scene == nullptr)
                return;

            // Several models share the same old name but not the same set of inputs, so the moves
            // are listed per model. An environment EDF of a model not listed keeps its parameters
            // untouched.
            static const ModelMove EnvironmentEDFMoves[] =
            {
                { "constant_environment_edf", "exitance", "radiance" },
                { "constant_hemisphere_environment_edf", "upper_hemi_exitance", "upper_hemi_radiance" },
                { "constant_hemisphere_environment_edf", "lower_hemi_exitance", "lower_hemi_radiance" },
                { "gradient_environment_edf", "horizon_exitance", "horizon_radiance" },
                { "gradient_environment_edf", "zenith_exitance", "zenith_radiance" },
                { "latlong_map_environment_edf", "exitance", "radiance" },
                { "latlong_map_environment_edf", "exitance_multiplier", "radiance_multiplier" },
                { "mirrorball_map_environment_edf", "exitance", "radiance" },
                { "mirrorball_map_environment_edf", "exitance_multiplier", "radiance_multiplier" }
            };

            for (EnvironmentEDF& edf : scene->environment_edfs())
                apply_moves(edf, EnvironmentEDFMoves);

            // Lights and surface EDFs live in assemblies, so they need the walk.
            walk_assemblies(m_project, rename_exitance_inputs);
        }

      private:
        static void rename_exitance_inputs(Assembly& assembly)
        {
            // Separate tables for EDFs and lights, since each is applied to its own container.
            static const ModelMove EDFMoves[] =
            {
                { "diffuse_edf", "exitance", "radiance" },
                { "diffuse_edf", "exitance_multiplier", "radiance_multiplier" }
            };

            // For directional, point and spot lights these new names last until the step from
            // revision 8, which renames them again. The sun light has a multiplier but no plain
            // exitance row, and that later step leaves its multiplier alone.
            static const ModelMove LightMoves[] =
            {
                { "directional_light", "exitance", "radiance" },
                { "directional_light", "exitance_multiplier", "radiance_multiplier" },
                { "point_light", "exitance", "radiance" },
                { "point_light", "exitance_multiplier", "radiance_multiplier" },
                { "spot_light", "exitance", "radiance" },
                { "spot_light", "exitance_multiplier", "radiance_multiplier" },
                { "sun_light", "exitance_multiplier", "radiance_multiplier" }
            };

            for (EDF& edf : assembly.edfs())
                apply_moves(edf, EDFMoves);

            for (Light& light : assembly.lights())
                apply_moves(light, LightMoves);
        }
    };


    //
    // Revision 4 to 5: the texture cache size becomes the texture store's maximum size.
    //

    class UpdateFromRevision_4
      : public Updater
    {
      public:
        explicit UpdateFromRevision_4(Project& project)
          : Updater(project, 4)
        {
        }

        void update() override
        {
            // The dotted path moves the value from the top level into the "texture_store" child
            // dictionary. The text is not converted, so the size keeps its old unit.
            for (Configuration& configuration : m_project.configurations())
                move_parameter(configuration.get_parameters(), "texture_cache_size", "texture_store.max_size");
        }
    };


    //
    // Revision 5 to 6: the distribution parameter of microfacet BRDFs becomes a
    // glossiness, given as a number or as the name of a colour.
    //

    class UpdateFromRevision_5
      : public Updater
    {
      public:
        explicit UpdateFromRevision_5(Project& project)
          : Updater(project, 5)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_assemblies);
        }

      private:
        // The assembly is passed along with the BSDF because a colour given by name is searched
        // for from that assembly outwards.
        static void update_assemblies(Assembly& assembly)
        {
            for (BSDF& bsdf : assembly.bsdfs())
            {
                if (is_a(bsdf, "microfacet_brdf"))
                    update_bsdf(assembly, bsdf);
            }
        }

        // The old parameter is one text with two possible meanings, a number or the name of a
        // colour. A number is converted on the spot and stored in the BSDF; a name leads to
        // update_color(), which converts the colour entity instead.
        static void update_bsdf(const Assembly& assembly, BSDF& bsdf)
        {
            ParamArray& params = bsdf.get_parameters();
            // A missing distribution, like any other than "blinn", takes the linear conversion.
            const bool blinn = get_text(params, "mdf") == "blinn";
            const std::string mdf_parameter = get_text(params, "mdf_parameter");

            // With no old parameter there is nothing to convert, and the BSDF gets no glossiness
            // entry.
            if (mdf_parameter.empty())
                return;

            float value;

            // Parsing doubles as the test for the kind of value: "0.25" parses and is a number,
            // while a text such as "my_color" raises the exception and is taken for a name. A
            // colour whose name reads as a number would be treated as that number.
            try
            {
                value = from_string<float>(mdf_parameter);
            }
            catch (const ExceptionStringConversionError&)
            {
                update_color(assembly, bsdf, blinn, mdf_parameter.c_str());
                // The function has to end here, since the value was never assigned.
                return;
            }

            float glossiness;
            // The conversion can fail for Blinn exponents outside 0 to 10000. The BSDF then keeps
            // its old parameters, the failure is logged, and the migration goes on with the next
            // BSDF.
            if (!compute_glossiness(blinn, value, glossiness))
            {
                LOG_ERROR(
                    global_logger(),
                    "while updating bsdf \"%s\", failed to convert mdf parameter %f.",
                    bsdf.get_path().c_str(),
                    value);
                return;
            }

            params.insert("glossiness", glossiness);
        }

        // The parameter names a colour, which gets the glossiness as its value.
        static void update_color(const Assembly& assembly, BSDF& bsdf, const bool blinn, const char* color_name)
        {
            // If no colour of that name is found, nothing is converted, but the name is still
            // moved to "glossiness" at the end.
            if (ColorEntity* color = find_color_entity(assembly, color_name))
            {
                float value;
                // Reduces the colour to a single number, which is what the conversion works on.
                ColorSource(*color).evaluate_uniform(value);

                float glossiness;
                // The failure is detected before anything has been edited, so that colour and BSDF
                // both keep their old state and stay consistent with each other.
                if (!compute_glossiness(blinn, value, glossiness))
                {
                    LOG_ERROR(
                        global_logger(),
                        "while updating bsdf \"%s\", failed to convert mdf parameter %f in color entity \"%s\".",
                        bsdf.get_path().c_str(),
                        value,
                        color->get_path().c_str());
                    return;
                }

                // The entity behind the pointer is destroyed by this call, so the pointer must not
                // be used afterwards.
                replace_color(*color, glossiness);
            }

            // What moves is the name of the colour, not a number. The reference stays valid
            // because replace_color() gives the new entity the same name as the old one.
            move_parameter(bsdf.get_parameters(), "mdf_parameter", "glossiness");
        }

        // Blinn exponents are solved for; other distributions give 1 - value.
        static bool compute_glossiness(const bool blinn, const float value, float& glossiness)
        {
            // The result is written through the reference only on success; callers must check the
            // returned flag before they read it.
            if (blinn)
                return blinn_exponent_to_glossiness(value, glossiness);

            // The old value and the glossiness run in opposite directions: 0.25 becomes 0.75.
            // Clamping keeps the result in 0 to 1, so an old value of 1.5 gives 0.
            glossiness = saturate(1.0f - value);
            return true;
        }

        // The root in [0, 1] of 100 g^3 + 9900 g^30 = exponent, by bisection; false
        // when there is none or the bisection does not settle.
        static bool blinn_exponent_to_glossiness(const float exponent, float& glossiness)
        {
            // On 0 to 1 this function rises steadily, from -exponent to 10000 - exponent, so it
            // has at most one root there. At g = 0.5 the cubic term gives 12.5 and the other next
            // to nothing, so an exponent of 12.5 leads to a glossiness of about 0.5.
            const auto f = [exponent](const float g)
            {
                return 100.0f * std::pow(g, 3.0f) + 9900.0f * std::pow(g, 30.0f) - exponent;
            };

            // The two factors are the function's values at 1 and at 0. If they have the same sign
            // there is no root between them: -5 and 20000 are refused, while the limits 0 and
            // 10000 are accepted.
            if ((10000.0f - exponent) * (0.0f - exponent) > 0.0f)
                return false;

            float lo = 0.0f;
            float hi = 1.0f;
            // The value at 0 is known without evaluating the function, as both powers vanish
            // there.
            float f_lo = -exponent;

            // The interval starts with width 1 and is halved on each pass, so it falls below the
            // tolerance after 20 halvings. The limit of 100 is a mere guard against an endless
            // loop.
            for (int i = 0; i < 100; ++i)
            {
                const float mid = (lo + hi) * 0.5f;

                // Tested before the function is evaluated, so the middle returned is at most half
                // the tolerance away from either bound.
                if (std::abs(hi - lo) <= 1.0e-6f)
                {
                    glossiness = mid;
                    return true;
                }

                const float f_mid = f(mid);

                // A change of sign between the lower bound and the middle puts the root in the
                // lower half. The product is also zero when the middle hits the root exactly, or
                // when the exponent is 0; in the latter case the upper bound shrinks towards 0 on
                // each pass.
                if (f_lo * f_mid <= 0.0f)
                    hi = mid;
                else
                {
                    lo = mid;
                    // Kept in step with the lower bound, which saves a second evaluation of the
                    // function per pass.
                    f_lo = f_mid;
                }
            }

            return false;
        }

        // The first colour of that name in the assembly, else in the enclosing
        // assemblies, else in the scene.
        static ColorEntity* find_color_entity(const Assembly& assembly, const char* name)
        {
            // The innermost assembly is searched first, so a colour defined there hides one of the
            // same name further out.
            if (ColorEntity* color = find_first(assembly.colors(), name))
                return color;

            const Entity* parent = assembly.get_parent();

            // The parent is either another assembly, where the same search starts over, or the
            // scene, which ends it.
            if (const Assembly* parent_assembly = dynamic_cast<const Assembly*>(parent))
                return find_color_entity(*parent_assembly, name);

            if (const Scene* scene = dynamic_cast<const Scene*>(parent))
                return find_first(scene->colors(), name);

            // Reached when the parent is neither an assembly nor a scene, including when there is
            // no parent.
            return nullptr;
        }

        static ColorEntity* find_first(ColorContainer& colors, const char* name)
        {
            for (ColorEntity& color : colors)
            {
                if (std::strcmp(color.get_name(), name) == 0)
                    return &color;
            }

            return nullptr;
        }

        // Replaces the colour, in its container, by one of the same name and parameters
        // (without multiplier) whose single value is the given one.
        static void replace_color(ColorEntity& color, const float value)
        {
            // A copy, because the original parameters go away with the old colour while the
            // replacement still needs them.
            ParamArray params = color.get_parameters();
            params.remove_path("multiplier");

            // One value is enough: the glossiness is a plain number wrapped in a colour.
            FloatArray values;
            values.push_back(value);

            // Created while the old colour still exists, since its name is read from it.
            auto_release_ptr<ColorEntity> replacement = ColorEntityFactory::create(color.get_name(), params, values);

            // A colour may sit in an assembly or in the scene. Both are base groups, so the
            // container is reached in the same way wherever find_color_entity() found it.
            ColorContainer& colors = as_base_group(color.get_parent())->colors();
            // The old colour leaves before the new one enters, so that the container never holds
            // two entities of the same name. The returned owner is not kept, which destroys the
            // old colour; the reference passed in is dead from here on.
            colors.remove(&color);
            colors.insert(replacement);
        }
    };


    //
    // Revision 7 to 8: an instance of an object with a single material slot maps that
    // slot alone, to the material of its first mapping.
    //

    class UpdateFromRevision_7
      : public Updater
    {
      public:
        explicit UpdateFromRevision_7(Project& project)
          : Updater(project, 7)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_collection);
        }

      private:
        // Front and back are rebuilt independently, so each side keeps its own material.
        static void update_collection(Assembly& assembly)
        {
            for (ObjectInstance& instance : assembly.object_instances())
            {
                // The instance refers to its object by name, and the lookup may find nothing. Such
                // an instance is left alone, because the slot name can only come from the object.
                const Object* object = instance.find_object();

                // Objects with several slots, or none, are skipped: there would be no telling
                // which slot a mapping is meant for.
                if (object != nullptr && object->get_material_slot_count() == 1)
                {
                    const std::string slot_name = object->get_material_slot(0);
                    rebuild_material_mappings(instance, ObjectInstance::FrontSide, slot_name);
                    rebuild_material_mappings(instance, ObjectInstance::BackSide, slot_name);
                }
            }
        }

        // Example: with the slot "default", a side that maps "a" to "red" and "b" to "blue" ends
        // up mapping "default" to "red" and nothing else.
        static void rebuild_material_mappings(
            ObjectInstance&             instance,
            const ObjectInstance::Side  side,
            const std::string&          slot_name)
        {
            const StringDictionary& mappings = material_mappings(instance, side);

            // A side without materials stays that way; taking the first mapping of an empty
            // dictionary would not be possible.
            if (mappings.empty())
                return;

            // The first mapping in slot name order.
            const std::string material_name = mappings.begin().value();

            // Clearing comes before the assignment, since otherwise the mappings of other slot
            // names would remain beside the new one. It also empties the dictionary referred to
            // above, which is why the material name was copied first.
            if (side == ObjectInstance::FrontSide)
                instance.clear_front_materials();
            else instance.clear_back_materials();

            instance.assign_material(slot_name.c_str(), side, material_name.c_str());
        }
    };


    //
    // Revision 8 to 9: light radiance inputs become irradiance or intensity inputs.
    //

    class UpdateFromRevision_8
      : public Updater
    {
      public:
        explicit UpdateFromRevision_8(Project& project)
          : Updater(project, 8)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, rename_radiance_inputs);
        }

      private:
        static void rename_radiance_inputs(Assembly& assembly)
        {
            // The new name depends on the kind of light: irradiance for the directional light,
            // intensity for the point and spot lights. The values themselves are carried over
            // unchanged. Lights of other models are not touched.
            static const ModelMove LightMoves[] =
            {
                { "directional_light", "radiance", "irradiance" },
                { "directional_light", "radiance_multiplier", "irradiance_multiplier" },
                { "point_light", "radiance", "intensity" },
                { "point_light", "radiance_multiplier", "intensity_multiplier" },
                { "spot_light", "radiance", "intensity" },
                { "spot_light", "radiance_multiplier", "intensity_multiplier" }
            };

            for (Light& light : assembly.lights())
                apply_moves(light, LightMoves);
        }
    };


    //
    // Revision 9 to 10: specular BTDFs give one index of refraction instead of two, and
    // the front and back materials of one interface merge into one material.
    //

    class UpdateFromRevision_9
      : public Updater
    {
      public:
        explicit UpdateFromRevision_9(Project& project)
          : Updater(project, 9)
        {
        }

        void update() override
        {
            // Each call of visit() works on the materials, BSDFs and object instances of one
            // assembly; sides that are spread over two assemblies are not paired.
            walk_assemblies(m_project, visit, WalkOrder::ChildrenFirst);
        }

      private:
        // A generic material over a specular BTDF that has both indices of refraction.
        struct MaterialInfo
        {
            // Set once the record has been converted, alone or as half of a pair. A set flag also
            // warns that the pointers below may lead to destroyed entities, so visit() skips such
            // records.
            bool            m_updated;
            // Not owned: the assembly's container owns the material, except while merge() holds
            // it.
            Material*       m_material;
            // Not owned either, and never shared between two records: collect_records() sees to
            // that.
            BSDF*           m_bsdf;
            // Inputs are kept as text and compared as text, so "0.5" and "0.50" count as
            // different. An optional material input that is missing is empty here, and thus
            // matches another missing one.
            std::string     m_reflectance;
            std::string     m_reflectance_multiplier;
            std::string     m_transmittance;
            std::string     m_transmittance_multiplier;
            std::string     m_fresnel_multiplier;
            // The two indices are numbers, unlike the other inputs, because they are compared with
            // a tolerance and one of them is written back as the single index.
            float           m_from_ior;
            float           m_to_ior;
            std::string     m_bssrdf;
            std::string     m_edf;
            std::string     m_alpha_map;
            std::string     m_displacement_map;
            std::string     m_displacement_method;
            std::string     m_bump_amplitude;
            std::string     m_normal_map_up;
        };

        // A further material over the BSDF of a record: the record converts that BSDF,
        // and the material follows wherever the record's material ends up.
        struct SharedBSDFUser
        {
            Material*       m_material;
            // An index and not a pointer, because the vector of records may still grow, and so
            // move its elements, after this is stored.
            std::size_t     m_record_index;
        };

        // Works in three phases: collect the records without editing anything, then merge or
        // convert each of them, and finally point the materials that shared a BSDF at its new
        // name.
        static void visit(Assembly& assembly)
        {
            std::vector<MaterialInfo> records;
            std::vector<SharedBSDFUser> shared_bsdf_users;
            collect_records(assembly, records, shared_bsdf_users);

            // The name of the BSDF that each record's material uses once converted.
            std::vector<std::string> bsdf_names(records.size());

            for (std::size_t i = 0; i < records.size(); ++i)
            {
                MaterialInfo& p = records[i];
                // Already handled as the second half of an earlier pair.
                if (p.m_updated)
                    continue;

                MaterialInfo* q = nullptr;
                // The search starts behind the current record: those before it have been converted
                // by now and could not match anyway.
                std::size_t q_index = i + 1;

                for (; q_index < records.size(); ++q_index)
                {
                    // The first match wins, and merging flags both records, so a record takes part
                    // in one pair at most even if a third one would fit as well.
                    if (!records[q_index].m_updated && match(p, records[q_index]))
                    {
                        q = &records[q_index];
                        break;
                    }
                }

                if (q != nullptr)
                    merge(assembly, p, *q);
                else convert(assembly, p);

                // Read back from the material, where update_bsdf() has stored the name after the
                // clean-up. After a merge it must come from p, because q's material no longer
                // exists.
                bsdf_names[i] = p.m_material->get_parameters().strings().get("bsdf");

                // Materials that shared q's BSDF must be sent to p's, since q's was destroyed in
                // the merge.
                if (q != nullptr)
                    bsdf_names[q_index] = bsdf_names[i];
            }

            // Done last, once the final names are known. These materials have no record of their
            // own, so no merge can have removed them.
            for (const SharedBSDFUser& user : shared_bsdf_users)
                user.m_material->get_parameters().insert("bsdf", bsdf_names[user.m_record_index]);
        }

        // Purely a reading pass. Removing or renaming here would disturb the container being
        // iterated, so the edits wait until the list is complete.
        static void collect_records(
            const Assembly&                 assembly,
            std::vector<MaterialInfo>&      records,
            std::vector<SharedBSDFUser>&    shared_bsdf_users)
        {
            for (Material& material : assembly.materials())
            {
                const ParamArray& material_params = material.get_parameters();

                if (!is_a(material, "generic_material") || !material_params.strings().exist("bsdf"))
                    continue;

                // Searched in this assembly alone; a material whose BSDF is defined elsewhere
                // yields no record.
                BSDF* bsdf = assembly.bsdfs().get_by_name(material_params.strings().get("bsdf"));

                if (bsdf == nullptr || !is_a(*bsdf, "specular_btdf"))
                    continue;

                const StringDictionary& bsdf_params = bsdf->get_parameters().strings();

                // All four are needed for a conversion. A BSDF lacking one of them is left exactly
                // as it is, including whichever index of refraction it does have.
                if (!bsdf_params.exist("from_ior") ||
                    !bsdf_params.exist("to_ior") ||
                    !bsdf_params.exist("reflectance") ||
                    !bsdf_params.exist("transmittance"))
                    continue;

                // A BSDF is converted once: by two records it could be destroyed while
                // the second one still refers to it.
                const std::size_t record_index = find_record(records, bsdf);
                // An index below the count means that an earlier material already brought this
                // BSDF in, so the current one just follows it.
                if (record_index < records.size())
                {
                    shared_bsdf_users.push_back(SharedBSDFUser{ &material, record_index });
                    continue;
                }

                MaterialInfo record;
                record.m_updated = false;
                record.m_material = &material;
                record.m_bsdf = bsdf;
                record.m_reflectance = bsdf_params.get("reflectance");
                // A missing multiplier is recorded as "1.0", so that a side which leaves it out
                // still matches a side which states it.
                record.m_reflectance_multiplier = get_text_or_one(bsdf_params, "reflectance_multiplier");
                record.m_transmittance = bsdf_params.get("transmittance");
                record.m_transmittance_multiplier = get_text_or_one(bsdf_params, "transmittance_multiplier");
                record.m_fresnel_multiplier = get_text_or_one(bsdf_params, "fresnel_multiplier");
                record.m_from_ior = from_string<float>(bsdf_params.get("from_ior"));
                record.m_to_ior = from_string<float>(bsdf_params.get("to_ior"));
                // The remaining texts come from the material and not from the BSDF. Two materials
                // that differ in any of them must not be merged, because one would lose its own
                // setting.
                record.m_bssrdf = get_text(material_params, "bssrdf");
                record.m_edf = get_text(material_params, "edf");
                record.m_alpha_map = get_text(material_params, "alpha_map");
                record.m_displacement_map = get_text(material_params, "displacement_map");
                record.m_displacement_method = get_text(material_params, "displacement_method");
                record.m_bump_amplitude = get_text(material_params, "bump_amplitude");
                record.m_normal_map_up = get_text(material_params, "normal_map_up");
                records.push_back(record);
            }
        }

        static std::string get_text_or_one(const StringDictionary& params, const char* name)
        {
            return params.exist(name) ? params.get(name) : "1.0";
        }

        // The index of the record of that BSDF, or the record count.
        static std::size_t find_record(const std::vector<MaterialInfo>& records, const BSDF* bsdf)
        {
            // A linear search over the few records of one assembly. Returning the count for "not
            // found" spares a separate flag.
            std::size_t i = 0;

            while (i < records.size() && records[i].m_bsdf != bsdf)
                ++i;

            return i;
        }

        // The two sides of one interface: the same inputs, crossed indices of refraction.
        static bool match(const MaterialInfo& p, const MaterialInfo& q)
        {
            // Example: a side going from 1.0 to 1.5 matches one going from 1.5 to 1.0 if all the
            // texts agree. Two sides that both go from 1.0 to 1.5 do not match. The test gives the
            // same answer with p and q swapped, up to rounding, so searching forward is
            // sufficient.
            return
                p.m_reflectance == q.m_reflectance &&
                p.m_reflectance_multiplier == q.m_reflectance_multiplier &&
                p.m_transmittance == q.m_transmittance &&
                p.m_transmittance_multiplier == q.m_transmittance_multiplier &&
                p.m_fresnel_multiplier == q.m_fresnel_multiplier &&
                p.m_bssrdf == q.m_bssrdf &&
                p.m_edf == q.m_edf &&
                p.m_alpha_map == q.m_alpha_map &&
                p.m_displacement_map == q.m_displacement_map &&
                p.m_displacement_method == q.m_displacement_method &&
                p.m_bump_amplitude == q.m_bump_amplitude &&
                p.m_normal_map_up == q.m_normal_map_up &&
                approximately_equal(p.m_from_ior, q.m_to_ior) &&
                approximately_equal(p.m_to_ior, q.m_from_ior);
        }

        // p's material and BSDF, renamed, replace both sides; q's are destroyed.
        static void merge(Assembly& assembly, MaterialInfo& p, MaterialInfo& q)
        {
            // Out of their containers while renamed, so that the name indices stay right.
            auto_release_ptr<Material> material = assembly.materials().remove(p.m_material);
            // The local owner keeps the BSDF alive while it is in no container; p's pointer to it
            // stays valid throughout.
            auto_release_ptr<BSDF> bsdf = assembly.bsdfs().remove(p.m_bsdf);

            // Needs p's material as well, in which it stores the new BSDF name.
            update_bsdf(p);
            assembly.bsdfs().insert(bsdf);

            // Copied before the renaming, as the instances still refer to the material by this old
            // name.
            const std::string p_material_name = p.m_material->get_name();
            cleanup_entity_name(*p.m_material);
            // Object instances refer to materials by name, so a renamed material would be lost to
            // them without this. With glass_front_mat and glass_back_mat, this call and the next
            // turn both names into glassmat.
            update_material_mappings(assembly.object_instances(), p_material_name, p.m_material->get_name());
            // Has to precede the removal of q's material, whose name is read here.
            update_material_mappings(assembly.object_instances(), q.m_material->get_name(), p.m_material->get_name());

            assembly.materials().insert(material);

            // The owners returned by these two calls are not kept, so q's BSDF and material are
            // destroyed. This relies on p and q having different BSDFs; otherwise p's material
            // would be left naming a BSDF that is gone.
            assembly.bsdfs().remove(q.m_bsdf);
            assembly.materials().remove(q.m_material);

            p.m_updated = true;
            q.m_updated = true;
        }

        // A lone side keeps its material; its BSDF gives way to an existing one of the
        // cleaned-up name, which the material then names.
        static void convert(Assembly& assembly, MaterialInfo& p)
        {
            // Taken out before the renaming for the same reason as in merge(). The material can
            // stay where it is, because its own name does not change.
            auto_release_ptr<BSDF> bsdf = assembly.bsdfs().remove(p.m_bsdf);

            update_bsdf(p);

            // If the name is already taken, the converted BSDF is not inserted and is destroyed
            // when its local owner goes out of scope. The record's BSDF pointer is then dangling,
            // which is harmless because visit() reads nothing but the material afterwards.
            if (assembly.bsdfs().get_by_name(bsdf->get_name()) == nullptr)
                assembly.bsdfs().insert(bsdf);

            p.m_updated = true;
        }

        // The BSDF must be out of its container when this is called, since it gets renamed here.
        static void update_bsdf(MaterialInfo& record)
        {
            ParamArray& params = record.m_bsdf->get_parameters();
            params.strings().remove("from_ior").remove("to_ior");

            // The index that is not that of the outside, taken as 1, is the one to keep: 1.0 to
            // 1.5 and 1.5 to 1.0 both give 1.5. When neither is 1, the "from" index is used.
            const float ior = approximately_equal(record.m_from_ior, 1.0f) ? record.m_to_ior : record.m_from_ior;
            params.insert("ior", ior);

            cleanup_entity_name(*record.m_bsdf);
            // Comes after the renaming, so that the material receives the new name and not the old
            // one.
            record.m_material->get_parameters().insert("bsdf", record.m_bsdf->get_name());
        }

        // Drops the front and back markers from the name: glass_front_mat becomes glassmat.
        static void cleanup_entity_name(Entity& entity)
        {
            std::string name = entity.get_name();

            // The longer markers come first within each group. If "_front" were tried before
            // "_front_", glass_front_mat would become glass_mat, with an underscore left over.
            for (const char* marker : { "_front_", "_front", "front_", "_back_", "_back", "back_" })
                name = replace(name, marker, "");

            entity.set_name(name.c_str());
        }

        // Replaces one material name by another in the instances of this assembly, whatever the
        // slot. Instances that do not use the old name are unaffected.
        static void update_material_mappings(
            ObjectInstanceContainer&    instances,
            const std::string&          old_name,
            const std::string&          new_name)
        {
            for (ObjectInstance& instance : instances)
            {
                // Either side of an instance may use either material, so both are searched.
                for (const ObjectInstance::Side side : { ObjectInstance::FrontSide, ObjectInstance::BackSide })
                {
                    // The slots first: assigning edits the mappings being read.
                    std::vector<std::string> slots;
                    for (const auto& mapping : material_mappings(instance, side))
                    {
                        if (mapping.value() == old_name)
                            slots.emplace_back(mapping.key());
                    }

                    // Assigning to a slot that is already mapped replaces its material, so the
                    // slot names and their number stay the same.
                    for (const std::string& slot : slots)
                        instance.assign_material(slot.c_str(), side, new_name.c_str());
                }
            }
        }
    };


    //
    // Revision 10 to 11: BSSRDFs take one index of refraction.
    //

    class UpdateFromRevision_10
      : public Updater
    {
      public:
        explicit UpdateFromRevision_10(Project& project)
          : Updater(project, 10)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_bssrdf_ior_inputs);
        }

      private:
        static void update_bssrdf_ior_inputs(Assembly& assembly)
        {
            for (BSSRDF& bssrdf : assembly.bssrdfs())
            {
                // No test of the model: the renaming applies to each BSSRDF that has the
                // parameter. The inside index survives, and the outside one is dropped.
                move_parameter(bssrdf.get_parameters(), "inside_ior", "ior");
                bssrdf.get_parameters().remove_path("outside_ior");
            }
        }
    };


    //
    // Revision 11 to 12: the BSSRDFs' diffuse mean free path becomes the mean free path.
    //

    class UpdateFromRevision_11
      : public Updater
    {
      public:
        explicit UpdateFromRevision_11(Project& project)
          : Updater(project, 11)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_bssrdf_mfp_inputs);
        }

      private:
        static void update_bssrdf_mfp_inputs(Assembly& assembly)
        {
            for (BSSRDF& bssrdf : assembly.bssrdfs())
            {
                // The value keeps its text; just the name changes. As in the previous step, the
                // model makes no difference.
                move_parameter(bssrdf.get_parameters(), "dmfp", "mfp");
                move_parameter(bssrdf.get_parameters(), "dmfp_multiplier", "mfp_multiplier");
            }
        }
    };


    //
    // Revision 12 to 13: the frame names a camera of the scene.
    //

    class UpdateFromRevision_12
      : public Updater
    {
      public:
        explicit UpdateFromRevision_12(Project& project)
          : Updater(project, 12)
        {
        }

        void update() override
        {
            Frame* frame = m_project.get_frame();
            Scene* scene = m_project.get_scene();

            // Without a camera there is no name to give, so the frame is left without one.
            if (frame == nullptr || scene == nullptr || scene->cameras().empty())
                return;

            ParamArray& params = frame->get_parameters();

            // A name is kept only if it leads to an existing camera. One that matches no camera is
            // replaced just like a missing one.
            if (params.strings().exist("camera") &&
                scene->cameras().get_by_name(params.strings().get("camera")) != nullptr)
                return;

            // The emptiness test above guarantees that there is a first camera. With several
            // cameras, the choice falls on the one at index 0.
            params.insert("camera", scene->cameras().get_by_index(0)->get_name());
        }
    };


    //
    // Revision 13 to 14: BSDF inputs renamed; the gaussian BSSRDF's variance becomes a
    // mean free path.
    //

    class UpdateFromRevision_13
      : public Updater
    {
      public:
        explicit UpdateFromRevision_13(Project& project)
          : Updater(project, 13)
        {
        }

        void update() override
        {
            // The two walks touch different containers and do not depend on each other's results.
            walk_assemblies(m_project, update_bsdfs_inputs);
            walk_assemblies(m_project, update_gaussian_bssrdfs);
        }

      private:
        static void update_bsdfs_inputs(Assembly& assembly)
        {
            static const ModelMove BSDFMoves[] =
            {
                { "glass_bsdf", "anisotropic", "anisotropy" },
                { "glossy_brdf", "anisotropic", "anisotropy" },
                { "metal_brdf", "anisotropic", "anisotropy" },
                { "specular_btdf", "density", "volume_density" },
                { "specular_btdf", "scale", "volume_scale" }
            };

            for (BSDF& bsdf : assembly.bsdfs())
            {
                // Written for each glass BSDF whether or not it has volume inputs, and over any
                // value already there.
                if (is_a(bsdf, "glass_bsdf"))
                    bsdf.get_parameters().insert("volume_parameterization", "transmittance");

                // The specular BTDF rows act on "density" and "scale", which other models may use
                // with another meaning; hence the restriction by model.
                apply_moves(bsdf, BSDFMoves);
            }
        }

        static void update_gaussian_bssrdfs(Assembly& assembly)
        {
            for (BSSRDF& bssrdf : assembly.bssrdfs())
            {
                if (!is_a(bssrdf, "gaussian_bssrdf"))
                    continue;

                ParamArray& params = bssrdf.get_parameters();

                // A "v" that cannot be read raises an exception. Catching it inside the loop
                // confines the failure to this BSSRDF, and the others are still converted.
                try
                {
                    const float v = params.get<float>("v");
                    // Equal to 4/7 of the square root of the variance: v = 12.25 gives the root of
                    // 196, which is 14, and so a mean free path of 2.
                    const float mfp = std::sqrt(16.0f * v) / 7.0f;
                    params.insert("mfp", mfp);
                    // The removal comes after the conversion, so an entity that failed to convert
                    // still has its old value.
                    params.remove_path("v");
                }
                catch (const Exception&)
                {
                    LOG_ERROR(
                        global_logger(),
                        "while updating gaussian bssrdf \"%s\": failed to convert v parameter.",
                        bssrdf.get_name());
                }
            }
        }
    };


    //
    // Revision 14 to 15: the Disney BRDF's and material's former defaults are written.
    //

    class UpdateFromRevision_14
      : public Updater
    {
      public:
        explicit UpdateFromRevision_14(Project& project)
          : Updater(project, 14)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_entities);
        }

      private:
        static void update_entities(Assembly& assembly)
        {
            for (BSDF& bsdf : assembly.bsdfs())
            {
                if (!is_a(bsdf, "disney_brdf"))
                    continue;

                // Just these three inputs are filled in; a missing input of any other name stays
                // missing.
                for (const char* name : { "specular", "roughness", "sheen_tint" })
                    insert_if_missing(bsdf.get_parameters(), name);
            }

            // The material keeps its inputs per layer, one level down, unlike the BRDF above. Only
            // the roughness is filled in here.
            for (Material& material : assembly.materials())
            {
                if (!is_a(material, "disney_material"))
                    continue;

                // Each child dictionary is a layer.
                for (const auto& layer : material.get_parameters().dictionaries())
                    insert_if_missing(layer.value(), "roughness");
            }
        }

        static void insert_if_missing(Dictionary& params, const char* name)
        {
            // A value given in the project must win, so 0.5 is written solely where there is none.
            // Without this, such projects would take on whatever default applies now.
            if (!params.strings().exist(name))
                params.insert(name, 0.5f);
        }
    };


    //
    // Revision 15 to 16: the physical surface shader loses its front/back lighting and
    // aerial perspective settings.
    //

    class UpdateFromRevision_15
      : public Updater
    {
      public:
        explicit UpdateFromRevision_15(Project& project)
          : Updater(project, 15)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_physical_surface_shader_inputs);
        }

      private:
        static void update_physical_surface_shader_inputs(Assembly& assembly)
        {
            for (SurfaceShader& surface_shader : assembly.surface_shaders())
            {
                if (!is_a(surface_shader, "physical_surface_shader"))
                    continue;

                ParamArray& params = surface_shader.get_parameters();
                // The front sample count becomes the count for all lighting; the back count is
                // discarded with the other settings below.
                move_parameter(params, "front_lighting_samples", "lighting_samples");
                remove_paths(
                    params,
                    {
                        "translucency",
                        "back_lighting_samples",
                        "aerial_persp_sky_color",
                        "aerial_persp_mode",
                        "aerial_persp_distance",
                        "aerial_persp_intensity"
                    });
            }
        }
    };


    //
    // Revision 16 to 17: the distribution ray tracer becomes a path tracer without
    // diffuse bounces.
    //

    class UpdateFromRevision_16
      : public Updater
    {
      public:
        explicit UpdateFromRevision_16(Project& project)
          : Updater(project, 16)
        {
        }

        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();

                // A configuration that uses another engine does not have its path tracer settings
                // touched.
                if (get_text(params, "lighting_engine") == "drt")
                {
                    params.insert("lighting_engine", "pt");

                    if (params.dictionaries().exist("drt"))
                    {
                        // A copy, because the insertion writes into the same set of child
                        // dictionaries that this one belongs to.
                        const Dictionary drt = params.dictionaries().get("drt");
                        params.dictionaries().insert("pt", drt);
                    }

                    // Comes after the copied settings, so that it overrides any diffuse limit
                    // among them. It is also written when there were no "drt" settings to copy.
                    params.insert_path("pt.max_diffuse_bounces", 0);
                }

                // Outside the condition, so left-over settings of the old engine also go from
                // configurations that did not select it.
                params.dictionaries().remove("drt");
            }
        }
    };


    //
    // Revision 17 to 18: path lengths become bounce counts, one less (0, unlimited,
    // becomes -1).
    //

    class UpdateFromRevision_17
      : public Updater
    {
      public:
        explicit UpdateFromRevision_17(Project& project)
          : Updater(project, 17)
        {
        }

        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();
                // The photon mapping dictionary holds two separate lengths, one for photons and
                // one for camera paths, hence its two calls.
                update_path_length(params, "pt", "max_path_length", "max_bounces");
                update_path_length(params, "sppm", "photon_tracing_max_path_length", "photon_tracing_max_bounces");
                update_path_length(params, "sppm", "path_tracing_max_path_length", "path_tracing_max_bounces");
                update_path_length(params, "lighttracing", "max_path_length", "max_bounces");
            }
        }

      private:
        static void update_path_length(
            ParamArray&     params,
            const char*     dictionary_name,
            const char*     old_name,
            const char*     new_name)
        {
            if (!params.dictionaries().exist(dictionary_name))
                return;

            StringDictionary& settings = params.dictionaries().get(dictionary_name).strings();

            // A missing length stays missing: no default bounce count is made up here. The step
            // from revision 23 fills in the path tracer's limits later.
            if (!settings.exist(old_name))
                return;

            // Read as an unsigned number, which the subtraction below relies on.
            const std::uint64_t path_length = from_string<std::uint64_t>(settings.get(old_name));
            settings.remove(old_name);
            // A length of 8 becomes 7 bounces, and 1 becomes 0. For 0, the unsigned subtraction
            // wraps around to the largest 64-bit value, whose low 32 bits read as -1, the mark for
            // unlimited.
            settings.insert(new_name, static_cast<std::int32_t>(path_length - 1));
        }
    };


    //
    // Revision 18 to 19: the frame no longer carries image output settings.
    //

    class UpdateFromRevision_18
      : public Updater
    {
      public:
        explicit UpdateFromRevision_18(Project& project)
          : Updater(project, 18)
        {
        }

        void update() override
        {
            // These settings sit on the frame itself, so a project without a frame has nothing to
            // remove.
            if (Frame* frame = m_project.get_frame())
            {
                remove_paths(
                    frame->get_parameters(),
                    { "pixel_format", "color_space", "gamma_correction", "clamping", "premultiplied_alpha" });
            }
        }
    };


    //
    // Revision 19 to 20: materials and objects lose "shade_alpha_cutouts".
    //

    class UpdateFromRevision_19
      : public Updater
    {
      public:
        explicit UpdateFromRevision_19(Project& project)
          : Updater(project, 19)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_material_and_object_inputs);
        }

      private:
        static void update_material_and_object_inputs(Assembly& assembly)
        {
            // Materials and objects of any model are covered, since the setting was not tied to
            // one.
            for (Material& material : assembly.materials())
                material.get_parameters().remove_path("shade_alpha_cutouts");

            for (Object& object : assembly.objects())
                object.get_parameters().remove_path("shade_alpha_cutouts");
        }
    };


    //
    // Revision 20 to 21: the physical surface shader loses its multipliers.
    //

    class UpdateFromRevision_20
      : public Updater
    {
      public:
        explicit UpdateFromRevision_20(Project& project)
          : Updater(project, 20)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_physical_surface_shader_inputs);
        }

      private:
        static void update_physical_surface_shader_inputs(Assembly& assembly)
        {
            for (SurfaceShader& surface_shader : assembly.surface_shaders())
            {
                // Other surface shaders may have parameters of the same names, which must stay.
                if (is_a(surface_shader, "physical_surface_shader"))
                    remove_paths(surface_shader.get_parameters(), { "color_multiplier", "alpha_multiplier" });
            }
        }
    };


    // The base of the steps that edit every camera of the scene.
    class CameraUpdater
      : public Updater
    {
      public:
        using Updater::Updater;

        // Cameras belong to the scene and not to assemblies, so a plain loop replaces the walk.
        // Derived steps supply update_camera() and do not override this function.
        void update() override
        {
            if (Scene* scene = m_project.get_scene())
            {
                for (Camera& camera : scene->cameras())
                    update_camera(camera.get_parameters());
            }
        }

      private:
        // Called once per camera with that camera's own parameters, which are edited in place. It
        // is const because the steps keep nothing from one camera to the next.
        virtual void update_camera(ParamArray& params) const = 0;
    };


    //
    // Revision 21 to 22: the shutter opens and closes over time intervals; the old
    // instants start them.
    //

    class UpdateFromRevision_21
      : public CameraUpdater
    {
      public:
        explicit UpdateFromRevision_21(Project& project)
          : CameraUpdater(project, 21)
        {
        }

      private:
        // Example: opening at 0 and closing at 1 gives an opening that ends at 0 and a closing
        // that starts at 1. Both intervals have zero length, so the shutter behaves as before. The
        // old names remain for now; the step from revision 24 renames them.
        void update_camera(ParamArray& params) const override
        {
            copy_if_missing(params, "shutter_open_time", "shutter_open_end_time");
            copy_if_missing(params, "shutter_close_time", "shutter_close_start_time");
        }

        static void copy_if_missing(ParamArray& params, const char* from, const char* to)
        {
            // An interval bound that is already given is not overwritten. If the old instant is
            // missing too, nothing is written.
            if (!params.strings().exist(to))
                copy_value(params.strings(), from, params, to);
        }
    };


    //
    // Revision 22 to 23: cameras state whether autofocus is enabled.
    //

    class UpdateFromRevision_22
      : public CameraUpdater
    {
      public:
        explicit UpdateFromRevision_22(Project& project)
          : CameraUpdater(project, 22)
        {
        }

      private:
        void update_camera(ParamArray& params) const override
        {
            // Stores a boolean: autofocus counts as enabled exactly when the camera has a target
            // for it. The target itself stays in place.
            params.insert("autofocus_enabled", params.strings().exist("autofocus_target"));
        }
    };


    //
    // Revision 23 to 24: the path tracer's bounce limits are all written, unlimited
    // (-1) where they were not given.
    //

    class UpdateFromRevision_23
      : public Updater
    {
      public:
        explicit UpdateFromRevision_23(Project& project)
          : Updater(project, 23)
        {
        }

        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                // Fetched with push() and without a test for the dictionary, so configurations
                // that have no path tracer settings get the limits as well.
                StringDictionary& pt = configuration.get_parameters().push("pt").strings();

                for (const char* name : { "max_bounces", "max_diffuse_bounces", "max_glossy_bounces", "max_specular_bounces" })
                {
                    // Limits written by earlier steps are kept, such as the 0 diffuse bounces that
                    // stand for the former distribution ray tracer.
                    if (!pt.exist(name))
                        pt.insert(name, -1);
                }
            }
        }
    };


    //
    // Revision 24 to 25: the shutter times get their final names.
    //

    class UpdateFromRevision_24
      : public CameraUpdater
    {
      public:
        explicit UpdateFromRevision_24(Project& project)
          : CameraUpdater(project, 24)
        {
        }

      private:
        void update_camera(ParamArray& params) const override
        {
            // Completes the renaming begun in the step from revision 21. An old pair of 0 and 1
            // now reads as opening from 0 to 0 and closing from 1 to 1. No new name here equals an
            // old one, so the order of the moves does not matter.
            move_parameter(params, "shutter_open_time", "shutter_open_begin_time");
            move_parameter(params, "shutter_close_start_time", "shutter_close_begin_time");
            move_parameter(params, "shutter_close_time", "shutter_close_end_time");
        }
    };


    //
    // Revision 25 to 26: the frame's render stamp becomes a post-processing stage.
    //

    class UpdateFromRevision_25
      : public Updater
    {
      public:
        explicit UpdateFromRevision_25(Project& project)
          : Updater(project, 25)
        {
        }

        void update() override
        {
            Frame* frame = m_project.get_frame();
            if (frame == nullptr)
                return;

            ParamArray& params = frame->get_parameters();

            // A missing flag counts as disabled, so such a frame gets no stage.
            if (params.get_optional<bool>("enable_render_stamp", false))
            {
                ParamArray stage_params;
                stage_params.insert("order", 0);
                // An absent format becomes an empty text. A format with old placeholders is copied
                // as it is and updated by the step from revision 28.
                stage_params.insert("format_string", get_text(params, "render_stamp_format"));

                // The frame's container takes over the new stage.
                frame->post_processing_stages().insert(
                    RenderStampPostProcessingStageFactory().create("render_stamp", stage_params));
            }

            // Must follow the block above, which still reads both values. They are also removed
            // when the stamp was disabled.
            remove_paths(params, { "enable_render_stamp", "render_stamp_format" });
        }
    };


    //
    // Revision 26 to 27: diagnostics flags and "save_extra_aovs" removed; the frame
    // renderer's pass count becomes a setting of the configuration.
    //

    class UpdateFromRevision_26
      : public Updater
    {
      public:
        explicit UpdateFromRevision_26(Project& project)
          : Updater(project, 26)
        {
        }

        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                DictionaryDictionary& dictionaries = configuration.get_parameters().dictionaries();

                // Both dictionaries may have received this flag from users or, under this name,
                // from the step from revision 2 for the adaptive renderer.
                for (const char* name : { "uniform_pixel_renderer", "adaptive_pixel_renderer" })
                {
                    if (dictionaries.exist(name))
                        dictionaries.get(name).strings().remove("enable_diagnostics");
                }
            }

            if (Frame* frame = m_project.get_frame())
                frame->get_parameters().remove_path("save_extra_aovs");

            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();

                if (!params.dictionaries().exist(FrameRenderer))
                    continue;

                Dictionary& frame_renderer = params.dictionaries().get(FrameRenderer);

                if (frame_renderer.strings().exist("passes"))
                {
                    // Written to the top level before it is removed, because the text is read
                    // straight from the dictionary that is about to lose it.
                    params.strings().insert("passes", frame_renderer.strings().get("passes"));
                    frame_renderer.strings().remove("passes");
                }

                // The dictionary goes only if the pass count was all it held or it was empty
                // already; any other setting keeps it alive. The reference to it is dead after the
                // removal.
                if (frame_renderer.empty())
                    params.dictionaries().remove(FrameRenderer);
            }
        }

      private:
        static constexpr const char* FrameRenderer = "generic_frame_renderer";
    };


    //
    // Revision 27 to 28: assemblies lose "flushable".
    //

    class UpdateFromRevision_27
      : public Updater
    {
      public:
        explicit UpdateFromRevision_27(Project& project)
          : Updater(project, 27)
        {
        }

        void update() override
        {
            walk_assemblies(m_project, update_assembly_inputs);
        }

      private:
        static void update_assembly_inputs(Assembly& assembly)
        {
            // Applies to nested assemblies too, since the walk reaches them one by one.
            assembly.get_parameters().remove_path("flushable");
        }
    };


    //
    // Revision 28 to 29: the render stamp's "{lib-variant}" became "{lib-cpu-features}".
    //

    class UpdateFromRevision_28
      : public Updater
    {
      public:
        explicit UpdateFromRevision_28(Project& project)
          : Updater(project, 28)
        {
        }

        void update() override
        {
            Frame* frame = m_project.get_frame();
            if (frame == nullptr)
                return;

            for (PostProcessingStage& stage : frame->post_processing_stages())
            {
                StringDictionary& params = stage.get_parameters().strings();

                // Other stages may have a "format_string" of their own, which must not be changed.
                if (is_a(stage, "render_stamp_post_processing_stage") && params.exist("format_string"))
                {
                    // The rest of the format is preserved: "v {lib-variant}" becomes "v
                    // {lib-cpu-features}". A text without the old placeholder is stored again
                    // unchanged.
                    params.insert(
                        "format_string",
                        replace(params.get("format_string"), "{lib-variant}", "{lib-cpu-features}"));
                }
            }
        }
    };


    //
    // Revision 29 to 30: the adaptive pixel renderer, the choice not to decorrelate
    // pixels and the filters that cannot be importance sampled are gone.
    //

    class UpdateFromRevision_29
      : public Updater
    {
      public:
        explicit UpdateFromRevision_29(Project& project)
          : Updater(project, 29)
        {
        }

        void update() override
        {
            for (Configuration& configuration : m_project.configurations())
            {
                ParamArray& params = configuration.get_parameters();
                // The settings go even if the renderer was not selected. The warning below is kept
                // for configurations that did use it, since their rendering changes.
                params.dictionaries().remove("adaptive_pixel_renderer");

                if (get_text(params, "pixel_renderer") == "adaptive")
                {
                    LOG_WARNING(
                        global_logger(),
                        "with the introduction of a new adaptive tile renderer, the adaptive pixel renderer was removed; "
                        "migrating this project to use the uniform pixel renderer instead.");
                    // The uniform renderer takes its settings from its own dictionary; the sample
                    // counts of the adaptive one are not carried over.
                    params.insert("pixel_renderer", "uniform");
                }
            }

            for (Configuration& configuration : m_project.configurations())
            {
                DictionaryDictionary& dictionaries = configuration.get_parameters().dictionaries();

                if (!dictionaries.exist("uniform_pixel_renderer"))
                    continue;

                StringDictionary& pixel_renderer = dictionaries.get("uniform_pixel_renderer").strings();

                if (!pixel_renderer.exist("decorrelate_pixels"))
                    continue;

                // Pixel decorrelation is what remains, so a project that had it enabled sees no
                // change and gets no warning.
                if (!from_string<bool>(pixel_renderer.get("decorrelate_pixels")))
                {
                    LOG_WARNING(
                        global_logger(),
                        "with the introduction of filter importance sampling, the option to disable pixel "
                        "decorrelation was removed; migrating this project to use pixel decorrelation instead.");
                }

                // Removed whichever value it had, as the choice no longer exists.
                pixel_renderer.remove("decorrelate_pixels");
            }

            if (Frame* frame = m_project.get_frame())
                update_filter(frame->get_parameters());
        }

      private:
        static void update_filter(ParamArray& params)
        {
            const char* DefaultFilter = "blackman-harris";

            // Without a filter entry the default is assumed. It is not among the removed filters,
            // so nothing is written and no warning is logged.
            const std::string filter = params.get_optional<std::string>("filter", DefaultFilter);

            if (filter == "mitchell" || filter == "bspline" || filter == "catmull" || filter == "lanczos")
            {
                LOG_WARNING(
                    global_logger(),
                    "with the introduction of filter importance sampling, some reconstruction filters were removed; "
                    "migrating this project to use the default reconstruction filter instead (%s).",
                    DefaultFilter);
                // The name alone is replaced; a filter size given for the old filter stays in the
                // frame.
                params.insert("filter", DefaultFilter);
            }
        }
    };


    //
    // Revision 30 to 31: the progressive renderer's sample budget becomes an average
    // per pixel; microfacet BSDFs all use GGX.
    //

    class UpdateFromRevision_30
      : public Updater
    {
      public:
        explicit UpdateFromRevision_30(Project& project)
          : Updater(project, 30)
        {
        }

        void update() override
        {
            // Needed for its crop window, which turns a total into an average per pixel.
            const Frame* frame = m_project.get_frame();

            for (Configuration& configuration : m_project.configurations())
            {
                DictionaryDictionary& dictionaries = configuration.get_parameters().dictionaries();

                if (!dictionaries.exist("progressive_frame_renderer"))
                    continue;

                StringDictionary& frame_renderer = dictionaries.get("progressive_frame_renderer").strings();

                if (!frame_renderer.exist("max_samples"))
                    continue;

                const std::uint64_t max_samples = from_string<std::uint64_t>(frame_renderer.get("max_samples"));
                // The old total is removed in each case, including those where no average can or
                // need be written: no limit, or no frame to count pixels with.
                frame_renderer.remove("max_samples");

                // The largest value means no limit.
                if (max_samples != std::numeric_limits<std::uint64_t>::max() && frame != nullptr)
                {
                    // Both corners belong to the window, hence the + 1 on each axis: 0 to 639 by 0
                    // to 479 makes 640 x 480 = 307200 pixels.
                    const AABB2u& crop_window = frame->get_crop_window();
                    // Each side is widened to 64 bits before the multiplication, so the product of
                    // two large sides cannot overflow 32 bits.
                    const std::uint64_t pixel_count =
                        static_cast<std::uint64_t>(crop_window.max[0] - crop_window.min[0] + 1) *
                        static_cast<std::uint64_t>(crop_window.max[1] - crop_window.min[1] + 1);
                    // Rounded up, so that the new budget is not below the old one and a small
                    // total does not become 0. One million samples over 307200 pixels is about
                    // 3.26, which gives 4.
                    const double average_spp =
                        std::ceil(static_cast<double>(max_samples) / static_cast<double>(pixel_count));
                    frame_renderer.insert("max_average_spp", static_cast<std::uint64_t>(average_spp));
                }
            }

            walk_assemblies(m_project, update_assemblies);
        }

      private:
        static void update_assemblies(Assembly& assembly)
        {
            for (BSDF& bsdf : assembly.bsdfs())
            {
                // The models listed here are the ones that lose their choice of distribution;
                // parameters of the same name in other models remain.
                if (is_a(bsdf, "glass_bsdf") ||
                    is_a(bsdf, "metal_brdf") ||
                    is_a(bsdf, "glossy_brdf") ||
                    is_a(bsdf, "plastic_brdf"))
                    update_microfacet_params(bsdf);
            }
        }

        static void update_microfacet_params(BSDF& bsdf)
        {
            StringDictionary& params = bsdf.get_parameters().strings();

            if (params.exist("mdf"))
            {
                // Copied before the removal because the warning below still prints it.
                const std::string mdf = params.get("mdf");
                params.remove("mdf");

                // A BSDF that already used GGX looks the same as before, so it needs no warning.
                // One without any entry is not reported either.
                if (mdf != "ggx")
                {
                    LOG_WARNING(
                        global_logger(),
                        "the %s microfacet distribution used by BSDF \"%s\" was removed; the GGX distribution "
                        "will be used instead.",
                        mdf.c_str(),
                        bsdf.get_name());
                }
            }

            // Removed for each of these BSDFs, whether or not it stated a distribution.
            params.remove("highlight_falloff");
        }
    };


    // Gives the step a scope of its own: its destructor runs when this function returns, so the
    // revision has been recorded before the caller goes on.
    template <typename Step>
    void run(Project& project)
    {
        Step step(project);
        step.update();
    }

    // Runs the step from that revision to the next.
    void migrate(Project& project, const std::size_t from_revision)
    {
        // The steps have different types, so each revision is tied to its class here. A new
        // revision needs a class, a case, and a constructor that passes the same number.
        switch (from_revision)
        {
          case 0:
          case 1:
          case 6:
            {
                // One class serves these three revisions, so the starting revision is passed in
                // and not fixed by the constructor. The braces limit the scope of the step, so
                // that it is finished before the switch is left.
                UpdateWithoutWork step(project, from_revision);
                step.update();
            }
            break;

          case 2: run<UpdateFromRevision_2>(project); break;
          case 3: run<UpdateFromRevision_3>(project); break;
          case 4: run<UpdateFromRevision_4>(project); break;
          case 5: run<UpdateFromRevision_5>(project); break;
          case 7: run<UpdateFromRevision_7>(project); break;
          case 8: run<UpdateFromRevision_8>(project); break;
          case 9: run<UpdateFromRevision_9>(project); break;
          case 10: run<UpdateFromRevision_10>(project); break;
          case 11: run<UpdateFromRevision_11>(project); break;
          case 12: run<UpdateFromRevision_12>(project); break;
          case 13: run<UpdateFromRevision_13>(project); break;
          case 14: run<UpdateFromRevision_14>(project); break;
          case 15: run<UpdateFromRevision_15>(project); break;
          case 16: run<UpdateFromRevision_16>(project); break;
          case 17: run<UpdateFromRevision_17>(project); break;
          case 18: run<UpdateFromRevision_18>(project); break;
          case 19: run<UpdateFromRevision_19>(project); break;
          case 20: run<UpdateFromRevision_20>(project); break;
          case 21: run<UpdateFromRevision_21>(project); break;
          case 22: run<UpdateFromRevision_22>(project); break;
          case 23: run<UpdateFromRevision_23>(project); break;
          case 24: run<UpdateFromRevision_24>(project); break;
          case 25: run<UpdateFromRevision_25>(project); break;
          case 26: run<UpdateFromRevision_26>(project); break;
          case 27: run<UpdateFromRevision_27>(project); break;
          case 28: run<UpdateFromRevision_28>(project); break;
          case 29: run<UpdateFromRevision_29>(project); break;
          case 30: run<UpdateFromRevision_30>(project); break;

          default:
            // The negated text is always false, so this stops builds with assertions enabled. With
            // assertions off nothing happens, and the project's revision does not advance. It is
            // reached if the current revision is raised without adding a case.
            assert(!"no migration step from this revision");
            break;
        }
    }
}

void ProjectFileUpdater::update(
    Project&            project,
    EventCounters&      event_counters,
    const std::size_t   to_revision)
{
    const std::size_t current = Project::CurrentFormatRevision;
    const std::size_t from_revision = project.get_format_revision();

    // A project newer than this code knows is refused before any edit. The counter is how the
    // caller learns of it, as the function returns nothing.
    if (from_revision > current)
    {
        LOG_ERROR(
            global_logger(),
            "cannot update project in format revision %zu, latest supported revision is %zu.",
            from_revision,
            current);
        event_counters.signal_error();
        return;
    }

    // A request beyond the latest supported revision is cut back to it without an error.
    const std::size_t target = std::min(to_revision, current);

    // A project at 28 with a target of 31 runs the steps from 28, 29 and 30. If it is already at
    // or past the target, the loop does not run, as there are no steps backwards.
    for (std::size_t revision = from_revision; revision < target; ++revision)
        migrate(project, revision);
}

bool ProjectFileUpdater::update(Project& project, const std::size_t to_revision)
{
    EventCounters event_counters;
    update(project, event_counters, to_revision);
    // False means that the project's revision was too new, the one case in which the other
    // overload signals an error. A value that a step failed to convert is logged but does not show
    // up here.
    return !event_counters.has_errors();
}

}   // namespace renderer
