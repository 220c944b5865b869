/*
 * Renders the Cornell box end to end to check that a checkpoint restores an interrupted render and
 * that one that does not fit is refused with the right message. The render() helper builds a new
 * project at each call, so a resuming render learns about the saving one from the files on disk. A
 * typical test saves a checkpoint or builds one by hand, may alter it, resumes from it, and then
 * judges the status, the log and the pixels. Output names are fixed, so a loop that reuses one
 * name has to write the file again before it resumes.
 */
#include "renderer/kernel/rendering/irenderercontroller.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test_framecheckpoint
{
    // What a checkpoint file holds, part by part.
    struct FilePart
    {
        std::string                 m_name;
        std::string                 m_last_pass;    // empty when absent
        std::vector<std::string>    m_channel_names;
    };

    // Lists the parts in file order, which the tests rely on when they index the result.
    inline std::vector<FilePart> read_parts(const std::string& path)
    {
        foundation::GenericProgressiveImageFileReader reader;
        reader.open(path.c_str());

        std::vector<FilePart> parts;
        // The number of parts gathered so far is also the index of the next one, so each turn must
        // push exactly one part. The loop ends when the reader has no part at that index.
        while (reader.choose_subimage(parts.size()))
        {
            foundation::ImageAttributes attributes;
            reader.read_image_attributes(attributes);

            FilePart part;
            part.m_name = attributes.exist("name") ? attributes.get("name") : "";
            // Kept as text, so that a test sees the exact characters stored in the file.
            part.m_last_pass = attributes.exist("lanterrow:LastPass") ? attributes.get("lanterrow:LastPass") : "";
            part.m_channel_names = reader.read_channel_names();
            parts.push_back(part);
        }

        return parts;
    }

    // The path is relative, so it depends on the working directory the tests are run from. Two
    // tests given the same name would overwrite each other's file.
    inline std::string output_path(const char* name)
    {
        return std::string("unit tests/outputs/test_framecheckpoint_") + name;
    }

    // Renders the Cornell box into a frame with these AOV models and parameters.
    struct Render
    {
        std::string                                 m_log;
        renderer::MasterRenderer::RenderingResult   m_result;
        std::vector<foundation::Color4f>            m_image;
        // Flattened AOV by AOV, then row by row. For an 8 x 8 frame, pixel (x, y) of the AOV at
        // index a is entry a * 64 + y * 8 + x, so comparing two of these vectors compares whole
        // AOVs in the same order.
        std::vector<std::vector<float>>             m_aov_pixels;   // every pixel of every AOV
    };

    // The pass count is the total for the finished image, not the number to add: resuming a
    // checkpoint of 2 passes with 4 renders passes 3 and 4. Tests that only look at messages leave
    // path_traced off, which selects the debug sample renderer; those that compare images or read
    // AOV parts turn it on.
    inline Render render(
        const char*                     resolution,
        const char*                     tile_size,
        const std::vector<const char*>& aov_models,
        const renderer::ParamArray&     frame_params,
        const std::size_t               passes,
        const bool                      path_traced,
        const char*                     framebuffer = "permanent")
    {
        foundation::auto_release_ptr<renderer::Project> project(renderer::CornellBoxProjectFactory::create());

        // Copied because the caller's parameters are const and the frame also needs a camera.
        renderer::ParamArray params = frame_params;
        params.insert("camera", "camera");
        project->set_frame(renderer::aov_test::create_frame_with_aovs(resolution, tile_size, aov_models, params));

        // The call must be qualified: the variable being declared already hides the function of
        // the same name inside its own initializer. With two rendering threads, the exact image
        // comparisons below also require that the result does not depend on which thread renders a
        // tile.
        renderer::rendering_test::Render render =
            renderer::rendering_test::render(
                *project,
                renderer::ParamArray()
                    .insert("lighting_engine", path_traced ? "pt" : "")
                    .insert("sample_renderer", path_traced ? "generic" : "debug")
                    .insert("shading_result_framebuffer", framebuffer)
                    .insert("rendering_threads", "2")
                    .insert("passes", passes)
                    .insert_path("uniform_pixel_renderer.samples", "2"));

        Render result;
        result.m_log = std::move(render.m_log);
        result.m_result = render.m_result;
        result.m_image = std::move(render.m_pixels);

        // The frame belongs to the project, which is released on return, so the AOV pixels are
        // copied out here.
        const renderer::Frame& frame = *project->get_frame();

        // The size of the main image is used for the AOVs too, so they must have the same
        // dimensions.
        const foundation::CanvasProperties& props = frame.image().properties();
        for (const renderer::AOV& aov : frame.aovs())
        {
            for (std::size_t y = 0; y < props.m_canvas_height; ++y)
            {
                for (std::size_t x = 0; x < props.m_canvas_width; ++x)
                    result.m_aov_pixels.push_back(renderer::aov_test::read_aov_pixel(frame, aov.get_name(), x, y));
            }
        }

        return result;
    }

    // Returns a parameter array that callers extend with further insert() calls, such as the
    // denoiser mode.
    inline renderer::ParamArray create_params(const std::string& path)
    {
        return renderer::ParamArray().insert("checkpoint_create", "true").insert("checkpoint_create_path", path);
    }

    // Sets the resume keys alone, so a render given these parameters does not ask for a checkpoint
    // to be created.
    inline renderer::ParamArray resume_params(const std::string& path)
    {
        return renderer::ParamArray().insert("checkpoint_resume", "true").insert("checkpoint_resume_path", path);
    }

    inline bool contains(const std::string& log, const std::string& text)
    {
        return log.find(text) != std::string::npos;
    }

    // Numbers start at 1 and are padded to four digits: a count of 2 gives "channel_0001" and
    // "channel_0002".
    inline std::vector<std::string> numbered_channels(const std::size_t count)
    {
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= count; ++i)
        {
            // Room for the 8 characters of the prefix, the 20 digits of the largest 64-bit number
            // and the terminator, 29 in all.
            char name[32];
            std::snprintf(name, sizeof(name), "channel_%04zu", i);
            names.push_back(name);
        }
        return names;
    }

    // Writes the 32-bit little-endian value over the bytes at the offset.
    inline void overwrite_u32(std::string& bytes, const std::size_t offset, const std::uint32_t value)
    {
        // Four bytes replace four bytes, so the string keeps its length and offsets found earlier
        // stay valid. An offset beyond the end makes replace() throw.
        bytes.replace(offset, 4, foundation::image_test::exr_u32(value));
    }
}

TEST_SUITE(Renderer_Modeling_Frame_Checkpoint)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_framecheckpoint;

    const std::vector<const char*> ColorAOVs = { "diffuse_aov", "glossy_aov", "emission_aov" };

    TEST_CASE(Render_GivenCheckpointCreation_WritesBeautyRenderingBufferAndAOVPartsAfterEveryPass)
    {
        const std::string path = output_path("parts.checkpoint.exr");
        const Render r = render("8 8", "4 4", ColorAOVs, create_params(path), 2, true);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);
        EXPECT_TRUE(contains(r.m_log, "wrote pass 1 to checkpoint file " + path + "."));
        EXPECT_TRUE(contains(r.m_log, "wrote pass 2 to checkpoint file " + path + "."));

        const std::vector<FilePart> parts = read_parts(path);
        // Beauty, rendering buffer and three AOVs. This has to be an assertion that stops the
        // test, as the lines below index the parts without checking.
        ASSERT_EQ(5, parts.size());

        EXPECT_EQ("beauty", parts[0].m_name);
        // The attribute counts passes from 0 while the log counts from 1, so after two passes it
        // holds "1".
        EXPECT_EQ("1", parts[0].m_last_pass);
        EXPECT_TRUE(std::vector<std::string>({ "R", "G", "B", "A" }) == parts[0].m_channel_names);

        EXPECT_EQ("lanterrow:RenderingBuffer", parts[1].m_name);
        // A frame without color AOVs has 5 channels in this buffer, as the handmade checkpoints at
        // the end of this suite show, and each color AOV adds 4: 5 + 3 * 4 = 17.
        EXPECT_TRUE(numbered_channels(17) == parts[1].m_channel_names);

        EXPECT_EQ("diffuse", parts[2].m_name);
        EXPECT_EQ("glossy", parts[3].m_name);
        EXPECT_EQ("emission", parts[4].m_name);
        for (std::size_t i = 2; i < 5; ++i)
            EXPECT_EQ(4, parts[i].m_channel_names.size());

        // The denoiser's statistics go beside it only when the frame gathers them.
        EXPECT_FALSE(boost::filesystem::exists(output_path("parts.checkpoint.denoiser.hist.exr")));
    }

    TEST_CASE(Render_ResumingACheckpoint_RendersTheRemainingPassesOnlyAndMatchesAnUninterruptedRender)
    {
        // Depth is included because it adds no channels to the rendering buffer, unlike the two
        // color AOVs. It has to come back from its own part of the file.
        const std::vector<const char*> aovs = { "diffuse_aov", "glossy_aov", "depth_aov" };
        const std::string half_path = output_path("half.checkpoint.exr");
        const std::string full_path = output_path("full.checkpoint.exr");

        // All the renders of this test use the same denoiser mode, so the pass count and the
        // checkpoint are the only differences between them.
        const Render half = render("8 8", "4 4", aovs, create_params(half_path).insert("denoiser", "write_outputs"), 2, true);
        const Render full = render("8 8", "4 4", aovs, create_params(full_path).insert("denoiser", "write_outputs"), 4, true);
        const Render resumed = render("8 8", "4 4", aovs, resume_params(half_path).insert("denoiser", "write_outputs"), 4, true);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, resumed.m_result.m_status);
        EXPECT_EQ("", global_log_test::problems(resumed.m_log));
        // The file's last pass is "1", counted from 0, so passes 1 and 2 of the log are done and
        // the next is 3.
        EXPECT_TRUE(contains(resumed.m_log, "successfully read checkpoint file " + half_path + ", resuming rendering at pass 3."));
        EXPECT_FALSE(contains(resumed.m_log, "--- beginning rendering pass 1 ---"));
        EXPECT_FALSE(contains(resumed.m_log, "--- beginning rendering pass 2 ---"));
        EXPECT_TRUE(contains(resumed.m_log, "--- beginning rendering pass 3 ---"));
        EXPECT_TRUE(contains(resumed.m_log, "--- beginning rendering pass 4 ---"));

        // The accumulated sums come back exactly, so the passes add up to the same bits.
        EXPECT_TRUE(full.m_image == resumed.m_image);
        // The comparison is bit for bit, with no tolerance. A resumption that restored rounded or
        // already averaged values would fail here.
        EXPECT_TRUE(full.m_aov_pixels == resumed.m_aov_pixels);
        // Guards the comparisons above: if two and four passes gave the same image, they would
        // hold even when nothing had been resumed.
        EXPECT_FALSE(half.m_image == full.m_image);

        // A finished render resumes to its finished image, developed from the buffers.
        const Render finished = render("8 8", "4 4", aovs, resume_params(full_path).insert("denoiser", "write_outputs"), 4, true);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, finished.m_result.m_status);
        // Four passes are saved and four are asked for, so the next pass, 5, lies beyond the total
        // and no pass runs.
        EXPECT_TRUE(contains(finished.m_log, "resuming rendering at pass 5."));
        // The text stops before the pass number, so it rules out any pass at all.
        EXPECT_FALSE(contains(finished.m_log, "--- beginning rendering pass"));
        EXPECT_TRUE(full.m_image == finished.m_image);
        EXPECT_TRUE(full.m_aov_pixels == finished.m_aov_pixels);
    }

    // A link planted where a writer's temporary file might lie is not written through.
    TEST_CASE(Render_GivenCheckpointCreationBesideLinksToAnotherFile_LeavesThatFileUnchanged)
    {
        const std::string victim = output_path("victim.txt");
        file_test::write_file(victim, "the user's file");

        const std::string path = output_path("linked.checkpoint.exr");
        std::vector<std::string> links;
        for (const char* image : { "hist", "cov", "sum" })
        {
            links.push_back(output_path(("linked.checkpoint.denoiser." + std::string(image) + ".exr.tmp").c_str()));
            // Clears what an earlier run may have left, since creating a link fails when the path
            // exists. Removing a symbolic link removes the link and not the file it points to.
            boost::filesystem::remove(links.back());
            // The target must be absolute: a relative one would be resolved from the directory of
            // the link instead of the working directory, and the link would miss the file.
            boost::filesystem::create_symlink(boost::filesystem::absolute(victim), links.back());
        }

        const Render r = render("8 8", "4 4", {}, create_params(path).insert("denoiser", "on"), 1, false);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);
        // Shows that the denoiser's files really were written. Without this, the unchanged file
        // below would prove nothing.
        EXPECT_TRUE(boost::filesystem::exists(output_path("linked.checkpoint.denoiser.hist.exr")));
        EXPECT_EQ("the user's file", file_test::read_file(victim));

        // Other suites look for temporary files left behind.
        for (const std::string& link : links)
            boost::filesystem::remove(link);
    }

    TEST_CASE(Render_GivenACheckpointThatCannotBeWritten_LogsTheFailureAndFinishes)
    {
        const std::string blocker = output_path("blocker.txt");
        // Mode "w" creates the file or empties an old one. It only has to exist as a regular file,
        // so that no directory can be made under its name.
        std::FILE* file = std::fopen(blocker.c_str(), "w");
        ASSERT_TRUE(file != nullptr);
        std::fclose(file);

        // The checkpoint's directory would have to be made inside a file.
        const std::string path = blocker + "/box.checkpoint.exr";
        const Render r = render("8 8", "4 4", {}, create_params(path).insert("denoiser", "on"), 2, false);

        // Failing to save a checkpoint must not cost the user the render: the status stays a
        // success, the second pass still starts and the denoiser still runs.
        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);
        EXPECT_TRUE(contains(r.m_log, "failed to write checkpoint file " + path + ": "));
        EXPECT_TRUE(contains(r.m_log, "--- beginning rendering pass 2 ---"));
        EXPECT_TRUE(contains(r.m_log, "denoising frame"));
        // Stops before the pass number, so neither pass may claim to have been saved.
        EXPECT_FALSE(contains(r.m_log, "wrote pass"));
    }

    TEST_CASE(Render_GivenResumptionWithoutAFile_WarnsAndRendersEveryPass)
    {
        // No test of this suite writes a file of this name, which is what makes the checkpoint
        // missing.
        const Render r = render("8 8", "4 4", {}, resume_params(output_path("missing.checkpoint.exr")), 2, false);

        EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);
        // Compared as a whole, so any further warning or error also fails the test.
        EXPECT_EQ("warning: no checkpoint found, starting a new render.\n", global_log_test::problems(r.m_log));
        EXPECT_TRUE(contains(r.m_log, "--- beginning rendering pass 1 ---"));
    }

    TEST_CASE(Render_ResumingACheckpointThatDoesNotFitTheFrame_FailsWithItsMessage)
    {
        struct Row
        {
            const char*                 m_saved_tile_size;
            std::vector<const char*>    m_saved_aovs;
            const char*                 m_saved_denoiser;
            const char*                 m_resumed_tile_size;
            std::vector<const char*>    m_resumed_aovs;
            const char*                 m_resumed_denoiser;
            // Removes one of the denoiser's files after saving, which is enough for the set to
            // count as incomplete.
            bool                        m_delete_side_files;
            const char*                 m_message;
        };

        // The second row saves 5 + 4 = 9 buffer channels and resumes with 13, so the channel count
        // gives it away before the missing layer does. The third adds depth instead, which takes
        // no buffer channels: both sides have 9, and only the search for the AOV's own layer can
        // find the mismatch.
        const Row rows[] =
        {
            { "64 64", {}, "off", "32 32", {}, "off", false,
              "incorrect checkpoint: the beauty layer properties doesn't match the renderer properties." },
            { "32 32", { "diffuse_aov" }, "off", "32 32", { "diffuse_aov", "glossy_aov" }, "off", false,
              "incorrect checkpoint: the shading buffer doesn't contain the correct number of channels." },
            { "32 32", { "diffuse_aov" }, "off", "32 32", { "diffuse_aov", "depth_aov" }, "off", false,
              "incorrect checkpoint: some aovs are missing." },
            { "32 32", {}, "on", "32 32", {}, "on", true,
              "cannot load denoiser's checkpoint from disk because one or several files are missing." }
        };

        for (const Row& row : rows)
        {
            const std::string path = output_path("misfit.checkpoint.exr");
            // Each row saves over the file of the row before it, so the resumption below reads
            // this row's layout.
            render("64 64", row.m_saved_tile_size, row.m_saved_aovs, create_params(path).insert("denoiser", row.m_saved_denoiser), 1, false);

            if (row.m_delete_side_files)
                boost::filesystem::remove(output_path("misfit.checkpoint.denoiser.cov.exr"));

            // One of the two passes is still to be rendered, so an abort comes from the misfit and
            // not from having nothing left to do.
            const Render r =
                render("64 64", row.m_resumed_tile_size, row.m_resumed_aovs, resume_params(path).insert("denoiser", row.m_resumed_denoiser), 2, false);

            EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, r.m_result.m_status);
            EXPECT_EQ(std::string("error: ") + row.m_message + "\n", global_log_test::problems(r.m_log));
            EXPECT_FALSE(contains(r.m_log, "--- beginning rendering pass"));
        }
    }

    // A checkpoint damaged after it was written cannot be resumed, whatever the damage:
    // the render stops with an error naming the file before anything is allocated for
    // what the damaged header claims.
    TEST_CASE(Render_ResumingADamagedCheckpoint_FailsNamingTheFile)
    {
        const std::string saved = output_path("intact.checkpoint.exr");
        render("8 8", "4 4", {}, create_params(saved), 1, false);
        // Saved once and read into memory. Each row then damages its own copy, so the damages do
        // not add up.
        const std::string intact = file_test::read_file(saved);
        ASSERT_FALSE(intact.empty());

        struct Row
        {
            const char*                         m_name;
            // Edits the bytes of the file in place and may change their number.
            std::function<void(std::string&)>   m_damage;
            // Only a part of the message, which is searched for after the file name has been
            // checked.
            const char*                         m_reason;
        };

        const Row rows[] =
        {
            // The first channel of the rendering buffer part gets a pixel type that does not exist.
            { "pixeltype.checkpoint.exr",
              [](std::string& bytes)
              {
                  // The first "chlist" is in the header of the beauty part, the second in that of
                  // the rendering buffer. Skipping the type name with its terminator (7 bytes) and
                  // the size field (4 bytes) leads to the name of the first channel.
                  const std::size_t list = bytes.find("chlist", bytes.find("chlist") + 1) + 7 + 4;
                  // A channel's pixel type follows the terminator of its name: for "channel_0001"
                  // it starts 13 bytes into the list. OpenEXR defines types 0 to 2, so 3 is the
                  // first that does not exist.
                  overwrite_u32(bytes, bytes.find('\0', list) + 1, 3);
              },
              "a channel has the unknown pixel type 3" },
            // The last pass attribute claims 2 GB, which OpenEXR would allocate.
            { "claim.checkpoint.exr",
              [](std::string& bytes) { overwrite_u32(bytes, bytes.find("lanterrow:LastPass") + 19 + 7, 0x7FFF0000); },
              "attribute \"lanterrow:LastPass\" declares 2147418112 bytes" },
            { "lastpass.checkpoint.exr",
              [](std::string& bytes) { bytes[bytes.find("lanterrow:LastPass") + 19 + 7 + 4] = 'x'; },
              "the last pass \"x\" is not a number." },
            // The line order declares more than its one byte: OpenEXR reads the byte and
            // takes the rest for an attribute of 2 GB, which it would allocate.
            { "lineorder.checkpoint.exr",
              [](std::string& bytes)
              {
                  // The attribute's name and type are both "lineOrder", each with a terminator, 20
                  // bytes in all. The length has to be given to the string, which would otherwise
                  // end at the first zero byte.
                  const std::size_t size = bytes.find(std::string("lineOrder\0lineOrder\0", 20)) + 20;
                  const std::string claim = image_test::exr_attribute("x", "y", "", 0x7FFF0000);
                  // The claim holds two one-letter strings with terminators and a size field, 8
                  // bytes. With the real line order byte that makes the 9 bytes of the message.
                  overwrite_u32(bytes, size, static_cast<std::uint32_t>(1 + claim.size()));
                  // Goes after the 4 bytes of the size field and the one byte of the value, so the
                  // line order itself stays readable.
                  bytes.insert(size + 5, claim);
              },
              "attribute \"lineOrder\" declares 9 bytes, but a value of type lineOrder takes 1" }
        };

        for (const Row& row : rows)
        {
            std::string bytes = intact;
            row.m_damage(bytes);
            const std::string path = output_path(row.m_name);
            file_test::write_file(path, bytes);

            const Render r = render("8 8", "4 4", {}, resume_params(path), 2, false);

            EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, r.m_result.m_status);
            const std::string problems = global_log_test::problems(r.m_log);
            // Position 0 means that the problems begin with this text, so nothing else was
            // reported before it.
            EXPECT_EQ(0, problems.find("error: failed to load checkpoint file " + path + ": "));
            EXPECT_TRUE(contains(problems, row.m_reason));
            EXPECT_FALSE(contains(r.m_log, "--- beginning rendering pass"));
        }
    }

    // The denoiser's histograms of an 8 x 8 frame, replaced by a file that claims a
    // 4096 x 4096 image, or by a FIFO, which would block a reader that opened it.
    TEST_CASE(Render_ResumingWithADenoiserFileThatClaimsMoreThanItsImageOrIsNoFile_FailsNamingTheFile)
    {
        const std::string path = output_path("sidefile.checkpoint.exr");
        const std::string side_path = output_path("sidefile.checkpoint.denoiser.hist.exr");

        for (const bool fifo : { false, true })
        {
            // Saved anew on each turn: the second turn must not start from the replaced file of
            // the first.
            render("8 8", "4 4", {}, create_params(path).insert("denoiser", "on"), 1, false);
            // Makes sure that the name used here is the one the denoiser writes. Otherwise the
            // replacement would be a file that nothing reads.
            ASSERT_TRUE(boost::filesystem::exists(side_path));

            // Declared outside the branch so that the object behind the FIFO lives until the
            // resuming render below is over.
            std::unique_ptr<file_test::TransientFifo> transient_fifo;
            if (fifo)
            {
                transient_fifo.reset(new file_test::TransientFifo(side_path));
                ASSERT_TRUE(transient_fifo->made());
            }
            else file_test::write_file(side_path, image_test::make_exr_header(4096, 4096, "Bin_0000", 2));

            const Render r = render("8 8", "4 4", {}, resume_params(path).insert("denoiser", "on"), 2, false);

            EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, r.m_result.m_status);
            const std::string problems = global_log_test::problems(r.m_log);
            EXPECT_EQ(0, problems.find("error: failed to load checkpoint file " + path + ": "));
            // 4096 * 4096 pixels of 4 bytes are 67108864 bytes, or 64 MB. The expected text ends
            // before the limit, so the test does not fix its value.
            EXPECT_TRUE(
                contains(
                    problems,
                    fifo
                        ? "it cannot be opened: \"" + side_path + "\" is not a regular file"
                        : "the image of 4096 x 4096 pixels of 4 bytes takes 64.0 MB, more than the "));
        }
    }

    // A checkpoint saved from framebuffers that keep no samples (the ephemeral ones, the
    // default) restores no image: the mistake is named when it is saved and when it is
    // resumed, and a finished render is not resumed to a black image.
    TEST_CASE(Render_GivenACheckpointWithoutSamples_SaysSoWhenSavingAndResumingAndRefusesAFinishedOne)
    {
        struct Row
        {
            const char*                         m_mistake;
            std::size_t                         m_saved_passes;
            std::size_t                         m_resumed_passes;   // 0: not resumed
            MasterRenderer::RenderingResult::Status m_status;
            const char*                         m_problems;         // with the path for %s
        };

        // The problems are compared whole, so their order counts: when saving, the framebuffer
        // warning comes first, and when resuming, the checkpoint's does. The first row saves twice
        // but expects the warning about missing samples once. The last row succeeds because pass 2
        // is still to be rendered and gives an image, while the second has no pass left that
        // could.
        const Row rows[] =
        {
            { "save checkpoints with the ephemeral framebuffer", 2, 0, MasterRenderer::RenderingResult::Succeeded,
              "warning: rendering 2 passes into the ephemeral shading result framebuffer: the image holds "
              "the last pass only; \"shading_result_framebuffer\" \"permanent\" averages them.\n"
              "warning: checkpoint file %s holds no samples and cannot restore the image: "
              "set \"shading_result_framebuffer\" to \"permanent\" to save them.\n" },
            { "resume a finished render saved with the ephemeral framebuffer", 2, 2, MasterRenderer::RenderingResult::Aborted,
              "error: checkpoint file %s holds no samples: the image of its 2 passes cannot be restored and no pass is "
              "left to render; it was saved without \"shading_result_framebuffer\" \"permanent\".\n" },
            { "resume an unfinished render saved with the ephemeral framebuffer", 1, 2, MasterRenderer::RenderingResult::Succeeded,
              "warning: checkpoint file %s holds no samples: the image of its 1 pass is not restored; "
              "it was saved without \"shading_result_framebuffer\" \"permanent\".\n"
              "warning: rendering 2 passes into the ephemeral shading result framebuffer: the image holds "
              "the last pass only; \"shading_result_framebuffer\" \"permanent\" averages them.\n" }
        };

        for (const Row& row : rows)
        {
            const std::string path = output_path("ephemeral.checkpoint.exr");
            // A row must not find the checkpoint of the row before it if its own is not written.
            boost::filesystem::remove(path);

            // For rows that resume, this result is replaced below, so the warnings logged while
            // saving are left out of the comparison.
            Render r = render("8 8", "4 4", {}, create_params(path), row.m_saved_passes, false, "ephemeral");

            if (row.m_resumed_passes > 0)
                r = render("8 8", "4 4", {}, resume_params(path), row.m_resumed_passes, false, "ephemeral");

            std::string problems = row.m_problems;
            // Replaces the 2 characters of the first "%s"; each row's text holds exactly one.
            problems.replace(problems.find("%s"), 2, path);

            EXPECT_EQ(row.m_status, r.m_result.m_status);
            EXPECT_EQ(problems, global_log_test::problems(r.m_log));
        }
    }

    // Checkpoints made by hand: part 0 fits an 8 x 8 frame of 4 x 4 tiles with a depth
    // AOV; the row changes one part.
    TEST_CASE(LoadCheckpoint_GivenAPartOfAnotherLayout_RefusesItBeforeReadingAnything)
    {
        struct Row
        {
            const char*     m_beauty_name;
            bool            m_last_pass;
            std::size_t     m_buffer_tile_size;
            std::size_t     m_buffer_channels;
            const char*     m_buffer_name;
            std::vector<const char*> m_depth_names;
            PixelFormat     m_depth_format;
            // Null when the checkpoint must be accepted.
            const char*     m_message;
        };

        // Every row but the last differs from a fitting checkpoint in one respect. The last
        // changes nothing and must resume, which shows that the others are refused for their
        // change and not for a flaw common to the handmade files.
        const Row rows[] =
        {
            { "beauty", false, 4, 5, "lanterrow:RenderingBuffer", { "Z", "A" }, PixelFormatFloat, "incorrect checkpoint: some attributes are missing." },
            { "main",   true,  4, 5, "lanterrow:RenderingBuffer", { "Z", "A" }, PixelFormatFloat, "incorrect checkpoint: beauty layer is missing." },
            { "beauty", true,  4, 5, "buffer",                    { "Z", "A" }, PixelFormatFloat, "incorrect checkpoint: rendering buffer layer is missing." },
            { "beauty", true,  8, 5, "lanterrow:RenderingBuffer", { "Z", "A" }, PixelFormatFloat,
              "incorrect checkpoint: the rendering buffer layer properties doesn't match the renderer properties." },
            { "beauty", true,  4, 5, "lanterrow:RenderingBuffer", { "Z", "A", "B" }, PixelFormatFloat,
              "incorrect checkpoint: the properties of the layer of aov \"depth\" don't match those of the aov." },
            { "beauty", true,  4, 5, "lanterrow:RenderingBuffer", { "Z", "Y" }, PixelFormatFloat,
              "incorrect checkpoint: the properties of the layer of aov \"depth\" don't match those of the aov." },
            { "beauty", true,  4, 5, "lanterrow:RenderingBuffer", { "Z", "A" }, PixelFormatHalf,
              "incorrect checkpoint: the properties of the layer of aov \"depth\" don't match those of the aov." },
            { "beauty", true,  4, 5, "lanterrow:RenderingBuffer", { "Z", "A" }, PixelFormatFloat, nullptr }
        };

        for (const Row& row : rows)
        {
            const std::string path = output_path("crafted.checkpoint.exr");

            {
                // The writer is handed the addresses of these images, so they have to stay alive
                // until write() has run.
                const Image beauty(8, 8, 4, 4, 4, PixelFormatFloat);
                Image buffer(8, 8, row.m_buffer_tile_size, row.m_buffer_tile_size, row.m_buffer_channels, PixelFormatFloat);
                Image depth(8, 8, 4, 4, row.m_depth_names.size(), row.m_depth_format);

                // One sample in every pixel of the rendering buffer: a pass was saved.
                for (std::size_t ty = 0; ty < buffer.properties().m_tile_count_y; ++ty)
                {
                    for (std::size_t tx = 0; tx < buffer.properties().m_tile_count_x; ++tx)
                    {
                        // Only component 0 is set. Resuming a checkpoint without samples logs a
                        // warning, as the test above shows, and the last row expects none.
                        Tile& tile = buffer.tile(tx, ty);
                        for (std::size_t i = 0; i < tile.get_pixel_count(); ++i)
                            tile.set_component(i, 0, 1.0f);
                    }
                }

                const std::vector<std::string> names = numbered_channels(row.m_buffer_channels);
                // Holds pointers into the strings of names, which must therefore outlive it. The
                // loop takes each name by reference, as a pointer into a copy would dangle.
                std::vector<const char*> buffer_names;
                for (const std::string& name : names)
                    buffer_names.push_back(name.c_str());

                GenericImageFileWriter writer(path.c_str());
                ImageAttributes attributes;
                attributes.insert("image_name", row.m_beauty_name);
                // "0" stands for one finished pass, so the accepted checkpoint resumes at pass 2.
                if (row.m_last_pass)
                    attributes.insert("lanterrow:LastPass", "0");
                // The calls that set attributes and channels apply to the image appended last, so
                // the order of these calls decides which part they describe. The order of the
                // parts is the one a saved checkpoint has: beauty, rendering buffer, AOVs.
                writer.append_image(&beauty);
                writer.set_image_attributes(attributes);

                writer.append_image(&buffer);
                writer.set_image_channels(buffer_names.size(), buffer_names.data());
                ImageAttributes buffer_attributes;
                buffer_attributes.insert("image_name", row.m_buffer_name);
                writer.set_image_attributes(buffer_attributes);

                writer.append_image(&depth);
                // The row is const, so data() yields pointers that cannot be changed, while the
                // writer's parameter is not declared const. Hence the cast.
                writer.set_image_channels(row.m_depth_names.size(), const_cast<const char**>(row.m_depth_names.data()));
                ImageAttributes depth_attributes;
                depth_attributes.insert("image_name", "depth");
                writer.set_image_attributes(depth_attributes);
                writer.write();
            }

            const Render r = render("8 8", "4 4", { "depth_aov" }, resume_params(path), 2, false);

            if (row.m_message != nullptr)
            {
                EXPECT_EQ(MasterRenderer::RenderingResult::Aborted, r.m_result.m_status);
                EXPECT_EQ(std::string("error: ") + row.m_message + "\n", global_log_test::problems(r.m_log));
            }
            else
            {
                EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, r.m_result.m_status);
                EXPECT_EQ("", global_log_test::problems(r.m_log));
                EXPECT_TRUE(contains(r.m_log, "resuming rendering at pass 2."));
            }
        }
    }
}
