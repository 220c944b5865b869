/*
 * Fills a new registrar with the built-in environment EDF factories and instantiates the array and
 * registrar templates that hold them. Each factory is handed over in an auto_release_ptr, so no
 * raw pointer to it stays behind here. Lookup goes by model name, which means that the names the
 * factories report have to be distinct.
 */
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"

#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/constanthemisphereenvironmentedf.h"
#include "renderer/modeling/environmentedf/gradientenvironmentedf.h"
#include "renderer/modeling/environmentedf/hosekenvironmentedf.h"
#include "renderer/modeling/environmentedf/latlongmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/mirrorballmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/oslenvironmentedf.h"
#include "renderer/modeling/environmentedf/preethamenvironmentedf.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // An explicit instantiation has to stand in a namespace that encloses the template, hence the
    // separate foundation block. The member definitions come from apiarrayimpl.h.
    template class APIArray<renderer::IEnvironmentEDFFactory*>;
}

namespace renderer
{

// Needs the definitions in entityfactoryregistrarimpl.h, so that include must stay above.
template class EntityFactoryRegistrar<IEnvironmentEDFFactory, EnvironmentEDFFactoryArray>;

EnvironmentEDFFactoryRegistrar::EnvironmentEDFFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    // A new built-in model needs its header included above and a registration here; without the
    // latter it cannot be found by name.
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new ConstantEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new ConstantHemisphereEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new GradientEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new HosekEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new LatLongMapEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new MirrorBallMapEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new OSLEnvironmentEDFFactory()));
    register_factory(foundation::auto_release_ptr<IEnvironmentEDFFactory>(new PreethamEnvironmentEDFFactory()));
}

}   // namespace renderer
