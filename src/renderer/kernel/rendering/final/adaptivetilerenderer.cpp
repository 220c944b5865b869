#include "renderer/kernel/rendering/final/adaptivetilerenderer.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary AdaptiveTileRendererFactory::get_params_metadata()
{
    struct Param
    {
        const char* m_name;
        const char* m_type;
        const char* m_default;
        const char* m_min;
        const char* m_max;
        const char* m_label;
        const char* m_help;
    };

    const Param params[] =
    {
        { "batch_size",         "int",      "16",   "1",        "1000000",  "Batch Size",       "How many samples to render before each convergence estimation" },
        { "min_samples",        "int",      "16",   "0",        "1000000",  "Min Samples",      "Number of uniform samples to render before adaptive sampling" },
        { "max_samples",        "int",      "256",  "0",        "1000000",  "Max Samples",      "Maximum number of anti-aliasing samples (0 for unlimited)" },
        { "noise_threshold",    "float",    "0.1",  "0.0001",   "10000.0",  "Noise Threshold",  "Maximum amount of noise allowed in the image" }
    };

    Dictionary metadata;

    for (const Param& param : params)
    {
        metadata.insert(
            param.m_name,
            Dictionary()
                .insert("type", param.m_type)
                .insert("default", param.m_default)
                .insert("min", param.m_min)
                .insert("max", param.m_max)
                .insert("label", param.m_label)
                .insert("help", param.m_help));
    }

    return metadata;
}

}   // namespace renderer
