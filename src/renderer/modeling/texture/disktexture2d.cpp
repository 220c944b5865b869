/*
 * Serves the tiles of an image file, opening it on the first request for its properties or for a
 * tile. The constructor resolves the path and records a refusal by the search paths instead of
 * throwing it. Both properties() and load_tile() take the mutex and go through open_file(), which
 * either leaves the reader open with the canvas properties filled in or throws. on_render_end()
 * closes the reader and forgets a failed opening, whereas a refusal lasts as long as the texture.
 */
#include "renderer/modeling/texture/disktexture2d.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/input/texturesource.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/exceptionimagetoolarge.h"
#include "foundation/image/exceptionunsupportedimageformat.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/tile.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "disk_texture_2d";

    //
    // The file is read under the texture's own mutex, one call at a time. A file that
    // fails to open is not tried again before the render ends: every later request
    // rethrows the first failure, so a broken file costs one attempt and one message
    // however many lookups reach it.
    //

    class DiskTexture2d
      : public Texture
    {
      public:
        DiskTexture2d(
            const char*             name,
            const ParamArray&       params,
            const SearchPaths&      search_paths)
          : Texture(name, params)
          , m_filepath(
                qualify(search_paths, params.get_required<std::string>("filename", ""), m_refusal))
          , m_color_space(read_color_space())
          , m_reader(
                &global_logger(),
                params.get_optional<std::uint64_t>(
                    "max_tile_size",
                    GenericProgressiveImageFileReader::DefaultMaxTileSize))
        {
            // The texture is created even when its path is refused; the exception comes later,
            // from open_file(), when properties or a tile are requested.
            if (!m_refusal.empty())
                LOG_ERROR(global_logger(), "while defining texture \"%s\": %s.", name, m_refusal.c_str());
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void collect_asset_paths(StringArray& paths) const override
        {
            // Reports the name as the parameter holds it, not the path that the search paths made
            // of it.
            const std::string filename = get_filename();

            if (!filename.empty())
                paths.push_back(filename.c_str());
        }

        void update_asset_paths(const StringDictionary& mappings) override
        {
            const std::string filename = get_filename();

            // Changes the parameter alone: m_filepath is const, so this object goes on using the
            // path resolved at construction.
            if (!filename.empty())
                get_parameters().strings().set("filename", mappings.get(filename.c_str()));
        }

        void on_render_end(const Project& project, const BaseGroup* parent) override
        {
            {
                // The inner block releases the mutex before the base class runs. std::mutex is not
                // recursive, so a call from there back into properties() would deadlock if the
                // lock were still held.
                std::lock_guard<std::mutex> lock(m_mutex);

                if (m_reader.is_open())
                {
                    LOG_INFO(global_logger(), "closing texture file %s...", m_filepath.c_str());
                    m_reader.close();
                }

                // The next render tries the file again.
                m_open_failure = std::exception_ptr();
            }

            Texture::on_render_end(project, parent);
        }

        ColorSpace get_color_space() const override
        {
            return m_color_space;
        }

        const CanvasProperties& properties() override
        {
            // The lock ends with this call, but the caller keeps a reference to m_props. The
            // properties are written when the file is opened and not again while it stays open.
            std::lock_guard<std::mutex> lock(m_mutex);
            open_file();
            return m_props;
        }

        Source* create_source(const std::uint64_t scope_uid, const TextureInstance& texture_instance) override
        {
            return new TextureSource(scope_uid, texture_instance);
        }

        Tile* load_tile(const std::size_t tile_x, const std::size_t tile_y) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            open_file();

            // Unlike a failed opening, a failed tile read is not remembered: the reader stays open
            // and the next request reads again. The exception keeps its type and gains the
            // texture's name.
            try
            {
                return m_reader.read_tile(tile_x, tile_y);
            }
            catch (const ExceptionIOError& e)
            {
                throw ExceptionIOError(failure_text(e.what()).c_str());
            }
        }

        // Tiles from load_tile() belong to the caller until they come back here, once each. No
        // lock is needed, since no member is touched.
        void unload_tile(const std::size_t tile_x, const std::size_t tile_y, const Tile* tile) override
        {
            delete tile;
        }

      private:
        // Must stay declared before m_filepath. Members are initialized in declaration order, and
        // qualify() writes this string while m_filepath is being initialized; declared later, it
        // would be constructed over the text just written.
        std::string                         m_refusal;      // why the search paths refuse the file name
        const std::string                   m_filepath;
        const ColorSpace                    m_color_space;
        // Guards m_reader, m_props and m_open_failure. The other members are set during
        // construction and not changed afterwards.
        std::mutex                          m_mutex;
        GenericProgressiveImageFileReader   m_reader;
        CanvasProperties                    m_props;
        // Null until an opening fails, and null again after the render ends.
        std::exception_ptr                  m_open_failure;

        // The file that the name leads to; empty, with the reason, when the search paths refuse it.
        static std::string qualify(const SearchPaths& search_paths, const std::string& filename, std::string& refusal)
        {
            try
            {
                // The result is copied into a std::string before the temporary it points into is
                // destroyed. Exceptions other than the one caught below leave the constructor, and
                // no texture is created.
                return search_paths.qualify(filename.c_str()).c_str();
            }
            catch (const ExceptionPathOutsideRoot& e)
            {
                refusal = e.what();
                return std::string();
            }
        }

        // A missing parameter gives an empty name, which both asset path methods take to mean that
        // there is nothing to do.
        std::string get_filename() const
        {
            const ParamArray& params = get_parameters();
            return params.strings().exist("filename") ? params.strings().get("filename") : "";
        }

        // The reader's message names the file; this names the texture as well.
        std::string failure_text(const char* reader_text) const
        {
            return "texture \"" + std::string(get_path().c_str()) + "\": " + reader_text;
        }

        // Runs under the mutex.
        void open_file()
        {
            // The order of the checks matters: an open reader needs no more work, a refused path
            // must not reach the reader, and a remembered failure must be thrown before another
            // attempt is made.
            if (m_reader.is_open())
                return;

            if (!m_refusal.empty())
                throw ExceptionIOError(failure_text(m_refusal.c_str()).c_str());

            if (m_open_failure)
                std::rethrow_exception(m_open_failure);

            LOG_INFO(global_logger(), "opening texture file %s and reading metadata...", m_filepath.c_str());

            try
            {
                // Reading the properties belongs to the same attempt as opening, so a file that
                // opens but whose properties cannot be read is also closed and remembered as
                // failed.
                m_reader.open(m_filepath.c_str());
                m_reader.read_canvas_properties(m_props);
            }
            catch (const ExceptionUnsupportedImageFormat& e)
            {
                // For a texture T, a file F and the caught text X, the new message reads: texture
                // "T": X (file "F").
                fail_to_open(
                    ExceptionUnsupportedImageFormat(
                        failure_text((std::string(e.what()) + " (file \"" + m_filepath + "\")").c_str()).c_str()));
            }
            catch (const ExceptionImageTooLarge& e)
            {
                fail_to_open(
                    ExceptionImageTooLarge(
                        failure_text((std::string(e.what()) + "; the parameter \"max_tile_size\" raises the limit").c_str()).c_str()));
            }
            catch (const ExceptionIOError& e)
            {
                fail_to_open(ExceptionIOError(failure_text(e.what()).c_str()));
            }
        }

        // A file whose pixel type is refused was opened nonetheless: it is closed again.
        template <typename E>
        [[noreturn]] void fail_to_open(const E& failure)
        {
            // Closing also keeps the failure in force: with the reader still open, the next
            // open_file() would return at its first check instead of rethrowing. E is the concrete
            // exception class at each call, so the stored copy and the one thrown here have the
            // same type, and handlers see no difference between the first failure and later ones.
            m_reader.close();
            m_open_failure = std::make_exception_ptr(failure);
            throw failure;
        }
    };
}

void DiskTexture2dFactory::release()
{
    delete this;
}

const char* DiskTexture2dFactory::get_model() const
{
    return Model;
}

Dictionary DiskTexture2dFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "2D Texture File")
            .insert("default_model", "true");
}

DictionaryArray DiskTexture2dFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "filename")
            .insert("label", "File Path")
            .insert("type", "file")
            .insert("file_picker_mode", "open")
            .insert("file_picker_type", "image")
            .insert("use", "required"));

    // The colour space input is described by the Texture base class, whose read_color_space() the
    // constructor calls, so its definition is not repeated here.
    metadata.push_back(Texture::get_color_space_input_metadata());

    return metadata;
}

auto_release_ptr<Texture> DiskTexture2dFactory::create(
    const char*         name,
    const ParamArray&   params,
    const SearchPaths&  search_paths) const
{
    // The search paths are used during construction and not kept, so they need not outlive this
    // call.
    return auto_release_ptr<Texture>(new DiskTexture2d(name, params, search_paths));
}

}   // namespace renderer
