/*
 * Checks that a project refuses to be written when an entity in it holds a value that reading
 * would reject, and that the file from the previous write then stays as it was. A table drives the
 * test: each row pairs a function that alters a fresh project with the error text expected in the
 * log, and the last row holds good values that must be written and read back. For each row and
 * both file names the loop recreates the directory, writes a valid project, applies the change and
 * writes to the same path again. The rows reach the entities built by the helpers through their
 * names, so the two must stay in step.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/intersectiontestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/iaovfactory.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstagefactoryregistrar.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <initializer_list>
#include <limits>
#include <string>

TEST_SUITE(Renderer_Modeling_Project_EntityCheck)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    // Adds a mesh of three vertices to the assembly. The parameters are free, so rows use this
    // helper for good and for bad meshes alike.
    void add_mesh(Assembly& assembly, const char* name, const ParamArray& params = ParamArray())
    {
        auto_release_ptr<MeshObject> mesh =
            intersection_test::make_mesh(name, { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) });
        // The parameters are assigned once the mesh exists, so a bad value can be planted here and
        // come to light only at the write.
        mesh->get_parameters() = params;
        // The container takes objects, so ownership moves from the mesh pointer into an object
        // pointer and from there to the assembly.
        assembly.objects().insert(auto_release_ptr<Object>(mesh));
    }

    // A project that opens, of the file at the path: a camera, a frame of 4 x 4 pixels,
    // the configurations, and an assembly of a mesh, its instance, a texture "tex.png"
    // and its instance.
    auto_release_ptr<Project> make_project(const std::string& path)
    {
        auto_release_ptr<Project> project = ProjectFactory::create("project");
        project->set_path(path.c_str());
        // The search root is the directory of the project file, where the test puts its images, so
        // names such as "tex.png" and "ref4.exr" can be given without a directory.
        project->search_paths().set_root_path(bf::path(path).parent_path().string().c_str());
        project->set_scene(SceneFactory::create());
        project->get_scene()->cameras().insert(PinholeCameraFactory().create("camera", ParamArray()));
        // The frame finds its camera by the name given to the camera above. Its 4 x 4 pixels are
        // the size that ref4.exr matches and ref8.exr does not.
        project->set_frame(FrameFactory::create("beauty", ParamArray().insert("camera", "camera").insert("resolution", "4 4")));
        project->add_default_configurations();

        project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        // Inserting the assembly hands it over to the scene, so it is fetched back by name to be
        // filled. The reference is good for as long as the project keeps the assembly.
        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
        add_mesh(assembly, "mesh");
        // The instance refers to its object by the name "mesh", not by pointer; its two material
        // maps are left empty.
        assembly.object_instances().insert(
            ObjectInstanceFactory::create(
                "mesh_inst", ParamArray(), "mesh", Transformd::make_identity(), StringDictionary(), StringDictionary()));
        assembly.textures().insert(DiskTexture2dFactory().create("tex", ParamArray().insert("filename", "tex.png"), SearchPaths()));
        assembly.texture_instances().insert(TextureInstanceFactory::create("tex_inst", ParamArray(), "tex", Transformf::make_identity()));

        return project;
    }

    // An entity made by the project's factory of the model.
    template <typename EntityType>
    auto_release_ptr<EntityType> create_model(const Project& project, const char* model, const char* name, const ParamArray& params)
    {
        // The result of the lookup is used at once, so the model must be one that the project has
        // registered for this entity type.
        return project.get_factory_registrar<EntityType>().lookup(model)->create(name, params);
    }

    // The number of values is up to the caller: rows pass a single value as well as three.
    FloatArray floats(const std::initializer_list<float> values)
    {
        FloatArray result;
        for (const float value : values)
            result.push_back(value);
        return result;
    }

    // A translation holding the value on its diagonal.
    Matrix4d matrix_holding(const double value)
    {
        // Element 5 of a 4 x 4 matrix is row 1, column 1, since 5 = 1 x 4 + 1, and lies on the
        // diagonal whether rows or columns are stored first. The translation has 1 there, so the
        // given value is the only unusual one.
        Matrix4d m = Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0));
        m[5] = value;
        return m;
    }

    // A transform whose parent-to-local matrix is the identity, for local-to-parent
    // matrices of no inverse.
    Transformd transform_of(const Matrix4d& local_to_parent)
    {
        // Passing both matrices spares the transform from computing an inverse, which a scaling by
        // (0, 1, 1), for example, does not have. The identity is a placeholder and not the true
        // inverse, so these transforms serve only to be refused.
        return Transformd(local_to_parent, Matrix4d::make_identity());
    }

    // Every kind of entity that the writer writes is made again as the reader makes it: a
    // value that reading refuses fails the write, plain or packed, naming the entity and
    // the reader's error, and the file written before stays; good values read back.
    TEST_CASE(Write_GivenAnEntityOfAnyKindHoldingWhatTheReaderRefuses_FailsNamingItAndKeepsTheFile)
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // whatever a row needs must come through the project and the assembly.
        typedef void (*Change)(Project& project, Assembly& assembly);

        // The expected text is the part of the log message that follows the file path, starting
        // with the kind of entity. The loop puts the fixed beginning and the path in front of it.
        struct Row
        {
            const char*     m_case;
            Change          m_change;
            const char*     m_expected;     // empty: written and read back
        };

        // Many expected texts name the entity twice. The first name is its full path in the
        // project, such as "/scene/assembly/tex"; the second comes from the reader's error and is
        // often just "/tex", the path of an entity without a parent. Both parts have to be kept
        // when a message changes.
        const Row rows[] =
        {
            {
                "colour value NaN",
                [](Project&, Assembly& a) { a.colors().insert(ColorEntityFactory::create("c", ParamArray().insert("color_space", "linear_rgb"), floats({ std::numeric_limits<float>::quiet_NaN() }))); },
                "color \"/scene/assembly/c\" holds what the reader refuses: while defining color \"c\": value 0 of \"color\" is nan, which is not a finite number"
            },
            {
                "colour value infinite",
                [](Project&, Assembly& a)
                {
                    // The infinity sits between two good values, and the message calls it value 1,
                    // so the position is counted from zero.
                    const FloatArray values = floats({ 0.5f, std::numeric_limits<float>::infinity(), 0.5f });
                    a.colors().insert(ColorEntityFactory::create("c", ParamArray().insert("color_space", "linear_rgb"), values));
                },
                "color \"/scene/assembly/c\" holds what the reader refuses: while defining color \"c\": value 1 of \"color\" is inf, which is not a finite number"
            },
            {
                "colour alpha NaN",
                [](Project&, Assembly& a) { a.colors().insert(ColorEntityFactory::create("c", ParamArray(), floats({ 0.5f }), floats({ std::numeric_limits<float>::quiet_NaN() }))); },
                "color \"/scene/assembly/c\" holds what the reader refuses: while defining color \"c\": value 0 of \"alpha\" is nan, which is not a finite number"
            },
            {
                "object instance transform NaN",
                [](Project&, Assembly& a)
                {
                    // The bad transform goes into a new instance named "i" beside the good
                    // "mesh_inst", so the message shows that the right one of the two was picked
                    // out.
                    a.object_instances().insert(ObjectInstanceFactory::create(
                        "i", ParamArray(), "mesh", transform_of(matrix_holding(std::numeric_limits<double>::quiet_NaN())), StringDictionary(), StringDictionary()));
                },
                "object instance \"/scene/assembly/i\" holds what the reader refuses: its transform: the transformation matrix holds nan, which is not a finite number"
            },
            {
                "object instance transform singular",
                [](Project&, Assembly& a)
                {
                    // A scaling by zero along one axis has the determinant 0 x 1 x 1 = 0 but only
                    // finite elements, so it gets past the check for finite numbers and reaches
                    // the one for singular matrices.
                    a.object_instances().insert(ObjectInstanceFactory::create(
                        "i", ParamArray(), "mesh", transform_of(Matrix4d::make_scaling(Vector3d(0.0, 1.0, 1.0))), StringDictionary(), StringDictionary()));
                },
                "object instance \"/scene/assembly/i\" holds what the reader refuses: its transform: the transformation matrix is singular"
            },
            {
                "light transform infinite",
                [](Project& p, Assembly& a)
                {
                    auto_release_ptr<Light> light = create_model<Light>(p, "point_light", "l", ParamArray());
                    // The transform is not among the parameters given to the factory, so it is set
                    // on the finished light before the assembly takes it over.
                    light->set_transform(transform_of(matrix_holding(std::numeric_limits<double>::infinity())));
                    a.lights().insert(light);
                },
                "light \"/scene/assembly/l\" holds what the reader refuses: its transform: the transformation matrix holds inf, which is not a finite number"
            },
            {
                "camera key time NaN",
                [](Project& p, Assembly&) { p.get_scene()->cameras().get_by_name("camera")->get_transform_sequence().set_transform(std::numeric_limits<float>::quiet_NaN(), Transformd(Matrix4d::make_translation(Vector3d(1.0, 0.0, 0.0)))); },
                "camera \"/scene/camera\" holds what the reader refuses: its transform: the time nan is not a finite number"
            },
            {
                "assembly instance transform infinite",
                [](Project& p, Assembly&)
                {
                    auto_release_ptr<AssemblyInstance> instance = AssemblyInstanceFactory::create("ai", ParamArray(), "assembly");
                    // The transform is stored as a key of the sequence at time 0, so this row also
                    // covers the transforms inside a sequence. The sign is kept in the message,
                    // which reads -inf.
                    instance->transform_sequence().set_transform(0.0f, transform_of(matrix_holding(-std::numeric_limits<double>::infinity())));
                    p.get_scene()->assembly_instances().insert(instance);
                },
                "assembly instance \"/scene/ai\" holds what the reader refuses: its transform: the transformation matrix holds -inf, which is not a finite number"
            },
            {
                "environment EDF transform singular",
                [](Project& p, Assembly&)
                {
                    auto_release_ptr<EnvironmentEDF> edf = create_model<EnvironmentEDF>(p, "constant_environment_edf", "e", ParamArray());
                    // With every element zero the matrix is finite yet singular, so the expected
                    // error is the same as for the flattened object instance.
                    edf->get_transform_sequence().set_transform(0.0f, transform_of(Matrix4d(0.0)));
                    p.get_scene()->environment_edfs().insert(edf);
                },
                "environment edf \"/scene/e\" holds what the reader refuses: its transform: the transformation matrix is singular"
            },
            {
                "texture instance transform NaN",
                [](Project&, Assembly& a)
                {
                    Matrix4f m = Matrix4f::make_identity();
                    // Element 3 lies off the diagonal, unlike the element spoiled in the other
                    // transform rows, and this matrix is in single precision. The check must
                    // therefore look beyond the diagonal and at both precisions.
                    m[3] = std::numeric_limits<float>::quiet_NaN();
                    a.texture_instances().insert(TextureInstanceFactory::create("ti", ParamArray(), "tex", Transformf(m, Matrix4f::make_identity())));
                },
                "texture instance \"/scene/assembly/ti\" holds what the reader refuses: its transform: the transformation matrix holds nan, which is not a finite number"
            },
            {
                "texture colour space unknown",
                [](Project&, Assembly& a) { a.textures().get_by_name("tex")->get_parameters().insert("color_space", "cmyk"); },
                "texture \"/scene/assembly/tex\" holds what the reader refuses: while defining texture \"/tex\": invalid value \"cmyk\" for parameter \"color_space\""
            },
            {
                "texture tile size out of range",
                [](Project&, Assembly& a) { a.textures().get_by_name("tex")->get_parameters().insert("max_tile_size", "-1"); },
                "texture \"/scene/assembly/tex\" holds what the reader refuses: invalid value \"-1\" for parameter \"max_tile_size\""
            },
            {
                "texture instance addressing mode unknown",
                [](Project&, Assembly& a) { a.texture_instances().get_by_name("tex_inst")->get_parameters().insert("addressing_mode", "mirror"); },
                "texture instance \"/scene/assembly/tex_inst\" holds what the reader refuses: while defining texture instance \"/tex_inst\": invalid value \"mirror\" for parameter \"addressing_mode\""
            },
            {
                "texture instance filtering mode unknown",
                [](Project&, Assembly& a) { a.texture_instances().get_by_name("tex_inst")->get_parameters().insert("filtering_mode", "cubic"); },
                "texture instance \"/scene/assembly/tex_inst\" holds what the reader refuses: while defining texture instance \"/tex_inst\": invalid value \"cubic\" for parameter \"filtering_mode\""
            },
            {
                "texture instance alpha mode unknown",
                [](Project&, Assembly& a) { a.texture_instances().get_by_name("tex_inst")->get_parameters().insert("alpha_mode", "green"); },
                "texture instance \"/scene/assembly/tex_inst\" holds what the reader refuses: while defining texture instance \"/tex_inst\": invalid value \"green\" for parameter \"alpha_mode\""
            },
            {
                "object instance ray bias method unknown",
                [](Project&, Assembly& a) { a.object_instances().get_by_name("mesh_inst")->get_parameters().insert("ray_bias_method", "far"); },
                "object instance \"/scene/assembly/mesh_inst\" holds what the reader refuses: while defining object instance \"/mesh_inst\": invalid value \"far\" for parameter \"ray_bias_method\""
            },
            {
                "object instance visibility unknown",
                [](Project&, Assembly& a) { a.object_instances().get_by_name("mesh_inst")->get_parameters().insert_path("visibility.camera", "maybe"); },
                "object instance \"/scene/assembly/mesh_inst\" holds what the reader refuses: while defining object instance \"/mesh_inst\": invalid value \"maybe\" for parameter \"camera\""
            },
            {
                "assembly instance visibility unknown",
                [](Project& p, Assembly&) { p.get_scene()->assembly_instances().insert(AssemblyInstanceFactory::create("ai", ParamArray().insert_path("visibility.shadow", "maybe"), "assembly")); },
                "assembly instance \"/scene/ai\" holds what the reader refuses: while defining assembly instance \"/ai\": invalid value \"maybe\" for parameter \"shadow\""
            },
            {
                "frame reference image missing",
                [](Project& p, Assembly&) { p.get_frame()->get_parameters().insert("reference_image", "missing.exr"); },
                "frame \"/beauty\" holds what the reader refuses: failed to load reference image missing.exr of parameter \"reference_image\""
            },
            {
                "frame reference image of another size",
                [](Project& p, Assembly&) { p.get_frame()->get_parameters().insert("reference_image", "ref8.exr"); },
                "frame \"/beauty\" holds what the reader refuses: the reference image ref8.exr of parameter \"reference_image\" is 8 x 8 pixels, the frame 4 x 4"
            },
            {
                "frame of 16 AOVs with the denoiser",
                [](Project& p, Assembly&)
                {
                    // The AOVs are handed over when a frame is created, so the row replaces the
                    // project's frame by one of the same name, camera and resolution.
                    AOVContainer aovs;
                    // The sixteen models are all different on purpose: an AOV is named after its
                    // model, and a repeated one would bring up the error about equal names instead
                    // of the one about the count.
                    for (const char* model : { "albedo_aov", "depth_aov", "diffuse_aov", "direct_diffuse_aov", "direct_glossy_aov", "emission_aov",
                                               "glossy_aov", "indirect_diffuse_aov", "indirect_glossy_aov", "invalid_samples_aov", "normal_aov",
                                               "pixel_sample_count_aov", "pixel_time_aov", "pixel_variation_aov", "position_aov", "uv_aov" })
                        aovs.insert(p.get_factory_registrar<AOV>().lookup(model)->create(ParamArray()));
                    // The message ties the limit to denoising, so turning the denoiser on matters
                    // here as much as the number of AOVs.
                    p.set_frame(FrameFactory::create("beauty", ParamArray().insert("camera", "camera").insert("resolution", "4 4").insert("denoiser", "on"), aovs));
                },
                "frame \"/beauty\" holds what the reader refuses: frame \"/beauty\" has 16 aovs, the most a frame can have with denoising; denoising is off"
            },
            {
                "AOV parameter invalid",
                [](Project& p, Assembly&)
                {
                    AOVContainer aovs;
                    // The outer part of the expected message names the frame and only the inner
                    // part the AOV, because the bad parameter comes up while the frame is being
                    // made again with its AOVs.
                    aovs.insert(p.get_factory_registrar<AOV>().lookup("screen_space_velocity_aov")->create(ParamArray().insert("max_displace", "far")));
                    p.set_frame(FrameFactory::create("beauty", ParamArray().insert("camera", "camera").insert("resolution", "4 4"), aovs));
                },
                "frame \"/beauty\" holds what the reader refuses: while defining aov \"/screen_space_velocity\": invalid value \"far\" for parameter \"max_displace\""
            },
            {
                "post-processing stage order invalid",
                [](Project& p, Assembly&) { p.get_frame()->post_processing_stages().insert(create_model<PostProcessingStage>(p, "render_stamp_post_processing_stage", "stamp", ParamArray().insert("order", "first"))); },
                "post-processing stage \"/beauty/stamp\" holds what the reader refuses: while defining post-processing stage \"/stamp\": invalid value \"first\" for parameter \"order\""
            },
            {
                "primitive mesh radius negative",
                [](Project&, Assembly& a)
                {
                    // The sphere is first built from good parameters and gets its negative radius
                    // afterwards, so that the refusal comes from the write and not from this call.
                    auto_release_ptr<MeshObject> mesh = create_primitive_mesh("sphere", ParamArray().insert("primitive", "sphere").insert("resolution_u", "4").insert("resolution_v", "4"));
                    mesh->get_parameters().insert("radius", "-1");
                    a.objects().insert(auto_release_ptr<Object>(mesh));
                },
                "object \"/scene/assembly/sphere\" holds what the reader refuses: radius must be greater than zero"
            },
            {
                "mesh file poses of a count not a power of two",
                [](Project&, Assembly& a)
                {
                    ParamArray params;
                    // The file names form a nested dictionary with one entry for each pose. Three
                    // is not a power of two, whereas 2 or 4 would be. The loop creates none of
                    // these files, and the expected error is about the count alone.
                    params.push("filename").insert("0", "mesh0.obj").insert("1", "mesh1.obj").insert("2", "mesh2.obj");
                    add_mesh(a, "posed", params);
                },
                "object \"/scene/assembly/posed\" holds what the reader refuses: while reading geometry for object \"posed\": the number of poses must be a power of two, but 3 poses were defined"
            },
            {
                "curves radius zero",
                [](Project&, Assembly& a)
                {
                    // Zero is the boundary case: the radius must be strictly positive, so it is
                    // refused just as a negative one would be.
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("curves", ParamArray().insert("radius", "0"))));
                },
                "object \"/scene/assembly/curves\" holds what the reader refuses: curves radius must be greater than zero"
            },
            {
                "hairball curve count not a number",
                [](Project&, Assembly& a)
                {
                    // The value is the text "nan", which has to be turned down as a curve count
                    // even though some number parsers accept it as a floating-point value.
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("hair", ParamArray().insert("filepath", "builtin:hairball").insert("curves", "nan"))));
                },
                "object \"/scene/assembly/hair\" holds what the reader refuses: invalid value \"nan\" for parameter \"curves\""
            },
            {
                "furryball curliness infinite",
                [](Project&, Assembly& a)
                {
                    // The text is an ordinary decimal number, but 1e39 is beyond the largest
                    // single-precision value, about 3.4e38, so it cannot be held as a finite
                    // float.
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("fur", ParamArray().insert("filepath", "builtin:furryball").insert("curliness", "1e39"))));
                },
                "object \"/scene/assembly/fur\" holds what the reader refuses: invalid value \"1e39\" for parameter \"curliness\""
            },
            {
                "curves presplits negative",
                [](Project&, Assembly& a)
                {
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("curves", ParamArray().insert("presplits", "-1"))));
                },
                "object \"/scene/assembly/curves\" holds what the reader refuses: invalid value \"-1\" for parameter \"presplits\""
            },
            {
                "hairball presplits beyond the physical memory",
                [](Project&, Assembly& a)
                {
                    // Each presplit doubles the number of curves. With the 100 curves that apply
                    // when no count is given, 60 presplits make 100 x 2^60, about 1.15e20, which
                    // is more than an unsigned 64-bit integer can hold. That is why the message
                    // spells out the product instead of its result.
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("hair", ParamArray().insert("filepath", "builtin:hairball").insert("presplits", "60"))));
                },
                "object \"/scene/assembly/hair\" holds what the reader refuses: curve object \"hair\" with presplits 60 would store 100 x 2^60 curves"
            },
            {
                "mesh ignoring vertex normals unknown",
                [](Project&, Assembly& a) { add_mesh(a, "unsure", ParamArray().insert("ignore_vertex_normals", "maybe")); },
                "object \"/scene/assembly/unsure\" holds what the reader refuses: invalid value \"maybe\" for parameter \"ignore_vertex_normals\""
            },
            {
                "two BSDFs of one name",
                [](Project& p, Assembly& a)
                {
                    // The container accepts both entities of the name "b", so the clash has to be
                    // found by the write. Each BSDF is valid taken alone.
                    a.bsdfs().insert(create_model<BSDF>(p, "lambertian_brdf", "b", ParamArray()));
                    a.bsdfs().insert(create_model<BSDF>(p, "lambertian_brdf", "b", ParamArray()));
                },
                "bsdf \"/scene/assembly/b\" holds what the reader refuses: another bsdf of its container has its name"
            },
            {
                "two AOVs of one model",
                [](Project& p, Assembly&)
                {
                    // No name is passed for an AOV; two of the same model both end up as "depth",
                    // the name that the message quotes.
                    AOVContainer aovs;
                    aovs.insert(p.get_factory_registrar<AOV>().lookup("depth_aov")->create(ParamArray()));
                    aovs.insert(p.get_factory_registrar<AOV>().lookup("depth_aov")->create(ParamArray()));
                    p.set_frame(FrameFactory::create("beauty", ParamArray().insert("camera", "camera").insert("resolution", "4 4"), aovs));
                },
                "aov \"/beauty/depth\" holds what the reader refuses: another aov of its container has its name"
            },
            {
                "good values of every kind",
                [](Project& p, Assembly& a)
                {
                    // This row sets good values for many of the parameters that the rows above
                    // spoil, to show that the check does not turn down what the reader accepts.
                    a.colors().insert(ColorEntityFactory::create("c", ParamArray().insert("color_space", "linear_rgb"), floats({ 0.25f, 0.25f, 0.25f })));
                    // The insert calls can be chained, and insert_path follows the dots, so
                    // "visibility.camera" sets the entry "camera" inside the nested set
                    // "visibility".
                    a.object_instances().get_by_name("mesh_inst")->get_parameters().insert("ray_bias_method", "normal").insert_path("visibility.camera", "false");
                    a.texture_instances().get_by_name("tex_inst")->get_parameters().insert("addressing_mode", "clamp").insert("filtering_mode", "nearest");
                    a.textures().get_by_name("tex")->get_parameters().insert("color_space", "srgb").insert("max_tile_size", "65536");
                    auto_release_ptr<Light> light = create_model<Light>(p, "point_light", "l", ParamArray());
                    light->set_transform(Transformd(Matrix4d::make_translation(Vector3d(0.0, 1.0, 0.0))));
                    a.lights().insert(light);
                    // The image is 4 x 4 pixels like the frame. The read-back below asks for this
                    // name again and for the loaded image.
                    p.get_frame()->get_parameters().insert("reference_image", "ref4.exr");
                    p.get_frame()->post_processing_stages().insert(create_model<PostProcessingStage>(p, "render_stamp_post_processing_stage", "stamp", ParamArray().insert("order", "2")));
                    a.objects().insert(auto_release_ptr<Object>(create_primitive_mesh("sphere", ParamArray().insert("primitive", "sphere").insert("radius", "2"))));
                    // Four curves with one presplit come to 4 x 2^1 = 8 curves, a small count
                    // beside the refused 100 x 2^60.
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("hair", ParamArray().insert("filepath", "builtin:hairball").insert("curves", "4").insert("width", "0.01").insert("presplits", "1"))));
                    a.objects().insert(auto_release_ptr<Object>(CurveObjectFactory::create_curves("fur", ParamArray().insert("filepath", "builtin:furryball").insert("curves", "4").insert("curliness", "0.25"))));
                    add_mesh(a, "sure", ParamArray().insert("ignore_vertex_normals", "true"));
                },
                ""
            }
        };

        for (const Row& row : rows)
        {
            // Every row runs once with each name, since the plain and the packed form must both
            // refuse the same values and both leave the earlier file alone.
            for (const char* filename : { "project.lanterrow", "project.lanterrowz" })
            {
                // The path is made absolute once and then used for writing, for the log message
                // and for reading, so the text searched for in the log is the same as the one
                // given to the writer.
                const bf::path directory = bf::absolute("unit tests/outputs/test_entitycheck");
                // Starting from an empty directory keeps the files of an earlier row or run from
                // influencing this one. Removing a directory that does not exist is not an error.
                bf::remove_all(directory);
                bf::create_directories(directory);
                // The images have to be in place before the first write, as the project refers to
                // them by name. "missing.exr" is left out on purpose, for the row that expects it
                // not to be found.
                image_test::write_image(image_test::make_rgb_image(2, 2), (directory / "tex.png").string().c_str());
                image_test::write_image(image_test::make_rgb_image(4, 4), (directory / "ref4.exr").string().c_str());
                image_test::write_image(image_test::make_rgb_image(8, 8), (directory / "ref8.exr").string().c_str());

                const std::string path = (directory / filename).string();
                // The changes alter the project for good, so each pass builds a new one instead of
                // reusing the last.
                auto_release_ptr<Project> project = make_project(path);
                Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
                // The unchanged project must be written without error first. This shows that a
                // later failure is due to the row's change, and it leaves the file whose survival
                // is checked at the end.
                ASSERT_TRUE(ProjectFileWriter::write(*project, path.c_str()));
                const std::string previous_text = file_test::read_file(path);

                // The reference to the assembly was taken before the change and stays usable, as
                // the rows add to the assembly or replace the frame but never remove the assembly
                // itself.
                row.m_change(*project, assembly);

                // The capture starts after the first write, so only messages from the second one
                // can satisfy the search below.
                const CapturedGlobalLog log;
                const bool written = ProjectFileWriter::write(*project, path.c_str());

                if (*row.m_expected == '\0')
                {
                    EXPECT_TRUE(written);
                    // Schema validation is left out, so what decides here is whether the reader
                    // itself can make the entities again.
                    const auto_release_ptr<Project> read =
                        ProjectFileReader().read(path.c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                    // The pointer must be checked before the lines below follow it, so this has to
                    // stop the test rather than just record a failure.
                    ASSERT_TRUE(read.get() != nullptr);
                    const Assembly& read_assembly = *read->get_scene()->assemblies().get_by_name("assembly");
                    // One value from an entity in the assembly and one from the frame stand for
                    // the rest: they show that the changed project was written, not the one from
                    // the first write.
                    EXPECT_EQ("clamp", read_assembly.texture_instances().get_by_name("tex_inst")->get_parameters().get<std::string>("addressing_mode"));
                    EXPECT_EQ("ref4.exr", read->get_frame()->get_parameters().get<std::string>("reference_image"));
                    // The name alone would survive even if the image could not be used; this asks
                    // whether the reference image was really accepted.
                    EXPECT_TRUE(read->get_frame()->has_valid_ref_image());
                    // The file has rightly been replaced in this case, so the checks for a failed
                    // write below must be skipped.
                    continue;
                }

                EXPECT_FALSE(written);
                // The message is put together in full, with the path, the entity and the reader's
                // reason, so a failure for some other cause does not pass for the expected one.
                EXPECT_TRUE(log.contains("error: failed to write project file " + path + ": " + row.m_expected));
                // Comparing the whole content shows that the failed write neither emptied the file
                // nor left it half written.
                EXPECT_EQ(previous_text, file_test::read_file(path));
            }
        }
    }
}
