/*
 * Fills the registrar with the built-in AOV factories as soon as it is constructed. Each factory
 * is allocated on the heap, wrapped in an auto_release_ptr to IAOVFactory and handed to
 * register_factory(), which comes from the EntityFactoryRegistrar base. The template code behind
 * the registrar and its factory array is instantiated here too.
 */
#include "renderer/modeling/aov/aovfactoryregistrar.h"

#include "renderer/modeling/aov/coloraovs.h"
#include "renderer/modeling/aov/cryptomatteaov.h"
#include "renderer/modeling/aov/diagnosticaovs.h"
#include "renderer/modeling/aov/geometricaovs.h"
#include "renderer/modeling/entity/entityfactoryregistrarimpl.h"

#include "foundation/utility/api/apiarrayimpl.h"

namespace foundation
{
    // The explicit instantiation emits the array's member definitions from apiarrayimpl.h in this
    // unit, for the element type that AOVFactoryArray uses.
    template class APIArray<renderer::IAOVFactory*>;
}

namespace renderer
{

template class EntityFactoryRegistrar<IAOVFactory, AOVFactoryArray>;

namespace
{
    // Works only for factories with a default constructor. The pointer is typed to the interface
    // at once, so that register_factory() gets the same type for every model.
    template <typename Factory>
    foundation::auto_release_ptr<IAOVFactory> make_factory()
    {
        return foundation::auto_release_ptr<IAOVFactory>(new Factory());
    }
}

AOVFactoryRegistrar::AOVFactoryRegistrar(const foundation::SearchPaths& search_paths)
{
    register_factory(make_factory<AlbedoAOVFactory>());
    // One class serves both cryptomatte models and its constructor needs the type, so
    // make_factory() cannot build these two.
    register_factory(foundation::auto_release_ptr<IAOVFactory>(new CryptomatteAOVFactory(CryptomatteAOV::MaterialNames)));
    register_factory(foundation::auto_release_ptr<IAOVFactory>(new CryptomatteAOVFactory(CryptomatteAOV::ObjectNames)));
    register_factory(make_factory<DepthAOVFactory>());
    register_factory(make_factory<DiffuseAOVFactory>());
    register_factory(make_factory<DirectDiffuseAOVFactory>());
    register_factory(make_factory<DirectGlossyAOVFactory>());
    register_factory(make_factory<EmissionAOVFactory>());
    register_factory(make_factory<GlossyAOVFactory>());
    register_factory(make_factory<IndirectDiffuseAOVFactory>());
    register_factory(make_factory<IndirectGlossyAOVFactory>());
    register_factory(make_factory<InvalidSamplesAOVFactory>());
    register_factory(make_factory<NormalAOVFactory>());
    register_factory(make_factory<NPRContourAOVFactory>());
    register_factory(make_factory<NPRShadingAOVFactory>());
    register_factory(make_factory<PixelErrorAOVFactory>());
    register_factory(make_factory<PixelSampleCountAOVFactory>());
    register_factory(make_factory<PixelTimeAOVFactory>());
    register_factory(make_factory<PixelVariationAOVFactory>());
    register_factory(make_factory<PositionAOVFactory>());
    register_factory(make_factory<ScreenSpaceVelocityAOVFactory>());
    register_factory(make_factory<UVAOVFactory>());
}

}   // namespace renderer
