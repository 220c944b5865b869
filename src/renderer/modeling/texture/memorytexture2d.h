#pragma once

#include "renderer/modeling/texture/itexturefactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Image; }
namespace foundation { class SearchPaths; }
namespace renderer { class ParamArray; }
namespace renderer { class Texture; }

namespace renderer
{

//
// A 2D texture over an image that the caller supplies in memory
// ("memory_texture_2d"). Without an image the texture is a single transparent black
// texel, and it warns at every frame begin.
//

class MemoryTexture2dFactory
  : public ITextureFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    // A texture without image; the search paths are not used.
    foundation::auto_release_ptr<Texture> create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths) const override;

    // A texture that owns the image.
    foundation::auto_release_ptr<Texture> create(
        const char*                     name,
        const ParamArray&               params,
        foundation::auto_release_ptr<foundation::Image> image) const;
};

}   // namespace renderer
