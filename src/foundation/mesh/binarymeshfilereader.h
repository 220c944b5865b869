#pragma once

#include "foundation/mesh/imeshfilereader.h"

#include <string>

namespace foundation
{

//
// Reader of binary mesh files (.binarymesh): the signature "BINARYMESH", a
// 16-bit version, then meshes one after another until the body ends. Versions
// 1 (plain body) and 3 (LZ4 blocks) store doubles, version 4 (LZ4 blocks) floats.
//
// The body is decompressed once, into memory, and checked whole before the
// builder hears of it: a corrupted or truncated file throws and hands nothing on.
//

class BinaryMeshFileReader
  : public IMeshFileReader
{
  public:
    explicit BinaryMeshFileReader(const std::string& filename);

    void read(IMeshBuilder& builder) override;

  private:
    const std::string m_filename;
};

}   // namespace foundation
