/*
 * Counts, for each pixel, how many samples fall on each object or material name, and turns the
 * counts into a ranked image that is written as EXR. An accumulator works on one tile at a time:
 * on_tile_begin() empties the tile's pixel entries, write() counts name hashes in them, and
 * on_tile_end() sorts the counts and stores the ranks. The entries, the names and the image live
 * in CryptomatteAOV::Impl, which create_image() must size before the first tile begins. At the end
 * write_images() merges the names of all tiles into a manifest that maps names to ids.
 */
#include "renderer/modeling/aov/cryptomatteaov.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/fileformat.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/murmurhash.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    using NameMap = std::map<std::uint32_t, std::string>;

    // The ids of a pixel in order of first appearance, with their sample counts.
    struct PixelEntry
    {
        // Only the first m_count pairs are meaningful; those after them may be left from an
        // earlier rendering of the tile. Resetting the count is thus enough to empty the entry.
        std::uint32_t                                       m_count = 0;
        std::vector<std::pair<std::uint32_t, float>>        m_pairs;   // capacity: the layer count
    };

    // Used both for the ids and for the metadata key. The seed of 0 is part of the result, so
    // changing it would change every id in the files.
    std::uint32_t hash_name(const char* name, const std::size_t length)
    {
        std::uint32_t h;
        MurmurHash3_x86_32(name, static_cast<int>(length), 0, &h);
        return h;
    }

    // The id's bits as a float, bit 23 flipped where they would make a denormal, an
    // infinity or a NaN.
    float id_to_float(std::uint32_t id)
    {
        // For example, 0x00000005 has exponent 0 and becomes 0x00800005, and 0x7f800001 has
        // exponent 255 and becomes 0x7f000001. Other ids keep all their bits.
        const std::uint32_t exponent = (id >> 23) & 0xffu;
        if (exponent == 0 || exponent == 0xffu)
            id ^= 1u << 23;

        float f;
        // The bits are copied because reading the integer through a float pointer would break the
        // aliasing rules.
        std::memcpy(&f, &id, sizeof(f));
        return f;
    }

    // The string is hashed into the metadata key, stored as the "name" attribute and used as the
    // prefix of the channel names. Those three must agree for a reader to find the layers, so they
    // all take it from here.
    const char* type_name(const CryptomatteAOV::CryptomatteType type)
    {
        return type == CryptomatteAOV::MaterialNames ? "LanterrowMaterialName" : "LanterrowObjectName";
    }

    const char* model_name(const CryptomatteAOV::CryptomatteType type)
    {
        return type == CryptomatteAOV::MaterialNames ? "cryptomatte_material_aov" : "cryptomatte_object_aov";
    }

    std::string hex_id(const std::uint32_t id)
    {
        // Eight digits and the terminator. Short values are padded with zeros, so 0x1a2b gives
        // "00001a2b".
        char text[9];
        std::snprintf(text, sizeof(text), "%08x", id);
        return text;
    }

    // The body of a JSON string.
    std::string json_escape(const std::string& s)
    {
        std::string result;
        for (const char c : s)
        {
            // Quotes and backslashes get a backslash in front. Control characters take the
            // four-digit form, so a newline ends in u000a. The comparison goes through unsigned
            // char because a plain char may be signed, and the bytes of UTF-8 text above 0x7f
            // would then count as control characters; they are copied unchanged.
            if (c == '"' || c == '\\')
            {
                result += '\\';
                result += c;
            }
            else if (static_cast<unsigned char>(c) < 0x20)
            {
                char code[7];
                std::snprintf(code, sizeof(code), "\\u%04x", static_cast<unsigned int>(c));
                result += code;
            }
            else result += c;
        }
        return result;
    }
}

// Accumulators hold a reference to this state, so the AOV must outlive them.
struct CryptomatteAOV::Impl
{
    // One entry per canvas pixel, row by row: pixel (x, y) is at y * canvas width + x.
    std::vector<PixelEntry>     m_pixels;
    // One map from id to name per tile, at tile_x + tile_y * tiles per row. Separate maps let
    // threads insert names without a lock.
    std::vector<NameMap>        m_tile_names;
    std::unique_ptr<Image>      m_image;
    // The number of ranks stored in the image, and also the most distinct ids that a pixel can
    // record.
    std::size_t                 m_layer_count;
    CryptomatteType             m_type;
};


//
// The accumulator: records the id of every layer of the tile's pixels, then ranks them
// into the image when the tile ends.
//

class CryptomatteAOVAccumulator
  : public AOVAccumulator
{
  public:
    explicit CryptomatteAOVAccumulator(CryptomatteAOV::Impl& impl)
      : m_impl(impl)
    {
    }

    void on_tile_begin(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y,
        const std::size_t           max_spp) override
    {
        const CanvasProperties& props = frame.image().properties();

        // The bounds are in canvas pixels and inclusive: a full tile 64 pixels wide with tile_x =
        // 1 covers x from 64 to 127.
        m_tile_x0 = tile_x * props.m_tile_width;
        m_tile_y0 = tile_y * props.m_tile_height;
        m_tile_x1 = m_tile_x0 + props.get_tile_width(tile_x) - 1;
        m_tile_y1 = m_tile_y0 + props.get_tile_height(tile_y) - 1;
        m_tile_index = tile_x + tile_y * props.m_tile_count_x;
        m_canvas_width = props.m_canvas_width;

        for (std::size_t y = m_tile_y0; y <= m_tile_y1; ++y)
        {
            // The whole tile is emptied, not just its part in the crop window, since on_tile_end()
            // visits every pixel of the tile.
            for (std::size_t x = m_tile_x0; x <= m_tile_x1; ++x)
                m_impl.m_pixels[y * m_canvas_width + x].m_count = 0;
        }

        // Only the tile's own pixels, and of them those of the crop window: another
        // thread may be recording the pixels of the neighbouring tiles.
        const AABB2u& crop_window = frame.get_crop_window();
        // When the crop window misses the tile, a lower bound ends up above its upper bound, and
        // write() then rejects every sample.
        m_rec_x0 = std::max(m_tile_x0, crop_window.min[0]);
        m_rec_y0 = std::max(m_tile_y0, crop_window.min[1]);
        m_rec_x1 = std::min(m_tile_x1, crop_window.max[0]);
        m_rec_y1 = std::min(m_tile_y1, crop_window.max[1]);
    }

    void on_tile_end(
        const Frame&                frame,
        const std::size_t           tile_x,
        const std::size_t           tile_y) override
    {
        const std::size_t layer_count = m_impl.m_layer_count;
        // One pixel of the image: three preview channels, then an (id, coverage) pair per rank.
        std::vector<float> values(2 * layer_count + 3);
        std::vector<std::pair<float, std::uint32_t>> sorted;

        Tile& tile = m_impl.m_image->tile(tile_x, tile_y);

        for (std::size_t y = m_tile_y0; y <= m_tile_y1; ++y)
        {
            for (std::size_t x = m_tile_x0; x <= m_tile_x1; ++x)
            {
                const PixelEntry& entry = m_impl.m_pixels[y * m_canvas_width + x];
                const std::size_t n = entry.m_count;
                // A pixel without samples keeps what the image already holds, which is zero after
                // clear_image().
                if (n == 0)
                    continue;

                float total = 0.0f;
                sorted.clear();
                for (std::size_t i = 0; i < n; ++i)
                {
                    // The total includes background samples, so coverage is the share of all
                    // recorded samples: 6 on an object and 2 on the background give the object
                    // 0.75.
                    total += entry.m_pairs[i].second;
                    sorted.emplace_back(entry.m_pairs[i].second, entry.m_pairs[i].first);
                }
                if (total == 0.0f)
                    total = 1.0f;

                // Highest count first. The sort is not stable, so ids with equal counts come in no
                // particular order.
                std::sort(
                    sorted.begin(),
                    sorted.end(),
                    [](const std::pair<float, std::uint32_t>& a, const std::pair<float, std::uint32_t>& b) { return a.first > b.first; });

                // The buffer is reused from pixel to pixel; without this, a pixel with few ids
                // would inherit the lower ranks of the one before it.
                std::fill(values.begin(), values.end(), 0.0f);

                // The preview colour comes from the most frequent id and stays black where that is
                // the background.
                const std::uint32_t h = sorted[0].second;
                if (h != 0)
                {
                    const float scale = 1.0f / 4294967296.0f;
                    values[0] = id_to_float(h);
                    // The unsigned products wrap modulo 2^32, which drops the top 8 or 16 bits
                    // before scaling to the range 0 to 1. For 0x12345678 the green is 0x34567800 /
                    // 2^32, about 0.204, and the blue is 0x56780000 / 2^32, about 0.338.
                    values[1] = static_cast<float>(h * 256u) * scale;
                    values[2] = static_cast<float>(h * 65536u) * scale;
                }

                // The background does not take the first rank.
                const std::size_t first = h == 0 && n >= 2 ? 1 : 0;
                // With 5 background samples, 2 on A and 1 on B, the loop starts at index 1 and
                // stores A with 0.25 and B with 0.125. Skipping the background does not rescale
                // the others. A background entry lower in the order leaves its pair at zero.
                const std::size_t end = std::min(layer_count, n);

                std::size_t v = 3;
                for (std::size_t i = first; i < end; ++i)
                {
                    if (sorted[i].second != 0)
                    {
                        values[v] = id_to_float(sorted[i].second);
                        values[v + 1] = sorted[i].first / total;
                    }
                    v += 2;
                }

                // The raw copy relies on create_image() having made a float image with exactly 2 *
                // layers + 3 channels. Tile pixels are addressed relative to the tile's corner.
                std::memcpy(tile.pixel(x - m_tile_x0, y - m_tile_y0), values.data(), values.size() * sizeof(float));
            }
        }
    }

    void write(
        const PixelContext&         pixel_context,
        const ShadingPoint&         shading_point,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        ShadingResult&              shading_result) override
    {
        // Negative coordinates are turned away before the casts, which would wrap them to huge
        // unsigned values.
        const Vector2i& pi = pixel_context.get_pixel_coords();
        if (pi.x < 0 || pi.y < 0)
            return;

        const std::size_t x = static_cast<std::size_t>(pi.x);
        const std::size_t y = static_cast<std::size_t>(pi.y);
        if (x < m_rec_x0 || x > m_rec_x1 || y < m_rec_y0 || y > m_rec_y1)
            return;

        // An empty name stands for the background, and also for a surface without a material when
        // materials are recorded. Both get id 0, as does an object or material whose own name is
        // empty.
        const char* name = "";
        if (shading_point.hit_surface())
        {
            if (m_impl.m_type == CryptomatteAOV::ObjectNames)
                name = shading_point.get_object().get_name();
            else if (const Material* material = shading_point.get_material())
                name = material->get_name();
        }

        const std::size_t name_length = std::strlen(name);
        const std::uint32_t id = name_length == 0 ? 0 : hash_name(name, name_length);

        // A name is copied only when new to the tile, or when another name has the id.
        NameMap& names = m_impl.m_tile_names[m_tile_index];
        const NameMap::iterator it = names.find(id);
        if (it == names.end())
            names.emplace(id, name);
        else if (it->second != name)
            it->second = name;

        PixelEntry& entry = m_impl.m_pixels[y * m_canvas_width + x];

        // A linear search is enough because an entry holds at most one pair per layer.
        for (std::size_t i = 0; i < entry.m_count; ++i)
        {
            if (entry.m_pairs[i].first == id)
            {
                entry.m_pairs[i].second += 1.0f;
                return;
            }
        }

        // Once the entry is full, samples with a new id are dropped and do not count towards the
        // total. With 6 layers, a seventh id in a pixel is lost even if it would later have become
        // the most frequent.
        if (entry.m_count < entry.m_pairs.size())
            entry.m_pairs[entry.m_count++] = std::make_pair(id, 1.0f);
    }

  private:
    CryptomatteAOV::Impl&   m_impl;
    std::size_t             m_tile_x0 = 0, m_tile_y0 = 0, m_tile_x1 = 0, m_tile_y1 = 0;
    std::size_t             m_tile_index = 0;
    std::size_t             m_canvas_width = 0;
    // The initial range is empty, so write() records nothing before the first on_tile_begin().
    std::size_t             m_rec_x0 = 1, m_rec_y0 = 1, m_rec_x1 = 0, m_rec_y1 = 0;
};


//
// CryptomatteAOV class implementation.
//

CryptomatteAOV::CryptomatteAOV(const ParamArray& params)
  : AOV("cryptomatte", params)
  , impl(new Impl())
{
    const std::string type =
        params.get_optional<std::string>("cryptomatte_type", "object_names", { "object_names", "material_names" });

    impl->m_type = type == "material_names" ? MaterialNames : ObjectNames;
    // Replaces the generic name given to the base, so that an object AOV and a material AOV have
    // different names.
    set_name(model_name(impl->m_type));

    impl->m_layer_count = params.get_optional<std::size_t>("cryptomatte_num_layers", 6);
}

// Defined here because the unique_ptr can only delete Impl where that type is complete.
CryptomatteAOV::~CryptomatteAOV() = default;

const char* CryptomatteAOV::get_model() const
{
    return model_name(impl->m_type);
}

std::size_t CryptomatteAOV::get_channel_count() const
{
    // No channels and no names are reported, since the pixels go into an image that this class
    // creates itself instead of the frame's image stack.
    return 0;
}

const char** CryptomatteAOV::get_channel_names() const
{
    return nullptr;
}

bool CryptomatteAOV::has_color_data() const
{
    return false;
}

// The pixel entries are left alone because on_tile_begin() resets them. No lock is taken, so this
// must not run while tiles are being rendered.
void CryptomatteAOV::clear_image()
{
    clear_image_to_zero(get_image());

    for (NameMap& names : impl->m_tile_names)
        names.clear();
}

void CryptomatteAOV::create_image(
    const std::size_t   canvas_width,
    const std::size_t   canvas_height,
    const std::size_t   tile_width,
    const std::size_t   tile_height,
    ImageStack&         aov_images)
{
    impl->m_image.reset(
        new Image(
            canvas_width,
            canvas_height,
            tile_width,
            tile_height,
            2 * impl->m_layer_count + 3,
            PixelFormatFloat));

    PixelEntry empty;
    // The pairs are created rather than just reserved: copying a vector need not preserve its
    // capacity, and write() uses the vector's size as its limit. Rendering then never has to grow
    // an entry.
    empty.m_pairs.assign(impl->m_layer_count, std::make_pair(std::uint32_t(0), 0.0f));
    impl->m_pixels.assign(canvas_width * canvas_height, empty);

    impl->m_tile_names.assign(impl->m_image->properties().m_tile_count, NameMap());

    // The image the base hands out is this one; the implementation owns it.
    m_image = impl->m_image.get();

    // Has to follow the assignment above, because clear_image() reaches the image through the
    // base.
    clear_image();
}

const Image& CryptomatteAOV::get_cryptomatte_image() const
{
    return get_image();
}

auto_release_ptr<AOVAccumulator> CryptomatteAOV::create_accumulator() const
{
    return auto_release_ptr<AOVAccumulator>(new CryptomatteAOVAccumulator(*impl));
}

bool CryptomatteAOV::write_images(
    const char*             file_path,
    const ImageAttributes&  image_attributes) const
{
    // The path without its extension, and the extension.
    const std::string given_path(file_path);
    // Without a slash, npos + 1 wraps to 0 and the name starts at the beginning of the path. A dot
    // counts only after the first character of the file name, so "out.d/beauty" keeps its whole
    // path as the stem.
    const std::size_t name_begin = given_path.find_last_of('/') + 1;
    const std::size_t dot = given_path.find_last_of('.');
    const std::size_t stem_end = dot != std::string::npos && dot > name_begin ? dot : given_path.size();
    std::string extension = get_lowercase_extension(given_path.substr(name_begin));

    // The layers need a format of many channels.
    if (extension != ".exr")
    {
        LOG_WARNING(
            global_logger(),
            "aovs cannot be saved to %s files; saving them to exr files instead.",
            extension.empty() ? "extensionless" : extension.c_str() + 1);
        extension = ".exr";
    }

    const std::string path = given_path.substr(0, stem_end) + ".cryptomatte" + extension;

    const char* name = type_name(impl->m_type);
    // The key is the first 7 of the 8 hexadecimal digits of the type name's hash.
    const std::string key = hex_id(hash_name(name, std::strlen(name))).substr(0, 7);

    NameMap names;
    // An object seen in several tiles appears in several maps; merging by id leaves one manifest
    // entry for it. Id 0 is the background and is left out.
    for (const NameMap& tile_names : impl->m_tile_names)
    {
        for (const auto& entry : tile_names)
        {
            if (entry.first != 0)
                names[entry.first] = entry.second;
        }
    }

    std::string manifest = "{";
    for (const auto& entry : names)
        manifest += "\"" + json_escape(entry.second) + "\":\"" + hex_id(entry.first) + "\",";
    // Removes the comma after the last entry. With no names there is none, and the opening brace
    // would be removed instead.
    if (!names.empty())
        manifest.pop_back();
    manifest += "}";

    ImageAttributes attributes(image_attributes);
    attributes.insert("color_space", "linear");
    attributes.insert(("cryptomatte/" + key + "/conversion").c_str(), "uint32_to_float32");
    attributes.insert(("cryptomatte/" + key + "/hash").c_str(), "MurmurHash3_32");
    attributes.insert(("cryptomatte/" + key + "/name").c_str(), name);
    attributes.insert(("cryptomatte/" + key + "/manifest").c_str(), manifest);

    const std::size_t channel_count = 2 * impl->m_layer_count + 3;
    std::vector<std::string> channel_names = { "R", "G", "B" };
    // Channels are named in groups of four, that is two pairs per group. With 6 layers there are
    // 15 channels: R, G, B and the groups 00 to 02. With 5 layers there are 13, so the loop
    // overshoots to 15 and the resize cuts the last group down to its R and G.
    for (std::size_t g = 0; channel_names.size() < channel_count; ++g)
    {
        const std::string group = get_numbered_string("##", g);
        for (const char* c : { "{0}{1}.R", "{0}{1}.G", "{0}{1}.B", "{0}{1}.A" })
            channel_names.push_back(format(c, name, group));
    }
    channel_names.resize(channel_count);

    // The pointers refer to the strings' own storage, so they are collected only after the list
    // has its final size, and the list must stay unchanged until the file is written.
    std::vector<const char*> channel_name_pointers;
    for (const std::string& n : channel_names)
        channel_name_pointers.push_back(n.c_str());

    // Exceptions derived from std::exception end here as a logged error and a false result, so a
    // failed write does not interrupt the caller.
    try
    {
        GenericImageFileWriter writer(path.c_str());
        writer.append_image(&get_image());
        writer.set_image_channels(channel_count, channel_name_pointers.data());
        writer.set_image_attributes(attributes);
        writer.write();
    }
    catch (const std::exception& e)
    {
        LOG_ERROR(
            global_logger(),
            "failed to write image file %s for aov \"%s\": %s.",
            path.c_str(),
            get_path().c_str(),
            e.what());

        return false;
    }

    LOG_INFO(global_logger(), "wrote image file %s for aov \"%s\".", path.c_str(), get_path().c_str());

    return true;
}


//
// CryptomatteAOVFactory class implementation.
//

CryptomatteAOVFactory::CryptomatteAOVFactory(const CryptomatteAOV::CryptomatteType type)
  : m_type(type)
{
}

void CryptomatteAOVFactory::release()
{
    delete this;
}

const char* CryptomatteAOVFactory::get_model() const
{
    return model_name(m_type);
}

Dictionary CryptomatteAOVFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", get_model())
            .insert("label", m_type == CryptomatteAOV::MaterialNames ? "CryptomatteMaterials" : "CryptomatteObjects");
}

DictionaryArray CryptomatteAOVFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_common_input_metadata(metadata);
    metadata.push_back(make_hidden_input_metadata("cryptomatte_num_layers"));

    // Set by the factory itself.
    metadata.push_back(make_hidden_input_metadata("cryptomatte_type"));

    return metadata;
}

auto_release_ptr<AOV> CryptomatteAOVFactory::create(const ParamArray& params) const
{
    // The caller's parameters are const, so the type is set in a copy. It replaces any
    // "cryptomatte_type" already there, which keeps the AOV's model the same as the factory's.
    ParamArray copy(params);
    copy.insert("cryptomatte_type", m_type == CryptomatteAOV::MaterialNames ? "material_names" : "object_names");
    return auto_release_ptr<AOV>(new CryptomatteAOV(copy));
}

}   // namespace renderer
