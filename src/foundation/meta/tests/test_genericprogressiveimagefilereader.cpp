#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Image_GenericProgressiveImageFileReader)
{
    TEST_CASE(ReadTile_CalledASecondTimeOnTheSamePFMFile_ThrowsIOException)
    {
        GenericProgressiveImageFileReader reader;
        reader.open("unit tests/inputs/test_genericprogressiveimagefilereader_image.pnm");

        Tile* tile = reader.read_tile(0, 0);
        tile->release();

        tile = reader.read_tile(0, 0);
        tile->release();
    }
}
