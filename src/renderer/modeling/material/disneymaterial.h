#pragma once

#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"

#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace renderer { class DisneyMaterialLayer; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The material of any number of layers ("disney_material"), each a sub-dictionary of
// its parameters keyed by the layer's name that gives the Disney BRDF's inputs and a
// mask as expressions (DisneyMaterialLayer). At frame begin the layers are prepared
// and ordered by layer number, then by name; its one BSDF blends them at every
// shading point. It may emit light through "edf"; it has no BSSRDF and no volume.
//

class DisneyMaterial
  : public Material
{
  public:
    // Selects the shared prepared layers in get_layer().
    static const std::size_t SharedLayers = ~std::size_t(0);

    DisneyMaterial(const char* name, const ParamArray& params);

    void release() override;

    const char* get_model() const override;

    // Stores a copy of the layer values as the sub-dictionary of its "layer_name",
    // replacing one of that key. Without "layer_name" the layer is named "layer"
    // followed by one more than the largest number among the existing layer names;
    // without "layer_number" it gets one more than the largest existing layer number,
    // or 0 for the first layer.
    void add_layer(foundation::Dictionary values);

    // A layer of the default values.
    void add_new_default_layer();

    // The prepared layers: none outside a frame.
    std::size_t get_layer_count() const;

    // The prepared layer at that index, in ascending order. Any thread index other than
    // SharedLayers selects the copy of that rendering thread, prepared on its first
    // use without lock; there is no bound on thread indices. Throws
    // foundation::Exception when the copy fails to prepare.
    const DisneyMaterialLayer& get_layer(
        const std::size_t           index,
        const std::size_t           thread_index = SharedLayers) const;

    // The texture files named by the layers' expressions.
    void collect_asset_paths(foundation::StringArray& paths) const override;
    void update_asset_paths(const foundation::StringDictionary& mappings) override;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

  private:
    struct Impl;
    Impl* impl;

    ~DisneyMaterial() override;

    bool prepare_layers(const MessageContext& context);
};

class DisneyMaterialFactory
  : public IMaterialFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Material> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
