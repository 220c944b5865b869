#pragma once

#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/proceduralobject.h"

#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace foundation { class Dictionary; }
namespace foundation { class IAbortSwitch; }
namespace foundation { class SearchPaths; }
namespace renderer { class BaseGroup; }
namespace renderer { class Object; }
namespace renderer { class ObjectArray; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

//
// What the built-in procedural shapes and their factories share.
//

namespace renderer {
namespace procedural_object {

// A size parameter of a shape (default 1); a value that is not positive reads as 0, a
// shape that nothing can hit.
double read_size(const ParamArray& params, const char* name);

// The same when a frame begins: a value that is not positive is reported as an error
// naming the object.
double read_size_for_frame(const Object& object, const char* kind, const char* name);

//
// Base of the built-in shapes: an object of one model with one material slot,
// "default". A shape is made by its factory and destroyed through release(); it caches
// its sizes when a frame begins.
//

class Shape
  : public ProceduralObject
{
  public:
    void release() override;

    const char* get_model() const override;

    std::size_t get_material_slot_count() const override;
    const char* get_material_slot(const std::size_t index) const override;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

  protected:
    Shape(const char* name, const ParamArray& params, const char* model);

    ~Shape() override;

    // Reads the sizes for the frame (read_size_for_frame) into the shape's members.
    virtual void cache_sizes() = 0;

  private:
    const char* const m_model;
};

//
// Base of the factories of the built-in shapes: the model, its label and its size
// inputs (name and label, each read by read_size); the concrete factory makes the
// shape.
//

class ShapeFactory
  : public IObjectFactory
{
  public:
    typedef std::pair<const char*, const char*> SizeInput;

    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    using IObjectFactory::create;

    // One new shape; the search paths and the flag play no part.
    bool create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths,
        const bool                      omit_loading_assets,
        ObjectArray&                    objects) const override;

  protected:
    ShapeFactory(const char* model, const char* label, std::initializer_list<SizeInput> size_inputs);

  private:
    const char* const       m_model;
    const char* const       m_label;
    std::vector<SizeInput>  m_size_inputs;
};

}   // namespace procedural_object
}   // namespace renderer
