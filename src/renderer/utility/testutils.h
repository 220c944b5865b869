#pragma once

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/aabb.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace foundation { template <typename T, std::size_t N> class Color; }
namespace renderer { template <typename T, std::size_t N> class DynamicSpectrum; }
namespace renderer { class Project; }
namespace renderer { class Scene; }

namespace renderer
{

//
// Plain entities for the built-in test suites, of class uid 0.
//

class DummyEntity
  : public Entity
{
  public:
    explicit DummyEntity(const char* name);

    void release() override;
};

// Sets the caller's flag when it is released, then destroys itself.
class DummyEntityReleaseCheck
  : public Entity
{
  public:
    DummyEntityReleaseCheck(const char* name, bool& release_was_called);

    void release() override;

  private:
    bool& m_release_was_called;
};

// An object without geometry or material slots whose local box is the given one.
class BoundingBoxObject
  : public Object
{
  public:
    BoundingBoxObject(const char* name, const foundation::AABB3f& bbox);

    void release() override;

    const char* get_model() const override;

    foundation::AABB3f compute_local_bbox() const override;

    std::size_t get_material_slot_count() const override;

    const char* get_material_slot(const std::size_t index) const override;

  private:
    const foundation::AABB3f m_bbox;
};


//
// Small scenes built in code for the built-in test suites. A test derives its fixture
// from TestSceneBase, fills the scene, then opens a TestSceneContext for the span in
// which the scene is bound and begun for a render and a frame.
//

// A project named "project" with an empty scene.
class TestSceneBaseProjectHolder
  : public foundation::NonCopyable
{
  public:
    TestSceneBaseProjectHolder();

    Project& get_project();

  private:
    foundation::auto_release_ptr<Project> m_project;
};

class TestSceneBase
  : public TestSceneBaseProjectHolder
{
  public:
    TestSceneBase();

    // A colour of the scene, in linear RGB or as 31 bands over 400 to 700 nm.
    void create_color_entity(const char* name, const foundation::Color<float, 3>& linear_rgb);
    void create_color_entity(const char* name, const DynamicSpectrum<float, 31>& spectrum);

    // A texture instance of the scene, clamped and bilinear, under the identity.
    void create_texture_instance(const char* name, const char* texture_name);

    Project&    m_project;
    Scene&      m_scene;
};

// Binds the scene's inputs, then begins the scene for a render and a frame, whatever
// the outcomes, which the tests check on the scene; the destructor ends the frame,
// then the render.
class TestSceneContext
  : public foundation::NonCopyable
{
  public:
    explicit TestSceneContext(TestSceneBase& base);

    ~TestSceneContext();

  private:
    TestSceneBase&          m_base;
    OnRenderBeginRecorder   m_render_recorder;
    OnFrameBeginRecorder    m_frame_recorder;
};

// A test scene that binds and begins itself when it is built: a TestSceneContext over
// the object itself, which ends the frame and the render when the object is destroyed.
template <typename TestScene>
class StaticTestSceneContext
  : public TestScene
{
  public:
    StaticTestSceneContext()
      : m_context(*this)
    {
    }

  private:
    TestSceneContext m_context;
};

}   // namespace renderer
