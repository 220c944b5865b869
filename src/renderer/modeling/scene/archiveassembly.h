#pragma once

#include "renderer/modeling/scene/iassemblyfactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace renderer { class Assembly; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Creates archive assemblies: procedural assemblies whose contents are those of the
// assembly "assembly" of another project file, named by the "filename" parameter and
// resolved through the project's search paths, or, for an archive inside the contents of
// a packed project, through that project's. A packed project is read from a folder of
// the system's temporary directory, one for all the archives of its file, which lives
// while contents taken from it do: they open its files while rendering. An archive
// whose file cannot be read fails the expansion, which the next render tries again; so
// does one whose file is already being loaded around it (the project's own file
// included), which would load itself without end, and one nested inside more than 32
// archives.
//

class ArchiveAssemblyFactory
  : public IAssemblyFactory
{
  public:
    void release() override;

    // "archive_assembly".
    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    // "filename".
    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Assembly> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
