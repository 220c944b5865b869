#pragma once

#include "foundation/mesh/imeshfilereader.h"

#include <memory>

namespace foundation
{

// Reads a mesh file in the format its extension names (".obj", ".binarymesh",
// in any letter case); another extension throws ExceptionUnsupportedFileFormat.
class GenericMeshFileReader
  : public IMeshFileReader
{
  public:
    explicit GenericMeshFileReader(const char* filename);

    ~GenericMeshFileReader() override;

    // Options of the OBJ reader (OBJMeshFileReader::Options), 0 by default.
    int get_obj_options() const;
    void set_obj_options(const int options);

    void read(IMeshBuilder& builder) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
