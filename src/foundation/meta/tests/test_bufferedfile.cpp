/*
 * Checks BufferedFile against real files on disk: opening and closing, buffered and unbuffered
 * transfers, and seeking while reading or writing. The cases that check contents write known
 * bytes, close the file or let it go out of scope, then open it for reading and compare bytes,
 * counts and position. Most pass a buffer size of 4, far below the data size, so that transfers
 * cross buffer boundaries. The cases of a suite that write share one path, so they have to run one
 * after another, and each writes what it later reads.
 */
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Utility_BufferedFile)
{
    // Relative to the working directory. The output directory has to exist already, since opening
    // a file for writing does not create its parent directories.
    const char* Filename = "unit tests/outputs/test_bufferedfile.tmp";
    const std::string DataString = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    TEST_CASE(InitialStateIsCorrect)
    {
        BufferedFile file;

        EXPECT_FALSE(file.is_open());
    }

    TEST_CASE(TestFileOpeningAtConstruction)
    {
        // A constructor has no return value, so is_open() is how the caller learns whether the
        // opening worked.
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(0, file.tell());
    }

    TEST_CASE(TestFileOpeningWithOpenMethod)
    {
        BufferedFile file;
        const bool result = file.open(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        EXPECT_TRUE(result);
        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(0, file.tell());
    }

    TEST_CASE(TestFileClosing)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
        file.close();

        EXPECT_FALSE(file.is_open());
    }

    TEST_CASE(TestFileOpeningThenClosingThenReopening)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
        file.close();
        // Reuses the object that was just closed: nothing of the earlier session, its position
        // included, may carry over into the new one.
        const bool result = file.open(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        EXPECT_TRUE(result);
        EXPECT_TRUE(file.is_open());
        EXPECT_EQ(0, file.tell());
    }

    TEST_CASE(TestBufferedWritingAndReadingOfStringAtFileBeginning)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        // With a buffer of 4, the 26 letters make six full buffers and a rest of two (6 * 4 + 2).
        // The position must count the bytes still waiting in the buffer as well as those already
        // written out.
        const std::size_t bytes_written = file.write(DataString);
        EXPECT_EQ(26, bytes_written);
        EXPECT_EQ(26, file.tell());

        // The file has to be closed before it is read again, because bytes left in the buffer are
        // not in the file until they are flushed.
        file.close();
        file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);

        char buf[26];
        const std::size_t bytes_read = file.read(buf, 26);
        EXPECT_EQ(26, bytes_read);
        // The length is passed explicitly because buf has no terminating null.
        EXPECT_EQ(DataString, std::string(buf, 26));
        EXPECT_EQ(26, file.tell());
    }

    TEST_CASE(TestBufferedWritingAndReadingOf32BitIntegerAtFileBeginning)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        const std::uint32_t Value = 0xDEADBEEF;
        // The value is exactly as large as the buffer, the boundary between a write that fits and
        // one that spills over.
        const std::size_t bytes_written = file.write(Value);
        EXPECT_EQ(4, bytes_written);
        EXPECT_EQ(4, file.tell());

        file.close();
        file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);

        std::uint32_t value;
        const std::size_t bytes_read = file.read(value);
        EXPECT_EQ(4, bytes_read);
        EXPECT_EQ(Value, value);
        EXPECT_EQ(4, file.tell());
    }

    TEST_CASE(TestUnbufferedWritingAndReadingOfBytesAtFileBeginning)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        // Passes the 26 letters without a terminating null. The position has to advance as it does
        // for a buffered write.
        const std::size_t bytes_written = file.write_unbuf(DataString.data(), DataString.size());
        EXPECT_EQ(26, bytes_written);
        EXPECT_EQ(26, file.tell());

        file.close();
        // Reads back through the buffered calls, so that the unbuffered write is checked by a
        // different path.
        file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);

        char buf[26];
        const std::size_t bytes_read = file.read(buf, 26);
        EXPECT_EQ(26, bytes_read);
        EXPECT_EQ(DataString, std::string(buf, 26));
        EXPECT_EQ(26, file.tell());
    }

    // Hands each case a file open for reading at position 0 that holds the 26 letters. The byte at
    // offset n is the letter n places after 'A', so the expected strings below follow from the
    // offsets.
    struct FileReadingFixture
    {
        BufferedFile m_file;

        FileReadingFixture()
        {
            m_file.open(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
            m_file.write(DataString);
            m_file.close();
            m_file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);
        }
    };

    TEST_CASE_F(TestSeekingForwardWhileReading, FileReadingFixture)
    {
        char buf[8];
        m_file.read(buf, 6);

        // Relative seeks count from what the caller has consumed, not from how far the buffer has
        // read ahead. Six bytes were read, so the target is 6 + 4 = 10, the letter 'K', and eight
        // bytes from there end with 'R'.
        const bool result = m_file.seek(4, BufferedFile::SeekFromCurrent);
        EXPECT_TRUE(result);

        const std::size_t bytes_read = m_file.read(buf, 8);
        EXPECT_EQ(8, bytes_read);
        EXPECT_EQ("KLMNOPQR", std::string(buf, 8));
    }

    TEST_CASE_F(TestSeekingBackwardWhileReading, FileReadingFixture)
    {
        char buf[8];
        m_file.read(buf, 6);

        // The target is 6 - 4 = 2, the letter 'C'. Bytes that were already consumed must be
        // delivered again.
        const bool result = m_file.seek(-4, BufferedFile::SeekFromCurrent);
        EXPECT_TRUE(result);

        const std::size_t bytes_read = m_file.read(buf, 8);
        EXPECT_EQ(8, bytes_read);
        EXPECT_EQ("CDEFGHIJ", std::string(buf, 8));
    }

    TEST_CASE_F(TestSeekingFromBeginningWhileReading, FileReadingFixture)
    {
        char buf[8];
        m_file.read(buf, 8);

        // The offset is absolute: the eight bytes already read play no part, and reading resumes
        // at offset 2, the letter 'C'.
        const bool result = m_file.seek(2, BufferedFile::SeekFromBeginning);
        EXPECT_TRUE(result);

        const std::size_t bytes_read = m_file.read(buf, 8);
        EXPECT_EQ(8, bytes_read);
        EXPECT_EQ("CDEFGHIJ", std::string(buf, 8));
    }

    TEST_CASE_F(TestSeekingFromEndWhileReading, FileReadingFixture)
    {
        char buf[8];
        m_file.read(buf, 8);

        // Offsets from the end are negative to land inside the file: 26 - 8 = 18, the letter 'S'.
        // The read that follows ends exactly at the end of the file.
        const bool result = m_file.seek(-8, BufferedFile::SeekFromEnd);
        EXPECT_TRUE(result);

        const std::size_t bytes_read = m_file.read(buf, 8);
        EXPECT_EQ(8, bytes_read);
        EXPECT_EQ("STUVWXYZ", std::string(buf, 8));
    }

    TEST_CASE(TestSeekingBackwardInsideBufferWhileWriting)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        file.write(std::uint32_t(0xDEADBEEF));
        // The first value takes bytes 0 to 3, so going back by 4 returns to offset 0 and the
        // second value must replace it. If the seek were ignored, the read below would still find
        // the first value.
        const bool result = file.seek(-4, BufferedFile::SeekFromCurrent);
        EXPECT_TRUE(result);
        file.write(std::uint32_t(0xFADEBABE));

        file.close();
        file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);

        std::uint32_t value;
        const std::size_t bytes_read = file.read(value);
        EXPECT_EQ(4, bytes_read);
        EXPECT_EQ(0xFADEBABE, value);
    }

    TEST_CASE(TestSeekingBackwardOutsideBufferWhileWriting)
    {
        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);

        file.write(std::uint32_t(0xDEADBEEF));
        file.write(std::uint32_t(0xFADEBABE));
        // Eight bytes cannot all sit in a buffer of 4, so the target lies outside it. The second
        // value must end up at offset 4 before the buffer is reused for offset 0; otherwise the
        // final read would not find it.
        const bool result = file.seek(0, BufferedFile::SeekFromBeginning);
        EXPECT_TRUE(result);
        file.write(std::uint32_t(0x12345678));

        file.close();
        file.open(Filename, BufferedFile::Binary, BufferedFile::Read, 4);

        std::uint32_t value;

        std::size_t bytes_read = file.read(value);
        EXPECT_EQ(4, bytes_read);
        EXPECT_EQ(0x12345678, value);

        bytes_read = file.read(value);
        EXPECT_EQ(4, bytes_read);
        EXPECT_EQ(0xFADEBABE, value);
    }
}

// Behaviour the formats rely on beyond the cases above.
TEST_SUITE(Foundation_Utility_BufferedFile_Formats)
{
    const char* Filename = "unit tests/outputs/test_bufferedfile_formats.tmp";

    TEST_CASE(Seek_RewritingTableAfterData_KeepsData)
    {
        // Layout of the file: a header at 0 to 15, a table at 16 to 115 and data from 116 to 1115,
        // 1116 bytes in all.
        std::string table(100, 'T');
        std::string data(1000, 'D');
        // The data cycles through the alphabet, so that bytes moved by one place show up, which a
        // constant fill would hide.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>('a' + i % 26);

        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write);
            file.write(std::string(16, 'H'));
            // Reserves the room of the table, whose final contents are written after the data. The
            // placeholder must have the same length as the table, or the rewrite would run into
            // the data or leave some of it behind.
            file.write(std::string(100, '?'));
            file.write(data);
            EXPECT_TRUE(file.seek(16, BufferedFile::SeekFromBeginning));
            file.write(table);
            EXPECT_TRUE(file.close());
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read);
        // The size is unchanged, so the second table went over the placeholder and was not
        // appended.
        EXPECT_EQ(1116, file.get_file_size());

        std::string contents(1116, '\0');
        EXPECT_EQ(1116, file.read(&contents[0], contents.size()));
        EXPECT_EQ(table, contents.substr(16, 100));
        EXPECT_EQ(data, contents.substr(116));
    }

    TEST_CASE(Seek_GivenTargetBeforeStart_LandsAtZero)
    {
        {
            // The inner scope destroys the writer before the reader opens the file. There is no
            // call to close(), so the destructor has to flush what is still buffered.
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
            file.write(std::string("ABCDEFGH"));
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read, 4);
        char c[2];
        file.read(c, 2);

        // The position is 2, so the target would be 2 - 10 = -8. It is clamped to 0 and the seek
        // still reports success.
        EXPECT_TRUE(file.seek(-10, BufferedFile::SeekFromCurrent));
        EXPECT_EQ(0, file.tell());
        EXPECT_EQ(1, file.read(c, 1));
        EXPECT_EQ('A', c[0]);
    }

    TEST_CASE(Read_AcrossEndOfFile_ReturnsBytesThatWereThere)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
            file.write(std::string("ABCDEF"));
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read, 4);
        char buf[10];

        // Asking for 10 bytes of a 6-byte file gives a short count, not an error. A further read
        // returns 0 and leaves the position at 6.
        EXPECT_EQ(6, file.read(buf, 10));
        EXPECT_EQ(0, file.read(buf, 1));
        EXPECT_EQ(6, file.tell());
    }

    TEST_CASE(ReadUnbuf_AfterBufferedRead_ContinuesAtPosition)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
            file.write(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read, 4);
        char buf[26];
        file.read(buf, 3);

        // Bytes that were buffered but not yet consumed come first: after "ABC", the next byte due
        // is 'D' at offset 3. Twenty bytes bring the position to 23, which leaves "XYZ" for the
        // buffered read that asks for 10.
        EXPECT_EQ(20, file.read_unbuf(buf, 20));
        EXPECT_EQ("DEFGHIJKLMNOPQRSTUVW", std::string(buf, 20));
        EXPECT_EQ(23, file.tell());
        EXPECT_EQ(3, file.read(buf, 10));
        EXPECT_EQ("XYZ", std::string(buf, 3));
    }

    // A zero-byte transfer may come with no buffer at all, before, inside or after the buffered bytes.
    TEST_CASE(UnbufferedTransfers_GivenZeroBytesAndNoBuffer_TransferNothing)
    {
        {
            BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Write, 4);
            // The zero-byte writes come with 0, 2 and 4 bytes written so far, which covers an
            // empty, a half-filled and a completely filled buffer of 4. The position of 4
            // afterwards shows that none of them counted.
            EXPECT_EQ(0, file.write_unbuf(nullptr, 0));
            file.write(std::string("AB"));
            EXPECT_EQ(0, file.write_unbuf(nullptr, 0));
            file.write(std::string("CD"));
            EXPECT_EQ(0, file.write_unbuf(nullptr, 0));
            EXPECT_EQ(4, file.tell());
            EXPECT_EQ(2, file.write_unbuf("EF", 2));
            EXPECT_TRUE(file.close());
        }

        BufferedFile file(Filename, BufferedFile::Binary, BufferedFile::Read, 4);
        char buf[4];

        EXPECT_EQ(0, file.read_unbuf(nullptr, 0));
        EXPECT_EQ(2, file.read(buf, 2));
        EXPECT_EQ(0, file.read_unbuf(nullptr, 0));
        EXPECT_EQ(2, file.read(buf, 2));
        EXPECT_EQ(0, file.read_unbuf(nullptr, 0));
        EXPECT_EQ(4, file.tell());
        // The file holds 6 bytes and 4 are consumed, so 2 of the 4 requested are left.
        EXPECT_EQ(2, file.read_unbuf(buf, 4));
        EXPECT_EQ("EF", std::string(buf, 2));
    }

    TEST_CASE(Open_GivenMissingFileForReading_ReturnsFalse)
    {
        BufferedFile file;

        // The directory in the path is missing too, so no file left by another case can make this
        // succeed.
        EXPECT_FALSE(file.open("unit tests/outputs/no such directory/file", BufferedFile::Binary, BufferedFile::Read));
        EXPECT_FALSE(file.is_open());
    }
}
