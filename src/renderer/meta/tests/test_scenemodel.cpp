/*
 * Builds a small scene through the project's factory registrars, binds it and checks the resolved
 * links, the bounds and the error messages. SmallScene creates its entities in its constructor
 * with references held as names, and bind() then resolves them and hands back the error count and
 * the log text. One test uses the default names, follows the resulting pointers and reads the
 * bounds once a scene context exists. The other passes names that do not exist and compares the
 * whole log.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputbinder.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyfactoryregistrar.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_SceneModel)
{
    using global_log_test::CapturedGlobalLog;

    // A material that names its BSDF.
    class BSDFMaterial
      : public Material
    {
      public:
        BSDFMaterial(const char* name, const ParamArray& params)
          : Material(name, params)
        {
            // The binder works on declared inputs, so this must be in place before binding for the
            // "bsdf" parameter to become an entity link.
            get_inputs().declare("bsdf", InputFormatEntityReference, "");
        }

        void release() override
        {
            // The object deletes itself, so it must be created with new and held by an owner that
            // calls release().
            delete this;
        }

        const char* get_model() const override
        {
            return "bsdf_material";
        }
    };

    // Built through the project's registrars: an assembly "assembly" with a triangle
    // mesh, a Lambertian BRDF whose reflectance names the scene's colour "red", a
    // material naming the BRDF and an instance of the mesh with that material in front;
    // the scene places the assembly with an instance moving by 10 along x during the
    // shutter interval.
    struct SmallScene
      : public TestSceneBase
    {
        // Refers to an assembly that the scene owns. It is set by create_assembly() in the
        // initializer list, which is possible because the base class, with its project and scene,
        // is constructed first.
        Assembly&   m_assembly;

        // The defaults give a scene that binds fully. Passing another name for either argument
        // breaks just that link.
        explicit SmallScene(
            const char* reflectance = "red",
            const char* front_material = "material")
          : m_assembly(create_assembly())
        {
            // The color goes into the scene and not into the assembly, so resolving "red" from the
            // BRDF has to reach the enclosing scope.
            create_color_entity("red", Color3f(0.8f, 0.1f, 0.1f));

            m_assembly.objects().insert(create_mesh());

            m_assembly.bsdfs().insert(
                m_project.get_factory_registrar<BSDF>().lookup("lambertian_brdf")->create(
                    "brdf",
                    ParamArray().insert("reflectance", reflectance)));

            m_assembly.materials().insert(
                auto_release_ptr<Material>(new BSDFMaterial("material", ParamArray().insert("bsdf", "brdf"))));

            m_assembly.object_instances().insert(
                ObjectInstanceFactory::create(
                    "mesh_inst",
                    ParamArray(),
                    "mesh",
                    Transformd::make_identity(),
                    StringDictionary().insert("default", front_material),
                    StringDictionary()));

            auto_release_ptr<AssemblyInstance> assembly_instance =
                AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly");
            // Two keys at times 0 and 1 make the instance move, so its bounds must cover both
            // positions.
            assembly_instance->transform_sequence().set_transform(0.0f, Transformd::make_identity());
            assembly_instance->transform_sequence().set_transform(
                1.0f,
                Transformd(Matrix4d::make_translation(Vector3d(10.0, 0.0, 0.0))));
            m_scene.assembly_instances().insert(assembly_instance);
        }

        Assembly& create_assembly()
        {
            auto_release_ptr<Assembly> assembly =
                m_project.get_factory_registrar<Assembly>().lookup("generic_assembly")->create("assembly", ParamArray());
            // The reference is taken before the insertion, which empties the smart pointer. The
            // assembly itself stays where it is, now owned by the scene.
            Assembly& result = *assembly;
            m_scene.assemblies().insert(assembly);
            return result;
        }

        // One triangle spanning [0, 1] x [0, 1] at z = 0, in the material slot "default".
        auto_release_ptr<Object> create_mesh() const
        {
            auto_release_ptr<Object> object =
                m_project.get_factory_registrar<Object>().lookup("mesh_object")->create("mesh", ParamArray());
            // The cast relies on the "mesh_object" factory creating a MeshObject.
            MeshObject& mesh = static_cast<MeshObject&>(*object);
            mesh.push_vertex(Vector3f(0.0f, 0.0f, 0.0f));
            mesh.push_vertex(Vector3f(1.0f, 0.0f, 0.0f));
            mesh.push_vertex(Vector3f(0.0f, 1.0f, 0.0f));
            mesh.push_material_slot("default");
            // The first three numbers index the vertices in the order they were pushed. The last
            // is the index of the material slot, 0 for the single slot "default".
            mesh.push_triangle(Triangle(0, 1, 2, 0));
            return object;
        }

        // Binds the scene with a new binder; returns the error count and keeps the log.
        std::size_t bind(std::string& log_text)
        {
            // The capture has to start before the binder runs, because binding errors go to the
            // global log. The text is copied out before the capture ends with this scope.
            const CapturedGlobalLog log;
            // A new binder starts its count at zero, so the result covers this call alone.
            InputBinder binder(m_scene);
            binder.bind();
            log_text = log.text();
            return binder.get_error_count();
        }
    };

    TEST_CASE_F(SmallScene_BindsWithoutErrorsAndIsBoundedOverTheWholeMotion, SmallScene)
    {
        std::string log;
        // The checks below dereference links that binding fills in, so the test cannot go on after
        // an error.
        ASSERT_EQ(0, bind(log));
        EXPECT_EQ("", log);

        const ObjectInstance& mesh_inst = *m_assembly.object_instances().get_by_name("mesh_inst");
        EXPECT_TRUE(mesh_inst.get_object() == m_assembly.objects().get_by_name("mesh"));
        ASSERT_EQ(1, mesh_inst.get_front_materials().size());
        EXPECT_TRUE(mesh_inst.get_front_materials()[0] == m_assembly.materials().get_by_name("material"));

        const Material& material = *m_assembly.materials().get_by_name("material");
        EXPECT_TRUE(material.get_inputs().get_entity("bsdf") == m_assembly.bsdfs().get_by_name("brdf"));

        const Source* reflectance = m_assembly.bsdfs().get_by_name("brdf")->get_inputs().source("reflectance");
        ASSERT_TRUE(reflectance != nullptr);
        Color3f value;
        // Evaluating the input shows that the name led to the color's values and not just to some
        // source.
        reflectance->evaluate_uniform(value);
        EXPECT_FEQ(Color3f(0.8f, 0.1f, 0.1f), value);

        EXPECT_TRUE(m_scene.assembly_instances().get_by_name("assembly_inst")->get_assembly() == &m_assembly);

        // The render data read below belongs to a scene that has been prepared for rendering, so
        // the context is created first, and after the binding it depends on.
        const TestSceneContext context(*this);

        // The triangle at the first key and moved by 10 along x at the second.
        const AABB3f& bbox = m_scene.get_render_data().m_bbox;
        EXPECT_FEQ(Vector3f(0.0f, 0.0f, 0.0f), bbox.min);
        // The triangle reaches x = 1 at the first key and 1 + 10 = 11 at the second, while the
        // minimum stays at 0 from the first key.
        EXPECT_FEQ(Vector3f(11.0f, 1.0f, 0.0f), bbox.max);
        EXPECT_FEQ(bbox.min, m_scene.compute_bbox().min);
        EXPECT_FEQ(bbox.max, m_scene.compute_bbox().max);
    }

    // Breaks the reflectance, the front material and then both. The last row expects 1 + 1 = 2
    // errors, with the BRDF's message first because its inputs are bound before the object
    // instance.
    TEST_CASE(SmallScene_GivenBrokenReferences_ReportsEachWithItsMessageAndCount)
    {
        struct Row
        {
            const char*     m_reflectance;
            const char*     m_front_material;
            std::size_t     m_error_count;
            const char*     m_log;
        };

        const Row rows[] =
        {
            {
                "no_such_color", "material", 1,
                "error: while binding inputs of bsdf \"/scene/assembly/brdf\": "
                "cannot bind \"no_such_color\" to parameter \"reflectance\": it is not a number, and no color or "
                "texture instance of that name is in assembly \"/scene/assembly\" or the scene.\n"
            },
            {
                "red", "no_such_material", 1,
                "error: while binding inputs of \"/scene/assembly/mesh_inst\": "
                "could not locate entity \"no_such_material\".\n"
            },
            {
                // Binding goes on after an input it cannot bind, and stops at an instance
                // that names a missing entity.
                "no_such_color", "no_such_material", 2,
                "error: while binding inputs of bsdf \"/scene/assembly/brdf\": "
                "cannot bind \"no_such_color\" to parameter \"reflectance\": it is not a number, and no color or "
                "texture instance of that name is in assembly \"/scene/assembly\" or the scene.\n"
                "error: while binding inputs of \"/scene/assembly/mesh_inst\": "
                "could not locate entity \"no_such_material\".\n"
            }
        };

        for (const Row& row : rows)
        {
            // Each row gets its own scene, so links resolved for one row cannot carry over into
            // the next.
            SmallScene scene(row.m_reflectance, row.m_front_material);

            std::string log;
            EXPECT_EQ(row.m_error_count, scene.bind(log));
            // The comparison takes in the full text, so an additional message or a different order
            // fails the test even when the count is right.
            EXPECT_EQ(row.m_log, log);
        }
    }
}
