/*
 * Times one pass of the parameter check over a large project that is built in memory once and then
 * shared. The project is a function-local static reached through the fixture, so the first fixture
 * pays for building it and later ones only bind a reference. Objects, instances and the assembly
 * refer to one another by name, so the strings used while building have to agree.
 */
#include "renderer/modeling/input/parameterchecker.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

// Checking the parameters of a scene of 2,000 mesh objects, each with its instance, as
// a render does before it starts.
BENCHMARK_SUITE(Renderer_Modeling_Input_ParameterChecker)
{
    // One object and one instance are made per step, which gives 4,000 entities besides the
    // assembly, its instance and the scene.
    const std::size_t ObjectCount = 2000;

    // The project, made once per process.
    struct Scene2000Objects
    {
        auto_release_ptr<Project> m_project = ProjectFactory::create("project");

        Scene2000Objects()
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());

            for (std::size_t i = 0; i < ObjectCount; ++i)
            {
                // The index keeps names unique within the assembly: step 7 gives "object7", the
                // file name "object7.binarymesh" and the instance "object7_inst".
                const std::string name = "object" + to_string(i);

                assembly->objects().insert(
                    auto_release_ptr<Object>(
                        MeshObjectFactory::create_mesh(
                            name.c_str(),
                            ParamArray().insert("filename", name + ".binarymesh"))));

                // The third argument ties the instance to the object inserted just above, so it
                // must be that object's name. The dotted path puts "shadow" inside a nested
                // "visibility" dictionary, giving the check a nested level to go through.
                assembly->object_instances().insert(
                    ObjectInstanceFactory::create(
                        (name + "_inst").c_str(),
                        ParamArray().insert_path("visibility.shadow", "false"),
                        name.c_str(),
                        Transformd::make_identity(),
                        StringDictionary().insert("default", "material"),
                        StringDictionary()));
            }

            auto_release_ptr<Scene> scene = SceneFactory::create();
            scene->assemblies().insert(assembly);
            // Finds its assembly by name, so the last argument must match the name given to the
            // assembly above.
            scene->assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
            m_project->set_scene(scene);
        }

        static const Scene2000Objects& instance()
        {
            // Built on the first call and kept until the process ends, so references to the
            // project stay valid.
            static const Scene2000Objects scene;
            return scene;
        }
    };

    struct Fixture
    {
        // Const access keeps the cases from changing the shared project between runs.
        const Project& m_project = *Scene2000Objects::instance().m_project;
    };

    BENCHMARK_CASE_F(CheckEntityParameters_Of2000MeshObjectsAndTheirInstances, Fixture)
    {
        check_entity_parameters(m_project);
    }
}
