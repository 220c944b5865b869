/*
 * Checks the incremental MurmurHash class and the free function MurmurHash3_x86_32. The class
 * cases feed values through append, which updates the state left by earlier calls, and compare the
 * results as text, by operators or through a stream. The free function keeps no state between
 * calls: it takes key, length and seed and writes its result through a pointer, so it is checked
 * against a table and for the bytes it touches.
 */
#include "foundation/utility/murmurhash.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstring>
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

        // The state carries over, so this digest depends on the string appended above as well as
        // on 7.0.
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
        // The literal here and the std::string above must feed the same bytes, or equal text would
        // hash differently by argument type.
        b.append("mesh").append(42).append(1.5f);

        EXPECT_TRUE(a == b);
        EXPECT_FALSE(a != b);
        EXPECT_FALSE(a < b);
    }

    TEST_CASE(Append_InOnePieceOrTwo_GivesDifferentHashes)
    {
        MurmurHash whole, pieces;
        whole.append("ab");
        // Call boundaries count: equal hashes need the same pieces, not just the same concatenated
        // text.
        pieces.append("a").append("b");

        EXPECT_TRUE(whole != pieces);
    }

    TEST_CASE(Append_GivenEveryTailLength_ChangesValue)
    {
        // Covers every tail size of the 16-byte blocks.
        const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
        // Starts empty, which no 32-digit digest equals, so the pass for n = 0 has something to
        // differ from.
        std::string previous;

        // 33 is two whole blocks plus one byte, so the tails 0 to 15 each occur at least twice.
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
        // Holds only because the two hashes differ; for equal ones both comparisons would be
        // false.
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

TEST_SUITE(Foundation_Utility_MurmurHash3_x86_32)
{
    struct PublishedHash
    {
        const char*     key;
        // Given explicitly because some keys hold zero bytes, where strlen would stop early.
        int             len;
        std::uint32_t   seed;
        std::uint32_t   expected;
    };

    // Published test vectors: every tail length, seeds 0, 1 and all ones, bytes above 0x7F.
    const PublishedHash PublishedHashes[] =
    {
        { "",                   0,  0x00000000u, 0x00000000u },
        { "",                   0,  0x00000001u, 0x514E28B7u },
        { "",                   0,  0xFFFFFFFFu, 0x81F16F39u },
        { "\xFF\xFF\xFF\xFF",   4,  0x00000000u, 0x76293B50u },
        { "\x21\x43\x65\x87",   4,  0x00000000u, 0xF55B516Bu },
        { "\x21\x43\x65\x87",   4,  0x5082EDEEu, 0x2362F9DEu },
        { "\x21\x43\x65",       3,  0x00000000u, 0x7E4A8634u },
        { "\x21\x43",           2,  0x00000000u, 0xA0F7B07Au },
        { "\x21",               1,  0x00000000u, 0x72661CF4u },
        { "\0\0\0\0",           4,  0x00000000u, 0x2362F9DEu },
        { "\0\0\0",             3,  0x00000000u, 0x85F0B427u },
        { "\0\0",               2,  0x00000000u, 0x30F4C306u },
        { "\0",                 1,  0x00000000u, 0x514E28B7u },
        { "Hello, world!",      13, 0x9747B28Cu, 0x24884CBAu },
        { "aaaa",               4,  0x9747B28Cu, 0x5A97808Au },
        { "abc",                3,  0x9747B28Cu, 0xC84A62DDu },
        { "The quick brown fox jumps over the lazy dog", 43, 0x9747B28Cu, 0x2FA826CDu },
    };

    TEST_CASE(GivenPublishedTestVectors_ReturnsPublishedHashes)
    {
        for (const PublishedHash& h : PublishedHashes)
        {
            // A nonzero start makes a call that writes nothing fail even where 0 is expected.
            std::uint32_t hash = 0xDEADBEEFu;
            MurmurHash3_x86_32(h.key, h.len, h.seed, &hash);
            EXPECT_EQ(h.expected, hash);
        }
    }

    TEST_CASE(WritesExactlyFourBytes)
    {
        unsigned char out[8];
        std::memset(out, 0xAB, sizeof(out));

        // The result lands in bytes 2 to 5, leaving two guard bytes on each side.
        MurmurHash3_x86_32("abc", 3, 0, out + 2);

        EXPECT_EQ(0xAB, out[0]);
        EXPECT_EQ(0xAB, out[1]);
        EXPECT_EQ(0xAB, out[6]);
        EXPECT_EQ(0xAB, out[7]);
    }
}
