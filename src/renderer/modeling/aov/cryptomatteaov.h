#pragma once

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/iaovfactory.h"

#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <memory>

namespace foundation { class Image; }
namespace foundation { class ImageAttributes; }
namespace renderer { class AOVAccumulator; }
namespace renderer { class CryptomatteAOVAccumulator; }
namespace renderer { class ImageStack; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Which objects or which materials cover each pixel and by how much, written as a
// multichannel EXR in the Cryptomatte layout: a preview colour, then ranked (id,
// coverage) pairs, with the hash convention and a manifest from names to ids in the
// metadata. Ids are MurmurHash3 hashes of the names. The AOV keeps its own image and
// unfiltered coverage tables shared by the rendering threads' accumulators without
// locks: each thread touches only the pixels and the name map of the tile it renders.
//

class CryptomatteAOV
  : public AOV
{
  public:
    enum CryptomatteType
    {
        ObjectNames,
        MaterialNames
    };

    explicit CryptomatteAOV(const ParamArray& params);

    const char* get_model() const override;

    std::size_t get_channel_count() const override;
    const char** get_channel_names() const override;
    bool has_color_data() const override;

    void clear_image() override;

    // Writes <directory>/<stem>.cryptomatte.exr for the given path; a path of another
    // format is written as EXR, with a warning. Returns false, and logs why, when the
    // file cannot be written.
    bool write_images(
        const char*                         file_path,
        const foundation::ImageAttributes&  image_attributes) const override;

    void create_image(
        const std::size_t                   canvas_width,
        const std::size_t                   canvas_height,
        const std::size_t                   tile_width,
        const std::size_t                   tile_height,
        ImageStack&                         aov_images) override;

    foundation::auto_release_ptr<AOVAccumulator> create_accumulator() const override;

    // Valid after create_image().
    const foundation::Image& get_cryptomatte_image() const;

  private:
    friend class CryptomatteAOVAccumulator;

    struct Impl;
    std::unique_ptr<Impl> impl;

    ~CryptomatteAOV() override;
};


//
// The factory of one of the two cryptomatte models, "cryptomatte_object_aov" and
// "cryptomatte_material_aov".
//

class CryptomatteAOVFactory
  : public IAOVFactory
{
  public:
    explicit CryptomatteAOVFactory(const CryptomatteAOV::CryptomatteType type);

    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<AOV> create(const ParamArray& params) const override;

  private:
    const CryptomatteAOV::CryptomatteType m_type;
};

}   // namespace renderer
