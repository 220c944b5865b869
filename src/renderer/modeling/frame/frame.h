#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace foundation { template <typename T, std::size_t N> class AABB; }
namespace foundation { using AABB2u = AABB<std::size_t, 2>; }
namespace foundation { class FilterSamplingTable; }
namespace foundation { class IAbortSwitch; }
namespace foundation { class Image; }
namespace foundation { class SearchPaths; }
namespace foundation { class StringArray; }
namespace foundation { class StringDictionary; }
namespace renderer { class AOVFactoryRegistrar; }
namespace renderer { class BaseGroup; }
namespace renderer { class ImageStack; }
namespace renderer { class IShadingResultFrameBufferFactory; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// The picture to render and everything rendering produces for it: the main image (4
// float channels, premultiplied RGBA), the image stack of the colour AOVs, the frame's
// own AOVs and post-processing stages, the pixel filter's sampling table and an
// optional reference image. The parameters are read once, when the frame is built;
// later changes of them have no effect, except through set_crop_window() and
// reset_crop_window(). The project owns the frame.
//
// The images are made when they are first needed (image(), aov_images(), a write of
// them, or prepare_images(), which a render calls before its threads read the frame):
// making a frame whose images exceed the machine's memory costs nothing, and only
// warns, so that such a project opens and can be changed.
//
// The crop window always lies inside the frame: a window is clipped to the frame's
// pixels, and one that keeps none of them gives way to the whole frame.
//
// The frame has no lock: it is built and configured on one thread; while rendering,
// threads read its settings and write only the tiles they render. Images are written
// on the caller's request, while no renderer runs; a write that fails logs why and
// returns false.
//

class Frame
  : public Entity
{
  public:
    enum DenoisingMode
    {
        Off             = 0,
        WriteOutputs    = 1,
        Denoise         = 2
    };

    // A frame keeps at most this many AOVs.
    static constexpr std::size_t MaxAOVCount = 16;

    static foundation::UniqueID get_class_uid();

    void release() override;

    // Logs the frame's settings at info level.
    void print_settings() const;

    // Logs a warning for each setting that has no effect on this render: a reference image
    // that no AOV compares the render with, checkpoints, the denoiser and AOVs in a
    // progressive render. Called once
    // as a render is prepared.
    void report_settings_without_effect(bool progressive_rendering) const;

    // The "camera" parameter, or null when there is none.
    const char* get_active_camera_name() const;

    // The AOVs the frame made when it was created. An AOV inserted later has no image of
    // this frame: a render refuses the frame while aovs() holds one (check_aovs()), the
    // writers pass it by and say so, and the multipart writer throws.
    AOVContainer& aovs() const;
    AOVContainer& internal_aovs() const;

    // False, logging an error naming the AOV, when aovs() holds one the frame did not make.
    bool check_aovs() const;

    // Why the machine cannot hold the frame's main and AOV images, which would take more
    // than its physical memory, naming the frame and its resolution; empty when it can.
    std::string describe_excess_image_memory() const;

    // False, logging that error, when the machine cannot hold the images; else makes them
    // unless they exist, and returns true.
    bool prepare_images() const;

    // The layout of the main image, known without making it.
    const foundation::CanvasProperties& get_canvas_properties() const;
    PostProcessingStageContainer& post_processing_stages() const;

    foundation::Image& image() const;
    ImageStack& aov_images() const;

    // Null when there is none.
    const foundation::Image* ref_image() const;

    // True when a reference image is loaded and has the frame's resolution.
    bool has_valid_ref_image() const;

    // Zeros the main image, then clears the image of every AOV the frame made; makes them
    // instead when they do not exist yet, unless the machine cannot hold them.
    void clear_main_and_aov_images();

    const foundation::FilterSamplingTable& get_filter_sampling_table() const;

    std::size_t get_initial_pass() const;

    // The part of tile (tile_x, tile_y) of the main image inside the crop window, in tile
    // coordinates; an empty box (min > max) when the window misses the tile.
    foundation::AABB2u get_tile_crop_box(const std::size_t tile_x, const std::size_t tile_y) const;

    // The crop window holds inclusive pixel coordinates. set_crop_window() clips the
    // window to the frame and sets the parameter "crop_window" to the result.
    void reset_crop_window();
    bool has_crop_window() const;
    void set_crop_window(const foundation::AABB2u& crop_window);
    const foundation::AABB2u& get_crop_window() const;

    std::uint32_t get_noise_seed() const;

    DenoisingMode get_denoising_mode() const;

    // Statistics of the last render.
    ParamArray& render_info();
    const ParamArray& render_info() const;

    // The reference image, then those of every AOV and every post-processing stage.
    void collect_asset_paths(foundation::StringArray& paths) const override;
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    // Begins the AOVs, then the post-processing stages, with the frame's own parent.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Lets every AOV post-process its image once the frame is rendered.
    void post_process_aov_images() const;

    // Removes the noise of the main image and of every colour AOV with the statistics of
    // the denoiser AOV, on thread_count threads; an image whose denoising fails or is
    // aborted keeps its content. Only when the denoising mode is not Off.
    void denoise(std::size_t thread_count, foundation::IAbortSwitch* abort_switch) const;

    // Saves the checkpoint of the pass just finished (0-based) when checkpoint creation is
    // on: the main image, the framebuffer of every tile (from the factory), every AOV's
    // image and the denoiser's statistics. The files are replaced only once complete.
    // Returns false, after logging why, when a file could not be written or was refused
    // (a warning, once per render) as leading outside the project's folder.
    bool save_checkpoint(IShadingResultFrameBufferFactory* framebuffer_factory, const std::size_t pass) const;

    // Restores the checkpoint when resumption is on and the file exists, and sets the
    // initial pass to the pass after the saved one (else to 0); the main and colour AOV images are
    // developed from the restored framebuffers. Every part's layout is checked against
    // the frame before anything is read. A checkpoint outside the project's folder is
    // not read: a warning, and the render starts anew. Returns false, after logging why,
    // when the checkpoint does not fit the frame or cannot be read. Called as every
    // tiled render begins.
    bool load_checkpoint(IShadingResultFrameBufferFactory* framebuffer_factory, const std::size_t pass_count);

    // The main image, in the format of the file's extension (OpenEXR when there is
    // none): linear for .exr, .tif, .tiff and .hdr, sRGB otherwise.
    bool write_main_image(const char* file_path) const;

    // Every AOV's image to DIR/STEM.NAME.exr, DIR and STEM those of the given path and
    // NAME the AOV's name made safe for file names.
    bool write_aov_images(const char* file_path) const;

    // The main image and every AOV to the files their "output_filename" parameters
    // name; AOVs always as OpenEXR files. Nothing for an empty or missing name. A file
    // outside the project's folder is refused with a warning, and the result is false.
    bool write_main_and_aov_images() const;

    // The main image and the AOVs as the parts of one multipart OpenEXR file. Throws
    // foundation::ExceptionIOError, writing nothing, for a name that does not end with
    // ".exr", and when the file cannot be written.
    void write_main_and_aov_images_to_multipart_exr(const char* file_path) const;

    // The main image to DIRECTORY/autosave.<time stamp>.exr, never over an earlier
    // archive of the same second. The image is written in a folder of the process's own
    // inside the directory, which it leaves once whole; what archives killed on the way
    // left there goes first. When output_path is not null, it receives the file's path,
    // to be freed with foundation::free_string().
    bool archive(
        const char*                 directory,
        char**                      output_path = nullptr) const;

  private:
    friend class FrameFactory;

    struct Impl;
    Impl* impl;

    foundation::CanvasProperties m_props;

    Frame(
        const char*                     name,
        const ParamArray&               params,
        const AOVContainer&             aovs,
        const foundation::SearchPaths&  search_paths,
        const AOVFactoryRegistrar&      aov_factory_registrar);

    ~Frame() override;

    void build(
        const AOVContainer&             aovs,
        const foundation::SearchPaths&  search_paths,
        const AOVFactoryRegistrar&      aov_factory_registrar);

    void extract_parameters();
    void make_images() const;
    void load_reference_image(const foundation::SearchPaths& search_paths);
    void create_aovs(const AOVContainer& aovs, const AOVFactoryRegistrar& aov_factory_registrar);
    void create_denoiser_aov();
};


//
// Creates frames. The frame makes its own AOVs, one per given AOV (at most
// Frame::MaxAOVCount), from that AOV's model and parameters; the given AOVs are
// neither kept nor changed. Without a registrar, the built-in AOV models are used.
//

class FrameFactory
{
  public:
    static foundation::DictionaryArray get_input_metadata();

    static foundation::auto_release_ptr<Frame> create(
        const char*                     name,
        const ParamArray&               params);

    static foundation::auto_release_ptr<Frame> create(
        const char*                     name,
        const ParamArray&               params,
        const AOVContainer&             aovs);

    // The reference image is found through the search paths. When they have a root (the
    // folder of a project read from a file), the files that the parameters name for
    // writing (checkpoints, "output_filename", the frame's and its AOVs') and the
    // checkpoint resumed are taken inside it, a relative name under it: one that leads
    // outside, also through a symbolic link, is neither written nor read. Each write or
    // resume that would leave the root is refused as it would happen, with a warning
    // naming the frame and the name; the parameters keep the names as given. A packed
    // project's root is the folder it is unpacked into, that of its project file. Without
    // a root the names may lead anywhere, as a script that makes a frame gives them.
    static foundation::auto_release_ptr<Frame> create(
        const char*                     name,
        const ParamArray&               params,
        const AOVContainer&             aovs,
        const foundation::SearchPaths&  search_paths);

    // The AOVs are made through the given registrar, such as a project's, which knows
    // the models of its plug-ins too.
    static foundation::auto_release_ptr<Frame> create(
        const char*                     name,
        const ParamArray&               params,
        const AOVContainer&             aovs,
        const foundation::SearchPaths&  search_paths,
        const AOVFactoryRegistrar&      aov_factory_registrar);
};

}   // namespace renderer
