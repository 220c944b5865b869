/*
 * Checks the mesh object from storage to factory: its arrays and attribute channels, motion poses,
 * bounding box, signature, asset paths, rasterization, validation at render begin and the metadata
 * and creation done by its factory. Tests build a small mesh with push and set calls and then read
 * it back, either through the object or through the tessellation behind it, which is shared
 * storage and not a copy. Poses are addressed by element and motion segment, so the segment count
 * is set before the first pose. Frame and render hooks are paired with a recorder that runs the
 * matching end step.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/objectrasterizer.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/murmurhash.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_MeshObject)
{
    // The name "mesh" matters in one place: it appears as "/mesh" in the error logged at render
    // begin.
    auto_release_ptr<MeshObject> create_mesh(const ParamArray& params = ParamArray())
    {
        return MeshObjectFactory::create_mesh("mesh", params);
    }

    // Counts the raw entries of the pose channel, which is the number of vertices covered times
    // the number of motion segments. The object's own interface speaks of vertices and segments,
    // so this goes to the tessellation.
    std::size_t vertex_pose_channel_size(const MeshObject& mesh)
    {
        const StaticTriangleTess& tess = mesh.get_static_triangle_tess();
        return tess.get_attribute_count(tess.m_vertex_attributes, tess.VertexPoseChannel);
    }

    // The hash's text, which the checks can print.
    std::string signature(const MeshObject& mesh)
    {
        MurmurHash hash;
        // An unqualified call, with the hash passed first: each part of the mesh is appended to it
        // in turn.
        compute_signature(hash, mesh);
        return hash.to_string();
    }

    TEST_CASE(Construction_GivesEmptyMeshWithAlphaMapInput)
    {
        const auto_release_ptr<MeshObject> mesh = create_mesh();

        EXPECT_EQ(std::string("mesh_object"), mesh->get_model());
        EXPECT_EQ(0, mesh->get_vertex_count());
        EXPECT_EQ(0, mesh->get_vertex_normal_count());
        EXPECT_EQ(0, mesh->get_vertex_tangent_count());
        EXPECT_EQ(0, mesh->get_tex_coords_count());
        EXPECT_EQ(0, mesh->get_triangle_count());
        EXPECT_EQ(0, mesh->get_material_slot_count());
        EXPECT_EQ(0, mesh->get_motion_segment_count());
        // With no vertex there is nothing to enclose, and the box stays the invalid one instead of
        // collapsing to a point at the origin.
        EXPECT_EQ(AABB3f::invalid(), mesh->compute_local_bbox());

        const InputArray::const_iterator input = mesh->get_inputs().find("alpha_map");
        // Stops the test if the input is missing, since the end iterator must not be read.
        ASSERT_TRUE(input != mesh->get_inputs().end());
        EXPECT_EQ(InputFormatScalar, input.format());
        EXPECT_EQ(InputOptional, input.type());
        EXPECT_EQ(std::string(), input.default_value());
    }

    // Each push returns the position of the element it added, counted separately per kind, so
    // callers can use the result directly as an index in a triangle.
    TEST_CASE(Push_ReturnsIndicesOfNewElements)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();

        EXPECT_EQ(0, mesh->push_material_slot("default"));
        EXPECT_EQ(1, mesh->push_material_slot("glass"));

        for (std::size_t i = 0; i < 3; ++i)
        {
            // Each kind carries the counter on a different axis or in a different pattern, so a
            // push that landed in the wrong array would show in the values read back.
            const float x = static_cast<float>(i);
            EXPECT_EQ(i, mesh->push_vertex(Vector3f(x, 0.0f, 0.0f)));
            EXPECT_EQ(i, mesh->push_vertex_normal(Vector3f(0.0f, x, 0.0f)));
            EXPECT_EQ(i, mesh->push_vertex_tangent(Vector3f(0.0f, 0.0f, x)));
            EXPECT_EQ(i, mesh->push_tex_coords(Vector2f(x, -x)));
            // The fourth argument is the material slot. It is set to the counter here, which is
            // what the later check of m_pa on triangle 2 reads.
            EXPECT_EQ(i, mesh->push_triangle(Triangle(0, 1, 2, i)));
        }

        EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), mesh->get_vertex(2));
        EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), mesh->get_vertex_normal(2));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 2.0f), mesh->get_vertex_tangent(2));
        EXPECT_EQ(Vector2f(2.0f, -2.0f), mesh->get_tex_coords(2));
        EXPECT_EQ(2, mesh->get_triangle(2).m_pa);
        EXPECT_EQ(std::string("glass"), mesh->get_material_slot(1));

        // get_triangle() gives a reference into the stored array: a write through it is seen by
        // the tessellation at once.
        mesh->get_triangle(2).m_v0 = 7;
        EXPECT_EQ(7, mesh->get_static_triangle_tess().m_primitives[2].m_v0);

        // Clearing triangles or normals empties those arrays alone; the three vertices are still
        // there.
        mesh->clear_triangles();
        mesh->clear_vertex_normals();
        EXPECT_EQ(0, mesh->get_triangle_count());
        EXPECT_EQ(0, mesh->get_vertex_normal_count());
        EXPECT_EQ(3, mesh->get_vertex_count());
    }

    // Reserving makes room and, for texture coordinates and tangents, also brings their attribute
    // channels into being, while the counts stay at 0.
    TEST_CASE(Reserve_CreatesChannelsButNoElement)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();
        mesh->reserve_vertices(10);
        mesh->reserve_vertex_normals(10);
        mesh->reserve_vertex_tangents(10);
        mesh->reserve_tex_coords(10);
        mesh->reserve_triangles(10);
        mesh->reserve_material_slots(10);

        const StaticTriangleTess& tess = mesh->get_static_triangle_tess();

        // Code that looks for a channel to learn whether the mesh has texture coordinates must
        // therefore also look at the count.
        EXPECT_NEQ(AttributeSet::InvalidChannelID, tess.m_vertex_attributes.find_channel("uv_0"));
        EXPECT_NEQ(AttributeSet::InvalidChannelID, tess.m_vertex_attributes.find_channel("tangents"));
        EXPECT_EQ(0, mesh->get_vertex_count());
        EXPECT_EQ(0, mesh->get_vertex_tangent_count());
        EXPECT_EQ(0, mesh->get_tex_coords_count());
        EXPECT_EQ(0, mesh->get_triangle_count());
        EXPECT_EQ(0, mesh->get_material_slot_count());
    }

    TEST_CASE(Triangle_Constructors_FillUnsetFieldsWithNoIndex)
    {
        // Short name for the table below, where it marks the fields a constructor did not receive.
        const std::uint32_t N = Triangle::NoIndex;

        struct Row
        {
            Triangle        triangle;
            // In field order: three vertices, three normals, three vertex attributes, then the
            // primitive attribute, which is the last argument of the longer constructors.
            std::uint32_t   expected[10];
            // True when all three attribute indices are set. One NoIndex among them, as in the row
            // with 7, 8, N, is enough to make it false.
            bool            expected_has_vertex_attributes;
        };

        // With four arguments the fourth goes to the last field, not to the first normal:
        // Triangle(1, 2, 3, 4) leaves the normals unset. With seven, 4 to 6 are normals and 7 is
        // the last field.
        const Row rows[] =
        {
            { Triangle(1, 2, 3),                            { 1, 2, 3, N, N, N, N, N, N, N }, false },
            { Triangle(1, 2, 3, 4),                         { 1, 2, 3, N, N, N, N, N, N, 4 }, false },
            { Triangle(1, 2, 3, 4, 5, 6, 7),                { 1, 2, 3, 4, 5, 6, N, N, N, 7 }, false },
            { Triangle(1, 2, 3, 4, 5, 6, 7, 8, 9, 10),      { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, true },
            { Triangle(1, 2, 3, 4, 5, 6, 7, 8, N, 10),      { 1, 2, 3, 4, 5, 6, 7, 8, N, 10 }, false },
            // A size_t of all ones narrows to NoIndex.
            { Triangle(1, 2, 3, ~std::size_t(0)),           { 1, 2, 3, N, N, N, N, N, N, N }, false },
        };

        for (const Row& row : rows)
        {
            // Reads the triangle as ten consecutive 32-bit values starting at m_v0, so the
            // expected rows depend on the order in which the fields are declared.
            const std::uint32_t* fields = &row.triangle.m_v0;
            EXPECT_SEQUENCE_EQ(10, row.expected, fields);
            EXPECT_EQ(row.expected_has_vertex_attributes, row.triangle.has_vertex_attributes());
        }
    }

    TEST_CASE(SetVertexPose_GrowsChannelWithZerosAndStoresAtElementTimesSegmentsPlusSegment)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();
        // The number of segments is the stride of the pose channel, so it has to be known before a
        // pose is stored.
        mesh->set_motion_segment_count(2);
        // No vertex was pushed: storing the pose is what grows the channel. Vertex 3, segment 1
        // lands at 3 * 2 + 1 = 7.
        mesh->set_vertex_pose(3, 1, Vector3f(1.0f, 2.0f, 3.0f));

        EXPECT_EQ(2, mesh->get_motion_segment_count());
        // Index 7 is the last one used, so the channel has 8 entries, for 4 vertices with 2
        // segments each.
        EXPECT_EQ(8, vertex_pose_channel_size(*mesh));
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), mesh->get_vertex_pose(3, 1));

        // Undoes the index formula for the seven entries before the one that was set. Entry 5, for
        // example, is vertex 2, segment 1. They were filled with zeros as the channel grew.
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(Vector3f(0.0f), mesh->get_vertex_pose(i / 2, i % 2));

        // Poses of normals and tangents are kept apart.
        mesh->set_vertex_normal_pose(0, 1, Vector3f(0.0f, 1.0f, 0.0f));
        mesh->set_vertex_tangent_pose(1, 0, Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), mesh->get_vertex_normal_pose(0, 1));
        EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), mesh->get_vertex_tangent_pose(1, 0));
        // Read again to show that storing normal and tangent poses left the vertex pose in place.
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), mesh->get_vertex_pose(3, 1));
    }

    // Poses share the attribute storage with texture coordinates and tangents, so removing one
    // channel must leave the data of the others readable.
    TEST_CASE(ClearPoses_RemovesOnlyThatChannel)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();
        mesh->push_vertex(Vector3f(0.0f));
        mesh->push_tex_coords(Vector2f(0.25f, 0.75f));
        mesh->push_vertex_tangent(Vector3f(0.0f, 0.0f, 1.0f));
        mesh->set_motion_segment_count(1);
        // The three poses have different values, so reading one channel in place of another would
        // be noticed.
        mesh->set_vertex_pose(0, 0, Vector3f(1.0f));
        mesh->set_vertex_normal_pose(0, 0, Vector3f(2.0f));
        mesh->set_vertex_tangent_pose(0, 0, Vector3f(3.0f));

        mesh->clear_vertex_poses();

        // A reference to the live tessellation: the checks after the second round of clearing use
        // it without fetching it again.
        const StaticTriangleTess& tess = mesh->get_static_triangle_tess();
        EXPECT_FALSE(tess.has_vertex_poses());
        EXPECT_TRUE(tess.has_vertex_normal_poses());
        EXPECT_TRUE(tess.has_vertex_tangent_poses());
        // The segment count is kept separately from the poses and survives their removal, so a
        // mesh can state motion segments and have no poses.
        EXPECT_EQ(1, mesh->get_motion_segment_count());
        // Channels set up before and after the removed one still return what was stored in them.
        EXPECT_EQ(Vector2f(0.25f, 0.75f), mesh->get_tex_coords(0));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), mesh->get_vertex_tangent(0));
        EXPECT_EQ(Vector3f(2.0f), mesh->get_vertex_normal_pose(0, 0));

        mesh->clear_vertex_normal_poses();
        mesh->clear_vertex_tangent_poses();
        EXPECT_FALSE(tess.has_vertex_normal_poses());
        EXPECT_FALSE(tess.has_vertex_tangent_poses());
        EXPECT_EQ(Vector2f(0.25f, 0.75f), mesh->get_tex_coords(0));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), mesh->get_vertex_tangent(0));
    }

    // The shading view is a set of pointers and counts into the mesh, available between the
    // beginning and the end of a frame and null outside it.
    TEST_CASE(FrameShadingView_IsTheViewFoundAtFrameBeginUntilFrameEnd)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();
        for (std::size_t i = 0; i < 3; ++i)
        {
            mesh->push_vertex(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
            mesh->push_vertex_tangent(Vector3f(1.0f, 0.0f, 0.0f));
            mesh->push_tex_coords(Vector2f(static_cast<float>(i), 0.0f));
        }
        mesh->push_triangle(Triangle(0, 1, 2, 0, 1, 2, 0));
        mesh->set_motion_segment_count(2);
        // The last vertex and last segment, so the channel covers all three vertices: index 2 * 2
        // + 1 = 5, six entries in all.
        mesh->set_vertex_pose(2, 1, Vector3f(0.0f, 0.0f, 1.0f));

        EXPECT_TRUE(mesh->get_frame_shading_view() == nullptr);

        const auto_release_ptr<Project> project = scene_test::make_project();
        // Collects the entities whose frame has begun. Its on_frame_end() is what makes the mesh
        // drop the view at the end of the test.
        OnFrameBeginRecorder recorder;
        EXPECT_TRUE(mesh->on_frame_begin(*project, nullptr, recorder));

        // Built afresh from the same tessellation, as the reference for the one the mesh made at
        // frame begin.
        const TessShadingView expected = mesh->get_static_triangle_tess().make_shading_view();
        const TessShadingView* view = mesh->get_frame_shading_view();
        ASSERT_TRUE(view != nullptr);
        EXPECT_EQ(2, view->m_motion_segment_count);

        // Pairs each channel of the expected view with its counterpart. Normal and tangent poses
        // were not set here, so the pairs also cover channels the mesh does not have.
        const std::pair<const TessChannelView*, const TessChannelView*> channels[] =
        {
            { &expected.m_uvs, &view->m_uvs },
            { &expected.m_tangents, &view->m_tangents },
            { &expected.m_vertex_poses, &view->m_vertex_poses },
            { &expected.m_vertex_normal_poses, &view->m_vertex_normal_poses },
            { &expected.m_vertex_tangent_poses, &view->m_vertex_tangent_poses }
        };

        for (const auto& channel : channels)
        {
            // Compares where the data lies, not what it holds: the view must point into the mesh's
            // own storage. It follows that adding elements during a frame could leave it pointing
            // to old memory.
            EXPECT_TRUE(channel.first->m_data == channel.second->m_data);
            EXPECT_EQ(channel.first->m_count, channel.second->m_count);
        }

        EXPECT_EQ(3, view->m_uvs.m_count);
        // Entry 5 is the pose stored above for vertex 2, segment 1, found with the element times
        // segments plus segment rule.
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), view->m_vertex_poses.get<Vector3f>(2 * 2 + 1));

        // Ends the frame through the recorder, not by a direct call on the mesh.
        recorder.on_frame_end(*project);
        EXPECT_TRUE(mesh->get_frame_shading_view() == nullptr);
    }

    // The box encloses the base vertices (0, 0, 0) and (-1, 0, 0.5) and, where poses are stored,
    // those as well.
    TEST_CASE(ComputeLocalBBox_CoversVerticesAndStoredVertexPoses)
    {
        struct Row
        {
            // Zero means that the count is not set at all. A row that sets a pose needs at least
            // 1, because the pose goes to segment_count - 1.
            std::size_t     segment_count;
            bool            set_pose;
            bool            clear_poses;
            AABB3f          expected;
        };

        // In the rows with a pose, (1, 2, 3) pushes the upper corner out from (0, 0, 0.5) to (1,
        // 2, 3). The lower corner still comes from the base vertices.
        const Row rows[] =
        {
            { 0, false, false, AABB3f(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.5f)) },
            { 1, true,  false, AABB3f(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)) },
            { 3, true,  false, AABB3f(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f)) },
            // Poses cleared while the segment count stays: only the base pose counts.
            { 2, true,  true,  AABB3f(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.5f)) },
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<MeshObject> mesh = create_mesh();
            mesh->push_vertex(Vector3f(0.0f));
            mesh->push_vertex(Vector3f(-1.0f, 0.0f, 0.5f));

            if (row.segment_count > 0)
                mesh->set_motion_segment_count(row.segment_count);
            // Sets the last segment of vertex 0 and nothing for vertex 1. With three segments the
            // first two are zero-filled, and the box must cope with poses stored for part of the
            // vertices.
            if (row.set_pose)
                mesh->set_vertex_pose(0, row.segment_count - 1, Vector3f(1.0f, 2.0f, 3.0f));
            if (row.clear_poses)
                mesh->clear_vertex_poses();

            EXPECT_EQ(row.expected, mesh->compute_local_bbox());
        }
    }

    // An empty mesh still adds its counts to the hash, so the signature is not that of an
    // untouched hash.
    TEST_CASE(ComputeSignature_GivenEmptyMesh_HashesSevenZeroCounts)
    {
        const auto_release_ptr<MeshObject> mesh = create_mesh();

        MurmurHash expected;
        // Appended as 64-bit zeros: the width is part of what is hashed, so seven 32-bit zeros
        // would not do as a reference.
        for (int i = 0; i < 7; ++i)
            expected.append(std::uint64_t(0));

        EXPECT_EQ(expected.to_string(), signature(*mesh));
    }

    TEST_CASE(ComputeSignature_ChangesWithEveryPartOfTheContent)
    {
        // A mesh with one element of every kind, poses included.
        const auto build =
            [](const std::function<void (MeshObject&)>& edit)
            {
                // Calls the factory directly, and each call of build() starts from a new mesh, so
                // the edits do not add up from one to the next.
                auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());
                mesh->push_vertex(Vector3f(1.0f, 2.0f, 3.0f));
                mesh->push_vertex_normal(Vector3f(0.0f, 1.0f, 0.0f));
                mesh->push_vertex_tangent(Vector3f(1.0f, 0.0f, 0.0f));
                mesh->push_tex_coords(Vector2f(0.5f, 0.5f));
                // All indices are 0 because there is exactly one element of each kind to refer to.
                mesh->push_triangle(Triangle(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
                mesh->push_material_slot("default");
                mesh->set_motion_segment_count(1);
                mesh->set_vertex_pose(0, 0, Vector3f(4.0f, 5.0f, 6.0f));
                mesh->set_vertex_normal_pose(0, 0, Vector3f(0.0f, 0.0f, 1.0f));
                mesh->set_vertex_tangent_pose(0, 0, Vector3f(0.0f, 1.0f, 0.0f));
                // Runs last, on the finished mesh, so a signature differs from the reference by
                // the effect of this one edit.
                edit(*mesh);
                return signature(*mesh);
            };

        const std::string reference = build([](MeshObject&) {});

        // Some edits add an element and others change a value while the counts stay equal, such as
        // a pose going from (4, 5, 6) to (4, 5, 7). A hash over counts alone would miss the second
        // sort.
        const std::function<void (MeshObject&)> edits[] =
        {
            [](MeshObject& m) { m.push_vertex(Vector3f(0.0f)); },
            [](MeshObject& m) { m.push_vertex_normal(Vector3f(0.0f)); },
            [](MeshObject& m) { m.push_vertex_tangent(Vector3f(0.0f)); },
            [](MeshObject& m) { m.push_tex_coords(Vector2f(0.0f)); },
            [](MeshObject& m) { m.get_triangle(0).m_pa = 1; },
            [](MeshObject& m) { m.push_material_slot("glass"); },
            [](MeshObject& m) { m.set_motion_segment_count(2); },
            [](MeshObject& m) { m.set_vertex_pose(0, 0, Vector3f(4.0f, 5.0f, 7.0f)); },
            [](MeshObject& m) { m.set_vertex_normal_pose(0, 0, Vector3f(1.0f, 0.0f, 0.0f)); },
            [](MeshObject& m) { m.set_vertex_tangent_pose(0, 0, Vector3f(0.0f, 0.0f, 1.0f)); },
            [](MeshObject& m) { m.clear_vertex_tangent_poses(); },
        };

        // The same content in a different mesh object must give the same text, so the signature
        // cannot depend on addresses or on when the mesh was made.
        EXPECT_EQ(reference, build([](MeshObject&) {}));

        for (const auto& edit : edits)
            EXPECT_NEQ(reference, build(edit));
    }

    // The file name can be a single value or a group of keyed values, one per pose. The value has
    // precedence, and the group is not added to it.
    TEST_CASE(CollectAssetPaths_TakesTheValueElseTheGroupInKeyOrder)
    {
        struct Row
        {
            const char*     value;
            bool            group;
            const char*     expected;
        };

        // The last row has both forms and expects "a.obj" alone.
        const Row rows[] =
        {
            { nullptr,      false,  "" },
            { "a.obj",      false,  "a.obj;" },
            { nullptr,      true,   "f0.obj;f1.obj;f2.obj;" },
            { "a.obj",      true,   "a.obj;" },
        };

        for (const Row& row : rows)
        {
            ParamArray params;
            if (row.value != nullptr)
                params.insert("filename", row.value);
            // Inserted in the order 2, 0, 1 on purpose: the paths must come out by key, f0 before
            // f1 before f2, not by time of insertion.
            if (row.group)
                params.push("filename").insert("2", "f2.obj").insert("0", "f0.obj").insert("1", "f1.obj");

            const auto_release_ptr<MeshObject> mesh = create_mesh(params);

            StringArray paths;
            mesh->collect_asset_paths(paths);

            // Joining with a separator after each path puts number and order into one string, so a
            // duplicate or a swap shows in the comparison.
            std::string joined;
            for (std::size_t i = 0; i < paths.size(); ++i)
                joined += std::string(paths[i]) + ";";

            EXPECT_EQ(std::string(row.expected), joined);
        }
    }

    // Both forms of the file name are rewritten in place in the object's parameters, which is
    // where the new paths are read back.
    TEST_CASE(UpdateAssetPaths_ReplacesEveryPathAndThrowsOnMissingMapping)
    {
        // Maps old paths to new ones. A path used by a mesh must have an entry, for a missing one
        // is an error and not a sign to leave the path alone.
        StringDictionary mappings;
        mappings.insert("a.obj", "/new/a.obj");
        mappings.insert("f0.obj", "/new/f0.obj");
        mappings.insert("f1.obj", "/new/f1.obj");

        ParamArray value_params;
        value_params.insert("filename", "a.obj");
        auto_release_ptr<MeshObject> single = create_mesh(value_params);
        single->update_asset_paths(mappings);
        EXPECT_EQ(std::string("/new/a.obj"), single->get_parameters().strings().get("filename"));

        ParamArray group_params;
        // Two keys, each with its own replacement, so the keys have to be kept while their values
        // change.
        group_params.push("filename").insert("0", "f0.obj").insert("1", "f1.obj");
        auto_release_ptr<MeshObject> keyed = create_mesh(group_params);
        keyed->update_asset_paths(mappings);
        EXPECT_EQ(std::string("/new/f0.obj"), keyed->get_parameters().dictionary("filename").strings().get("0"));
        EXPECT_EQ(std::string("/new/f1.obj"), keyed->get_parameters().dictionary("filename").strings().get("1"));

        ParamArray unknown_params;
        unknown_params.insert("filename", "unknown.obj");
        auto_release_ptr<MeshObject> unknown = create_mesh(unknown_params);
        // "unknown.obj" has no entry in the mappings, and the failed lookup reaches the caller as
        // an exception.
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, { unknown->update_asset_paths(mappings); });
    }

    // Keeps what a rasterizer is given, as text.
    class RecordingRasterizer
      : public ObjectRasterizer
    {
      public:
        // Calls in the order they came, each ended by a semicolon, so a missing end or a triangle
        // outside the begin and end pair can be seen.
        std::string m_log;
        // Copies, so they can be examined after rasterize() has returned. Inside this class the
        // name Triangle means the rasterizer's own type with positions and normals, not the
        // indexed triangle of the mesh.
        std::vector<Triangle> m_triangles;

        void begin_object(const std::size_t triangle_count) override
        {
            // The announced count is recorded as given, to be compared with the number of
            // triangles that follow.
            m_log += "begin " + std::to_string(triangle_count) + ";";
        }

        void end_object() override
        {
            m_log += "end;";
        }

        void rasterize(const Triangle& triangle) override
        {
            m_log += "triangle;";
            m_triangles.push_back(triangle);
        }
    };

    TEST_CASE(Rasterize_GivesBasePoseTrianglesAndFaceNormalsWhereNormalsAreMissing)
    {
        auto_release_ptr<MeshObject> mesh = create_mesh();
        mesh->push_vertex(Vector3f(0.0f, 0.0f, 0.0f));
        mesh->push_vertex(Vector3f(1.0f, 0.0f, 0.0f));
        mesh->push_vertex(Vector3f(0.0f, 1.0f, 0.0f));
        mesh->push_vertex_normal(Vector3f(0.0f, 0.0f, -1.0f));
        // Uses the stored normal for all three corners. That normal is (0, 0, -1) while the
        // winding 0, 1, 2 faces +z, so the result shows which of the two was taken.
        mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0));
        // No normal indices, and the winding is reversed: (0, 1, 0) crossed with (1, 0, 0) gives
        // the face normal (0, 0, -1).
        mesh->push_triangle(Triangle(0, 2, 1, 0));
        mesh->set_motion_segment_count(1);
        // A pose that would move vertex 0 to (5, 5, 5). It must have no effect, as the first
        // corner is expected at the origin.
        mesh->set_vertex_pose(0, 0, Vector3f(5.0f));

        RecordingRasterizer rasterizer;
        mesh->rasterize(rasterizer);

        EXPECT_EQ("begin 2;triangle;triangle;end;", rasterizer.m_log);
        // Guards the two element accesses that follow.
        ASSERT_EQ(2, rasterizer.m_triangles.size());

        const ObjectRasterizer::Triangle& first = rasterizer.m_triangles[0];
        EXPECT_EQ(Vector3d(0.0), first.m_v0);
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), first.m_v1);
        EXPECT_EQ(Vector3d(0.0, 1.0, 0.0), first.m_v2);
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0), first.m_n0);

        const ObjectRasterizer::Triangle& second = rasterizer.m_triangles[1];
        // All three corners get the same computed face normal.
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0), second.m_n0);
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0), second.m_n1);
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0), second.m_n2);
    }

    // Index checks take place when a render begins, so a mesh with a bad index is refused before
    // its arrays are read. The message names the first offending triangle, the index and the size
    // of the array.
    TEST_CASE(OnRenderBegin_GivenTriangleIndexingPastTheMesh_FailsNamingTheObjectAndTheTriangle)
    {
        // NoIndex is accepted for normals, attributes and the material slot, but not for a vertex:
        // there it is reported as the number 4294967295.
        const std::uint32_t No = Triangle::NoIndex;

        struct Row
        {
            Triangle        triangle;
            // Tangents have no indices of their own and are looked up by vertex index. Vertex 3 is
            // valid among 4 vertices but runs past 3 tangents, so the same triangle passes or
            // fails by this flag.
            bool            tangents;   // the mesh has 3 tangents
            const char*     expected;   // empty: the render begins
        };

        // The mesh has 4 vertices, 2 normals and 3 texture coordinates.
        const Row rows[] =
        {
            { Triangle(0, 1, 3, No, No, No, No, No, No, 0), false, "" },
            { Triangle(0, 1, 2, 0, 1, 1, 0, 1, 2, No), false, "" },
            { Triangle(0, 1, 2, 0, No, 1, 0), false, "" },
            { Triangle(0, 1, 100000, 0), false, "triangle 1 names vertex 100000, but the mesh has 4 vertices" },
            { Triangle(No, 1, 2, 0), false, "triangle 1 names vertex 4294967295, but the mesh has 4 vertices" },
            { Triangle(0, 1, 2, 0, 1, 50000, 0, 0, 0, 0), false, "triangle 1 names normal 50000, but the mesh has 2 normals" },
            { Triangle(0, 1, 2, No, No, No, 0, 1, 3, 0), false, "triangle 1 names texture coordinates 3, but the mesh has 3 texture coordinates" },
            { Triangle(0, 1, 3, 0), true, "triangle 1 names vertex 3, but the mesh has 3 tangents" }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<MeshObject> mesh = create_mesh();
            for (std::size_t i = 0; i < 4; ++i)
                mesh->push_vertex(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
            for (std::size_t i = 0; i < 3; ++i)
            {
                mesh->push_tex_coords(Vector2f(0.0f));
                if (row.tangents)
                    mesh->push_vertex_tangent(Vector3f(1.0f, 0.0f, 0.0f));
            }
            mesh->push_vertex_normal(Vector3f(0.0f, 0.0f, 1.0f));
            mesh->push_vertex_normal(Vector3f(0.0f, 1.0f, 0.0f));
            // A valid triangle goes first, so the one from the row has index 1 and the message
            // shows that the index is really counted.
            mesh->push_triangle(Triangle(0, 1, 2, 0));
            mesh->push_triangle(row.triangle);

            // The description can be asked for without starting a render; the text is later
            // repeated within the logged error.
            EXPECT_EQ(std::string(row.expected), mesh->describe_invalid_triangle());

            const auto_release_ptr<Project> project = scene_test::make_project();
            OnRenderBeginRecorder recorder;
            // Created inside the loop, so each row is compared with its own messages and not with
            // those of earlier rows.
            const global_log_test::CapturedGlobalLog log;
            // The hook fails exactly for the rows that have a message to report.
            EXPECT_EQ(*row.expected == '\0', mesh->on_render_begin(*project, nullptr, recorder));
            // Called for failing rows too, to end whatever was recorded before the failure.
            recorder.on_render_end(*project);

            // The path is "/mesh" because the object was given no parent. The log is compared as a
            // whole, so an additional message would fail the test.
            EXPECT_EQ(
                *row.expected == '\0' ? std::string() : "error: mesh object \"/mesh\": " + std::string(row.expected) + ".\n",
                log.text());
        }

        // No vertex at all.
        auto_release_ptr<MeshObject> empty = create_mesh();
        // Index 0 is already out of range when there are no vertices, and the count in the message
        // is 0.
        empty->push_triangle(Triangle(0, 1, 2, 0));
        EXPECT_EQ("triangle 0 names vertex 0, but the mesh has 0 vertices", empty->describe_invalid_triangle());
    }

    TEST_CASE(Factory_Metadata)
    {
        const MeshObjectFactory factory;

        const Dictionary model = factory.get_model_metadata();
        EXPECT_EQ(std::string("mesh_object"), model.strings().get("name"));
        EXPECT_EQ(std::string("Mesh Object"), model.strings().get("label"));

        const DictionaryArray inputs = factory.get_input_metadata();
        // Stops on a wrong number, since the checks below index up to 14.
        ASSERT_EQ(15, inputs.size());

        // What the file and primitive readers take, which editors do not offer.
        for (std::size_t i = 1; i < inputs.size(); ++i)
            EXPECT_EQ(std::string("hidden"), inputs[i].strings().get("type"));
        // These pin a few positions in the list: file reading starts at 1, primitive generation at
        // 6, and the base object name closes it at 14.
        EXPECT_EQ(std::string("filename"), inputs[1].strings().get("name"));
        EXPECT_EQ(std::string("primitive"), inputs[6].strings().get("name"));
        EXPECT_EQ(std::string("__base_object_name"), inputs[14].strings().get("name"));

        // The alpha map comes first and is the one input of the list meant for editing.
        const Dictionary& alpha_map = inputs[0];
        EXPECT_EQ(std::string("alpha_map"), alpha_map.strings().get("name"));
        EXPECT_EQ(std::string("Alpha Map"), alpha_map.strings().get("label"));
        EXPECT_EQ(std::string("colormap"), alpha_map.strings().get("type"));
        EXPECT_EQ(std::string("optional"), alpha_map.strings().get("use"));
        EXPECT_EQ(std::string("Colors"), alpha_map.dictionary("entity_types").strings().get("color"));
        EXPECT_EQ(std::string("Texture Instances"), alpha_map.dictionary("entity_types").strings().get("texture_instance"));
        // The bounds are kept as text, so "0.0" is compared letter by letter and "0" would not
        // match. The "hard" type marks them as limits for both ends.
        EXPECT_EQ(std::string("0.0"), alpha_map.dictionary("min").strings().get("value"));
        EXPECT_EQ(std::string("hard"), alpha_map.dictionary("min").strings().get("type"));
        EXPECT_EQ(std::string("1.0"), alpha_map.dictionary("max").strings().get("value"));
        EXPECT_EQ(std::string("hard"), alpha_map.dictionary("max").strings().get("type"));
    }

    // Creation picks its path from the parameters: a primitive is generated, otherwise a file is
    // loaded unless loading is omitted, and with neither the mesh is empty.
    TEST_CASE(Factory_CreateWithSearchPaths_GeneratesPrimitivesOrEmptyMeshesOrFails)
    {
        struct Row
        {
            const char*     primitive;
            const char*     filename;
            // Suppresses reading files but not generating primitives, which need nothing from
            // disk.
            bool            omit_loading_assets;
            bool            expected_success;
            std::size_t     expected_vertex_count;
            const char*     expected_log;
        };

        // The second row gives both a primitive and a file that does not exist, with loading
        // allowed. It succeeds with the 8 vertices of the cube, so the primitive is preferred. An
        // unknown primitive fails even when loading is omitted.
        const Row rows[] =
        {
            { "cube",   nullptr,    true,   true,   8, "" },
            { "cube",   "a.obj",    false,  true,   8, "" },
            { nullptr,  "a.obj",    true,   true,   0, "" },
            { nullptr,  nullptr,    true,   true,   0, "" },
            { "cone",   nullptr,    true,   false,  0, "error: unknown primitive type: cone\n" },
            { nullptr,  "a.obj",    false,  false,  0,
              "error: failed to load mesh file a.obj: not found; there are no search paths.\n" },
        };

        const MeshObjectFactory factory;

        for (const Row& row : rows)
        {
            ParamArray params;
            if (row.primitive != nullptr)
                params.insert("primitive", row.primitive);
            if (row.filename != nullptr)
                params.insert("filename", row.filename);

            ObjectArray objects;
            // Starts as false and is assigned inside the lambda below, as logged() returns the
            // text and not the outcome.
            bool success = false;

            const std::string log =
                global_log_test::logged([&]()
                {
                    // The locals are captured by reference, so both the result and the created
                    // objects are available after the capture ends.
                    success = factory.create("m", params, SearchPaths(), row.omit_loading_assets, objects);
                });

            EXPECT_EQ(std::string(row.expected_log), log);
            // Checked before the branch: if the outcome is not as expected, the array may not hold
            // what the row assumes.
            ASSERT_EQ(row.expected_success, success);

            if (success)
            {
                ASSERT_EQ(1, objects.size());

                // The array hands out a plain pointer; wrapping it takes over ownership, so the
                // object is released at the end of the block.
                const auto_release_ptr<Object> object(objects[0]);
                EXPECT_EQ(std::string("m"), object->get_name());
                // Objects come back under their base type. The cast is valid because this factory
                // makes mesh objects.
                EXPECT_EQ(row.expected_vertex_count, static_cast<MeshObject&>(*object).get_vertex_count());
                // The parameters are kept as they were passed, including a primitive or file name
                // that was not acted upon.
                EXPECT_TRUE(object->get_parameters() == params);
            }
            else EXPECT_EQ(0, objects.size());
        }
    }

    // A "primitive" that is a group of parameters and not a single value does not ask for
    // generation here, even if it holds the type "cube".
    TEST_CASE(Factory_CreateWithSearchPaths_GivenPrimitiveGroup_DoesNotGenerate)
    {
        ParamArray params;
        // Stored as a nested dictionary and not as a string, so a lookup of a string named
        // "primitive" finds nothing.
        params.push("primitive").insert("type", "cube");

        ObjectArray objects;
        // The flag is true, so no file is looked for and the result depends on how the group is
        // treated.
        EXPECT_TRUE(MeshObjectFactory().create("m", params, SearchPaths(), true, objects));

        ASSERT_EQ(1, objects.size());
        const auto_release_ptr<Object> object(objects[0]);
        // An empty mesh where a generated cube would have had 8 vertices.
        EXPECT_EQ(0, static_cast<MeshObject&>(*object).get_vertex_count());
    }
}
