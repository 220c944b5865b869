/*
 * Builds a frame from its parameters, holds its main and AOV images, and moves them to and from
 * disk. Construction reads the settings, loads the reference image and makes the AOVs; the images
 * follow on first use. load_checkpoint() chooses the first pass of a render and restores samples,
 * save_checkpoint() stores them, and after the render the images are post-processed, denoised and
 * written. The settings in Impl steer these steps. Output and checkpoint names that come from a
 * project are checked against its folder before use.
 */
#include "renderer/modeling/frame/frame.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/denoising/denoiser.h"
#include "renderer/kernel/rendering/ishadingresultframebufferfactory.h"
#include "renderer/kernel/rendering/shadingresultframebuffer.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/denoiseraov.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/utility/filesystem.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/settingsparsing.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/core/exceptions/exceptionioerror.h"
#include "bcd/deepimage.h"
#include "bcd/imageio.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/conversion.h"
#include "foundation/image/exrfilecheck.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/icanvas.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/filter.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/fileformat.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/platform/system.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/timestamp.h"
#include "foundation/utility/tostring.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <fcntl.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

namespace bf = boost::filesystem;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    // The files of a denoiser's statistics beside a checkpoint: histograms, covariances
    // and sums.
    std::vector<std::string> get_denoiser_checkpoint_paths(const std::string& checkpoint_path)
    {
        // For "out/a.checkpoint.exr" the stem is "a.checkpoint", which gives
        // "out/a.checkpoint.denoiser.hist.exr", then the same with ".cov" and ".sum". The order
        // has to match get_denoiser_images(), because saving and loading pair the two lists by
        // index.
        const bf::path path(checkpoint_path);
        const bf::path directory = path.parent_path();
        const std::string stem = path.stem().string();
        const std::string extension = path.extension().string();

        std::vector<std::string> paths;
        for (const char* image : { ".hist", ".cov", ".sum" })
            paths.push_back((directory / (stem + ".denoiser" + image + extension)).string());

        return paths;
    }

    // Search paths that keep the files a project's frame names inside the project's
    // folder: those given, confined to their root, when they have one (the frame of a
    // project read from a file); unconfined without a root (a frame made by a script).
    SearchPaths confine_to_root(const SearchPaths& search_paths)
    {
        // The confinement is set on a copy, so the caller's search paths keep their own behaviour.
        SearchPaths confined(search_paths);
        if (confined.has_root_path())
            confined.set_confined_to_root(true);
        return confined;
    }

    // The file that a name of the frame's parameters gives: under the root of confined
    // search paths when relative, else the name as given.
    std::string resolve_path(const SearchPaths& confined, const std::string& name)
    {
        // With the root "/proj", "out/a.exr" becomes "/proj/out/a.exr", while "/tmp/a.exr" stays
        // as it is. An absolute name is thus not accepted here, merely passed on:
        // outside_root_problem() decides whether it lies inside.
        if (name.empty() || !confined.is_confined() || bf::path(name).has_root_directory())
            return name;

        return (bf::path(confined.get_root_path().c_str()) / name).string();
    }

    // Why confined search paths refuse the file that the name gives, once links and ".."
    // are resolved, naming the frame and the name as given; nothing when they take it or
    // are not confined.
    std::string outside_root_problem(const Frame& frame, const SearchPaths& confined, const std::string& name)
    {
        if (name.empty() || !confined.is_confined())
            return std::string();

        try
        {
            // qualify() is called for its check alone and its result is dropped. The one exception
            // turned into a message is ExceptionPathOutsideRoot; another one goes on to the
            // caller.
            confined.qualify(resolve_path(confined, name).c_str());
            return std::string();
        }
        catch (const ExceptionPathOutsideRoot&)
        {
            // The exception is built afresh with the name as the user wrote it, because qualify()
            // was given the resolved path.
            return format(
                "frame \"{0}\": {1}",
                frame.get_name(),
                ExceptionPathOutsideRoot(confined.get_root_path().c_str(), name.c_str()).what());
        }
    }

    // How a user writes where a project's own text may not lead.
    const char* const ImageRemedy =
        "a path given to lanterrow-render's --output, to the studio's \"Save Frame\" or to a frame made in a script may lead there";
    const char* const CheckpointRemedy = "a checkpoint path given to a frame made in a script may lead there";

    // These two stand in for a pair that has a component below 1, and serve as the defaults handed
    // to the parameter lookup.
    const Vector2i DefaultResolution(512, 512);
    const Vector2i DefaultTileSize(64, 64);

    const char* denoising_mode_text(const Frame::DenoisingMode mode)
    {
        switch (mode)
        {
          case Frame::WriteOutputs: return "write outputs";
          case Frame::Denoise: return "denoise";
          default: return "off";
        }
    }

    // A pair of positive integers, else the default with an error.
    Vector2i read_positive_pair(const ParamArray& params, const char* name, const bool required, const Vector2i& default_value)
    {
        const Vector2i value =
            required
                ? params.get_required<Vector2i>(name, default_value)
                : params.get_optional<Vector2i>(name, default_value);

        // Both components must be positive, since they are cast to unsigned sizes and the full
        // crop window subtracts 1 from the resolution. One bad component discards the whole pair:
        // a resolution of "1920 0" gives 512 x 512, not 1920 x 512.
        if (value[0] > 0 && value[1] > 0)
            return value;

        LOG_ERROR(
            global_logger(),
            "invalid value \"%d %d\" for parameter \"%s\", using default value \"%d %d\".",
            value[0], value[1],
            name,
            default_value[0], default_value[1]);

        return default_value;
    }

    // Why the machine cannot hold a frame's main and AOV images (four floats per pixel at
    // most), which exceed its physical memory; nothing when it can, or when its memory is
    // unknown.
    std::string describe_excess_memory(
        const char*         frame_name,
        const std::size_t   width,
        const std::size_t   height,
        const std::size_t   image_count)
    {
        // The product is formed in double so that large sizes cannot wrap around as integers
        // would. For 1920 x 1080 and 3 images it is 1920 * 1080 * 16 * 3 = 99,532,800 bytes.
        const double bytes =
            static_cast<double>(width) * static_cast<double>(height) * 4.0 * sizeof(float) *
            static_cast<double>(image_count);

        return
            System::describe_excess_physical_memory(
                "frame \"" + std::string(frame_name) + "\" of resolution " +
                std::to_string(width) + " x " + std::to_string(height) + " needs more memory for its " +
                std::to_string(image_count) + " " + plural(image_count, "image", "images"),
                bytes);
    }

    // A name other than the first three gives Blackman-Harris, in step with the default index that
    // read() uses. The caller owns the table returned.
    std::unique_ptr<FilterSamplingTable> make_filter_sampling_table(const std::string& filter_name, const float radius)
    {
        if (filter_name == "box")
            return std::unique_ptr<FilterSamplingTable>(new FilterSamplingTable(BoxFilter1<float>(radius)));
        else if (filter_name == "triangle")
            return std::unique_ptr<FilterSamplingTable>(new FilterSamplingTable(TriangleFilter1<float>(radius)));
        else if (filter_name == "gaussian")
            return std::unique_ptr<FilterSamplingTable>(new FilterSamplingTable(GaussianFilter1<float>(radius, 8.0f)));
        else return std::unique_ptr<FilterSamplingTable>(new FilterSamplingTable(BlackmanHarrisFilter1<float>(radius)));
    }

    const char* on_off(const bool value)
    {
        return value ? "on" : "off";
    }

    // What a frame's parameters set, as the frame reads them when it is made: a value
    // that it refuses is replaced by a default, with an error, which fails a project's
    // load.
    struct FrameSettings
    {
        // In pixels. Both dimensions are at least 1 once read() has run, which
        // get_full_crop_window() and has_crop_window() rely on when they subtract 1.
        std::size_t                         m_frame_width = 0;
        std::size_t                         m_frame_height = 0;
        // Not larger than the frame in either dimension once read() has run.
        std::size_t                         m_tile_width = 0;
        std::size_t                         m_tile_height = 0;
        std::string                         m_filter_name;
        float                               m_filter_radius = 0.0f;
        // In frame pixels, with both corners included. It is set through
        // set_clipped_crop_window(), so it lies inside the frame and holds at least one pixel.
        AABB2u                              m_crop_window;
        bool                                m_enable_dithering = true;
        std::uint32_t                       m_noise_seed = 0;
        // Can go back to Off after reading, when create_denoiser_aov() finds no room for the
        // denoiser's AOV.
        Frame::DenoisingMode                m_denoising_mode = Frame::Off;
        // Like m_checkpoint_resume, this is switched off during reading when the path is not an
        // ".exr" file, so a true value comes with a usable path.
        bool                                m_checkpoint_create = false;
        std::string                         m_checkpoint_create_path;
        bool                                m_checkpoint_resume = false;
        std::string                         m_checkpoint_resume_path;
        std::string                         m_ref_image_path;

        // The resolution has to be read first: the tile size is limited by it and the crop window
        // is clipped to it. Nothing here throws away the frame for a bad value; the defaults let
        // construction go on.
        void read(const ParamArray& params)
        {
            const Vector2i resolution = read_positive_pair(params, "resolution", true, DefaultResolution);
            m_frame_width = static_cast<std::size_t>(resolution[0]);
            m_frame_height = static_cast<std::size_t>(resolution[1]);

            Vector2i tile_size = read_positive_pair(params, "tile_size", false, DefaultTileSize);

            // A tile larger than the frame renders no more of it, yet every rendering thread
            // would allocate for the whole tile: it is used at the frame's size, which the
            // images do not depend on.
            for (std::size_t i = 0; i < 2; ++i)
                tile_size[i] = std::min(tile_size[i], resolution[i]);

            // A tile size of 64 x 64 on a frame of 100 x 40 has become 64 x 40 at this point.
            m_tile_width = static_cast<std::size_t>(tile_size[0]);
            m_tile_height = static_cast<std::size_t>(tile_size[1]);

            // Blackman-Harris by default.
            const std::vector<const char*> filters = { "box", "triangle", "gaussian", "blackman-harris" };
            // The lookup gives a position in the list above, with 3 as the fallback. A filter
            // added to the list must leave that index on "blackman-harris", and needs a branch in
            // make_filter_sampling_table().
            m_filter_name = filters[get_enumeration_index(params, "filter", filters, 3)];

            m_filter_radius = params.get_optional<float>("filter_size", 1.5f);

            // Without the parameter the full window goes through the same clipping, which leaves
            // it unchanged.
            set_clipped_crop_window(params.get_optional<AABB2u>("crop_window", get_full_crop_window()));

            m_enable_dithering = params.get_optional<bool>("enable_dithering", true);
            m_noise_seed = params.get_optional<std::uint32_t>("noise_seed", 0);

            // In the order of DenoisingMode.
            m_denoising_mode =
                static_cast<Frame::DenoisingMode>(
                    get_enumeration_index(params, "denoiser", { "off", "write_outputs", "on" }, Frame::Off));

            m_checkpoint_create = params.get_optional<bool>("checkpoint_create", false);
            // Turns m_checkpoint_create off again when no usable path comes out, which is why the
            // flag is passed by reference.
            extract_checkpoint_path(
                params,
                "checkpoint_create_path",
                "creation",
                m_checkpoint_create,
                m_checkpoint_create_path);

            m_checkpoint_resume = params.get_optional<bool>("checkpoint_resume", false);
            // When neither function has a path of its own, both derive the same name from
            // "output_path", so a render can resume from the file that it then goes on replacing.
            extract_checkpoint_path(
                params,
                "checkpoint_resume_path",
                "resuming",
                m_checkpoint_resume,
                m_checkpoint_resume_path);

            m_ref_image_path = params.get_optional<std::string>("reference_image", "");
        }

        // The maximum is the last pixel, not one past it: a frame of 640 x 480 gives (0, 0)-(639,
        // 479).
        AABB2u get_full_crop_window() const
        {
            return AABB2u(Vector2u(0, 0), Vector2u(m_frame_width - 1, m_frame_height - 1));
        }

        // Cuts the window to the frame, and takes the full window, with an error, when nothing is
        // left. In a frame of 640 x 480, (600, 400)-(700, 500) becomes (600, 400)-(639, 479),
        // while (700, 0)-(800, 100) starts beyond column 639 and is refused.
        void set_clipped_crop_window(const AABB2u& crop_window)
        {
            const AABB2u full_crop_window = get_full_crop_window();

            // Renderers, AOVs and accumulation buffers index pixels through the window.
            const AABB2u clipped(
                crop_window.min,
                Vector2u(
                    std::min(crop_window.max[0], full_crop_window.max[0]),
                    std::min(crop_window.max[1], full_crop_window.max[1])));

            // This catches a window given with its corners exchanged as well as one beyond the
            // frame. The minimum needs no clipping, as an unsigned coordinate cannot lie below 0.
            if (clipped.min[0] > clipped.max[0] || clipped.min[1] > clipped.max[1])
            {
                LOG_ERROR(
                    global_logger(),
                    "invalid value \"%s\" for parameter \"%s\", using default value \"%s\".",
                    to_string(crop_window).c_str(),
                    "crop_window",
                    to_string(full_crop_window).c_str());

                m_crop_window = full_crop_window;
            }
            else m_crop_window = clipped;
        }

        // The checkpoint file of one function ("creation" or "resuming"); switches the
        // function off when the file is not an OpenEXR file.
        static void extract_checkpoint_path(
            const ParamArray&   params,
            const char*         path_param_name,
            const char*         function_name,
            bool&               enabled,
            std::string&        path)
        {
            // Clearing comes before the test of the flag, so a function that is off has an empty
            // path.
            path.clear();

            if (!enabled)
                return;

            const std::string path_param = params.get_optional<std::string>(path_param_name, "");
            const bool from_output_path = path_param.empty();
            // The function's own path takes precedence. The output path is looked up just when
            // that one is empty, so a frame with its own checkpoint path needs no "output_path"
            // for it.
            const std::string candidate =
                from_output_path ? params.get_required<std::string>("output_path", "") : path_param;

            const bf::path candidate_path(candidate);

            // The test applies to an output path too: with "out/a.png" and no checkpoint path, the
            // function is switched off rather than given an invented name. A candidate that is
            // empty ends here as well.
            if (get_lowercase_extension(candidate) != ".exr")
            {
                LOG_ERROR(
                    global_logger(),
                    "checkpoint file must be an \".exr\" file, disabling checkpoint %s.",
                    function_name);
                enabled = false;
                return;
            }

            // An output path "out/a.exr" gives "out/a.checkpoint.exr", which keeps the checkpoint
            // from overwriting the image. A path given for the checkpoint itself is taken
            // unchanged, and so is an output path that already ends in ".checkpoint.exr".
            if (!from_output_path || ends_with(candidate, ".checkpoint.exr"))
                path = candidate;
            else path = (candidate_path.parent_path() / (candidate_path.stem().string() + ".checkpoint.exr")).string();
        }
    };
}

// Holds the state behind a Frame, which keeps it through a plain pointer and deletes it in its
// destructor or when its construction fails. Deriving from the settings lets the frame reach
// parsed values and live objects through the same pointer.
struct Frame::Impl
  : public FrameSettings
{
    // Of the frame and of each AOV it made, in the order of m_made_aov_uids, as given;
    // empty when none.
    std::string                             m_output_filename;
    // aov_output_filename() reads this at the index it finds in m_made_aov_uids, so the two lists
    // must keep the same length and order. build() fills it right after create_aovs(), before a
    // caller can insert further AOVs.
    std::vector<std::string>                m_aov_output_filenames;

    // Confined to the project's folder when the frame's names are a project's text (search
    // paths with a root): the files they name for writing, and the checkpoint resumed,
    // are checked against it when written or read. Unconfined for a frame made by a script.
    SearchPaths                             m_confinement;
    // Set by save_checkpoint() at its first refusal and cleared by load_checkpoint(), which
    // therefore has to run at the start of a render even when nothing is resumed.
    bool                                    m_checkpoint_refusal_said = false;     // during this render

    // Members are destroyed last first: the images after the entities, the render
    // information first.
    AOVContainer                            m_aovs;
    // Identifiers are kept rather than positions, because callers can change m_aovs through
    // aovs().
    std::vector<UniqueID>                   m_made_aov_uids;              // those of m_aovs that have an image here
    // Non-null exactly when the frame was built with a denoising mode other than Off.
    DenoiserAOV*                            m_denoiser_aov = nullptr;     // owned by m_internal_aovs
    AOVContainer                            m_internal_aovs;
    PostProcessingStageContainer            m_post_processing_stages;
    // Null until make_images() runs, together with m_aov_images. A frame can therefore be built,
    // inspected and changed without the memory for its pixels.
    std::unique_ptr<Image>                  m_image;
    // May hold an image whose size differs from the frame's; has_valid_ref_image() tells the
    // difference.
    std::unique_ptr<Image>                  m_ref_image;
    std::unique_ptr<ImageStack>             m_aov_images;
    std::unique_ptr<FilterSamplingTable>    m_filter_sampling_table;
    ParamArray                              m_render_info;
    // Counts passes from 0: it is 0 for a new render, and one more than the last saved pass for a
    // resumed one.
    std::size_t                             m_initial_pass;

    bool made(const AOV& aov) const
    {
        return std::find(m_made_aov_uids.begin(), m_made_aov_uids.end(), aov.get_uid()) != m_made_aov_uids.end();
    }

    // Why the AOV has no image of the frame, or nothing when the frame made it.
    std::string foreign_aov_problem(const Frame& frame, const AOV& aov) const
    {
        if (made(aov))
            return std::string();

        return format(
            "frame \"{0}\" holds aov \"{1}\", which was inserted after the frame was made and has no image: "
            "a frame makes its aovs when it is created, from those given to it",
            frame.get_path().c_str(),
            aov.get_name());
    }

    // False, logging why, for an AOV that the frame did not make: the writers pass it by.
    bool check_made(const Frame& frame, const AOV& aov) const
    {
        const std::string problem = foreign_aov_problem(frame, aov);
        if (problem.empty())
            return true;

        LOG_ERROR(global_logger(), "%s; it was not written.", problem.c_str());
        return false;
    }

    // Of an AOV that the frame made, the output file name read then; of another, the one
    // its parameters name, which is never written.
    std::string aov_output_filename(const AOV& aov) const
    {
        // An AOV with an entry keeps the name it had when the frame was made, whatever its
        // parameters say now. For a foreign AOV the name still matters, as it decides whether the
        // writer reports the AOV or passes over it in silence.
        const auto i = std::find(m_made_aov_uids.begin(), m_made_aov_uids.end(), aov.get_uid());
        return i != m_made_aov_uids.end()
            ? m_aov_output_filenames[i - m_made_aov_uids.begin()]
            : aov.get_parameters().get_optional<std::string>("output_filename", "");
    }

    // The problem of the first AOV the frame did not make, or nothing.
    std::string foreign_aovs_problem(const Frame& frame) const
    {
        for (const AOV& aov : m_aovs)
        {
            const std::string problem = foreign_aov_problem(frame, aov);
            if (!problem.empty())
                return problem;
        }

        return std::string();
    }

    explicit Impl(Frame* frame)
      : m_aovs(frame)
      , m_internal_aovs(frame)
      , m_post_processing_stages(frame)
      , m_initial_pass(0)
    {
    }

    // A checkpoint's file, then those of the denoiser's statistics beside it when the
    // frame gathers them.
    std::vector<std::string> checkpoint_files(const std::string& path) const
    {
        // Callers take element 0 as the checkpoint itself. The side files are listed so that the
        // whole set can be checked against the project's folder before the first of them is
        // opened.
        std::vector<std::string> files = { path };

        if (m_denoising_mode != Off)
        {
            for (const std::string& side_path : get_denoiser_checkpoint_paths(path))
                files.push_back(side_path);
        }

        return files;
    }

    // Why the first of the names that leads outside the project's folder is refused, or
    // nothing when they all lie inside or the frame is not confined.
    std::string outside_problem(const Frame& frame, const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
        {
            const std::string problem = outside_root_problem(frame, m_confinement, name);
            if (!problem.empty())
                return problem;
        }

        return std::string();
    }

    // The file that a name of the frame's parameters gives for writing: under the
    // project's folder when relative; empty, after a warning ending in the consequence,
    // when it leads outside the folder of a project's text.
    std::string file_to_write(const Frame& frame, const std::string& name, const std::string& consequence) const
    {
        // Callers pass a name that is not empty: an empty one would come back empty without a
        // warning, and could not be told from a refusal.
        const std::string problem = outside_problem(frame, { name });
        if (problem.empty())
            return resolve_path(m_confinement, name);

        LOG_WARNING(global_logger(), "%s; %s.", problem.c_str(), consequence.c_str());
        return std::string();
    }
};


//
// Frame class implementation.
//

UniqueID Frame::get_class_uid()
{
    return g_class_uid;
}

Frame::Frame(
    const char*                 name,
    const ParamArray&           params,
    const AOVContainer&         aovs,
    const SearchPaths&          search_paths,
    const AOVFactoryRegistrar&  aov_factory_registrar)
  : Entity(g_class_uid, params)
  , impl(new Impl(this))
{
    // The name is set before build() runs, because the messages logged during construction mention
    // it.
    set_name(name);

    // The destructor does not run when the constructor throws.
    try
    {
        build(aovs, search_paths, aov_factory_registrar);
    }
    catch (...)
    {
        delete impl;
        throw;
    }
}

Frame::~Frame()
{
    delete impl;
}

// Ends the life of a frame made with new, as FrameFactory::create() does.
void Frame::release()
{
    delete this;
}

// The steps depend on their order. The parameters come first because the others read them, the
// canvas properties precede the reference image that is compared with them, and the AOVs are made
// before the denoiser's, which needs to know whether there is room left. The main and AOV images
// are not allocated here.
void Frame::build(
    const AOVContainer&         aovs,
    const SearchPaths&          search_paths,
    const AOVFactoryRegistrar&  aov_factory_registrar)
{
    extract_parameters();

    impl->m_confinement = confine_to_root(search_paths);

    // Four float channels, which load_checkpoint() expects to find under the names R, G, B and A.
    // The image made later and the tile arithmetic of the crop boxes both go by these properties.
    m_props =
        CanvasProperties(
            impl->m_frame_width,
            impl->m_frame_height,
            impl->m_tile_width,
            impl->m_tile_height,
            4,
            PixelFormatFloat);

    if (!impl->m_ref_image_path.empty())
        load_reference_image(search_paths);

    // The caller's AOVs serve as descriptions; the frame makes its own from them.
    create_aovs(aovs, aov_factory_registrar);

    impl->m_output_filename = get_parameters().get_optional<std::string>("output_filename", "");
    for (const AOV& aov : impl->m_aovs)
        impl->m_aov_output_filenames.push_back(aov.get_parameters().get_optional<std::string>("output_filename", ""));

    if (impl->m_denoising_mode != Off)
        create_denoiser_aov();

    // The file that holds such a frame is valid on a larger machine; opened here, its
    // resolution can still be lowered.
    const std::string excess = describe_excess_image_memory();
    if (!excess.empty())
        LOG_WARNING(global_logger(), "%s; rendering it will be refused.", excess.c_str());
}

std::string Frame::describe_excess_image_memory() const
{
    // Counts the main image and one image for each AOV, so a frame with 2 AOVs is measured as 3
    // images. The denoiser's internal AOV is not part of the estimate.
    return describe_excess_memory(get_name(), impl->m_frame_width, impl->m_frame_height, 1 + impl->m_aovs.size());
}

// Tests the memory before anything is allocated, and makes the images when it suffices. A render
// should pass through here first, since image() and aov_images() allocate on demand without this
// test.
bool Frame::prepare_images() const
{
    const std::string excess = describe_excess_image_memory();
    if (!excess.empty())
    {
        LOG_ERROR(global_logger(), "%s; nothing was rendered.", excess.c_str());
        return false;
    }

    make_images();
    return true;
}

const CanvasProperties& Frame::get_canvas_properties() const
{
    return m_props;
}

// Creates the main image and the AOV images together on the first call and returns at once
// afterwards. It is const because it changes what impl points to, not the frame itself. There is
// no lock, so the images have to exist before several threads ask for them.
void Frame::make_images() const
{
    if (impl->m_image != nullptr)
        return;

    impl->m_image.reset(new Image(m_props));

    // The stack starts without images and is handed to create_image() below, through which the
    // AOVs add theirs. Its final size determines the number of channels in the checkpoint's
    // rendering buffer, which is 5 + 4 * size.
    impl->m_aov_images.reset(
        new ImageStack(
            impl->m_frame_width,
            impl->m_frame_height,
            impl->m_tile_width,
            impl->m_tile_height));

    // The stack holds the images of the AOVs in their order, the denoiser's last; an
    // AOV inserted later gets none.
    for (AOV& aov : impl->m_aovs)
    {
        if (!impl->made(aov))
            continue;

        aov.create_image(
            impl->m_frame_width,
            impl->m_frame_height,
            impl->m_tile_width,
            impl->m_tile_height,
            *impl->m_aov_images);
    }

    // Coming after the frame's own AOVs keeps the positions of their images the same with and
    // without denoising.
    for (AOV& aov : impl->m_internal_aovs)
    {
        aov.create_image(
            impl->m_frame_width,
            impl->m_frame_height,
            impl->m_tile_width,
            impl->m_tile_height,
            *impl->m_aov_images);
    }
}

void Frame::create_denoiser_aov()
{
    // Every rendering thread drives at most MaxAOVCount accumulators: a denoiser AOV
    // beyond them would gather nothing and denoise with empty statistics.
    if (impl->m_aovs.size() >= MaxAOVCount)
    {
        LOG_ERROR(
            global_logger(),
            "frame \"%s\" has %zu aovs, the most a frame can have with denoising; denoising is off.",
            get_path().c_str(),
            MaxAOVCount);
        // The mode itself is reset, not just the AOV left out: checkpoint_files() and
        // write_main_image() go by the mode, and the latter would use the null m_denoiser_aov.
        impl->m_denoising_mode = Off;
        return;
    }

    auto_release_ptr<DenoiserAOV> aov = DenoiserAOVFactory::create(2.5f, 20);
    // The pointer is noted first, because release() then gives up ownership and the container
    // takes over the AOV as its base class.
    impl->m_denoiser_aov = aov.get();
    impl->m_internal_aovs.insert(auto_release_ptr<AOV>(aov.release()));
}

void Frame::extract_parameters()
{
    impl->read(get_parameters());
    // The table is made from the filter name and radius just read, so it has to be rebuilt
    // whenever those settings are read again.
    impl->m_filter_sampling_table = make_filter_sampling_table(impl->m_filter_name, impl->m_filter_radius);
}

// A failure is logged and does not stop the frame from being made. An image of the wrong size
// stays in m_ref_image, so code that compares pixels has to ask has_valid_ref_image() before it
// uses ref_image().
void Frame::load_reference_image(const SearchPaths& search_paths)
{
    LOG_INFO(global_logger(), "loading reference image %s...", impl->m_ref_image_path.c_str());

    try
    {
        const APIString file_path = search_paths.qualify(impl->m_ref_image_path.c_str());
        GenericImageFileReader reader;
        impl->m_ref_image.reset(reader.read(file_path.c_str()));
    }
    catch (const ExceptionPathOutsideRoot& e)
    {
        LOG_ERROR(
            global_logger(),
            "failed to load reference image of frame \"%s\": %s; continuing without a reference image.",
            get_name(),
            e.what());
        return;
    }
    catch (const ExceptionIOError&)
    {
        LOG_ERROR(
            global_logger(),
            "failed to load reference image %s of parameter \"reference_image\"; continuing without a reference image.",
            impl->m_ref_image_path.c_str());
        return;
    }

    // Reached when a file was read: the image exists, so a negative answer can mean nothing but a
    // difference in size.
    if (!has_valid_ref_image())
    {
        const CanvasProperties& ref_props = impl->m_ref_image->properties();
        LOG_ERROR(
            global_logger(),
            "the reference image %s of parameter \"reference_image\" is %s x %s pixels, the frame %s x %s; "
            "continuing without a reference image.",
            impl->m_ref_image_path.c_str(),
            pretty_uint(ref_props.m_canvas_width).c_str(),
            pretty_uint(ref_props.m_canvas_height).c_str(),
            pretty_uint(m_props.m_canvas_width).c_str(),
            pretty_uint(m_props.m_canvas_height).c_str());
    }
}

// Makes the frame's own AOVs from the models and parameters of those given, which stay with the
// caller. An unknown model is reported and skipped, so the frame can end up with fewer AOVs than
// it was given.
void Frame::create_aovs(const AOVContainer& aovs, const AOVFactoryRegistrar& aov_factory_registrar)
{
    // The names of the dropped AOVs are gathered for the message alone; the test in the loop below
    // is what leaves them out.
    if (aovs.size() > MaxAOVCount)
    {
        std::vector<std::string> dropped;
        for (std::size_t i = MaxAOVCount; i < aovs.size(); ++i)
            dropped.emplace_back(aovs.get_by_index(i)->get_model());

        LOG_WARNING(
            global_logger(),
            "could not create all aovs, keeping the first (%zu) aovs: a frame holds at most %zu aovs; dropped: \"%s\".",
            MaxAOVCount,
            MaxAOVCount,
            join(dropped, "\", \"").c_str());
    }

    std::size_t index = 0;

    for (const AOV& aov : aovs)
    {
        // The index counts the AOVs looked at, including those of unknown model. An AOV beyond the
        // limit therefore does not move up into a place that was left free, and the list of
        // dropped ones above stays true.
        if (index++ == MaxAOVCount)
            break;

        const IAOVFactory* factory = aov_factory_registrar.lookup(aov.get_model());

        if (factory == nullptr)
        {
            LOG_ERROR(
                global_logger(),
                "unknown aov model \"%s\"; aov \"%s\" not created.",
                aov.get_model(),
                aov.get_name());
            continue;
        }

        auto_release_ptr<AOV> frame_aov = factory->create(aov.get_parameters());
        // The identifier is recorded while frame_aov still holds the AOV, as the insertion hands
        // it over to the container.
        impl->m_made_aov_uids.push_back(frame_aov->get_uid());
        impl->m_aovs.insert(frame_aov);
    }
}

void Frame::print_settings() const
{
    const char* camera_name = get_active_camera_name();

    // The identifier is cast so that it fits the %llu conversion whatever integer type UniqueID
    // is. A checkpoint path is shown just when its function is on, which also tells the reader
    // that the path was accepted.
    LOG_INFO(
        global_logger(),
        "frame \"%s\" (#%llu) parameters:\n"
        "  camera name                   \"%s\"\n"
        "  resolution                    %s x %s\n"
        "  tile size                     %s x %s\n"
        "  filter                        %s\n"
        "  filter size                   %f\n"
        "  crop window                   (%s, %s)-(%s, %s)\n"
        "  dithering                     %s\n"
        "  noise seed                    %s\n"
        "  denoising mode                %s\n"
        "  create checkpoint             %s\n"
        "  resume checkpoint             %s\n"
        "  reference image path          %s",
        get_path().c_str(),
        static_cast<unsigned long long>(get_uid()),
        camera_name != nullptr ? camera_name : "none",
        pretty_uint(impl->m_frame_width).c_str(),
        pretty_uint(impl->m_frame_height).c_str(),
        pretty_uint(impl->m_tile_width).c_str(),
        pretty_uint(impl->m_tile_height).c_str(),
        impl->m_filter_name.c_str(),
        impl->m_filter_radius,
        pretty_uint(impl->m_crop_window.min[0]).c_str(),
        pretty_uint(impl->m_crop_window.min[1]).c_str(),
        pretty_uint(impl->m_crop_window.max[0]).c_str(),
        pretty_uint(impl->m_crop_window.max[1]).c_str(),
        on_off(impl->m_enable_dithering),
        pretty_uint(impl->m_noise_seed).c_str(),
        denoising_mode_text(impl->m_denoising_mode),
        impl->m_checkpoint_create ? impl->m_checkpoint_create_path.c_str() : "off",
        impl->m_checkpoint_resume ? impl->m_checkpoint_resume_path.c_str() : "off",
        impl->m_ref_image_path.empty() ? "n/a" : impl->m_ref_image_path.c_str());
}

// Reports the settings that the coming render will not honour, without changing them. The
// reference image is examined in both rendering modes, the other settings for progressive
// rendering alone.
void Frame::report_settings_without_effect(const bool progressive_rendering) const
{
    const OnRenderBeginMessageContext context("frame", this);

    if (progressive_rendering)
    {
        if (impl->m_checkpoint_create)
            ParamArray::report_without_effect("checkpoint_create", context);
        if (impl->m_checkpoint_resume)
            ParamArray::report_without_effect("checkpoint_resume", context);

        // Progressive rendering gathers no denoiser statistics and never denoises.
        if (impl->m_denoising_mode != Off)
            ParamArray::report_without_effect("denoiser", context);

        // Nor does it accumulate any AOV.
        const std::size_t aov_count = impl->m_aovs.size();
        if (aov_count > 0)
        {
            ParamArray::report(
                LogMessage::Warning,
                std::string(context.get()) + "progressive rendering renders no aov: the frame's " +
                std::to_string(aov_count) + " " + plural(aov_count, "aov stays", "aovs stay") + " empty.");
        }
    }

    // Only the pixel error AOV compares the render with it.
    if (!impl->m_ref_image_path.empty() && impl->m_aovs.get_by_name("pixel_error") == nullptr)
        ParamArray::report_without_effect("reference_image", context);
}

// Null when the frame names no camera, so callers have to test the result as print_settings()
// does.
const char* Frame::get_active_camera_name() const
{
    return get_parameters().strings().exist("camera") ? get_parameters().strings().get("camera") : nullptr;
}

// Gives write access although the method is const. An AOV inserted through it has no image in this
// frame: check_aovs() reports it and the writers refuse it.
AOVContainer& Frame::aovs() const
{
    return impl->m_aovs;
}

AOVContainer& Frame::internal_aovs() const
{
    return impl->m_internal_aovs;
}

// Stops at the first foreign AOV, so one error is logged at most, even when several were inserted.
bool Frame::check_aovs() const
{
    const std::string problem = impl->foreign_aovs_problem(*this);

    if (problem.empty())
        return true;

    LOG_ERROR(global_logger(), "%s.", problem.c_str());
    return false;
}

PostProcessingStageContainer& Frame::post_processing_stages() const
{
    return impl->m_post_processing_stages;
}

// The first call allocates the images, without the test of physical memory that prepare_images()
// makes.
Image& Frame::image() const
{
    make_images();
    return *impl->m_image;
}

ImageStack& Frame::aov_images() const
{
    make_images();
    return *impl->m_aov_images;
}

const Image* Frame::ref_image() const
{
    return impl->m_ref_image.get();
}

// Compares the width and height in pixels and nothing else; tile size, channels and pixel format
// may differ from the frame's.
bool Frame::has_valid_ref_image() const
{
    if (impl->m_ref_image == nullptr)
        return false;

    const CanvasProperties& ref_props = impl->m_ref_image->properties();
    return ref_props.m_canvas_width == m_props.m_canvas_width &&
           ref_props.m_canvas_height == m_props.m_canvas_height;
}

void Frame::clear_main_and_aov_images()
{
    // Images are made cleared; a frame whose images the machine cannot hold makes none
    // here, and a render refuses it.
    if (impl->m_image == nullptr)
    {
        if (describe_excess_image_memory().empty())
            make_images();
        return;
    }

    clear_image_to_zero(*impl->m_image);

    // An AOV that the frame did not make has no image to clear.
    for (AOV& aov : impl->m_aovs)
    {
        if (impl->made(aov))
            aov.clear_image();
    }

    for (AOV& aov : impl->m_internal_aovs)
        aov.clear_image();
}

const FilterSamplingTable& Frame::get_filter_sampling_table() const
{
    return *impl->m_filter_sampling_table;
}

// Holds the right value once load_checkpoint() has run for the render in question, since that is
// where it is reset and set.
std::size_t Frame::get_initial_pass() const
{
    return impl->m_initial_pass;
}

// Gives the part of the crop window that falls in a tile, in the tile's own pixels and with both
// corners included. With tiles of 64 x 64 and the window (70, 10)-(100, 50), tile (1, 0) starts at
// column 64 and gives (6, 10)-(36, 50).
AABB2u Frame::get_tile_crop_box(const std::size_t tile_x, const std::size_t tile_y) const
{
    // The tile is asked for its size because those at the right and bottom edges can be smaller
    // than the nominal one. Going through image() means that the first call also makes the frame's
    // images.
    const Tile& tile = image().tile(tile_x, tile_y);

    // Signed arithmetic, so that a window wholly left of or above the tile gives an
    // empty box.
    const std::int64_t x0 = static_cast<std::int64_t>(tile_x * m_props.m_tile_width);
    const std::int64_t y0 = static_cast<std::int64_t>(tile_y * m_props.m_tile_height);
    const std::int64_t x1 = x0 + static_cast<std::int64_t>(tile.get_width()) - 1;
    const std::int64_t y1 = y0 + static_cast<std::int64_t>(tile.get_height()) - 1;
    const AABB2u& crop_window = impl->m_crop_window;

    // For a window that ends at column 10 and a tile that starts at column 64, max_x is 10 - 64 =
    // -54 while min_x is 0. In unsigned arithmetic the difference would wrap to a huge number and
    // the box would look filled.
    const std::int64_t min_x = std::max(static_cast<std::int64_t>(crop_window.min[0]), x0) - x0;
    const std::int64_t min_y = std::max(static_cast<std::int64_t>(crop_window.min[1]), y0) - y0;
    const std::int64_t max_x = std::min(static_cast<std::int64_t>(crop_window.max[0]), x1) - x0;
    const std::int64_t max_y = std::min(static_cast<std::int64_t>(crop_window.max[1]), y1) - y0;

    // An empty box has its minimum above its maximum, here (1, 1)-(0, 0). load_checkpoint()
    // recognises it by that relation and skips developing the tile.
    if (min_x > max_x || min_y > max_y)
        return AABB2u(Vector2u(1, 1), Vector2u(0, 0));

    return
        AABB2u(
            Vector2u(static_cast<std::size_t>(min_x), static_cast<std::size_t>(min_y)),
            Vector2u(static_cast<std::size_t>(max_x), static_cast<std::size_t>(max_y)));
}

// The parameter is removed along with the window, so that a frame made again from these parameters
// also gets the full window.
void Frame::reset_crop_window()
{
    impl->m_crop_window = impl->get_full_crop_window();
    get_parameters().strings().remove("crop_window");
}

// A window that covers the whole frame counts as none. In a frame of 640 x 480 that is (0,
// 0)-(639, 479), whether it was set explicitly or by default.
bool Frame::has_crop_window() const
{
    const AABB2u& crop_window = impl->m_crop_window;

    return
        crop_window.min[0] > 0 ||
        crop_window.min[1] > 0 ||
        crop_window.max[0] < impl->m_frame_width - 1 ||
        crop_window.max[1] < impl->m_frame_height - 1;
}

// What goes into the parameters is the window after clipping, so the stored value and the one in
// use agree even when the argument reached beyond the frame or was refused.
void Frame::set_crop_window(const AABB2u& crop_window)
{
    impl->set_clipped_crop_window(crop_window);
    get_parameters().insert("crop_window", impl->m_crop_window);
}

const AABB2u& Frame::get_crop_window() const
{
    return impl->m_crop_window;
}

std::uint32_t Frame::get_noise_seed() const
{
    return impl->m_noise_seed;
}

Frame::DenoisingMode Frame::get_denoising_mode() const
{
    return impl->m_denoising_mode;
}

ParamArray& Frame::render_info()
{
    return impl->m_render_info;
}

const ParamArray& Frame::render_info() const
{
    return impl->m_render_info;
}

// Reads the parameter and not m_ref_image_path, because update_asset_paths() changes the parameter
// alone. The paths of the AOVs and of the post-processing stages follow.
void Frame::collect_asset_paths(StringArray& paths) const
{
    const std::string ref_image_path = get_parameters().get_optional<std::string>("reference_image", "");
    if (!ref_image_path.empty())
        paths.push_back(ref_image_path.c_str());

    for (const AOV& aov : impl->m_aovs)
        aov.collect_asset_paths(paths);

    for (const PostProcessingStage& stage : impl->m_post_processing_stages)
        stage.collect_asset_paths(paths);
}

// Rewrites the parameters of the frame and passes the mappings on to the AOVs and stages. The
// reference image already loaded, and the path kept in m_ref_image_path, remain as they were.
void Frame::update_asset_paths(const StringDictionary& mappings)
{
    const std::string ref_image_path = get_parameters().get_optional<std::string>("reference_image", "");
    if (!ref_image_path.empty())
        get_parameters().strings().set("reference_image", mappings.get(ref_image_path.c_str()));

    for (AOV& aov : impl->m_aovs)
        aov.update_asset_paths(mappings);

    for (PostProcessingStage& stage : impl->m_post_processing_stages)
        stage.update_asset_paths(mappings);
}

// Prepares the base entity, then the AOVs, then the post-processing stages, and looks for an abort
// before each AOV and stage. The first refusal or abort returns false at once, leaving the
// remaining ones unprepared. The internal AOVs are not visited.
bool Frame::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Entity::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    for (AOV& aov : impl->m_aovs)
    {
        if (is_aborted(abort_switch) || !aov.on_frame_begin(project, parent, recorder, abort_switch))
            return false;
    }

    for (PostProcessingStage& stage : impl->m_post_processing_stages)
    {
        if (is_aborted(abort_switch) || !stage.on_frame_begin(project, parent, recorder, abort_switch))
            return false;
    }

    return true;
}

// The images are made first if need be. The frame's own AOVs are processed before the internal
// ones.
void Frame::post_process_aov_images() const
{
    make_images();

    for (AOV& aov : impl->m_aovs)
        aov.post_process_image(*this);

    for (AOV& aov : impl->m_internal_aovs)
        aov.post_process_image(*this);
}

// Needs the denoiser's AOV, hence a frame built with denoising. The main image is treated first,
// then the AOVs that hold colours, with one set of statistics gathered during the render serving
// for all of them.
void Frame::denoise(const std::size_t thread_count, IAbortSwitch* abort_switch) const
{
    assert(impl->m_denoiser_aov != nullptr);
    make_images();

    const ParamArray& params = get_parameters();
    DenoiserOptions options;
    options.m_patch_distance_threshold = params.get_optional<float>("patch_distance_threshold", 1.0f);
    options.m_random_pixel_order = params.get_optional<bool>("random_pixel_order", true);
    options.m_prefilter_spikes = params.get_optional<bool>("prefilter_spikes", true);
    options.m_spike_threshold = params.get_optional<float>("spike_threshold", 2.0f);
    // The parameter is a switch whereas the denoiser takes a probability, so true becomes 1 and
    // false becomes 0.
    options.m_skip_probability = params.get_optional<bool>("skip_denoised", true) ? 1.0f : 0.0f;
    options.m_scale_count = params.get_optional<std::size_t>("denoise_scales", 3);
    options.m_thread_count = thread_count;
    options.m_mark_invalid_pixels = params.get_optional<bool>("mark_invalid_pixels", false);

    const DenoiserAOV& statistics = *impl->m_denoiser_aov;
    // The empty samples are filled before the sample counts and the covariances are taken, so that
    // both calls below see the completed statistics.
    statistics.fill_empty_samples();
    bcd::DeepImage<float> num_samples_image, covariances_image;
    statistics.extract_num_samples_image(num_samples_image);
    statistics.compute_covariances_image(covariances_image);

    // The beauty's spike prefiltering also changes the statistics that the AOVs then use.
    LOG_INFO(global_logger(), "denoising frame \"%s\"...", get_path().c_str());
    denoise_beauty_image(
        image(),
        num_samples_image,
        impl->m_denoiser_aov->histograms_image(),
        covariances_image,
        options,
        abort_switch);

    // AOVs without colour data keep their rendered values. The ones treated here get the
    // histograms in the state in which the denoising of the main image left them.
    for (AOV& aov : impl->m_aovs)
    {
        if (!aov.has_color_data())
            continue;

        LOG_INFO(global_logger(), "denoising aov \"%s\"...", aov.get_path().c_str());
        denoise_aov_image(
            aov.get_image(),
            num_samples_image,
            impl->m_denoiser_aov->histograms_image(),
            covariances_image,
            options,
            abort_switch);
    }
}


//
// Frame checkpoints.
//

namespace
{
    const char* LastPassAttribute = "lanterrow:LastPass";
    const char* RenderingBufferPartName = "lanterrow:RenderingBuffer";

    // Lists the histograms, covariances and sums in the order of get_denoiser_checkpoint_paths().
    // The pointers lead into the AOV itself, which lets load_checkpoint() exchange its images for
    // the restored ones.
    std::vector<bcd::DeepImage<float>*> get_denoiser_images(DenoiserAOV& aov)
    {
        return { &aov.histograms_image(), &aov.covariance_image(), &aov.sum_image() };
    }

    // "channel_0001" to "channel_N".
    std::vector<std::string> make_rendering_buffer_channel_names(const std::size_t channel_count)
    {
        std::vector<std::string> names;

        for (std::size_t i = 1; i <= channel_count; ++i)
        {
            char name[32];
            // Channel 5 becomes "channel_0005". The padding makes the order by name equal to the
            // order by number up to channel 9999, which suits a format that sorts its channels by
            // name.
            std::snprintf(name, sizeof(name), "channel_%04zu", i);
            names.push_back(name);
        }

        return names;
    }

    std::vector<std::string> to_vector(const std::size_t count, const char** names)
    {
        return std::vector<std::string>(names, names + count);
    }

    // The AOVs that have a part in a checkpoint: those with channels of their own.
    bool has_checkpoint_part(const AOV& aov)
    {
        return aov.get_channel_count() > 0;
    }

    // The framebuffers of the tiles of a frame as one canvas, each requested from the
    // factory once, on first use, and handed back when the canvas is destroyed.
    class ShadingBufferCanvas
      : public ICanvas
    {
      public:
        // The canvas has the frame's tiles, with 5 channels plus 4 for each image in the AOV
        // stack: 3 images make 5 + 4 * 3 = 17. load_checkpoint() computes the same number on its
        // own, so a change here has to be made there too. The factory and the frame are held by
        // reference and must outlive the canvas.
        ShadingBufferCanvas(IShadingResultFrameBufferFactory& factory, const Frame& frame)
          : m_factory(factory)
          , m_frame(frame)
          , m_props(
                frame.image().properties().m_canvas_width,
                frame.image().properties().m_canvas_height,
                frame.image().properties().m_tile_width,
                frame.image().properties().m_tile_height,
                5 + 4 * frame.aov_images().size(),
                PixelFormatFloat)
          , m_framebuffers(m_props.m_tile_count, nullptr)
        {
        }

        // Entries still null belong to tiles that were not visited, for which the factory has
        // nothing to take back.
        ~ShadingBufferCanvas() override
        {
            for (ShadingResultFrameBuffer* framebuffer : m_framebuffers)
            {
                if (framebuffer != nullptr)
                    m_factory.destroy(framebuffer);
            }
        }

        const CanvasProperties& properties() const override
        {
            return m_props;
        }

        ShadingResultFrameBuffer& tile(const std::size_t tile_x, const std::size_t tile_y) override
        {
            // Tiles are numbered row by row: with 4 tiles across, tile (2, 1) is entry 1 * 4 + 2 =
            // 6. The entry is taken by reference so that the assignment below caches the
            // framebuffer.
            ShadingResultFrameBuffer*& framebuffer = m_framebuffers[tile_y * m_props.m_tile_count_x + tile_x];

            if (framebuffer == nullptr)
                framebuffer = m_factory.create(m_frame, tile_x, tile_y, m_frame.get_tile_crop_box(tile_x, tile_y));

            return *framebuffer;
        }

        // Reading a tile can be the first use of its framebuffer, so this overload shares the
        // creation on demand of the other one.
        const Tile& tile(const std::size_t tile_x, const std::size_t tile_y) const override
        {
            return const_cast<ShadingBufferCanvas*>(this)->tile(tile_x, tile_y);
        }

      private:
        IShadingResultFrameBufferFactory&       m_factory;
        const Frame&                            m_frame;
        const CanvasProperties                  m_props;
        // One entry for each tile, null until the tile is first requested. The framebuffers still
        // belong to the factory, which destroys them.
        std::vector<ShadingResultFrameBuffer*>  m_framebuffers;
    };

    // What the checkpoint file says of one of its parts.
    struct CheckpointPart
    {
        CanvasProperties            m_props;
        ImageAttributes             m_attributes;
        std::string                 m_name;
        std::vector<std::string>    m_channel_names;
    };

    // Takes the names by value, so the sorting leaves the caller's list in its order.
    std::vector<std::string> sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    // OpenEXR keeps channels sorted by name: a part has the channels of the canvas in
    // any order.
    bool have_same_layout(
        const CheckpointPart&           part,
        const CanvasProperties&         props,
        const std::vector<std::string>& channel_names)
    {
        return
            part.m_props.m_canvas_width == props.m_canvas_width &&
            part.m_props.m_canvas_height == props.m_canvas_height &&
            part.m_props.m_tile_width == props.m_tile_width &&
            part.m_props.m_tile_height == props.m_tile_height &&
            part.m_props.m_channel_count == props.m_channel_count &&
            part.m_props.m_pixel_format == props.m_pixel_format &&
            sorted(part.m_channel_names) == sorted(channel_names);
    }

    // Reads tile (x, y) of the chosen part, whose channels are named file_names, into the
    // tile of the same layout whose channels are named names.
    void read_tile_by_channel_names(
        GenericProgressiveImageFileReader&  reader,
        const std::size_t                   tile_x,
        const std::size_t                   tile_y,
        const std::vector<std::string>&     file_names,
        const std::vector<std::string>&     names,
        Tile&                               tile)
    {
        // The temporary tile has the layout of the target. That fits the file because
        // have_same_layout() accepted the part before a tile of it is read.
        Tile file_tile(tile.get_width(), tile.get_height(), tile.get_channel_count(), tile.get_pixel_format());
        reader.read_tile(tile_x, tile_y, &file_tile);

        const std::size_t channel_size = Pixel::size(tile.get_pixel_format());

        for (std::size_t c = 0; c < file_names.size(); ++c)
        {
            // have_same_layout() has shown both lists to hold the same names, so the search
            // succeeds. In a file with the channels A, B, G, R, channel B at c = 1 goes to d = 2
            // of a tile with R, G, B, A.
            const std::size_t d = std::find(names.begin(), names.end(), file_names[c]) - names.begin();

            for (std::size_t y = 0; y < tile.get_height(); ++y)
            {
                // Channels are copied as raw bytes, which works for any pixel format because
                // source and target share the same one.
                for (std::size_t x = 0; x < tile.get_width(); ++x)
                    std::memcpy(tile.pixel(x, y) + d * channel_size, file_tile.pixel(x, y) + c * channel_size, channel_size);
            }
        }
    }

    // The index of the first part from index 2 on with this name, or 0 when none has it.
    std::size_t find_aov_part(const std::vector<CheckpointPart>& parts, const char* name)
    {
        // The search starts at 2 because parts 0 and 1 are the beauty and the rendering buffer.
        // That also leaves 0 free to mean that no part was found.
        for (std::size_t i = 2; i < parts.size(); ++i)
        {
            if (parts[i].m_name == name)
                return i;
        }

        return 0;
    }

    // Whether some pixel of a tile of accumulated samples has any. The framebuffers of
    // a render that keeps no samples from pass to pass (the ephemeral ones) have none.
    bool holds_samples(const Tile& framebuffer)
    {
        // A pixel counts as sampled when its channel 0 is above zero. The scan ends at the first
        // such pixel, so it is long just for tiles that are empty or nearly so.
        for (std::size_t i = 0, e = framebuffer.get_pixel_count(); i < e; ++i)
        {
            if (framebuffer.get_component<float>(i, 0) > 0.0f)
                return true;
        }

        return false;
    }

    // Goes through the canvas tile by tile, which makes a ShadingBufferCanvas request those
    // framebuffers that it has not used yet.
    bool holds_samples(const ICanvas& framebuffers)
    {
        const CanvasProperties& props = framebuffers.properties();

        for (std::size_t y = 0; y < props.m_tile_count_y; ++y)
        {
            for (std::size_t x = 0; x < props.m_tile_count_x; ++x)
            {
                if (holds_samples(framebuffers.tile(x, y)))
                    return true;
            }
        }

        return false;
    }

    // Returns false so that a check in load_checkpoint() can log and fail in a single statement.
    bool checkpoint_error(const char* message)
    {
        LOG_ERROR(global_logger(), "%s", message);
        return false;
    }

    bool side_files_exist(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
        {
            // With an error code, exists() does not throw; a file whose state cannot be found out
            // counts as missing.
            boost::system::error_code error;
            if (!bf::exists(path, error))
                return false;
        }

        return true;
    }
}

// Writes the beauty as part 0, the rendering buffer as part 1 and then the AOVs that have
// channels, an order that load_checkpoint() relies on. The passes are numbered from 0. The result
// is true when checkpoints are off, and false when the files were refused or could not be written.
bool Frame::save_checkpoint(IShadingResultFrameBufferFactory* framebuffer_factory, const std::size_t pass) const
{
    if (!impl->m_checkpoint_create)
        return true;

    assert(framebuffer_factory != nullptr);

    // The denoiser's side files are tested along with the checkpoint, so one that leads outside
    // refuses the whole set before a file is written.
    const std::vector<std::string> names = impl->checkpoint_files(impl->m_checkpoint_create_path);
    const std::string problem = impl->outside_problem(*this, names);
    if (!problem.empty())
    {
        // Said once per render; every pass is refused alike.
        if (!impl->m_checkpoint_refusal_said)
        {
            LOG_WARNING(
                global_logger(),
                "%s; the checkpoint is not written, and the render goes on without it (%s).",
                problem.c_str(),
                CheckpointRemedy);
            impl->m_checkpoint_refusal_said = true;
        }
        return false;
    }

    // The side paths are derived from this resolved path further down, which puts them in the same
    // folder as the checkpoint.
    const std::string path = resolve_path(impl->m_confinement, names[0]);

    try
    {
        create_parent_directories(path.c_str());

        // The file replaces the previous checkpoint only once completely written.
        GenericImageFileWriter writer(path.c_str());

        ImageAttributes attributes = ImageAttributes::create_default_attributes();
        // The pass is stored as text on the beauty part. A checkpoint saved after pass 9 makes
        // load_checkpoint() set the initial pass to 10.
        attributes.insert(LastPassAttribute, to_string(pass));
        attributes.insert("image_name", "beauty");
        writer.append_image(&image());
        writer.set_image_attributes(attributes);

        // The writer receives the address of this canvas, so it has to exist until write() is
        // done. Its destructor then hands the framebuffers back to the factory, also when an
        // exception leaves the block.
        const ShadingBufferCanvas rendering_buffer(*framebuffer_factory, *this);
        const std::vector<std::string> names = make_rendering_buffer_channel_names(rendering_buffer.properties().m_channel_count);
        // The pointers lead into the strings of the list above, which therefore must not change
        // while they are in use.
        std::vector<const char*> name_pointers;
        for (const std::string& name : names)
            name_pointers.push_back(name.c_str());

        attributes = ImageAttributes::create_default_attributes();
        attributes.insert("image_name", RenderingBufferPartName);
        writer.append_image(&rendering_buffer);
        writer.set_image_channels(name_pointers.size(), name_pointers.data());
        writer.set_image_attributes(attributes);

        for (const AOV& aov : impl->m_aovs)
        {
            if (!has_checkpoint_part(aov))
                continue;

            // Each part starts from fresh attributes, so the pass number stays on the beauty part
            // alone. The AOV's name is what find_aov_part() later searches for.
            attributes = ImageAttributes::create_default_attributes();
            attributes.insert("image_name", aov.get_name());
            writer.append_image(&aov.get_image());
            writer.set_image_channels(aov.get_channel_count(), aov.get_channel_names());
            writer.set_image_attributes(attributes);
        }

        writer.write();

        // Said once per render, with its first checkpoint.
        if (pass == impl->m_initial_pass && !holds_samples(rendering_buffer))
        {
            LOG_WARNING(
                global_logger(),
                "checkpoint file %s holds no samples and cannot restore the image: "
                "set \"shading_result_framebuffer\" to \"permanent\" to save them.",
                path.c_str());
        }
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to write checkpoint file %s: %s", path.c_str(), e.what());
        return false;
    }

    // The statistics are written once the checkpoint file is complete, each image to the side file
    // at the same index. The first failure ends the loop and makes the result false.
    if (impl->m_denoiser_aov != nullptr)
    {
        const std::vector<std::string> side_paths = get_denoiser_checkpoint_paths(path);
        const std::vector<bcd::DeepImage<float>*> images = get_denoiser_images(*impl->m_denoiser_aov);

        for (std::size_t i = 0; i < side_paths.size(); ++i)
        {
            std::string error;
            if (!bcd::ImageIO::writeMultiChannelsEXR(*images[i], side_paths[i].c_str(), &error))
            {
                LOG_ERROR(global_logger(), "could not save denoiser checkpoint.");
                LOG_ERROR(global_logger(), "failed to write %s: %s", side_paths[i].c_str(), error.c_str());
                return false;
            }
        }
    }

    // Passes are counted from 0 in the code and from 1 in messages, hence the added 1.
    LOG_INFO(
        global_logger(),
        "wrote pass %s to checkpoint file %s.",
        pretty_uint(pass + 1).c_str(),
        path.c_str());

    return true;
}

// Prepares a render to start, either at its first pass or after the last one saved. It returns
// true when the render can go on, which includes finding no checkpoint file, and false when the
// file found cannot be used. The parts are listed and compared with the frame first, then the
// denoiser's statistics are loaded aside, then the tiles are read, so a mismatch is noticed before
// pixels change.
bool Frame::load_checkpoint(IShadingResultFrameBufferFactory* framebuffer_factory, const std::size_t pass_count)
{
    // A render resumed earlier does not make the next one skip passes, nor keep the next
    // one from saying why its checkpoints are refused.
    impl->m_initial_pass = 0;
    impl->m_checkpoint_refusal_said = false;

    if (!impl->m_checkpoint_resume)
        return true;

    assert(framebuffer_factory != nullptr);

    // The side files belong to the test even if the checkpoint itself lies inside the folder. A
    // refusal here starts a new render instead of failing it.
    const std::vector<std::string> names = impl->checkpoint_files(impl->m_checkpoint_resume_path);
    const std::string problem = impl->outside_problem(*this, names);
    if (!problem.empty())
    {
        LOG_WARNING(
            global_logger(),
            "%s; the checkpoint is not read, and the render starts from the first pass (%s).",
            problem.c_str(),
            CheckpointRemedy);
        return true;
    }

    const std::string path = resolve_path(impl->m_confinement, names[0]);

    {
        // The status is asked for with an error code, so this step does not throw. A file that is
        // missing, or whose status cannot be had, means a new render; one that is there but has
        // unsuitable contents fails further down.
        boost::system::error_code error;
        const bf::file_status status = bf::status(path, error);
        if (status.type() == bf::status_error || status.type() == bf::file_not_found)
        {
            LOG_WARNING(global_logger(), "no checkpoint found, starting a new render.");
            return true;
        }
    }

    // aov_images() makes the images if need be, so that the stack has its final size, the
    // denoiser's images included. With 2 images in it, the buffer has 5 + 4 * 2 = 13 channels.
    const std::size_t stack_size = aov_images().size();
    const std::size_t buffer_channel_count = 5 + 4 * stack_size;

    // The parts of a checkpoint have the frame's tiles: a reader's usual limit, or the
    // largest tile of the frame's own images when that is larger, bounds what a part
    // may declare before its layout is compared with the frame's.
    const std::uint64_t tile_pixels = static_cast<std::uint64_t>(m_props.m_tile_width * m_props.m_tile_height);
    const std::uint64_t frame_pixels = tile_pixels * m_props.m_tile_count;
    // With tiles of 64 x 64 and 13 channels, one tile of the buffer takes 4096 * 4 * 13 = 212,992
    // bytes. The default limit holds unless the frame's own tiles need more.
    std::uint64_t max_tile_size =
        std::max<std::uint64_t>(
            GenericProgressiveImageFileReader::DefaultMaxTileSize,
            tile_pixels * sizeof(float) * buffer_channel_count);

    // The whole file may hold the frame's images together, and the buffer.
    std::uint64_t frame_size = frame_pixels * (sizeof(float) * buffer_channel_count + m_props.m_pixel_size);
    // An AOV can have larger pixels than the buffer, so its tiles may raise the limit for one
    // tile, while its whole image is added to the limit for the file.
    for (const AOV& aov : impl->m_aovs)
    {
        const CanvasProperties& props = aov.get_image().properties();
        max_tile_size = std::max<std::uint64_t>(max_tile_size, props.m_tile_width * props.m_tile_height * props.m_pixel_size);
        frame_size += frame_pixels * props.m_pixel_size;
    }

    GenericProgressiveImageFileReader reader(
        nullptr,
        max_tile_size,
        std::max<std::uint64_t>(GenericProgressiveImageFileReader::DefaultMaxImageSize, frame_size));
    std::vector<CheckpointPart> parts;

    // A file that cannot be read is a checkpoint that cannot be resumed.
    try
    {
        reader.open(path.c_str());

        // The loop ends when the reader has no part of that number. Entry i of the list thus
        // describes part i of the file, and the indices found in the list can be given back to the
        // reader later.
        while (reader.choose_subimage(parts.size()))
        {
            CheckpointPart part;
            reader.read_canvas_properties(part.m_props);
            reader.read_image_attributes(part.m_attributes);
            // A part without a name gets a placeholder, so that the comparisons below can treat it
            // like a part of the wrong name.
            part.m_name = part.m_attributes.exist("name") ? part.m_attributes.get("name") : "undefined";
            part.m_channel_names = reader.read_channel_names();
            parts.push_back(part);
        }
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(global_logger(), "failed to load checkpoint file %s: %s", path.c_str(), e.what());
        return false;
    }

    // Nothing is read before every part that will be read is known to fit.
    if (parts.empty() || !parts[0].m_attributes.exist(LastPassAttribute))
        return checkpoint_error("incorrect checkpoint: some attributes are missing.");

    if (parts[0].m_name != "beauty")
        return checkpoint_error("incorrect checkpoint: beauty layer is missing.");

    if (parts.size() < 2 || parts[1].m_name != RenderingBufferPartName)
        return checkpoint_error("incorrect checkpoint: rendering buffer layer is missing.");

    // The number of channels follows from the number of AOV images, so a checkpoint saved with
    // another number of them is usually noticed here, ahead of the general comparison of layouts.
    if (parts[1].m_props.m_channel_count != buffer_channel_count)
        return checkpoint_error("incorrect checkpoint: the shading buffer doesn't contain the correct number of channels.");

    if (!have_same_layout(parts[0], m_props, { "R", "G", "B", "A" }))
        return checkpoint_error("incorrect checkpoint: the beauty layer properties doesn't match the renderer properties.");

    // The 2 added below stands for the beauty and the rendering buffer. A file with more parts
    // than needed passes this test.
    std::size_t aov_part_count = 0;
    for (const AOV& aov : impl->m_aovs)
        aov_part_count += has_checkpoint_part(aov) ? 1 : 0;

    if (parts.size() < aov_part_count + 2)
        return checkpoint_error("incorrect checkpoint: some aovs are missing.");

    // Unfiltered AOVs get their pixels from parts of their own, so a part with the right name is
    // indispensable. The tiles of the others are developed from the rendering buffer.
    for (const AOV& aov : impl->m_aovs)
    {
        if (dynamic_cast<const UnfilteredAOV*>(&aov) != nullptr && find_aov_part(parts, aov.get_name()) == 0)
            return checkpoint_error("incorrect checkpoint: some aovs are missing.");
    }

    // Describes the rendering buffer as ShadingBufferCanvas does when it is saved: the frame's
    // canvas and tiles, but float pixels with the computed number of channels.
    const CanvasProperties buffer_props(
        m_props.m_canvas_width,
        m_props.m_canvas_height,
        m_props.m_tile_width,
        m_props.m_tile_height,
        buffer_channel_count,
        PixelFormatFloat);

    if (!have_same_layout(parts[1], buffer_props, make_rendering_buffer_channel_names(buffer_channel_count)))
        return checkpoint_error("incorrect checkpoint: the rendering buffer layer properties doesn't match the renderer properties.");

    for (const AOV& aov : impl->m_aovs)
    {
        const std::size_t index = find_aov_part(parts, aov.get_name());

        // An index of 0 means that the file has no part for this AOV, which is acceptable for one
        // that is not unfiltered. A part that is present has to fit in either case.
        if (index > 0 &&
            !have_same_layout(parts[index], aov.get_image().properties(), to_vector(aov.get_channel_count(), aov.get_channel_names())))
        {
            LOG_ERROR(
                global_logger(),
                "incorrect checkpoint: the properties of the layer of aov \"%s\" don't match those of the aov.",
                aov.get_name());
            return false;
        }
    }

    const std::vector<std::string> side_paths = get_denoiser_checkpoint_paths(path);

    // Without the statistics of the earlier passes, the denoiser would know just the samples of
    // the later ones, so a resumed render with denoising needs all three files.
    if (impl->m_denoising_mode != Off && !side_files_exist(side_paths))
        return checkpoint_error("cannot load denoiser's checkpoint from disk because one or several files are missing.");

    std::uint64_t last_pass;

    try
    {
        last_pass = from_string<std::uint64_t>(parts[0].m_attributes.get(LastPassAttribute));
    }
    catch (const ExceptionStringConversionError&)
    {
        LOG_ERROR(
            global_logger(),
            "failed to load checkpoint file %s: the last pass \"%s\" is not a number.",
            path.c_str(),
            parts[0].m_attributes.get(LastPassAttribute));
        return false;
    }

    try
    {
        // The statistics are kept aside until all three have loaded with their images'
        // sizes, so that a failure changes nothing.
        std::vector<bcd::DeepImage<float>> statistics(side_paths.size());

        if (impl->m_denoiser_aov != nullptr)
        {
            // These are the images in the frame's own denoiser AOV, and here they serve as the
            // measure: the files must have their width, height and depth.
            const std::vector<bcd::DeepImage<float>*> images = get_denoiser_images(*impl->m_denoiser_aov);

            for (std::size_t i = 0; i < side_paths.size(); ++i)
            {
                // The side file may hold no more than the image it restores.
                check_exr_file(
                    side_paths[i].c_str(),
                    static_cast<std::uint64_t>(images[i]->width()) * images[i]->height() * images[i]->depth() * sizeof(float),
                    ImageFileLimits::DefaultMaxImageSize);

                std::string error;
                const bool loaded = bcd::ImageIO::loadMultiChannelsEXR(statistics[i], side_paths[i].c_str(), &error);

                if (!loaded ||
                    statistics[i].width() != images[i]->width() ||
                    statistics[i].height() != images[i]->height() ||
                    statistics[i].depth() != images[i]->depth())
                    return checkpoint_error("could not load denoiser checkpoint.");
            }
        }

        // Collects over all tiles whether the file brought samples back, which decides after the
        // loop between a warning and a refusal.
        bool has_samples = false;

        for (std::size_t y = 0; y < parts[0].m_props.m_tile_count_y; ++y)
        {
            for (std::size_t x = 0; x < parts[0].m_props.m_tile_count_x; ++x)
            {
                const AABB2u crop_box = get_tile_crop_box(x, y);

                // The framebuffer comes from the render's own factory. When that factory keeps
                // framebuffers from pass to pass, the samples read into it are those to which the
                // next pass adds.
                ShadingResultFrameBuffer* framebuffer = framebuffer_factory->create(*this, x, y, crop_box);

                try
                {
                    // The part is chosen again for each tile, because reading the unfiltered AOVs
                    // below moves the reader to other parts.
                    reader.choose_subimage(1);
                    reader.read_tile(x, y, framebuffer);
                    // Once samples have been found, the first operand spares the scan of the
                    // remaining tiles.
                    has_samples = has_samples || holds_samples(*framebuffer);

                    // The next pass would develop the tile anyway; a finished render
                    // has no next pass.
                    if (crop_box.min[0] <= crop_box.max[0] && crop_box.min[1] <= crop_box.max[1])
                    {
                        TileStack aov_tiles = aov_images().tiles(x, y);
                        framebuffer->develop_to_tile(image().tile(x, y), aov_tiles);
                    }
                }
                catch (...)
                {
                    // No local object owns the framebuffer, so it is handed back here by hand
                    // before the exception goes on. The normal path does the same just below.
                    framebuffer_factory->destroy(framebuffer);
                    throw;
                }

                framebuffer_factory->destroy(framebuffer);

                for (const AOV& aov : impl->m_aovs)
                {
                    if (dynamic_cast<const UnfilteredAOV*>(&aov) == nullptr)
                        continue;

                    const std::size_t index = find_aov_part(parts, aov.get_name());
                    // The index cannot be 0 here, since a checkpoint without a part for an
                    // unfiltered AOV has been refused above.
                    reader.choose_subimage(index);
                    read_tile_by_channel_names(
                        reader,
                        x,
                        y,
                        parts[index].m_channel_names,
                        to_vector(aov.get_channel_count(), aov.get_channel_names()),
                        aov.get_image().tile(x, y));
                }
            }
        }

        // Refused when no pass is left to render: the render would end with a black image.
        if (!has_samples)
        {
            // With 10 passes and a last pass of 9, 9 + 1 >= 10 holds and nothing is left to
            // render. With a last pass of 4, the render goes on and the message is a warning.
            const bool finished = last_pass + 1 >= pass_count;

            LOG(
                global_logger(),
                finished ? LogMessage::Error : LogMessage::Warning,
                "checkpoint file %s holds no samples: the image of its %s %s %s; "
                "it was saved without \"shading_result_framebuffer\" \"permanent\".",
                path.c_str(),
                pretty_uint(last_pass + 1).c_str(),
                plural(last_pass + 1, "pass", "passes"),
                finished ? "cannot be restored and no pass is left to render" : "is not restored");

            if (finished)
                return false;
        }

        // The exchange comes after the tiles and the test for samples, so a failure up to this
        // point leaves the denoiser's statistics as they were. Swapping also avoids copying the
        // images.
        if (impl->m_denoiser_aov != nullptr)
        {
            const std::vector<bcd::DeepImage<float>*> images = get_denoiser_images(*impl->m_denoiser_aov);
            for (std::size_t i = 0; i < images.size(); ++i)
                std::swap(*images[i], statistics[i]);
        }
    }
    catch (const ExceptionIOError& e)
    {
        LOG_ERROR(global_logger(), "failed to load checkpoint file %s: %s", path.c_str(), e.what());
        return false;
    }

    // The saved pass counts from 0 and the message from 1: after a last pass of 9, rendering
    // resumes at index 10, which is shown as pass 11.
    LOG_INFO(
        global_logger(),
        "successfully read checkpoint file %s, resuming rendering at pass %s.",
        path.c_str(),
        pretty_uint(last_pass + 2).c_str());

    // Set as the last step, so that a failed load leaves the 0 assigned at the top.
    impl->m_initial_pass = static_cast<std::size_t>(last_pass + 1);

    return true;
}


//
// Frame image output.
//

namespace
{
    // The sRGB (ITU-R BT.709) primaries and the D65 white point.
    void add_chromaticity_attributes(ImageAttributes& attributes)
    {
        attributes.insert("white_xy_chromaticity", "0.3127 0.329");
        attributes.insert("red_xy_chromaticity", "0.64 0.33");
        attributes.insert("green_xy_chromaticity", "0.3 0.6");
        attributes.insert("blue_xy_chromaticity", "0.15 0.06");
    }

    // A copy of the image with the tile size kept and half-float pixels; the values
    // beyond the range of half floats, which would become infinities, are taken at its
    // ends instead and counted in limited.
    std::unique_ptr<Image> make_half_copy(const Image& image, std::size_t& limited)
    {
        // The source may refer to an image held by the storage, which therefore has to live until
        // the half-float copy has been made.
        std::unique_ptr<Image> storage;
        const Image& source = limit_to_half_float_range(image, storage, limited);

        const CanvasProperties& props = image.properties();
        return std::unique_ptr<Image>(new Image(source, props.m_tile_width, props.m_tile_height, PixelFormatHalf));
    }

    // True for the extension of a path without one, or of one that ends with a dot.
    bool has_no_extension(const std::string& extension)
    {
        return extension.empty() || extension == ".";
    }

    // Gives the path the extension ".exr"; returns the format the path named instead
    // (its lower-cased extension without the dot), or nothing when it named none.
    std::string make_exr_path(bf::path& path)
    {
        // "a.png" becomes "a.exr" and returns "png", which callers put in a warning. "a" also
        // becomes "a.exr" but returns nothing, and "a.EXR" stays as it is, because the comparison
        // is made in lower case.
        const std::string extension = get_lowercase_extension(path.filename().string());

        if (extension == ".exr")
            return std::string();

        path.replace_extension(".exr");

        return has_no_extension(extension) ? std::string() : extension.substr(1);
    }

    // Writes a four-channel image: in sRGB unless the format is linear, without alpha
    // in Radiance HDR files, with unsigned 16-bit pixels in TIFF files. A warning names
    // the file of a format that keeps values above 1 (OpenEXR, Radiance HDR) when the
    // half-float image holds some at the ends of its range (limited of them).
    // Messages name the file by shown_path when it is given.
    bool write_image(
        const Frame&        frame,
        const char*         file_path,
        const Image&        image,
        ImageAttributes     attributes,
        const std::size_t   limited = 0,
        const char*         shown_path = nullptr)
    {
        Stopwatch<DefaultWallclockTimer> stopwatch;
        stopwatch.start();

        bf::path path(file_path);
        std::string extension = get_lowercase_extension(path.filename().string());

        // A name without a format is written as OpenEXR. The path is changed along with the
        // extension, since the writer and the test for linear formats both go by the path.
        if (has_no_extension(extension))
        {
            extension = ".exr";
            path.replace_extension(extension);
        }

        // archive() writes through a path under /proc/self/fd, which would tell a user nothing,
        // and gives the final path for the messages instead.
        const std::string shown = shown_path != nullptr ? shown_path : path.string();

        add_chromaticity_attributes(attributes);

        try
        {
            // Stays null when the image can be written as it is; the writer is then given the
            // caller's image. It is declared outside the branches because it has to last until
            // write().
            std::unique_ptr<Image> transformed;

            if (!is_linear_image_file_format(path.string()))
            {
                // The conversion works in place, so it is applied to a copy and the caller's image
                // stays linear.
                transformed.reset(new Image(image));
                convert_linear_rgb_to_srgb(*transformed);
                attributes.insert("color_space", "sRGB");
            }
            else
            {
                if (extension == ".hdr")
                {
                    // Keeps the channels 0, 1 and 2 in their places and leaves out the fourth, so
                    // a pixel (r, g, b, a) is written as (r, g, b).
                    const std::size_t shuffle_table[] = { 0, 1, 2, Pixel::SkipChannel };
                    transformed.reset(new Image(image, image.properties().m_pixel_format, shuffle_table));
                }

                attributes.insert("color_space", "linear");
            }

            // Creating the directories inside the try block reports a directory that cannot be
            // made like a failed write, with a message and a false result.
            create_parent_directories(path);

            GenericImageFileWriter writer(path.string().c_str());
            writer.append_image(transformed != nullptr ? transformed.get() : &image);
            writer.set_image_attributes(attributes);

            if (extension == ".tiff" || extension == ".tif")
                writer.set_image_output_format(PixelFormatUInt16);

            writer.write();
        }
        catch (const std::exception& e)
        {
            LOG_ERROR(
                global_logger(),
                "failed to write image file %s for frame \"%s\": %s.",
                shown.c_str(),
                frame.get_path().c_str(),
                e.what());

            return false;
        }

        stopwatch.measure();

        LOG_INFO(
            global_logger(),
            "wrote image file %s for frame \"%s\" in %s.",
            shown.c_str(),
            frame.get_path().c_str(),
            pretty_time(stopwatch.get_seconds(), 1).c_str());

        // Reached after a successful write. For other formats the limit of half floats makes no
        // difference to report, as they do not keep values above 1.
        if (limited > 0 && (extension == ".exr" || extension == ".hdr"))
            report_half_float_limit(frame, "frame", limited, shown.c_str());

        return true;
    }
}

// Writes a half-float copy of the main image to the path given, which is used without a check
// against the project's folder. With the mode WriteOutputs the result also depends on the
// denoiser's files, which are not attempted when the image itself fails.
bool Frame::write_main_image(const char* file_path) const
{
    std::size_t limited;
    const std::unique_ptr<Image> half_image = make_half_copy(image(), limited);

    ImageAttributes attributes = ImageAttributes::create_default_attributes();
    if (impl->m_enable_dithering)
        attributes.insert("dither", "42");

    if (!write_image(*this, file_path, *half_image, attributes, limited))
        return false;

    // The denoiser's inputs go beside the main image, as EXR files.
    if (impl->m_denoising_mode == WriteOutputs)
    {
        bf::path statistics_path(file_path);
        statistics_path.replace_extension(".exr");
        return impl->m_denoiser_aov->write_images(statistics_path.string().c_str(), ImageAttributes::create_default_attributes());
    }

    return true;
}

// Writes one file for each AOV beside the path given: for "out/a.exr", an AOV whose safe file name
// is "depth" goes to "out/a.depth.exr". A failure does not keep the other AOVs from being written,
// but makes the result false.
bool Frame::write_aov_images(const char* file_path) const
{
    if (impl->m_aovs.empty())
        return true;

    bf::path base_path(file_path);
    const std::string other_format = make_exr_path(base_path);

    if (!other_format.empty())
    {
        LOG_WARNING(
            global_logger(),
            "aovs cannot be saved to %s files; saving them to exr files instead.",
            other_format.c_str());
    }

    const bf::path directory = base_path.parent_path();
    const std::string stem = base_path.stem().string();

    bool success = true;

    for (const AOV& aov : impl->m_aovs)
    {
        if (!impl->check_made(*this, aov))
        {
            success = false;
            continue;
        }

        const bf::path aov_path = directory / (stem + "." + make_safe_filename(aov.get_name()) + ".exr");

        if (!aov.write_images(aov_path.string().c_str(), ImageAttributes::create_default_attributes()))
            success = false;
    }

    return success;
}

// Writes to the files that the parameters named when the frame was made. A name left empty means
// that the image is not wanted, which is no failure. The names can be a project's text, so they go
// through file_to_write(), and one failure does not stop the images that follow.
bool Frame::write_main_and_aov_images() const
{
    bool success = true;

    if (!impl->m_output_filename.empty())
    {
        const std::string path =
            impl->file_to_write(*this, impl->m_output_filename, std::string("the image is not written (") + ImageRemedy + ")");
        // A refused path comes back empty with its warning already logged, so it counts as a
        // failure without a further message.
        success = !path.empty() && write_main_image(path.c_str());
    }

    for (std::size_t i = 0; i < impl->m_aovs.size(); ++i)
    {
        const AOV& aov = *impl->m_aovs.get_by_index(i);
        const std::string name = impl->aov_output_filename(aov);
        if (name.empty())
            continue;

        // This test follows the one of the name, so a foreign AOV that names no output file is
        // passed over and does not affect the result.
        if (!impl->check_made(*this, aov))
        {
            success = false;
            continue;
        }

        bf::path aov_path(
            impl->file_to_write(
                *this,
                name,
                "the image of aov \"" + std::string(aov.get_name()) + "\" is not written (" + ImageRemedy + ")"));
        if (aov_path.empty())
        {
            success = false;
            continue;
        }

        // The extension is changed after the check against the project's folder, which leaves the
        // file in the folder that was checked.
        const std::string other_format = make_exr_path(aov_path);

        if (!other_format.empty())
        {
            LOG_WARNING(
                global_logger(),
                "aov \"%s\" cannot be saved to %s file; saving it to exr file instead.",
                aov.get_path().c_str(),
                other_format.c_str());
        }

        if (!aov.write_images(aov_path.string().c_str(), ImageAttributes::create_default_attributes()))
            success = false;
    }

    return success;
}

// Writes the beauty and the AOVs that have channels as parts of one file. Unlike the other write
// methods it reports failure by throwing, an ExceptionIOError for the two conditions that it tests
// itself.
void Frame::write_main_and_aov_images_to_multipart_exr(const char* file_path) const
{
    // Other formats keep one image of the many: the beauty would be lost.
    if (get_lowercase_extension(bf::path(file_path).filename().string()) != ".exr")
    {
        throw ExceptionIOError(
            format("cannot write {0}: a multipart image file is an OpenEXR file, whose name ends with \".exr\"", file_path).c_str());
    }

    // A single foreign AOV refuses the whole file before it is begun, whereas the writers of
    // separate files pass it over and go on.
    const std::string problem = impl->foreign_aovs_problem(*this);
    if (!problem.empty())
        throw ExceptionIOError(format("cannot write {0}: {1}", file_path, problem).c_str());

    Stopwatch<DefaultWallclockTimer> stopwatch;
    stopwatch.start();

    ImageAttributes attributes = ImageAttributes::create_default_attributes();
    add_chromaticity_attributes(attributes);
    attributes.insert("color_space", "linear");

    create_parent_directories(file_path);

    GenericImageFileWriter writer(file_path);

    // The copies must live until the file is written.
    std::vector<std::unique_ptr<Image>> half_images;

    std::size_t limited;
    // The count for the beauty starts the total to which the AOVs below add theirs.
    half_images.push_back(make_half_copy(image(), limited));
    writer.append_image(half_images.back().get());
    attributes.insert("image_name", "beauty");
    writer.set_image_attributes(attributes);

    for (const AOV& aov : impl->m_aovs)
    {
        // An AOV without channels of its own (a cryptomatte) writes its own file.
        if (aov.get_channel_count() == 0)
            continue;

        // Colour AOVs are stored as half floats like the beauty. The others keep the pixel format
        // of their own image, so their values lose no precision.
        if (aov.has_color_data())
        {
            // make_half_copy() sets the count it is given, so each AOV has a variable of its own
            // and the sum ends up in the single report at the end.
            std::size_t aov_limited;
            half_images.push_back(make_half_copy(aov.get_image(), aov_limited));
            writer.append_image(half_images.back().get());
            limited += aov_limited;
        }
        else writer.append_image(&aov.get_image());

        attributes.insert("image_name", aov.get_name());
        writer.set_image_channels(aov.get_channel_count(), aov.get_channel_names());
        writer.set_image_attributes(attributes);
    }

    writer.write();

    stopwatch.measure();

    LOG_INFO(
        global_logger(),
        "wrote multipart exr image file %s in %s.",
        file_path,
        pretty_time(stopwatch.get_seconds(), 1).c_str());

    if (limited > 0)
        report_half_float_limit(*this, "frame", limited, file_path);
}

namespace
{
    //
    // An archive writes its image in a folder of its own beside the archives, which the
    // image leaves once whole for its name: ".autosave-" and 8 hexadecimal digits, locked
    // and marked as the process's own (ownfolder.h). An archive killed on the way leaves
    // its folder, which the next archive into the directory removes; nothing else goes,
    // whatever its name.
    //

    const char ArchiveFolderPrefix[] = ".autosave-";

    // Requires the prefix and exactly 8 lower-case hexadecimal digits: ".autosave-0123abcd"
    // qualifies, ".autosave-0123ABCD" and ".autosave-tmp" do not. archive() passes it to the
    // clean-up, which limits the folders considered for removal to names that archives use.
    bool is_archive_folder_name(const std::string& name)
    {
        // The size of the array includes the terminating null character, which is not part of the
        // prefix.
        const std::size_t prefix = sizeof(ArchiveFolderPrefix) - 1;
        return
            name.size() == prefix + 8 &&
            name.compare(0, prefix, ArchiveFolderPrefix) == 0 &&
            name.find_first_not_of("0123456789abcdef", prefix) == std::string::npos;
    }

    // The time stamp names the second only (its milliseconds are 000): later archives of
    // the same second count them up.
    bf::path archive_path(const char* directory, const std::string& second, const int count)
    {
        // A count of 7 gives "007", so the files of one second sort in the order of their counts.
        char milliseconds[16];
        std::snprintf(milliseconds, sizeof(milliseconds), "%03d", count);
        return bf::path(directory) / ("autosave." + second + milliseconds + ".exr");
    }

    // The error number is passed as an argument so that it is taken before the logging can change
    // errno. The false result lets a caller log and record the failure in one statement.
    bool report_archive_failure(const Frame& frame, const bf::path& path, const int error)
    {
        LOG_ERROR(
            global_logger(),
            "failed to write image file %s for frame \"%s\": %s.",
            path.string().c_str(),
            frame.get_path().c_str(),
            std::strerror(error));
        return false;
    }
}

// Writes the main image into the directory under the first free name of the current second,
// without replacing a file. The path is stored in output_path, unless that is null, as a new
// string that the caller has to free; on failure it names the file last tried.
bool Frame::archive(
    const char*     directory,
    char**          output_path) const
{
    const std::string time_stamp = get_time_stamp_string();
    // Cuts off the three digits of the milliseconds, which archive_path() replaces by the count.
    const std::string second = time_stamp.substr(0, time_stamp.size() - 3);

    const int LastCount = 999;
    int count = 0;
    boost::system::error_code error;
    // Finds a first candidate: when the files ending in 000 and 001 exist, the count becomes 2.
    // The name can still be taken before the image is complete, so the rename further down has the
    // last word. The search stops at 999 even if that name is taken.
    while (count < LastCount && bf::exists(archive_path(directory, second, count), error))
        ++count;
    bf::path file_path = archive_path(directory, second, count);

    bool archived = false;
    // The result is not examined, because opening the directory on the next line fails if it is
    // not there, and reports the reason.
    bf::create_directories(directory, error);
    // The clean-up, the new folder and the rename all work relative to this descriptor, so they
    // act on the same directory even if its path comes to mean another one.
    const FileDescriptor parent(::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        report_archive_failure(*this, file_path, errno);
    else
    {
        for (const std::string& name : remove_abandoned_own_folders(parent.get(), is_archive_folder_name))
        {
            LOG_INFO(
                global_logger(),
                "removed %s, left by an archive of a frame that did not end.",
                (bf::path(directory) / name).string().c_str());
        }

        // unique_path() replaces each percent sign by a random lower-case hexadecimal digit, which
        // gives a name that is_archive_folder_name() accepts.
        const std::string folder_name = bf::unique_path(std::string(ArchiveFolderPrefix) + "%%%%%%%%").string();
        // The descriptor stays open until the folder has been removed. Its lock marks the folder
        // as in use, so that another archive into the same directory does not take it for an
        // abandoned one.
        const FileDescriptor folder(make_locked_own_folder(parent.get(), folder_name));
        if (folder.get() < 0)
            report_archive_failure(*this, file_path, errno);
        else
        {
            // Through the folder's descriptor, whatever takes the folder's name meanwhile.
            const std::string image_name = file_path.filename().string();
            const std::string image_path = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + image_name;
            archived =
                write_image(
                    *this,
                    image_path.c_str(),
                    image(),
                    ImageAttributes::create_default_attributes(),
                    0,
                    file_path.string().c_str());

            // Never over a file: a name taken meanwhile counts up further.
            while (archived &&
                   ::renameat2(folder.get(), image_name.c_str(), parent.get(), file_path.filename().c_str(), RENAME_NOREPLACE) != 0)
            {
                // EEXIST means that another file took the name meanwhile, and the next count is
                // tried. Another error, or a count that has reached 999, sets the flag to false,
                // which ends the loop. RENAME_NOREPLACE joins the test and the rename into one
                // step, leaving no gap between them.
                if (errno != EEXIST || count == LastCount)
                    archived = report_archive_failure(*this, file_path, errno);
                else file_path = archive_path(directory, second, ++count);
            }

            // Runs after success and failure alike, so the folder does not stay behind when the
            // writing or the rename has failed.
            remove_own_folder(parent.get(), folder_name, folder.get());
        }
    }

    if (output_path != nullptr)
        *output_path = duplicate_string(file_path.string().c_str());

    return archived;
}


//
// FrameFactory class implementation.
//

namespace
{
    // The condition names the value "on" alone, so the options that use it stay hidden for
    // "write_outputs" too, a mode in which the frame's statistics are written.
    Dictionary visible_if_denoising()
    {
        return Dictionary().insert("denoiser", "on");
    }

    Dictionary bound(const char* value, const char* type)
    {
        return Dictionary().insert("value", value).insert("type", type);
    }
}

// Describes the parameters that a frame reads, as entries from which a form can be built. Defaults
// appear here as text and again as values in FrameSettings::read() and denoise(), so a default has
// to be changed in both places.
DictionaryArray FrameFactory::get_input_metadata()
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "camera")
            .insert("label", "Camera")
            .insert("type", "entity")
            .insert("entity_types", Dictionary().insert("camera", "Camera"))
            .insert("use", "optional"));

    metadata.push_back(
        Dictionary()
            .insert("name", "resolution")
            .insert("label", "Resolution")
            .insert("type", "text")
            .insert("use", "required"));

    metadata.push_back(
        Dictionary()
            .insert("name", "crop_window")
            .insert("label", "Crop Window")
            .insert("type", "text")
            .insert("use", "optional"));

    metadata.push_back(
        Dictionary()
            .insert("name", "tile_size")
            .insert("label", "Tile Size")
            .insert("type", "text")
            .insert("use", "required"));

    metadata.push_back(
        Dictionary()
            .insert("name", "filter")
            .insert("label", "Filter")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Box", "box")
                    .insert("Triangle", "triangle")
                    .insert("Gaussian", "gaussian")
                    .insert("Blackman-Harris", "blackman-harris"))
            .insert("use", "optional")
            .insert("default", "blackman-harris"));

    // The lower bound is hard and the upper one soft, so the two ends are not equally binding. The
    // default equals the 1.5f used by FrameSettings::read().
    metadata.push_back(
        Dictionary()
            .insert("name", "filter_size")
            .insert("label", "Filter Size")
            .insert("type", "numeric")
            .insert("min", bound("0.5", "hard"))
            .insert("max", bound("4.0", "soft"))
            .insert("use", "optional")
            .insert("default", "1.5"));

    metadata.push_back(
        Dictionary()
            .insert("name", "noise_seed")
            .insert("label", "Noise Seed")
            .insert("type", "text")
            .insert("use", "optional")
            .insert("default", "0"));

    metadata.push_back(
        Dictionary()
            .insert("name", "enable_dithering")
            .insert("label", "Dithering")
            .insert("type", "boolean")
            .insert("use", "optional")
            .insert("default", "true"));

    // The visibility of the denoiser options below depends on this entry, which is why a change of
    // its value asks for the form to be rebuilt.
    metadata.push_back(
        Dictionary()
            .insert("name", "denoiser")
            .insert("label", "Denoiser")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Off", "off")
                    .insert("On", "on")
                    .insert("Write Outputs", "write_outputs"))
            .insert("use", "required")
            .insert("default", "off")
            .insert("on_change", "rebuild_form"));

    // One row of the table below. The bounds are either both given or both null, because the loop
    // tests m_min and then uses the two.
    struct DenoiserOption
    {
        const char* m_name;
        const char* m_label;
        const char* m_type;
        const char* m_default;
        const char* m_min;
        const char* m_max;
    };

    // The defaults repeat those with which denoise() reads the same parameters, such as 2.0 for
    // "spike_threshold" and 3 for "denoise_scales".
    const DenoiserOption denoiser_options[] =
    {
        { "skip_denoised",              "Skip Denoised Pixels",     "boolean",  "true",     nullptr,    nullptr },
        { "random_pixel_order",         "Random Pixel Order",       "boolean",  "true",     nullptr,    nullptr },
        { "prefilter_spikes",           "Prefilter Spikes",         "boolean",  "true",     nullptr,    nullptr },
        { "spike_threshold",            "Spike Threshold",          "numeric",  "2.0",      "0.1",      "4.0" },
        { "patch_distance_threshold",   "Patch Distance",           "numeric",  "1.0",      "0.5",      "3.0" },
        { "denoise_scales",             "Denoise Scales",           "integer",  "3",        "1",        "10" },
        { "mark_invalid_pixels",        "Mark Invalid Pixels",      "boolean",  "false",    nullptr,    nullptr }
    };

    for (const DenoiserOption& option : denoiser_options)
    {
        Dictionary entry;
        entry.insert("name", option.m_name);
        entry.insert("label", option.m_label);
        entry.insert("type", option.m_type);

        // The switches have no bounds, and their entries then lack the two keys altogether.
        if (option.m_min != nullptr)
        {
            entry.insert("min", bound(option.m_min, "hard"));
            entry.insert("max", bound(option.m_max, "hard"));
        }

        entry.insert("use", "optional");
        entry.insert("default", option.m_default);
        entry.insert("visible_if", visible_if_denoising());

        metadata.push_back(entry);
    }

    // What command lines and scripts set: checkpoints, the image that the frame's
    // image is compared with, and where the images are written.
    for (const char* name :
        {
            "checkpoint_create", "checkpoint_create_path", "checkpoint_resume", "checkpoint_resume_path",
            "reference_image", "output_path", "output_filename"
        })
    {
        metadata.push_back(make_hidden_input_metadata(name));
    }

    return metadata;
}

// Makes a frame without AOVs. Its search paths have no root, so the files that its parameters name
// are not confined to a folder.
auto_release_ptr<Frame> FrameFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return create(name, params, AOVContainer(), SearchPaths());
}

auto_release_ptr<Frame> FrameFactory::create(
    const char*         name,
    const ParamArray&   params,
    const AOVContainer& aovs)
{
    return create(name, params, aovs, SearchPaths());
}

auto_release_ptr<Frame> FrameFactory::create(
    const char*         name,
    const ParamArray&   params,
    const AOVContainer& aovs,
    const SearchPaths&  search_paths)
{
    // The registrar exists for this call alone; a caller whose AOV models come from a registrar of
    // its own uses the overload that takes one. The braces matter: with parentheses the line would
    // declare a function.
    const AOVFactoryRegistrar aov_factory_registrar{SearchPaths()};
    return create(name, params, aovs, search_paths, aov_factory_registrar);
}

auto_release_ptr<Frame> FrameFactory::create(
    const char*                 name,
    const ParamArray&           params,
    const AOVContainer&         aovs,
    const SearchPaths&          search_paths,
    const AOVFactoryRegistrar&  aov_factory_registrar)
{
    // The frame is created with new and handed over at once, to be destroyed through release().
    return auto_release_ptr<Frame>(new Frame(name, params, aovs, search_paths, aov_factory_registrar));
}

}   // namespace renderer
