/*
 * Times the creation of a 1024 x 1024 frame with the denoiser off and on, the difference being
 * what that setting costs.
 */
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Modeling_Frame)
{
    void create_frame(const char* denoiser)
    {
        // Released when the function returns, so a run includes the destruction of the frame.
        auto_release_ptr<Frame> frame;

        {
            ParamArray params;
            params.insert("resolution", "1024 1024");
            params.insert("tile_size", "32 32");
            params.insert("denoiser", denoiser);

            frame = FrameFactory::create("frame", params);
        }
    }

    BENCHMARK_CASE(Create_DenoiserOff)
    {
        create_frame("off");
    }

    BENCHMARK_CASE(Create_DenoiserOn)
    {
        create_frame("on");
    }
}
