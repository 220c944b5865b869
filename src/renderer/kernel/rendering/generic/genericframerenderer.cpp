#include "renderer/kernel/rendering/generic/genericframerenderer.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

Dictionary GenericFrameRendererFactory::get_params_metadata()
{
    const char* orderings[][3] =
    {
        { "linear",     "Linear",   "Linear tile ordering" },
        { "spiral",     "Spiral",   "Spiral tile ordering" },
        { "hilbert",    "Hilbert",  "Hilbert tile ordering" },
        { "random",     "Random",   "Random tile ordering" }
    };

    Dictionary options;

    for (const auto& ordering : orderings)
        options.insert(ordering[0], Dictionary().insert("label", ordering[1]).insert("help", ordering[2]));

    return
        Dictionary()
            .insert(
                "tile_ordering",
                Dictionary()
                    .insert("type", "enum")
                    .insert("values", "linear|spiral|hilbert|random")
                    .insert("default", "spiral")
                    .insert("label", "Tile Order")
                    .insert("help", "Tile rendering order")
                    .insert("options", std::move(options)));
}

}   // namespace renderer
