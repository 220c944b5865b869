#pragma once

namespace renderer { class CurveObject; }

namespace renderer
{

//
// Writes the curves of a curve object to a curve file, in the format the file's
// extension names (".binarycurve"). Cubic curves are stored in Bezier form, so the file
// declares the Bezier basis for them whatever basis they were read in; curves that
// continue each other are chained back into one curve of the file. The file is replaced
// only by a complete write. Logs the outcome through the global logger.
//

class CurveObjectWriter
{
  public:
    // False when the file could not be written. Given the open descriptor of a new file
    // that filepath names, writes there (the writer takes the descriptor) in place of
    // replacing the file.
    static bool write(
        const CurveObject&  object,
        const char*         filepath,
        const int           fd = -1);
};

}   // namespace renderer
