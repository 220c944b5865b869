#pragma once

#include "renderer/modeling/entity/entity.h"

#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/uid.h"

namespace foundation { class SearchPaths; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class ParamArray; }
namespace renderer { class PluginStore; }

namespace renderer
{

//
// A display names, in its "plugin_name" parameter, a plug-in that receives the
// rendered tiles. The plug-in exports "create_tile_callback_factory", a function that
// receives the display's parameters and returns a new tile-callback factory, which the
// display then owns until it is closed. The plug-in stays loaded in the plug-in store
// after the display is closed. A display is opened and closed by one thread.
//

class Display
  : public Entity
{
  public:
    static foundation::UniqueID get_class_uid();

    void release() override;

    // Loads the plug-in "plugin_name" + ".so", found through the search paths, into the
    // plug-in store and makes its tile-callback factory. Returns false, and logs why,
    // when the parameter is missing, the plug-in cannot be loaded or refuses to
    // initialise, or it makes no tile-callback factory.
    bool open(
        const foundation::SearchPaths&  search_paths,
        PluginStore&                    plugin_store);

    // The same with the project's search paths and plug-in store.
    bool open(const Project& project);

    // Releases the tile-callback factory; the display can be opened again.
    void close();

    // The factory of the last successful open, or null.
    ITileCallbackFactory* get_tile_callback_factory() const;

  private:
    friend class DisplayFactory;

    struct Impl;
    Impl* impl;

    Display(const char* name, const ParamArray& params);

    ~Display() override;
};


//
// Creates displays, not open.
//

class DisplayFactory
{
  public:
    static foundation::auto_release_ptr<Display> create(
        const char*                     name,
        const ParamArray&               params);
};

}   // namespace renderer
