#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/image/colorspace.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class CanvasProperties; }
namespace foundation { class Dictionary; }
namespace foundation { class Tile; }
namespace renderer { class ParamArray; }
namespace renderer { class Source; }
namespace renderer { class TextureInstance; }

namespace renderer
{

//
// Base of the named images that inputs sample through texture instances. A texture
// says in which colour space its pixels are stored, describes its canvas, and hands
// out its pixels one tile at a time to the texture store, which converts and caches
// them. Its factory creates it and a scene's or an assembly's texture container owns
// it; its unique id identifies it in tile keys.
//

class Texture
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    Texture(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // The colour space of the stored pixels.
    virtual foundation::ColorSpace get_color_space() const = 0;

    // May open the underlying file, and then throw what reading it throws.
    virtual const foundation::CanvasProperties& properties() = 0;

    // A new source, owned by the caller, that looks this texture up through the
    // instance; the scope uid is the unique id of the assembly whose texture instance
    // is bound, or ~0 for a texture instance of the scene. May throw a std::exception
    // when the texture's image cannot be opened.
    virtual Source* create_source(
        const std::uint64_t             scope_uid,
        const TextureInstance&          texture_instance) = 0;

    // The tile's pixels in the texture's colour space, fresh from their source at every
    // call: the texture store converts them in place. Handed back through unload_tile().
    // May throw what reading the underlying file throws.
    virtual foundation::Tile* load_tile(
        const std::size_t               tile_x,
        const std::size_t               tile_y) = 0;

    virtual void unload_tile(
        const std::size_t               tile_x,
        const std::size_t               tile_y,
        const foundation::Tile*         tile) = 0;

    // The input metadata of the "color_space" parameter that every model reads.
    static foundation::Dictionary get_color_space_input_metadata();

  protected:
    ~Texture() override;

    // The "color_space" parameter; a missing or unknown value is logged and gives
    // linear RGB.
    foundation::ColorSpace read_color_space() const;
};

}   // namespace renderer
