#pragma once

#include "renderer/modeling/texture/itexturefactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class SearchPaths; }
namespace renderer { class ParamArray; }
namespace renderer { class Texture; }

namespace renderer
{

//
// A 2D texture read from an image file, tile by tile, as the texture store asks for
// its tiles ("disk_texture_2d", the default texture model). The file is found through
// the search paths when the texture is created, opened on first use and kept open
// until the render ends. It is checked as it opens (imagefilecheck.h): a file that
// claims more than it holds or than an image may take, or whose tile (whole image,
// for a file without tiles) would take more than the parameter "max_tile_size" (bytes,
// 4 GiB by default), is refused.
//

class DiskTexture2dFactory
  : public ITextureFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Texture> create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths) const override;
};

}   // namespace renderer
