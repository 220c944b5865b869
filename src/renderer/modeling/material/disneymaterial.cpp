/*
 * Keeps a material's layers as parameter dictionaries and turns them into evaluable layers for the
 * length of a frame. on_frame_begin() builds, prepares and sorts one shared list, which the
 * material's layered BRDF can read through get_layer(). A rendering thread that passes its index
 * gets a private copy of that list, made on first use and kept in a chunked list of slots.
 * on_frame_end() drops the copies and the shared list, so get_layer() is meant for the time
 * between the two. Edits through add_layer() or update_asset_paths() touch the parameters alone
 * and reach the prepared layers at the next frame begin.
 */
#include "renderer/modeling/material/disneymaterial.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/bsdf/disneylayeredbrdf.h"
#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/seexprfilepathextractor.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "disney_material";

    typedef std::vector<DisneyMaterialLayer> LayerVector;

    //
    // One slot per rendering thread, for any thread index: slots come in chunks that
    // are appended, without lock, as threads of higher indices first ask for theirs.
    // Each slot has a cache line of its own, so that threads filling neighbouring
    // slots do not share one. A thread only writes its own slot.
    //

    class PerThreadLayers
    {
      public:
        PerThreadLayers()
          : m_first(nullptr)
        {
        }

        // The chunks and the copies in them have a single owner, which deletes them.
        PerThreadLayers(const PerThreadLayers&) = delete;
        PerThreadLayers& operator=(const PerThreadLayers&) = delete;

        ~PerThreadLayers()
        {
            clear();
        }

        // Walks the chunk list, adding missing chunks on the way. Thread index 130 gives chunk
        // index 130 / 64 = 2, so the walk passes two chunks and returns slot 130 % 64 = 2 of the
        // third. The returned reference stays valid until clear(), since chunks are never moved or
        // removed before then.
        std::atomic<LayerVector*>& slot(const std::size_t thread_index)
        {
            // Points at the atomic that holds the next chunk, first the list head and then each
            // m_next, so that appending works the same way in both cases.
            std::atomic<Chunk*>* link = &m_first;

            for (std::size_t chunk_index = thread_index / ChunkSize; ; --chunk_index)
            {
                // The acquire pairs with the release of the exchange below: a thread that sees the
                // chunk pointer also sees its slots initialized to null.
                Chunk* chunk = link->load(std::memory_order_acquire);

                if (chunk == nullptr)
                {
                    Chunk* fresh = new Chunk();
                    // Several threads may try to append here at once and one wins. For the others
                    // the exchange fails and loads the winner's pointer into chunk, so they delete
                    // their own and carry on with the winner's.
                    if (link->compare_exchange_strong(chunk, fresh, std::memory_order_acq_rel))
                        chunk = fresh;
                    else delete fresh;
                }

                if (chunk_index == 0)
                    return chunk->m_slots[thread_index % ChunkSize].m_layers;

                link = &chunk->m_next;
            }
        }

        // Destroys every copy and chunk; no thread may be using a slot.
        void clear()
        {
            // Detaching the list leaves the head null, so the object can be filled again in the
            // next frame.
            Chunk* chunk = m_first.exchange(nullptr);

            while (chunk != nullptr)
            {
                // Slots whose thread never asked for layers hold null, which delete ignores.
                for (Slot& slot : chunk->m_slots)
                    delete slot.m_layers.load();

                // The link has to be read before the chunk that holds it is deleted.
                Chunk* next = chunk->m_next.load();
                delete chunk;
                chunk = next;
            }
        }

      private:
        static const std::size_t ChunkSize = 64;

        struct alignas(64) Slot
        {
            std::atomic<LayerVector*>   m_layers{ nullptr };
        };

        struct Chunk
        {
            Slot                        m_slots[ChunkSize];
            std::atomic<Chunk*>         m_next{ nullptr };
        };

        std::atomic<Chunk*>             m_first;
    };

    // Ascending layer number, then name.
    bool layer_order(const DisneyMaterialLayer& lhs, const DisneyMaterialLayer& rhs)
    {
        if (lhs.get_layer_number() != rhs.get_layer_number())
            return lhs.get_layer_number() < rhs.get_layer_number();

        return lhs.get_layer_name() < rhs.get_layer_name();
    }
}

struct DisneyMaterial::Impl
{
    LayerVector                             m_layers;
    auto_release_ptr<DisneyLayeredBRDF>     m_brdf;
    mutable PerThreadLayers                 m_thread_layers;
    // Not owned: the project must stay alive while threads can still prepare copies in
    // get_layer().
    const SearchPaths*                      m_search_paths;     // the project's, from frame begin

    // Runs from the material's initializer list, so the BRDF is handed a material whose
    // constructor body has not run yet.
    explicit Impl(const DisneyMaterial* material)
      : m_brdf(new DisneyLayeredBRDF(material))
      , m_search_paths(nullptr)
    {
    }
};

DisneyMaterial::DisneyMaterial(const char* name, const ParamArray& params)
  : Material(name, params)
  , impl(new Impl(this))
{
    // These inputs belong to the material as a whole. Layer values are not declared here; they are
    // read straight from the sub-dictionaries of the parameters.
    InputArray& inputs = get_inputs();
    inputs.declare("edf", InputFormatEntityReference, "");
    inputs.declare("alpha_map", InputFormatScalar, "");
    inputs.declare("displacement_map", InputFormatReflectance, "");
}

DisneyMaterial::~DisneyMaterial()
{
    delete impl;
}

// The destructor is private, so owners destroy the material through this call, which requires that
// it was allocated with new.
void DisneyMaterial::release()
{
    delete this;
}

const char* DisneyMaterial::get_model() const
{
    return Model;
}

void DisneyMaterial::add_layer(Dictionary values)
{
    DictionaryDictionary& layers = get_parameters().dictionaries();

    if (!values.strings().exist("layer_name"))
    {
        std::vector<std::string> names;
        for (const auto& layer : layers)
            names.push_back(layer.key());

        values.insert("layer_name", make_unique_name("layer", names));
    }

    if (!values.strings().exist("layer_number"))
    {
        // Tells "no number yet" apart from a largest number of 0 or less: a single layer numbered
        // -3 leads to -2, while no numbered layer at all leads to 0.
        bool found = false;
        int largest = 0;

        for (const auto& layer : layers)
        {
            // A layer without a number is passed over and does not affect the new one. With layers
            // numbered 0 and 5 the new layer gets 6, as gaps are not filled.
            const StringDictionary& strings = layer.value().strings();
            if (!strings.exist("layer_number"))
                continue;

            try
            {
                const int number = from_string<int>(strings.get("layer_number"));
                largest = found ? std::max(largest, number) : number;
                found = true;
            }
            catch (const ExceptionStringConversionError&)
            {
                // Such a layer fails at frame begin; it does not number the others.
            }
        }

        values.insert("layer_number", found ? largest + 1 : 0);
    }

    // The key is copied into a string of its own because values is moved from in the next
    // statement.
    const std::string key = values.strings().get("layer_name");
    layers.insert(key, std::move(values));
}

void DisneyMaterial::add_new_default_layer()
{
    add_layer(DisneyMaterialLayer::get_default_values());
}

std::size_t DisneyMaterial::get_layer_count() const
{
    return impl->m_layers.size();
}

// The index is not checked and must be below get_layer_count(). The reference holds until
// on_frame_end().
const DisneyMaterialLayer& DisneyMaterial::get_layer(
    const std::size_t       index,
    const std::size_t       thread_index) const
{
    // This test has to come first: SharedLayers is the largest std::size_t, and slot() would try
    // to append chunks all the way up to it.
    if (thread_index == SharedLayers)
        return impl->m_layers[index];

    std::atomic<LayerVector*>& slot = impl->m_thread_layers.slot(thread_index);
    LayerVector* layers = slot.load(std::memory_order_acquire);

    if (layers == nullptr)
    {
        // Once per thread and frame: expressions keep per-evaluation state.
        layers = new LayerVector(impl->m_layers);

        for (DisneyMaterialLayer& layer : *layers)
        {
            if (!layer.prepare_expressions(impl->m_search_paths))
            {
                // The slot is still null at this point, so a later call from the same thread tries
                // the preparation again.
                delete layers;
                throw Exception(
                    ("the layers of material \"" + std::string(get_path().c_str()) +
                     "\" failed to prepare for a rendering thread").c_str());
            }
        }

        // Stored after every layer has been prepared, so the slot never exposes a partly prepared
        // copy.
        slot.store(layers, std::memory_order_release);
    }

    return (*layers)[index];
}

// Scans every string value of every layer, not just those known to hold expressions. A path used
// by two values is added twice.
void DisneyMaterial::collect_asset_paths(StringArray& paths) const
{
    const SeExprFilePathExtractor extractor;

    for (const auto& layer : get_parameters().dictionaries())
    {
        for (const auto& value : layer.value().strings())
        {
            SeExprFilePathExtractor::PathCollection layer_paths;
            extractor.extract_paths(value.value(), layer_paths);

            for (const std::string& path : layer_paths)
                paths.push_back(path.c_str());
        }
    }
}

void DisneyMaterial::update_asset_paths(const StringDictionary& mappings)
{
    SeExprFilePathExtractor::MappingCollection mapping_collection;
    for (const auto& mapping : mappings)
        mapping_collection.insert(std::make_pair(std::string(mapping.key()), std::string(mapping.value())));

    const SeExprFilePathExtractor extractor;

    for (auto& layer : get_parameters().dictionaries())
    {
        StringDictionary& strings = layer.value().strings();

        // The new values are gathered first and written back afterwards, so the dictionary is not
        // modified while it is being iterated.
        std::vector<std::pair<std::string, std::string>> updated;
        for (const auto& value : strings)
            updated.emplace_back(value.key(), extractor.replace_paths(value.value(), mapping_collection));

        for (const auto& value : updated)
            strings.insert(value.first, value.second);
    }
}

bool DisneyMaterial::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Material::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    if (!impl->m_brdf->on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    const OnFrameBeginMessageContext context("material", this);

    // Must be set before prepare_layers(), which hands it to the expressions, and is used again
    // when threads prepare their copies.
    impl->m_search_paths = &project.search_paths();
    m_render_data.m_bsdf = impl->m_brdf.get();
    m_render_data.m_edf = get_uncached_edf();
    m_render_data.m_basis_modifier = create_basis_modifier(context);

    // An emitting material with an alpha map gets a warning and the frame still goes ahead.
    if (m_render_data.m_edf != nullptr && m_render_data.m_alpha_map != nullptr)
    {
        LOG_WARNING(
            global_logger(),
            "%smaterial is emitting light but may be partially or entirely transparent; "
            "this may lead to unexpected or unphysical results.",
            context.get());
    }

    return prepare_layers(context);
}

// No thread may still be rendering with this material. Dropping the copies also makes threads copy
// the next frame's layers instead of finding a filled slot with the old ones.
void DisneyMaterial::on_frame_end(
    const Project&          project,
    const BaseGroup*        parent)
{
    impl->m_thread_layers.clear();
    impl->m_layers.clear();

    Material::on_frame_end(project, parent);
}

// Fills the shared list in dictionary order, then sorts it. Any layer that fails makes the whole
// preparation fail, and with it on_frame_begin().
bool DisneyMaterial::prepare_layers(const MessageContext& context)
{
    try
    {
        for (const auto& entry : get_parameters().dictionaries())
        {
            DisneyMaterialLayer layer(entry.key(), entry.value());

            if (!layer.prepare_expressions(impl->m_search_paths))
                return false;

            impl->m_layers.push_back(std::move(layer));
        }
    }
    catch (const std::exception& e)
    {
        // Errors thrown while a layer is built or prepared end here as a log message and a false
        // result, rather than leaving on_frame_begin() as exceptions.
        LOG_ERROR(global_logger(), "%s%s.", context.get(), e.what());
        return false;
    }

    // Sorting comes before any thread copies the list, which fixes the order for the whole frame.
    std::stable_sort(impl->m_layers.begin(), impl->m_layers.end(), layer_order);
    return true;
}

void DisneyMaterialFactory::release()
{
    delete this;
}

const char* DisneyMaterialFactory::get_model() const
{
    return Model;
}

Dictionary DisneyMaterialFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Disney Material")
            .insert("default_model", "true");
}

DictionaryArray DisneyMaterialFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_surface_shader_metadata(metadata);

    metadata.push_back(
        make_input_metadata("edf", "EDF", "entity", "optional")
            .insert("entity_types", Dictionary().insert("edf", "EDF")));

    add_alpha_map_metadata(metadata);
    add_displacement_metadata(metadata);

    // Every parameter set is a layer, whatever its name; the studio keeps there whether
    // the layer's editor is folded.
    Dictionary layer = make_parameter_set_metadata("*", { "layer_number", "layer_folded" });
    // The accepted layer parameters are taken from the layer class's own input metadata, so an
    // input added there appears here without a change to this function.
    const DictionaryArray layer_metadata = DisneyMaterialLayer::get_input_metadata();
    for (std::size_t i = 0; i < layer_metadata.size(); ++i)
        layer.dictionary("parameters").insert(layer_metadata[i].strings().get("name"), "");
    metadata.push_back(layer);

    return metadata;
}

auto_release_ptr<Material> DisneyMaterialFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the material and ends its life through release().
    return auto_release_ptr<Material>(new DisneyMaterial(name, params));
}

}   // namespace renderer
