/*
 * Builds scenes with a subsurface scattering sphere for tests, either inside an existing Cornell
 * box project or alone in a scene of its own. Both ways go through add_sphere, which links BSSRDF,
 * material and mesh by fixed names, so the object instances made afterwards must use those same
 * names. The standalone fixture traces one ray while it is constructed and keeps the hit; its
 * accessors, input evaluation and sampling all work from that stored point. To draw a sample, call
 * evaluate_inputs first and hand its result to sample as data.
 */
#include "renderer/meta/tests/bssrdftestutils.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"

using namespace foundation;

namespace renderer {
namespace bssrdf_test {

ParamArray bssrdf_params(const char* reflectance, const char* mfp)
{
    return
        ParamArray()
            .insert("reflectance", reflectance)
            .insert("mfp", mfp)
            .insert("ior", "1.3");
}

namespace
{
    // The sphere "sphere" and the material "sss_material" of a BSSRDF "sss_bssrdf".
    void add_sphere(
        Assembly&           assembly,
        const char*         model,
        const ParamArray&   params,
        const char*         surface_shader)
    {
        // With a null model only the mesh is added and params is ignored; the caller must then
        // assign a material that already exists.
        if (model != nullptr)
        {
            // The model must be a registered name, since the result of lookup is dereferenced at
            // once.
            const BSSRDFFactoryRegistrar registrar{SearchPaths()};
            assembly.bssrdfs().insert(registrar.lookup(model)->create("sss_bssrdf", params));

            // The material finds its BSSRDF by name, so this string must match the one given to
            // create above.
            ParamArray material_params;
            material_params.insert("bssrdf", "sss_bssrdf");
            if (surface_shader != nullptr)
                material_params.insert("surface_shader", surface_shader);
            assembly.materials().insert(GenericMaterialFactory().create("sss_material", material_params));
        }

        auto_release_ptr<MeshObject> sphere =
            create_primitive_mesh(
                "sphere",
                ParamArray()
                    .insert("primitive", "sphere")
                    .insert("resolution_u", 64)
                    .insert("resolution_v", 32));
        // Ownership passes from the mesh pointer to a pointer to the base type, which is what the
        // container takes.
        assembly.objects().insert(auto_release_ptr<Object>(sphere.release()));
    }
}

void add_sphere_to_cornell_box(Project& project, const char* model, const ParamArray& params)
{
    // The project must already have a scene holding an assembly of this name.
    Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");

    add_sphere(assembly, model, params, "physical_shader");

    const char* material = model != nullptr ? "sss_material" : "white_material";
    // Scaling applies first, then translation: the unit sphere's top (0, 0, 1) becomes (0, 0,
    // 0.1), then (0.278, 0.3, 0.22). In the other order the offset would shrink tenfold too.
    const Matrix4d m =
        Matrix4d::make_translation(Vector3d(0.278, 0.3, 0.12)) *
        Matrix4d::make_scaling(Vector3d(0.1));

    assembly.object_instances().insert(
        scene_test::make_object_instance(
            "sphere_inst",
            "sphere",
            StringDictionary().insert("default", material),
            StringDictionary().insert("default", material),
            ParamArray(),
            Transformd(m)));
}

// The model must not be null here: the instance is bound to "sss_material", which add_sphere
// creates only for a given model.
SubsurfaceSphere::SubsurfaceSphere(const char* model, const ParamArray& params)
  : m_scene(
        [model, &params](TestSceneBase& base)
        {
            auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
            add_sphere(*assembly, model, params, nullptr);
            assembly->object_instances().insert(
                scene_test::make_object_instance(
                    "sphere_inst",
                    "sphere",
                    StringDictionary().insert("default", "sss_material"),
                    StringDictionary().insert("default", "sss_material")));
            base.m_scene.assemblies().insert(assembly);
            base.m_scene.assembly_instances().insert(
                AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        })
{
    // Must come before the trace below, so that the intersector sees the sphere just inserted.
    m_scene.update_trace_context();

    // Starts at z = 5 and travels down the z axis, so it meets the unit sphere at z = 1, after a
    // distance of 4.
    const ShadingRay ray(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0));
    m_scene.shading_context().get_intersector().trace(ray, m_top);
}

Project& SubsurfaceSphere::project()
{
    // Edits made through this reference don't move the stored hit, which is traced once, in the
    // constructor.
    return m_scene.base().m_project;
}

const ShadingContext& SubsurfaceSphere::shading_context() const
{
    return m_scene.shading_context();
}

const BSSRDF& SubsurfaceSphere::bssrdf() const
{
    // Reached through the material at the hit, so it relies on the constructor's ray having struck
    // the sphere.
    return *m_top.get_material()->get_render_data().m_bssrdf;
}

const ShadingPoint& SubsurfaceSphere::top() const
{
    return m_top;
}

void* SubsurfaceSphere::evaluate_inputs() const
{
    return bssrdf().evaluate_inputs(shading_context(), m_top);
}

bool SubsurfaceSphere::sample(
    SamplingContext&        sampling_context,
    const void*             data,
    BSSRDFSample&           bssrdf_sample,
    BSDFSample&             bsdf_sample) const
{
    // The outgoing direction equals the normal at the top, so its cosine with that normal is 1.
    return
        bssrdf().sample(
            shading_context(),
            sampling_context,
            data,
            m_top,
            Vector3f(0.0f, 0.0f, 1.0f),
            bssrdf_sample,
            bsdf_sample);
}

}   // namespace bssrdf_test
}   // namespace renderer
