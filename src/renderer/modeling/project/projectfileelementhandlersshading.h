/*
 * Turns the shading elements of a project file into entities while the parser walks through them.
 * Attributes arrive in start_element, finished nested elements in end_child_element, and a parent
 * collects a child's outcome only once that child has ended. The color, texture, texture instance
 * and shader group handlers own their entity until take_entity moves it out. The shader and
 * connection handlers own none: they keep strings and write them into the ShaderGroup passed to
 * add_to.
 */
#pragma once

#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/material/imaterialfactory.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/project/projectfileelementhandlerbase.h"
#include "renderer/modeling/project/projectfileelementhandlerstransforms.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/ivolumefactory.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

#include <string>

//
// The handlers of the shading entities: <bsdf>, <bssrdf>, <edf>, <material>,
// <surface_shader>, <volume>, <color> with its <values> and <alpha>, <texture>,
// <texture_instance>, and <shader_group> with its <shader>, <osl_code> and
// <connect_shaders>.
//

namespace renderer {
namespace project_file {

// The last argument is a label, not the tag: <surface_shader> goes with "surface shader", written
// with a space. These entities share one template, so a change to it reaches them all.
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(BSDFElementHandler, PlainEntityElementHandler<BSDF>, "bsdf");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(BSSRDFElementHandler, PlainEntityElementHandler<BSSRDF>, "bssrdf");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(EDFElementHandler, PlainEntityElementHandler<EDF>, "edf");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(MaterialElementHandler, PlainEntityElementHandler<Material>, "material");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(SurfaceShaderElementHandler, PlainEntityElementHandler<SurfaceShader>, "surface shader");
LANTERROW_DECLARE_ENTITY_ELEMENT_HANDLER(VolumeElementHandler, PlainEntityElementHandler<Volume>, "volume");

// <values> and <alpha>.
class ValuesElementHandler
  : public TextElementHandler
{
  public:
    using TextElementHandler::TextElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;
    // SAX may deliver the text of one element in several pieces, so the numbers are complete only
    // here.
    void end_element() override;

    // A reference into the handler: a caller that needs the numbers for longer than the handler
    // lives has to copy them.
    const foundation::FloatArray& get_values() const { return m_values; }

  private:
    foundation::FloatArray m_values;
};

class ColorElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit ColorElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "color")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    // <values> and <alpha> both come with a ValuesElementHandler, so the element ID alone tells
    // which of the two arrays the numbers belong to.
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    // Moves ownership out: release() empties m_color, so the handler no longer destroys the entity
    // and a second call returns an empty pointer.
    foundation::auto_release_ptr<ColorEntity> take_entity()
    {
        return foundation::auto_release_ptr<ColorEntity>(m_color.release());
    }

  private:
    foundation::FloatArray                      m_values;
    foundation::FloatArray                      m_alpha;
    foundation::auto_release_ptr<ColorEntity>   m_color;
};

class TextureElementHandler
  : public NamedParametrizedElementHandler
{
  public:
    explicit TextureElementHandler(ParseContext& context)
      : NamedParametrizedElementHandler(context, "texture")
    {
    }

    void end_element() override;

    // Call it after end_element, the one function declared here that can fill m_texture; before
    // that the result is empty.
    foundation::auto_release_ptr<Texture> take_entity()
    {
        return foundation::auto_release_ptr<Texture>(m_texture.release());
    }

  private:
    foundation::auto_release_ptr<Texture> m_texture;
};

// The <transform> children gather in the inherited m_transforms, keyed by time. The map is sure to
// hold a key only after TransformSequenceElementHandler::end_element has normalized it, so
// get_earliest_transform() must not be called before that.
class TextureInstanceElementHandler
  : public NamedPlacedElementHandler
{
  public:
    explicit TextureInstanceElementHandler(ParseContext& context)
      : NamedPlacedElementHandler(context, "texture instance")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    foundation::auto_release_ptr<TextureInstance> take_entity()
    {
        return foundation::auto_release_ptr<TextureInstance>(m_instance.release());
    }

  private:
    std::string                                     m_texture;
    foundation::auto_release_ptr<TextureInstance>   m_instance;
};

class OSLCodeElementHandler
  : public TextElementHandler
{
  public:
    using TextElementHandler::TextElementHandler;

    // Trims both ends only: line breaks and indentation inside the code stay. Text made of nothing
    // but blanks comes back as an empty string.
    std::string get_code() const
    {
        return foundation::trim_both(get_text(), foundation::Blanks);
    }
};

class ShaderElementHandler
  : public ParametrizedElementHandler
{
  public:
    using ParametrizedElementHandler::ParametrizedElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;

    void add_to(ShaderGroup& group) const;

  private:
    std::string m_type;
    std::string m_name;
    std::string m_layer;
    std::string m_code;
};

class ShaderConnectionElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;

    void add_to(ShaderGroup& group) const;

  private:
    // Layers are referred to by name, not by pointer. OSL wants both layers declared before they
    // are connected, the source ahead of the destination, so the order of the elements in the
    // group matters.
    std::string m_src_layer;
    std::string m_src_param;
    std::string m_dst_layer;
    std::string m_dst_param;
};

// The group exists from the start of its element on; its layers join it in order.
class ShaderGroupElementHandler
  : public NamedElementHandler<HandlerBase>
{
  public:
    explicit ShaderGroupElementHandler(ParseContext& context)
      : NamedElementHandler<HandlerBase>(context, "shader group")
    {
    }

    void start_element(const xercesc::Attributes& attrs) override;
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;

    // Charged to the expansion's budget, if any.
    void end_element() override;

    // To be called after end_element, which does the charging; the group leaves the handler here,
    // and m_group is empty from then on.
    foundation::auto_release_ptr<ShaderGroup> take_entity()
    {
        return foundation::auto_release_ptr<ShaderGroup>(m_group.release());
    }

  private:
    foundation::auto_release_ptr<ShaderGroup> m_group;
};

}   // namespace project_file
}   // namespace renderer
