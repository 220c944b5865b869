#include "renderer/kernel/texturing/texturestore.h"

#include "foundation/utility/dictionary.h"

#include <cstdint>

using namespace foundation;

namespace renderer
{

Dictionary TextureStore::get_params_metadata()
{
    const std::uint64_t DefaultMaxSize = std::uint64_t(1) << 30;

    return
        Dictionary()
            .insert(
                "max_size",
                Dictionary()
                    .insert("type", "int")
                    .insert("default", DefaultMaxSize)
                    .insert("label", "Texture Cache Size")
                    .insert("help", "Texture cache size in bytes"));
}

}   // namespace renderer
