#include "foundation/utility/murmurhash.h"
#include "foundation/utility/test.h"

#include <sstream>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_MurmurHash)
{
    TEST_CASE(Append)
    {
        MurmurHash hash;
        EXPECT_EQ("00000000000000000000000000000000", hash.to_string());

        hash.append("La llama que llama");
        EXPECT_EQ("e28f5add49177087aec4a6584d3f145c", hash.to_string());

        hash.append(7.0);
        EXPECT_EQ("4c5b3ed3ec361cafbc2127c774875597", hash.to_string());
    }
}

TEST_SUITE(Foundation_Utility_MurmurHash_Properties)
{
    TEST_CASE(Append_GivenSameSequences_GivesEqualHashes)
    {
        MurmurHash a, b;
        a.append(std::string("mesh")).append(42).append(1.5f);
        b.append("mesh").append(42).append(1.5f);

        EXPECT_TRUE(a == b);
        EXPECT_FALSE(a != b);
        EXPECT_FALSE(a < b);
    }

    TEST_CASE(Append_InOnePieceOrTwo_GivesDifferentHashes)
    {
        MurmurHash whole, pieces;
        whole.append("ab");
        pieces.append("a").append("b");

        EXPECT_TRUE(whole != pieces);
    }

    TEST_CASE(Append_GivenEveryTailLength_ChangesValue)
    {
        // Covers every tail size of the 16-byte blocks.
        const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
        std::string previous;

        for (std::size_t n = 0; n <= 33; ++n)
        {
            MurmurHash hash;
            hash.append(text.data(), n);
            EXPECT_NEQ(previous, hash.to_string());
            previous = hash.to_string();
        }
    }

    TEST_CASE(LessThan_ComparesH1First)
    {
        MurmurHash a, b;
        a.append("x");
        b.append("y");

        const bool expected =
            a.get_h1() != b.get_h1() ? a.get_h1() < b.get_h1() : a.get_h2() < b.get_h2();

        EXPECT_EQ(expected, a < b);
        EXPECT_EQ(!expected, b < a);
    }

    TEST_CASE(StreamOutput_WritesDigits)
    {
        MurmurHash hash;
        hash.append("La llama que llama");

        std::ostringstream s;
        s << hash;

        EXPECT_EQ("e28f5add49177087aec4a6584d3f145c", s.str());
    }
}
