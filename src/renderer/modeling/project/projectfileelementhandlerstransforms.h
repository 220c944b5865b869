#pragma once

#include "renderer/modeling/project/projectfileelementhandlerbase.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

#include <map>

namespace renderer { class Camera; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class Light; }
namespace renderer { class TransformSequence; }

//
// The handlers of <transform> and of the elementary transforms inside it, and the bases
// of the handlers of entities placed by their <transform> children.
//

namespace renderer {
namespace project_file {

// The matrix of one elementary transform, computed when its element starts.
class MatrixHandlerBase
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    const foundation::Matrix4d& get_matrix() const { return m_matrix; }

  protected:
    foundation::Matrix4d m_matrix = foundation::Matrix4d::make_identity();
};

// <translation> and <scaling>: the matrix made from their "value" vector.
template <foundation::Matrix4d (*MakeMatrix)(const foundation::Vector3d&)>
class VectorTransformElementHandler
  : public MatrixHandlerBase
{
  public:
    using MatrixHandlerBase::MatrixHandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;
};

extern template class VectorTransformElementHandler<&foundation::Matrix4d::make_translation>;
extern template class VectorTransformElementHandler<&foundation::Matrix4d::make_scaling>;

typedef VectorTransformElementHandler<&foundation::Matrix4d::make_translation> TranslationElementHandler;
typedef VectorTransformElementHandler<&foundation::Matrix4d::make_scaling> ScalingElementHandler;

class RotationElementHandler
  : public MatrixHandlerBase
{
  public:
    using MatrixHandlerBase::MatrixHandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;
};

class LookAtElementHandler
  : public MatrixHandlerBase
{
  public:
    using MatrixHandlerBase::MatrixHandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;
};

class MatrixElementHandler
  : public TextElementHandler
{
  public:
    using TextElementHandler::TextElementHandler;

    void start_element(const xercesc::Attributes& attrs) override;
    void end_element() override;

    const foundation::Matrix4d& get_matrix() const { return m_matrix; }

  private:
    foundation::Matrix4d m_matrix;
};

class TransformElementHandler
  : public HandlerBase
{
  public:
    using HandlerBase::HandlerBase;

    void start_element(const xercesc::Attributes& attrs) override;
    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override;
    void end_element() override;

    float get_time() const { return m_time; }
    const foundation::Transformd& get_transform() const { return m_transform; }

  private:
    float                   m_time = 0.0f;
    foundation::Matrix4d    m_matrix;
    foundation::Transformd  m_transform = foundation::Transformd::make_identity();
};

typedef std::map<float, foundation::Transformd> TransformMap;

// Identical keys become one key at time 0; no key becomes the identity at time 0.
void normalize_transforms(TransformMap& transforms);

void set_transform_sequence(const TransformMap& transforms, TransformSequence& sequence);

// Adds the keyed transforms of the <transform> children to a parametrized handler.
template <typename Base>
class TransformSequenceElementHandler
  : public Base
{
  public:
    using Base::Base;

    void start_element(const xercesc::Attributes& attrs) override
    {
        Base::start_element(attrs);
        m_transforms.clear();
    }

    void end_child_element(const ProjectElementID element, ElementHandlerType* handler) override
    {
        if (element == ElementTransform)
        {
            // A later key of the same time replaces the earlier one.
            const TransformElementHandler* child = static_cast<TransformElementHandler*>(handler);
            m_transforms[child->get_time()] = child->get_transform();
        }
        else Base::end_child_element(element, handler);
    }

    void end_element() override
    {
        Base::end_element();
        normalize_transforms(m_transforms);
    }

  protected:
    TransformMap m_transforms;

    const foundation::Transformd& get_earliest_transform() const
    {
        return m_transforms.begin()->second;
    }
};

typedef NamedElementHandler<TransformSequenceElementHandler<ParametrizedElementHandler>> NamedPlacedElementHandler;

// The transforms of the entities placed by a sequence or by their earliest transform.
void place(Camera& camera, const TransformMap& transforms);
void place(EnvironmentEDF& environment_edf, const TransformMap& transforms);
void place(Light& light, const TransformMap& transforms);

// A model-based entity placed by its <transform> children.
template <typename EntityType>
class PlacedEntityElementHandler
  : public EntityElementHandler<EntityType, TransformSequenceElementHandler<ParametrizedElementHandler>>
{
  public:
    typedef EntityElementHandler<EntityType, TransformSequenceElementHandler<ParametrizedElementHandler>> Base;

    using Base::Base;

    void end_element() override
    {
        Base::end_element();

        if (this->m_entity.get() != nullptr)
            place(*this->m_entity, this->m_transforms);
    }
};

}   // namespace project_file
}   // namespace renderer
