#include "renderer/meta/tests/objecttestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_Object)
{
    using object_test::begin_frame;
    using object_test::end_frame;

    // An object that does not override the alpha map and reports its release.
    class ReleaseCheckObject
      : public Object
    {
      public:
        // Keeps a reference to the caller's flag, so the flag has to outlive the object. The tests
        // declare it before the owning pointer, which is therefore destroyed first.
        ReleaseCheckObject(const char* name, bool& released)
          : Object(name, ParamArray())
          , m_released(released)
        {
        }

        // Called by the owning auto_release_ptr. The flag is set first because m_released is a
        // member and may not be touched once the object has deleted itself.
        void release() override
        {
            m_released = true;
            delete this;
        }

        const char* get_model() const override { return "release_check_object"; }
        AABB3f compute_local_bbox() const override { return AABB3f::invalid(); }
        std::size_t get_material_slot_count() const override { return 0; }
        const char* get_material_slot(const std::size_t index) const override { return ""; }

      private:
        bool& m_released;
    };

    // A source that varies over the surface although its uniform value would be opaque.
    class OpaqueLookingVaryingSource
      : public Source
    {
      public:
        // Passing false marks the source as not uniform.
        OpaqueLookingVaryingSource()
          : Source(false)
        {
        }

        std::uint64_t compute_signature() const override { return 0; }
        Hints get_hints() const override { return Hints{ 2, 2 }; }
        // Returns the opaque value 1 as a trap: code that evaluates the source without first
        // asking whether it is uniform would take the map for opaque. The using-declaration below
        // keeps the other overloads visible, which this override would otherwise hide.
        void evaluate_uniform(float& scalar) const override { scalar = 1.0f; }

        using Source::evaluate_uniform;
    };

    // A null argument leaves the input unbound, which is how a mesh without an alpha map is made.
    // Each source made by the tests is bound to one mesh only, and the tests do not delete it
    // themselves.
    auto_release_ptr<MeshObject> mesh_with_alpha_map(Source* alpha_map)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());
        if (alpha_map != nullptr)
            mesh->get_inputs().find("alpha_map").bind(alpha_map);
        return mesh;
    }

    TEST_CASE(AlphaMap_GivenSources_ReportsPresenceAndOpaqueUniformity)
    {
        struct Row
        {
            Source*     alpha_map;
            bool        expected_has_alpha_map;
            bool        expected_opaque_uniform;
        };

        // Only a uniform value of exactly 1 counts as opaque: 0.999 does not. A mesh without a map
        // reports false in both columns, so "not opaque uniform" does not imply that a map exists.
        const Row rows[] =
        {
            { nullptr,                              false,  false },
            { new ScalarSource(1.0f),               true,   true },
            { new ScalarSource(0.999f),             true,   false },
            { new ScalarSource(0.0f),               true,   false },
            { new OpaqueLookingVaryingSource(),     true,   false },
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<MeshObject> mesh = mesh_with_alpha_map(row.alpha_map);

            EXPECT_EQ(row.expected_has_alpha_map, mesh->has_alpha_map());
            EXPECT_EQ(row.expected_opaque_uniform, mesh->has_opaque_uniform_alpha_map());
            // The uncached getter gives the bound source without a frame having begun, and null
            // for the first row. The cast gives both sides of the comparison the same pointer
            // type.
            EXPECT_EQ(static_cast<const Source*>(row.alpha_map), mesh->get_uncached_alpha_map());
        }
    }

    TEST_CASE(AlphaMap_GivenModelWithoutAlphaMapInput_IsAbsent)
    {
        bool released = false;
        const auto_release_ptr<Object> object(new ReleaseCheckObject("o", released));
        const auto_release_ptr<Object> disk = DiskObjectFactory().create("d", ParamArray());

        // The first object relies on the defaults of Object; the disk checks a real model.
        EXPECT_FALSE(object->has_alpha_map());
        EXPECT_FALSE(object->has_opaque_uniform_alpha_map());
        EXPECT_FALSE(disk->has_alpha_map());
    }

    TEST_CASE(GetAlphaMap_IsCachedOnlyBetweenFrameBeginAndEnd)
    {
        Source* alpha_map = new ScalarSource(0.5f);
        const auto_release_ptr<MeshObject> mesh = mesh_with_alpha_map(alpha_map);

        // The source is already bound here, yet the getter gives null: it reads a cache that is
        // filled at frame begin and emptied at frame end. Code outside a frame has to use
        // get_uncached_alpha_map() instead.
        EXPECT_EQ(nullptr, mesh->get_alpha_map());

        ASSERT_TRUE(begin_frame(*mesh));
        EXPECT_EQ(static_cast<const Source*>(alpha_map), mesh->get_alpha_map());

        end_frame(*mesh);
        EXPECT_EQ(nullptr, mesh->get_alpha_map());
    }

    TEST_CASE(Construction_SetsNameAndSharedClassUid)
    {
        bool released = false;
        const auto_release_ptr<Object> object(new ReleaseCheckObject("some object", released));
        const auto_release_ptr<Object> mesh = MeshObjectFactory().create("mesh", ParamArray());

        EXPECT_EQ(std::string("some object"), object->get_name());
        // The identifier belongs to Object as a whole and not to a model, so a test class and a
        // mesh report the same one.
        EXPECT_EQ(Object::get_class_uid(), object->get_class_uid());
        EXPECT_EQ(Object::get_class_uid(), mesh->get_class_uid());
    }

    TEST_CASE(ObjectArray_OwnsNoObjectAndResizesWithNulls)
    {
        bool released = false;
        const auto_release_ptr<Object> object(new ReleaseCheckObject("o", released));

        {
            // The inner block ends the life of both arrays before the flag is checked, while the
            // object is still held outside.
            ObjectArray array;
            array.resize(3);

            ASSERT_EQ(3, array.size());
            EXPECT_EQ(nullptr, array[0]);
            EXPECT_EQ(nullptr, array[1]);
            EXPECT_EQ(nullptr, array[2]);

            array[1] = object.get();

            ObjectArray copy(array);
            // Appending an array to itself must not lose the source elements while the storage
            // grows. Three elements become six, and the object at index 1 shows up again at 3 + 1
            // = 4.
            copy.append(copy);

            ASSERT_EQ(6, copy.size());
            EXPECT_EQ(object.get(), copy[4]);
            EXPECT_TRUE(copy != array);

            // Cutting back to three elements drops the appended half, so the copy equals the
            // source array again.
            copy.resize(3);
            EXPECT_TRUE(copy == array);

            // Self-assignment has to leave the contents alone.
            copy = copy;
            EXPECT_TRUE(copy == array);
        }

        // The arrays are gone by now, so a flag still false means that destroying them released
        // nothing.
        EXPECT_FALSE(released);
    }

    TEST_CASE(MakeApiArray_CopiesPointersInOrder)
    {
        auto_release_ptr<MeshObject> a = MeshObjectFactory::create_mesh("a", ParamArray());
        auto_release_ptr<MeshObject> b = MeshObjectFactory::create_mesh("b", ParamArray());

        // The first mesh appears twice, so the checks also show that duplicates are kept.
        const std::vector<MeshObject*> meshes = { a.get(), b.get(), a.get() };
        const MeshObjectArray mesh_array = make_api_array<MeshObjectArray>(meshes);
        // Converts from an array of a derived type, so each pointer is upcast on the way.
        const ObjectArray object_array = make_api_array<ObjectArray>(mesh_array);

        ASSERT_EQ(3, mesh_array.size());
        ASSERT_EQ(3, object_array.size());

        for (std::size_t i = 0; i < meshes.size(); ++i)
        {
            EXPECT_EQ(meshes[i], mesh_array[i]);
            EXPECT_EQ(static_cast<Object*>(meshes[i]), object_array[i]);
        }
    }
}
