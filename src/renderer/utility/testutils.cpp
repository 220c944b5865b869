/*
 * Implements minimal entities and code-built scenes for tests. A project holder creates the
 * project and its empty scene, the scene base exposes both and adds colors and texture instances,
 * and a context binds and begins the scene for as long as it lives. A test therefore fills the
 * scene first and opens the context afterwards, since inputs are bound once, in the context's
 * constructor.
 */
#include "renderer/utility/testutils.h"

#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"

using namespace foundation;

namespace renderer
{

//
// DummyEntity class implementation.
//

DummyEntity::DummyEntity(const char* name)
  : Entity(0)
{
    set_name(name);
}

// The object deletes itself, so it must have been created with new and must not be used after this
// call.
void DummyEntity::release()
{
    delete this;
}


//
// DummyEntityReleaseCheck class implementation.
//

DummyEntityReleaseCheck::DummyEntityReleaseCheck(const char* name, bool& release_was_called)
  : Entity(0)
  , m_release_was_called(release_was_called)
{
    set_name(name);
}

void DummyEntityReleaseCheck::release()
{
    // Set before the deletion, because the reference member is gone once the object is destroyed.
    // The flag belongs to the caller and must outlive the entity.
    m_release_was_called = true;
    delete this;
}


//
// BoundingBoxObject class implementation.
//

BoundingBoxObject::BoundingBoxObject(const char* name, const AABB3f& bbox)
  : Object(name, ParamArray())
  , m_bbox(bbox)
{
}

void BoundingBoxObject::release()
{
    delete this;
}

const char* BoundingBoxObject::get_model() const
{
    return "boundingbox_object";
}

AABB3f BoundingBoxObject::compute_local_bbox() const
{
    return m_bbox;
}

std::size_t BoundingBoxObject::get_material_slot_count() const
{
    return 0;
}

const char* BoundingBoxObject::get_material_slot(const std::size_t index) const
{
    // With a slot count of 0 no index is valid, so the index is ignored.
    return nullptr;
}

//
// TestSceneBaseProjectHolder class implementation.
//

TestSceneBaseProjectHolder::TestSceneBaseProjectHolder()
  : m_project(ProjectFactory::create("project"))
{
    m_project->set_scene(SceneFactory::create());
}

// TestSceneBase calls this from its member initializers, which works because the holder is its
// base class and is fully built by then.
Project& TestSceneBaseProjectHolder::get_project()
{
    return *m_project;
}


//
// TestSceneBase class implementation.
//

TestSceneBase::TestSceneBase()
  : m_project(get_project())
  , m_scene(*get_project().get_scene())
{
}

void TestSceneBase::create_color_entity(const char* name, const Color3f& linear_rgb)
{
    FloatArray values;
    for (std::size_t i = 0; i < 3; ++i)
        values.push_back(linear_rgb[i]);

    m_scene.colors().insert(
        ColorEntityFactory::create(
            name,
            ParamArray().insert("color_space", "linear_rgb"),
            values));
}

void TestSceneBase::create_color_entity(const char* name, const DynamicSpectrum31f& spectrum)
{
    FloatArray values;
    for (std::size_t i = 0; i < DynamicSpectrum31f::Samples; ++i)
        values.push_back(spectrum[i]);

    // The values carry no wavelengths of their own, so the range they span is given beside them.
    m_scene.colors().insert(
        ColorEntityFactory::create(
            name,
            ParamArray()
                .insert("color_space", "spectral")
                .insert("wavelength_range", "400.0 700.0"),
            values));
}

// The texture is referred to by name only; this call does not create it.
void TestSceneBase::create_texture_instance(const char* name, const char* texture_name)
{
    m_scene.texture_instances().insert(
        TextureInstanceFactory::create(
            name,
            ParamArray()
                .insert("addressing_mode", "clamp")
                .insert("filtering_mode", "bilinear"),
            texture_name,
            Transformf::make_identity()));
}


//
// TestSceneContext class implementation.
//

TestSceneContext::TestSceneContext(TestSceneBase& base)
  : m_base(base)
{
    // The base is kept by reference and used again in the destructor, so it must outlive the
    // context. StaticTestSceneContext ensures this by holding the context as a member: members are
    // destroyed before base classes.
    Project& project = m_base.get_project();
    Scene& scene = *project.get_scene();

    InputBinder input_binder(scene);
    // Binding comes before the begin calls so that entities find their inputs bound when the
    // render begins.
    input_binder.bind();

    scene.on_render_begin(project, nullptr, m_render_recorder);
    scene.on_frame_begin(project, nullptr, m_frame_recorder);
}

TestSceneContext::~TestSceneContext()
{
    try
    {
        const Project& project = m_base.get_project();
        // The frame was begun inside the render, so it is ended first.
        m_frame_recorder.on_frame_end(project);
        m_render_recorder.on_render_end(project);
    }
    catch (...)
    {
        // A destructor lets nothing escape; the test sees the scene as it was left.
    }
}

}   // namespace renderer
