/*
 * Sends data through the LZ4 writer into a temporary file, reads it back with the streaming reader
 * or with read_lz4_block_stream(), and compares. A block in the file is a 16-byte header, the raw
 * size and then the packed size as little-endian 64-bit integers, followed by the packed bytes.
 * The damage tests load the file as bytes, alter or cut them, write them back and expect
 * ExceptionIOError. The tests share one file name, so each writes the file before reading it, and
 * two of them cannot run at the same time.
 */
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/system.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/streamadapters.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace foundation;
using namespace foundation::file_test;

TEST_SUITE(Foundation_Utility_LZ4CompressedStream)
{
    const char* Filename = "unit tests/outputs/test_streamadapters.tmp";

    // Steps a linear congruential generator, whose 32-bit arithmetic wraps around, and maps its
    // top four bits to the letters 'a' to 'p'. The same size and seed give the same bytes.
    std::vector<std::uint8_t> make_data(const std::size_t size, const std::uint32_t seed)
    {
        // Compressible but not constant.
        std::vector<std::uint8_t> data(size);
        std::uint32_t x = seed;
        for (std::size_t i = 0; i < size; ++i)
        {
            x = x * 1664525u + 1013904223u;
            // For seed 1 the first x is 1664525 + 1013904223 = 1015568748; shifted right by 28
            // that is 3, which gives 'd'.
            data[i] = static_cast<std::uint8_t>((x >> 28) + 'a');
        }
        return data;
    }

    // Decodes with shifts, so the result does not depend on the byte order of the machine. The
    // index is not checked: the caller must know that eight bytes exist at the offset.
    std::uint64_t load_u64(const std::vector<std::uint8_t>& bytes, const std::size_t offset)
    {
        std::uint64_t value = 0;
        // From the last byte down, as the first is the least significant: A0 86 01 and five zeros
        // give 0x186A0, or 100000.
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | bytes[offset + i];
        return value;
    }

    void store_u64(std::vector<std::uint8_t>& bytes, const std::size_t offset, const std::uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // Two blocks: 100000 bytes then 10 bytes.
    struct TwoBlockFixture
    {
        // Both vectors are initialised before the constructor body runs and writes them; different
        // seeds keep the two blocks from looking alike.
        const std::vector<std::uint8_t> m_first = make_data(100000, 1);
        const std::vector<std::uint8_t> m_second = make_data(10, 2);

        // Rewrites the file from scratch, so a test is free to damage what it finds there.
        TwoBlockFixture()
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            // Declared after the file, so it is destroyed first and can still write to the open
            // file from its destructor. The first write exceeds the 65536 bytes given here and
            // still makes a single block.
            LZ4CompressedWriterAdapter writer(file, 65536);
            writer.write(m_first.data(), m_first.size());
            writer.write(m_second.data(), m_second.size());
        }

        // Reads the whole stream; throws what the reader throws.
        std::vector<std::uint8_t> read_all() const
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
            LZ4CompressedReaderAdapter reader(file);

            std::vector<std::uint8_t> contents;
            // Smaller than the first block, which is therefore served in pieces: 100 reads take
            // it, one takes the 10 bytes of the second, and the next returns 0 and ends the loop.
            std::uint8_t buffer[1000];
            std::size_t n;
            while ((n = reader.read(buffer, sizeof(buffer))) > 0)
                contents.insert(contents.end(), buffer, buffer + n);
            return contents;
        }

        // Reads the whole stream at once; throws what the reader throws.
        std::vector<std::uint8_t> read_whole(const std::size_t max_block_size = LZ4CompressedReaderAdapter::MaxBlockSize) const
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
            const StreamContents contents = read_lz4_block_stream(file, max_block_size);
            // Copied out because contents, which holds the bytes, goes away on return.
            return std::vector<std::uint8_t>(contents.m_bytes.get(), contents.m_bytes.get() + contents.m_size);
        }
    };

    TEST_CASE_F(Write_GivenOneLargeWriteAndOneSmall_WritesTwoBlocks, TwoBlockFixture)
    {
        const std::vector<std::uint8_t> contents = read_bytes(Filename);
        ASSERT_TRUE(contents.size() > 16);

        EXPECT_EQ(100000, load_u64(contents, 0));

        const std::uint64_t packed = load_u64(contents, 8);
        // The second header starts right behind the first payload, at 16 + packed, and must fit
        // before load_u64() may index into it.
        ASSERT_TRUE(contents.size() > 16 + packed + 16);

        EXPECT_EQ(10, load_u64(contents, 16 + packed));
        // The file ends with the last packed byte of the second block; no end marker follows.
        EXPECT_EQ(contents.size(), 16 + packed + 16 + load_u64(contents, 16 + packed + 8));
    }

    TEST_CASE_F(Read_WithSizesOfWrites_ReturnsDataThenEnd, TwoBlockFixture)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        LZ4CompressedReaderAdapter reader(file);

        std::vector<std::uint8_t> first(100000);
        std::vector<std::uint8_t> second(10);
        std::uint8_t third;

        EXPECT_EQ(100000, reader.read(first.data(), first.size()));
        EXPECT_EQ(10, reader.read(second.data(), second.size()));
        // The end of the stream is a count of 0, not an exception.
        EXPECT_EQ(0, reader.read(&third, 1));
        EXPECT_TRUE(first == m_first);
        EXPECT_TRUE(second == m_second);
    }

    TEST_CASE_F(Read_MoreThanBlockHolds_ContinuesIntoNextBlock, TwoBlockFixture)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        LZ4CompressedReaderAdapter reader(file);

        // Leaves 5 of the 100000 bytes in the first block, so the next read of 10 has to take 5
        // from each block.
        std::vector<std::uint8_t> head(99995);
        std::vector<std::uint8_t> straddling(10);

        reader.read(head.data(), head.size());
        EXPECT_EQ(10, reader.read(straddling.data(), straddling.size()));

        std::vector<std::uint8_t> expected(m_first.end() - 5, m_first.end());
        expected.insert(expected.end(), m_second.begin(), m_second.begin() + 5);
        EXPECT_TRUE(straddling == expected);
    }

    TEST_CASE_F(Read_GivenCorruptedCompressedBytes_ThrowsIOError, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // Overwrites the start of the first payload and leaves the header alone, so both sizes
        // still look right and the damage shows up while decompressing.
        for (std::size_t i = 16; i < 48; ++i)
            contents[i] = 0xFF;
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    TEST_CASE_F(Read_GivenFileCutInsideBlock_ThrowsIOError, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // The second header still promises the 3 bytes that are gone; the first block stays whole.
        contents.resize(contents.size() - 3);
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    TEST_CASE_F(Read_GivenFileCutInsideBlockHeader_ThrowsIOError, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        const std::uint64_t packed = load_u64(contents, 8);
        // Leaves 5 of the 16 bytes of the second header. A reader that took a short header for the
        // end of the stream would return the first block as if it were everything.
        contents.resize(16 + packed + 5);
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    TEST_CASE_F(Read_GivenHugeRawSize_ThrowsIOErrorBeforeAllocating, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // 2^60 bytes is far more than can be allocated, so a reader that allocated first would
        // fail with another exception than the one expected.
        store_u64(contents, 0, std::uint64_t(1) << 60);
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    TEST_CASE_F(Read_GivenPackedSizeBeyondFile_ThrowsIOError, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        // Both sizes grow so that they still agree with each other and the short file is what is
        // wrong. LZ4's worst case for 100000 bytes is 100000 + 392 + 16 = 100408; adding 100000
        // stays below the 200800 it allows for 200000.
        store_u64(contents, 8, load_u64(contents, 8) + 100000);
        store_u64(contents, 0, 200000);
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    TEST_CASE_F(Read_GivenRawSizeOtherThanDecompressedSize_ThrowsIOError, TwoBlockFixture)
    {
        std::vector<std::uint8_t> contents = read_bytes(Filename);
        store_u64(contents, 0, 99999);
        write_bytes(Filename, contents);

        EXPECT_EXCEPTION(ExceptionIOError, { read_all(); });
        EXPECT_EXCEPTION(ExceptionIOError, { read_whole(); });
    }

    // The bound a format passes: its largest block is read, anything larger refused.
    TEST_CASE_F(Read_GivenBlockLargerThanBound_ThrowsIOError, TwoBlockFixture)
    {
        // The bound is inclusive: 100000 admits the first block, 99999 is one byte short of it.
        struct { std::size_t m_max_block_size; bool m_expected_thrown; } Cases[] =
        {
            { 100000, false },
            { 99999, true }
        };

        for (const auto& c : Cases)
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
            LZ4CompressedReaderAdapter reader(file, c.m_max_block_size);
            std::vector<std::uint8_t> contents(100010);

            bool thrown = false;
            try
            {
                EXPECT_EQ(contents.size(), reader.read(contents.data(), contents.size()));
            }
            catch (const ExceptionIOError& e)
            {
                // Comparing the text ties the failure to the size check: an ExceptionIOError for
                // another reason leaves thrown false and fails the 99999 case.
                thrown = std::string(e.what()) == "compressed block of 100000 bytes, larger than the 99999 bytes that the format's blocks hold";
            }

            EXPECT_EQ(c.m_expected_thrown, thrown);

            // Reset, or a throw from the adapter would hide that read_whole() did not throw.
            thrown = false;
            try
            {
                read_whole(c.m_max_block_size);
            }
            catch (const ExceptionIOError& e)
            {
                thrown = std::string(e.what()) == "compressed block of 100000 bytes, larger than the 99999 bytes that the format's blocks hold";
            }

            EXPECT_EQ(c.m_expected_thrown, thrown);
        }
    }

    // A block that claims 2 GB over the 8.3 MB of packed bytes that LZ4's ratio allows,
    // read through the adapter without a format's bound, in a child process whose
    // address space could not hold the claim: the block is refused for what it holds,
    // never by running out of memory.
    TEST_CASE(Read_GivenBlockThatClaimsFarMoreThanItHolds_RefusesItWithoutAllocatingTheClaim)
    {
        const std::uint64_t raw_size = LZ4CompressedReaderAdapter::MaxBlockSize;
        // At 255 bytes per packed byte this payload is just long enough for the claim, so a check
        // of the ratio alone cannot refuse it.
        const std::uint64_t packed_size = raw_size / 255 + 1;
        write_bytes(Filename, make_lz4_block_claim("", raw_size, packed_size, static_cast<std::size_t>(packed_size)));

        // Exit codes of the child, which shares no memory with the parent and reports its result
        // this way.
        enum Outcome { Refused = 0, OutOfMemory = 1, Other = 2 };

        const pid_t pid = fork();
        if (pid == 0)
        {
            rlimit limit;
            getrlimit(RLIMIT_AS, &limit);
            // Counted from what is already in use, as the child inherits the parent's mappings.
            // The 512 MB on top hold the payload many times over, but not a 2 GB block.
            limit.rlim_cur = static_cast<rlim_t>(System::get_process_virtual_memory_size() + (std::uint64_t(512) << 20));
            setrlimit(RLIMIT_AS, &limit);

            int outcome = Other;
            try
            {
                BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
                LZ4CompressedReaderAdapter reader(file);
                std::uint8_t byte;
                reader.read(&byte, 1);
            }
            catch (const ExceptionIOError&)
            {
                outcome = Refused;
            }
            catch (const std::bad_alloc&)
            {
                outcome = OutOfMemory;
            }

            // Leaves at once: the child must not return into the test runner, run exit handlers or
            // flush stdio buffers copied from the parent.
            _exit(outcome);
        }

        // fork() gives -1 on failure, and waitpid() would take that as a wait for any child.
        ASSERT_TRUE(pid > 0);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        // A child killed by a signal has no exit code to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(Refused, WEXITSTATUS(status));
    }

    // A 3 MB block is decompressed in growing prefixes: it reads back whole, and claiming
    // one byte more than it holds, it is refused once the prefixes have passed.
    TEST_CASE(Read_GivenLargeBlock_ReadsItBackOrRefusesItDamaged)
    {
        const std::vector<std::uint8_t> data = make_data(3 * 1024 * 1024, 7);

        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            LZ4CompressedWriterAdapter writer(file, data.size());
            writer.write(data.data(), data.size());
        }

        const auto read_block = []()
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
            LZ4CompressedReaderAdapter reader(file);
            // One byte more than was written, so that a reader returning too much is noticed;
            // resize() then keeps what was read.
            std::vector<std::uint8_t> contents(3 * 1024 * 1024 + 1);
            contents.resize(reader.read(contents.data(), contents.size()));
            return contents;
        };

        EXPECT_TRUE(data == read_block());

        std::vector<std::uint8_t> bytes = read_bytes(Filename);
        // Claims 3145729 bytes for a payload that holds 3145728.
        store_u64(bytes, 0, data.size() + 1);
        write_bytes(Filename, bytes);

        EXPECT_EXCEPTION(ExceptionIOError, { read_block(); });
    }

    TEST_CASE_F(ReadWhole_GivesTheStream, TwoBlockFixture)
    {
        std::vector<std::uint8_t> expected = m_first;
        expected.insert(expected.end(), m_second.begin(), m_second.end());

        EXPECT_TRUE(expected == read_whole());
    }

    // Enough blocks for every decompressing thread, one of them damaged or none.
    TEST_CASE(ReadWhole_GivenManyBlocks_GivesThemInOrderOrThrows)
    {
        std::vector<std::uint8_t> expected;
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            LZ4CompressedWriterAdapter writer(file, 1000);
            for (std::uint32_t i = 0; i < 64; ++i)
            {
                // Sizes run from 1000 to 1063 and the seeds differ too, so blocks joined in the
                // wrong order cannot compare equal. The largest stays below the bound of 2000 used
                // for reading.
                const std::vector<std::uint8_t> block = make_data(1000 + i, i);
                writer.write(block.data(), block.size());
                expected.insert(expected.end(), block.begin(), block.end());
            }
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        const StreamContents contents = read_lz4_block_stream(file, 2000);
        EXPECT_TRUE(expected == std::vector<std::uint8_t>(contents.m_bytes.get(), contents.m_bytes.get() + contents.m_size));
        // Closed before the same path is opened for writing below.
        file.close();

        // A block near the end claims one byte less than it decompresses to.
        std::vector<std::uint8_t> bytes = read_bytes(Filename);
        std::size_t offset = 0;
        // Hops from header to header, adding 16 and the packed size found at offset + 8; after 60
        // hops the offset is at the header of the 61st block.
        for (std::size_t i = 0; i < 60; ++i)
            offset += 16 + load_u64(bytes, offset + 8);
        store_u64(bytes, offset, load_u64(bytes, offset) - 1);
        write_bytes(Filename, bytes);

        BufferedFile damaged(Filename, BufferedFile::Binary, BufferedFile::Read);
        EXPECT_EXCEPTION(ExceptionIOError, { read_lz4_block_stream(damaged, 2000); });
    }

    TEST_CASE(Destructor_GivenNothingWritten_WritesNothing)
    {
        {
            // Destroying a writer that was given no data must not leave the header of an empty
            // block behind.
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            LZ4CompressedWriterAdapter writer(file);
        }

        EXPECT_EQ(0, read_bytes(Filename).size());
    }

    TEST_CASE(Read_GivenEmptyStream_ReturnsZero)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        LZ4CompressedReaderAdapter reader(file);
        std::uint8_t byte;

        // No bytes at all where a header would start is a normal end, unlike a header cut short.
        EXPECT_EQ(0, reader.read(&byte, 1));
    }

    TEST_CASE(Passthrough_ReadsFileBytes)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            file.write(std::string("plain body"));
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        PassthroughReaderAdapter reader(file);
        // Larger than the file's 10 bytes, so the read gives a short count. The bytes are not
        // null-terminated, hence the length passed to std::string.
        char buffer[16];

        EXPECT_EQ(10, reader.read(buffer, sizeof(buffer)));
        EXPECT_EQ("plain body", std::string(buffer, 10));
    }
}
