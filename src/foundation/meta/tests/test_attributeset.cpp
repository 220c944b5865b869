/*
 * Checks AttributeSet, which keeps named channels of numeric tuples, and the const_each iteration
 * helper. A channel is created with a name, a numeric type and a dimension; the ID returned is
 * then used to push, set, read and count its attributes. The fixture provides a set with one
 * two-float channel for the basic tests, and the second suite builds its own sets to cover name
 * lookup, gaps, reservation and deletion.
 */
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/attributeset.h"
#include "foundation/utility/iterators.h"
#include "foundation/utility/test.h"

#include <cstring>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_AttributeSet)
{
    struct FixtureTestAttributeSet
    {
        // Must be declared before uv_id: members are initialized in declaration order, and the
        // initializer of uv_id calls create_channel on this set.
        AttributeSet                attributes;
        AttributeSet::ChannelID     uv_id;

        FixtureTestAttributeSet()
          : uv_id(attributes.create_channel("uv", NumericTypeFloat, 2))
        {
        }
    };

    TEST_CASE_F(TestFindChannel, FixtureTestAttributeSet)
    {
        EXPECT_EQ(uv_id, attributes.find_channel("uv"));
    }

    TEST_CASE_F(TestPushAttribute, FixtureTestAttributeSet)
    {
        const std::size_t index = attributes.push_attribute(uv_id, Vector2f(0.2f, 0.4f));

        EXPECT_EQ(0, index);
    }

    TEST_CASE_F(TestGetAttributeCount, FixtureTestAttributeSet)
    {
        attributes.push_attribute(uv_id, Vector2f(0.2f, 0.4f));

        EXPECT_EQ(1, attributes.get_attribute_count(uv_id));
    }

    TEST_CASE_F(TestGetAttribute, FixtureTestAttributeSet)
    {
        const std::size_t index = attributes.push_attribute(uv_id, Vector2f(0.2f, 0.4f));

        Vector2f value;
        attributes.get_attribute(uv_id, index, value);

        EXPECT_EQ(Vector2f(0.2f, 0.4f), value);
    }

    TEST_CASE_F(TestSetAttribute, FixtureTestAttributeSet)
    {
        // The channel is still empty, so writing at index 3 has to extend it to four attributes.
        attributes.set_attribute(uv_id, 3, Vector2f(0.2f, 0.4f));

        EXPECT_EQ(4, attributes.get_attribute_count(uv_id));

        Vector2f value;
        attributes.get_attribute(uv_id, 3, value);

        EXPECT_EQ(Vector2f(0.2f, 0.4f), value);
    }
}

TEST_SUITE(Foundation_Utility_AttributeSet_Channels)
{
    TEST_CASE(FindChannel_GivenSimilarNames_FindsExactName)
    {
        AttributeSet attributes;
        // Created first so that a lookup matching by prefix would return this channel for "uv".
        // The name "uv_1" likewise shares a prefix with both channels but must not be found.
        attributes.create_channel("uv_0", NumericTypeFloat, 2);
        const AttributeSet::ChannelID uv = attributes.create_channel("uv", NumericTypeFloat, 2);

        EXPECT_EQ(uv, attributes.find_channel("uv"));
        EXPECT_EQ(AttributeSet::InvalidChannelID, attributes.find_channel("uv_1"));
    }

    TEST_CASE(FindChannel_GivenEmptySet_ReturnsInvalidChannel)
    {
        const AttributeSet attributes;

        EXPECT_EQ(AttributeSet::InvalidChannelID, attributes.find_channel("uv"));
    }

    TEST_CASE(SetAttribute_BeyondEnd_FillsGapWithZeros)
    {
        AttributeSet attributes;
        const AttributeSet::ChannelID id = attributes.create_channel("uv", NumericTypeFloat, 2);
        attributes.set_attribute(id, 3, Vector2f(0.2f, 0.4f));

        // Indices 0 to 2 were never written; they exist because index 3 was, and they read as
        // zero.
        for (std::size_t i = 0; i < 3; ++i)
        {
            Vector2f value;
            attributes.get_attribute(id, i, value);
            EXPECT_EQ(Vector2f(0.0f, 0.0f), value);
        }
    }

    TEST_CASE(ReserveAttributes_AddsNoAttribute)
    {
        AttributeSet attributes;
        const AttributeSet::ChannelID id = attributes.create_channel("uv", NumericTypeFloat, 2);
        attributes.push_attribute(id, Vector2f(0.2f, 0.4f));
        // Reserving changes neither the count nor the stored values: the next push gets index 1
        // and not 100, and attribute 0 can still be read.
        attributes.reserve_attributes(id, 100);

        EXPECT_EQ(1, attributes.get_attribute_count(id));
        EXPECT_EQ(1, attributes.push_attribute(id, Vector2f(0.6f, 0.8f)));

        Vector2f value;
        attributes.get_attribute(id, 0, value);
        EXPECT_EQ(Vector2f(0.2f, 0.4f), value);
    }

    TEST_CASE(DeleteChannel_MovesLaterChannelsDown)
    {
        AttributeSet attributes;
        attributes.create_channel("first", NumericTypeUInt32, 1);
        attributes.create_channel("second", NumericTypeDouble, 3);
        // IDs are positions, so deleting channel 0 moves "second" from 1 to 0. An ID obtained
        // earlier for a later channel is then out of date and has to be looked up again.
        attributes.delete_channel(0);

        EXPECT_EQ(0, attributes.find_channel("second"));
        EXPECT_EQ(AttributeSet::InvalidChannelID, attributes.find_channel("first"));
    }

    TEST_CASE(ConstEach_GivenEmptyContainer_PerformsNoStep)
    {
        const std::vector<int> empty;
        std::size_t steps = 0;

        // The loop condition converts the iterator to bool, which is false at the end and so, for
        // an empty container, right from the start.
        for (const_each<std::vector<int>> i = empty; i; ++i)
            ++steps;

        EXPECT_EQ(0, steps);
    }

    TEST_CASE(ConstEach_VisitsElementsInOrder)
    {
        const std::vector<int> values = { 1, 2, 3 };
        // The growing weight makes the sum depend on the order: 1*1 + 2*2 + 3*3 = 14 going
        // forwards, but 3*1 + 2*2 + 1*3 = 10 going backwards.
        int weighted_sum = 0, weight = 1;

        for (const_each<std::vector<int>> i = values; i; ++i)
            weighted_sum += *i * weight++;

        EXPECT_EQ(1 + 4 + 9, weighted_sum);
    }
}
