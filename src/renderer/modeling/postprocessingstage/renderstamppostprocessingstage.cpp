/*
 * Draws the render stamp into the frame's main image. on_frame_begin() has to run first: it reads
 * the format string and the scale and fills the logo buffer, which execute() then only reads.
 * execute() expands the variables, derives the layout from the scale and the height of the
 * expanded text, then paints band, logo and text in that order, since each lies over the one
 * before. The factory at the end creates the stage and describes its inputs to editors.
 */
#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/lanterrow.h"
#include "foundation/image/builtinlogo.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/drawing.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/textrenderer.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/platform/system.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // The stage and its factory both return this one string, so the two cannot disagree.
    const char* Model = "render_stamp_post_processing_stage";

    const std::string DefaultFormatString = "lanterrow {lib-version} | Time: {render-time}";

    // get_input_metadata() repeats these three values as strings, so a change here needs the same
    // change there.
    const float DefaultScaleFactor = 1.0f;
    const float MinScaleFactor = 0.1f;
    const float MaxScaleFactor = 20.0f;

    class RenderStampPostProcessingStage
      : public PostProcessingStage
    {
      public:
        RenderStampPostProcessingStage(const char* name, const ParamArray& params)
          : PostProcessingStage(name, params)
          , m_scale_factor(DefaultScaleFactor)
        {
        }

        // The object deletes itself, so it has to be created with new, as create() does, and must
        // not be used afterwards.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        // Reads the parameters again at each call, so a change made between renders takes effect
        // at the next one. An invalid scale is reported and replaced; it does not make the call
        // fail.
        bool on_frame_begin(
            const Project&          project,
            const BaseGroup*        parent,
            OnFrameBeginRecorder&   recorder,
            IAbortSwitch*           abort_switch) override
        {
            if (!PostProcessingStage::on_frame_begin(project, parent, recorder, abort_switch))
                return false;

            const OnFrameBeginMessageContext context("post-processing stage", this);
            const ParamArray& params = get_parameters();

            m_format_string = params.get_optional<std::string>("format_string", DefaultFormatString, context);

            // Outside its range a scale would give an empty logo, or a bar and a logo
            // of any size.
            m_scale_factor = params.get_optional<float>("scale_factor", DefaultScaleFactor, context);
            // The negated form also catches NaN, for which both comparisons are false. The limits
            // themselves are accepted.
            if (!(m_scale_factor >= MinScaleFactor && m_scale_factor <= MaxScaleFactor))
            {
                // Fetches the parameter again as a string, so that the message quotes what was
                // entered rather than the parsed float.
                ParamArray::report_invalid_value(
                    params.get_optional<std::string>("scale_factor", "").c_str(),
                    "scale_factor",
                    to_string(DefaultScaleFactor),
                    context);
                // Falls back to the default, not to the nearest limit: 25 gives 1, not 20.
                m_scale_factor = DefaultScaleFactor;
            }

            // The size and format must match the built-in logo data, which set_pixels() copies. In
            // a four-channel spec OpenImageIO takes the last channel as alpha, which the unpremult
            // and premult steps of resample_logo() depend on.
            const OIIO::ImageSpec logo_spec(
                static_cast<int>(BuiltinLogoWidth),
                static_cast<int>(BuiltinLogoHeight),
                4,
                OIIO::TypeDesc::FLOAT);
            m_logo.reset(logo_spec);
            m_logo.set_pixels(OIIO::ROI::All(), OIIO::TypeDesc::FLOAT, builtin_logo_256());

            return true;
        }

        // All positions are measured up from the bottom edge. For an image 1080 high, scale 1 and
        // a text 14 high, the margin is 4, the text starts at 1062 and the band at 1058; the logo
        // is 0.68 * 22 = 14.96 high, drawn as 15 rows from row 1061.
        void execute(const Frame& frame) const override
        {
            Image& image = frame.image();
            const CanvasProperties& props = image.properties();
            const float height = static_cast<float>(props.m_canvas_height);
            const float s = m_scale_factor;

            const std::string text = substitute_variables(frame);

            const float font_height = 14.0f * s;
            const float text_height = TextRenderer::compute_string_height(font_height, text.c_str());
            const float margin = 4.0f * s;
            const float text_top = height - text_height - margin;

            Drawing::draw_filled_rect(
                image,
                Vector2i(0, truncate<int>(text_top - margin)),
                Vector2i(static_cast<int>(props.m_canvas_width) - 1, static_cast<int>(props.m_canvas_height) - 1),
                Color4f(0.0f, 0.0f, 0.0f, 0.95f));

            const float logo_height = 0.68f * (2.0f * margin + text_height);
            // Multiplying by the float first keeps the division from being done in integers, which
            // would lose the logo's proportions.
            const float logo_width = logo_height * BuiltinLogoWidth / BuiltinLogoHeight;
            // The resampled buffer and the blit must use the same integer size, or the rows would
            // be read at the wrong offsets.
            const int logo_pixel_width = round<int>(logo_width);
            const int logo_pixel_height = round<int>(logo_height);

            const std::vector<float> logo = resample_logo(logo_pixel_width, logo_pixel_height);

            Drawing::blit_bitmap(
                image,
                Vector2i(truncate<int>(6.0f * s), truncate<int>(height - logo_height - margin)),
                logo.data(),
                logo_pixel_width,
                logo_pixel_height,
                PixelFormatFloat,
                Color4f(1.0f, 1.0f, 1.0f, 0.8f));

            // The linear value of the sRGB grey 0.9.
            const float grey = 0.7874122f;

            // The 12 * s are two gaps of 6 * s, one left of the logo and one between logo and
            // text.
            TextRenderer::draw_string(
                image,
                TextRenderer::Light,
                font_height,
                Color4f(grey, grey, grey, 1.0f),
                logo_pixel_width + 12.0f * s,
                text_top,
                text.c_str());
        }

      private:
        std::string         m_format_string;
        float               m_scale_factor;
        OIIO::ImageBuf      m_logo;

        // The replacements run one after another on the same string, so a value put in early is
        // searched for the later variables too. A name in braces that is not listed here stays in
        // the text.
        std::string substitute_variables(const Frame& frame) const
        {
            // Without a recorded time the stamp shows zero, so the time has to be in the render
            // info before the stage runs.
            const double render_time = frame.render_info().get_optional<double>("render_time", 0.0);

            std::string text = m_format_string;
            text = replace(text, "{lib-name}", Lanterrow::get_lib_name());
            text = replace(text, "{lib-version}", Lanterrow::get_lib_version());
            text = replace(text, "{lib-cpu-features}", Lanterrow::get_lib_cpu_features());
            text = replace(text, "{lib-config}", Lanterrow::get_lib_configuration());
            text = replace(text, "{lib-build-date}", Lanterrow::get_lib_compilation_date());
            text = replace(text, "{lib-build-time}", Lanterrow::get_lib_compilation_time());
            text = replace(text, "{render-time}", pretty_time(render_time, 1));
            // Measured when the stamp is drawn, and for the whole process, not for this render
            // alone.
            text = replace(text, "{peak-memory}", pretty_size(System::get_peak_process_virtual_memory_size(), 1));
            return text;
        }

        // The logo at that size, through its straight colours and a Mitchell filter
        // that widens with the scale.
        std::vector<float> resample_logo(const int width, const int height) const
        {
            // The cast comes first so that the whole product is computed in size_t rather than
            // int.
            std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);

            // A side that rounded to 0 leaves nothing to resample; the caller then blits a bitmap
            // of zero area.
            if (pixels.empty())
                return pixels;

            // The range check in on_frame_begin() keeps t within 0 and 1, and so the width within
            // 2.75 and 4.5. Scale 1 gives t = 0.9 / 19.9 = 0.045 and a width of about 2.83.
            const float t = (m_scale_factor - MinScaleFactor) / (MaxScaleFactor - MinScaleFactor);
            const float filter_width = 2.75f * (1.0f - t) + 4.5f * t;

            // One thread: the stamp is small, and the caller's thread draws it.
            const OIIO::ImageBuf straight = OIIO::ImageBufAlgo::unpremult(m_logo, OIIO::ROI(), 1);
            const OIIO::ImageBuf resized =
                OIIO::ImageBufAlgo::resize(straight, "mitchell", filter_width, OIIO::ROI(0, width, 0, height, 0, 1, 0, 4), 1);
            // Restores the premultiplied form that the logo had before the first step.
            const OIIO::ImageBuf premultiplied = OIIO::ImageBufAlgo::premult(resized, OIIO::ROI(), 1);

            premultiplied.get_pixels(OIIO::ROI(0, width, 0, height, 0, 1, 0, 4), OIIO::TypeDesc::FLOAT, pixels.data());

            return pixels;
        }
    };
}


//
// RenderStampPostProcessingStageFactory class implementation.
//

void RenderStampPostProcessingStageFactory::release()
{
    delete this;
}

const char* RenderStampPostProcessingStageFactory::get_model() const
{
    return Model;
}

Dictionary RenderStampPostProcessingStageFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Render Stamp");
}

DictionaryArray RenderStampPostProcessingStageFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_common_input_metadata(metadata);

    metadata.push_back(make_input_metadata("format_string", "Format String", "text", "optional", DefaultFormatString.c_str()));
    metadata.push_back(make_numeric_input_metadata("scale_factor", "Scale Factor", "optional", "1.0", "0.1", "hard", "20.0", "hard"));

    return metadata;
}

auto_release_ptr<PostProcessingStage> RenderStampPostProcessingStageFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Only "order" is read at this point, by the base constructor; a bad scale is not reported
    // until on_frame_begin().
    return auto_release_ptr<PostProcessingStage>(new RenderStampPostProcessingStage(name, params));
}

}   // namespace renderer
