#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/bsdf/microfacetalbedotables.h"
#include "renderer/modeling/bssrdf/bssrdffactoryregistrar.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/disneymaterial.h"
#include "renderer/modeling/material/disneymateriallayer.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/oslmaterial.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/volume/ivolumefactory.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/modeling/volume/volumefactoryregistrar.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/population.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

//
// White furnaces and lit planes rendered through the whole renderer: the path tracer
// with unlimited bounces (caustics on, no Russian roulette) looks with an orthographic
// camera at an object that fills its 2 x 2 view, so that every pixel sees the object.
// The scenes are light enough that paths end well before the sample renderer's limit
// of 100 steps.
//
// In a furnace the object sits in an environment of radiance 1. A closed object of an
// energy-conserving model of unit albedo reads 1 whatever light bounces inside it; a
// reflection model on a convex object (or a plane) scatters every path back to the
// environment at the first bounce, so it reads its directional albedo at the pixel's
// viewing direction. A plane facing the camera is seen at normal incidence (the slanted
// one at a known angle), where the albedo of the models that are not energy conserving
// by design is a small integral of their formulas.
//
// Under a light the world is black and the object is a Lambertian plane of albedo a: a
// directional light of irradiance E at the angle theta reads a / pi x E cos(theta), a
// point light of intensity I at the distance d reads a / pi x I cos(theta) / d^2.
//
// In spectral mode the expected values are those of flat spectra, multiplied by the
// linear RGB that a flat spectrum of 1 reads back as (about 0.9974, 1.0010, 0.9982);
// the grey colours of OSL shaders and colour entities become flat spectra too.
//
// A case may also be light traced: the light tracing sample generator of the
// progressive renderer splats light paths onto the same film, on one thread so that
// the outcome is the same at every run. It connects only surface vertices to the
// camera, never a light it cannot hit nor the environment, so its cases keep lights
// and emitters out of view (or show them from where they send nothing) and fill the
// view with the object.
//
// Or rendered by the bidirectional engine, which sees neither environments nor
// non-physical lights: its furnace is an emitting sphere of radiance 1 about the scene,
// which camera rays pass through.
//
// Under shading normals that lean by 60 degrees from the geometric normal (the tilted
// square), path tracing defines the reading: the BSDF takes in light by its cosine to
// the shading normal, from the side of the surface the camera sees and, through the
// shading normals, from behind it; a white Lambertian square so reads 1 in a furnace.
//

namespace furnace_test
{
    using namespace foundation;
    using namespace renderer;

    const std::size_t Resolution = 16;
    const std::size_t Samples = 16;

    // The object that the material is assigned to.
    enum class Shape
    {
        MeshSphere,         // radius 2, centred 3 units in front of the camera
        SmallMeshSphere,    // radius 0.75, centred 3 units in front: its silhouette is in view
        MeshGrid,           // 3 x 3, facing the camera, 1 unit in front of it
        SphereObject,       // as the mesh sphere
        RectangleObject,    // as the mesh grid
        DiskObject,         // radius 2, facing the camera, 1 unit in front of it
        Hairball,           // wide hairs filling a ball of radius 2, 3 units in front
        SlantedGrid,        // 6 x 6 through the point 3 units in front, seen at the slant angle
        TiltedSquare,       // 3 x 3, facing the camera 1 unit in front, shading normals tilted by 60 degrees
        GridBehindCamera,   // 3 x 3, facing the camera 1 unit behind it, where its rays still start
        GridInGlassSlab,    // 3 x 3, facing the camera halfway through the glass slab, 0.15 units in front
        EnclosingSphere     // radius 10 about the camera: its rays, which start behind it, see its outside first
    };

    // An emitting square of side 1 and radiance 1 (a diffuse EDF, no BSDF), 2 units
    // above the object's plane and beside the camera's view, facing the plane; the same
    // square below the plane's height, facing the plane's centre from beyond its edge,
    // where only shading normals that lean toward it take in its light; a sphere of the
    // sphere primitive of radius 0.25 in 16 x 8 quads, 1 unit above the plane beside the
    // view; or an emitting sphere of radius 10 about the camera, facing inward: a furnace
    // for the engine that sees no environment, of the sphere primitive in 32 x 16 quads
    // or (coarse) 16 x 8.
    enum class Emitter
    {
        None,
        MeshSquare,
        RectangleObject,
        MeshSquareBehind,
        MeshSphere,
        Enclosure,
        CoarseEnclosure
    };

    // The centre of the emitting square in the plane's coordinates, and its height.
    const double EmitterX = 2.0;
    const double EmitterHeight = 2.0;

    // The radius of the emitting sphere, whose centre lies above (EmitterX, 0).
    const double EmitterSphereRadius = 0.25;
    const double EmitterSphereHeight = 1.0;

    // The centre of the square below the plane's height, which faces -x.
    const double BehindEmitterX = 4.0;
    const double BehindEmitterHeight = -0.6;

    // The lean of the tilted square's shading normals toward +x, in degrees.
    const double TiltAngle = 60.0;

    // The angle between the camera's axis and the slanted grid's normal, in degrees.
    const double SlantAngle = 60.0;

    struct Bsdf
    {
        const char*     m_name;
        const char*     m_model;
        ParamArray      m_params;
    };

    // A glass slab of side 2.8 inside the glass slab, 0.125 to 0.175 units from the
    // camera, or beyond it, 0.3 to 0.35 units away: its index, roughness, transmittance
    // over its thickness (none: all), medium priority and model (a specular BTDF, clear,
    // of that index, without roughness).
    struct InnerSlab
    {
        const char*     m_ior;
        const char*     m_roughness;
        const char*     m_transmittance;
        const char*     m_priority;
        const char*     m_model = "glass_bsdf";
        bool            m_beyond = false;
    };

    struct LightModel
    {
        const char*     m_model;
        ParamArray      m_params;
        Matrix4d        m_transform;
    };

    // What a case renders: a shape, its material (a BSDF, a volume alone, a Disney
    // material of layers, a BSSRDF alone or an OSL shader), the environment EDF (none: a
    // black world) and the lights.
    struct Setup
    {
        Shape                   m_shape;
        std::vector<Bsdf>       m_bsdfs;        // the first is the material's BSDF "bsdf"
        ParamArray              m_volume;       // when not empty, a generic volume alone
        std::vector<Dictionary> m_layers;       // when not empty, a Disney material
        const char*             m_env_model;    // null: a black world
        ParamArray              m_env_params;
        std::vector<LightModel> m_lights;
        std::vector<Bsdf>       m_bssrdfs = {}; // when not empty, the generic material's BSSRDF alone
        const char*             m_osl_body = nullptr;   // when set, an OSL material whose shader runs it
        bool                    m_samples_environment = true;   // false: the environment is found by scattering alone
        std::size_t             m_samples = Samples;    // per pixel
        const char*             m_tile_size = "8 8";
        ParamArray              m_settings = {};        // render settings written over the unlimited bounces
        Emitter                 m_emitter = Emitter::None;
        std::vector<Bsdf>       m_edfs = {};            // when not empty, the generic material's EDF
        const char*             m_glass_roughness = nullptr;    // when set, the glass slab of that roughness
        const char*             m_glass_ior = "1.5";
        const char*             m_glass_transmittance = nullptr;    // when set, its glass's transmittance over the distance
        const char*             m_glass_distance = "0.1";
        const char*             m_glass_model = "glass_bsdf";   // or "specular_btdf" of the transmittance, without roughness
        const char*             m_glass_density = nullptr;  // when set, its medium's; glass then absorbs by the transmittance taken as a coefficient
        const char*             m_btdf_multiplier = "1.0";  // the specular BTDF's transmittance multiplier
        InnerSlab               m_inner_slab = {};      // when its index is set, inside the glass slab
        double                  m_slab_tilt = 0.0;      // of both slabs, in degrees
    };

    // The values of the mean that agree with the analytic result: [low, high] (equal
    // when the value is exact), widened by the relative allowance for a known bias, and
    // multiplied per pixel by the profile when there is one.
    struct Expected
    {
        double  m_low;
        double  m_high;
        double  m_allowance;
        double  (*m_profile)(double x, double y);
    };

    struct Case
    {
        const char*     m_label;
        Setup           m_setup;
        Expected        m_expected;
    };

    const ParamArray Radiance1 = ParamArray().insert("radiance", "1.0");

    Bsdf bsdf(const char* model, const ParamArray& params)
    {
        return Bsdf{ "bsdf", model, params };
    }

    Bsdf lambertian(const char* name, const char* reflectance)
    {
        return Bsdf{ name, "lambertian_brdf", ParamArray().insert("reflectance", reflectance) };
    }

    // The shape of a BSDF (and its components) in a constant environment of radiance 1.
    Setup furnace(const Shape shape, const std::vector<Bsdf>& bsdfs)
    {
        return Setup{ shape, bsdfs, ParamArray(), {}, "constant_environment_edf", Radiance1, {} };
    }

    // A white Lambertian mesh sphere in an environment of that model.
    Setup environment(const char* model, const ParamArray& params)
    {
        return Setup{ Shape::MeshSphere, { lambertian("bsdf", "1.0") }, ParamArray(), {}, model, params, {} };
    }

    // A mesh sphere of that generic volume alone, in the furnace.
    Setup volume_furnace(const ParamArray& volume)
    {
        return Setup{ Shape::MeshSphere, {}, volume, {}, "constant_environment_edf", Radiance1, {} };
    }

    // A plane of a Disney material of those layers, in the furnace.
    Setup layered_furnace(const std::vector<Dictionary>& layers)
    {
        return Setup{ Shape::MeshGrid, {}, ParamArray(), layers, "constant_environment_edf", Radiance1, {} };
    }

    // The shape of a BSSRDF alone in the furnace.
    Setup bssrdf_furnace(const Shape shape, const char* model, const ParamArray& params)
    {
        Setup setup = furnace(shape, {});
        setup.m_bssrdfs = { Bsdf{ "bssrdf", model, params } };
        return setup;
    }

    // The shape of an OSL material whose surface shader runs the body, in the furnace.
    Setup osl_furnace(const Shape shape, const char* body)
    {
        Setup setup = furnace(shape, {});
        setup.m_osl_body = body;
        return setup;
    }

    // A Lambertian plane of albedo 0.8 lit by the light alone.
    Setup lit_plane(const LightModel& light)
    {
        return Setup{ Shape::MeshGrid, { lambertian("bsdf", "0.8") }, ParamArray(), {}, nullptr, ParamArray(), { light } };
    }

    // The same plane lit by the emitter alone.
    Setup lit_plane(const Emitter emitter)
    {
        Setup setup{ Shape::MeshGrid, { lambertian("bsdf", "0.8") }, ParamArray(), {}, nullptr, ParamArray(), {} };
        setup.m_emitter = emitter;
        return setup;
    }

    // The setup with the tilted square for its object.
    Setup on_tilted_square(Setup setup)
    {
        setup.m_shape = Shape::TiltedSquare;
        return setup;
    }

    // The shape of the BSDF in the emitting enclosure, a black world otherwise.
    Setup enclosed(const Shape shape, const std::vector<Bsdf>& bsdfs)
    {
        Setup setup{ shape, bsdfs, ParamArray(), {}, nullptr, ParamArray(), {} };
        setup.m_emitter = Emitter::Enclosure;
        return setup;
    }

    // The setup rendered by the bidirectional engine.
    Setup bidirectional(Setup setup)
    {
        setup.m_settings.insert("lighting_engine", "bdpt");
        return setup;
    }

    // The setup path traced without light sampling: light is found by scattering alone.
    Setup without_light_sampling(Setup setup)
    {
        setup.m_settings.insert_path("pt.next_event_estimation", "false");
        return setup;
    }

    // The setup path traced without caustics.
    Setup without_caustics(Setup setup)
    {
        setup.m_settings.insert_path("pt.enable_caustics", "false");
        return setup;
    }

    // The setup rendered by photon mapping, in passes of few photons averaged in one
    // framebuffer; light sources are found by ray-traced direct lighting.
    Setup photon_mapped(Setup setup, const std::size_t passes = 2)
    {
        setup.m_settings
            .insert("lighting_engine", "sppm")
            .insert("passes", passes)
            .insert("shading_result_framebuffer", "permanent")
            .insert_path("sppm.dl_mode", "rt")
            .insert_path("sppm.light_photons_per_pass", "10000")
            .insert_path("sppm.env_photons_per_pass", "0")
            .insert_path("sppm.photon_packet_size", "5000");
        return setup;
    }

    // Splats per pixel, on average, of a light-traced case.
    const std::size_t LightTracedSamples = 64;

    // The setup rendered by light tracing, with that many splats per pixel.
    Setup light_traced(Setup setup, const std::size_t samples = LightTracedSamples)
    {
        setup.m_settings
            .insert("sample_generator", "lighttracing")
            .insert("frame_renderer", "progressive")
            .insert("rendering_threads", "1")
            .insert_path("progressive_frame_renderer.max_average_spp", samples);
        return setup;
    }

    Expected exactly(const double value, const double allowance = 0.0)
    {
        return Expected{ value, value, allowance, nullptr };
    }

    Expected between(const double low, const double high, const double allowance = 0.0)
    {
        return Expected{ low, high, allowance, nullptr };
    }

    Dictionary layer(const char* number, const char* mask, const char* roughness)
    {
        Dictionary values = DisneyMaterialLayer::get_default_values();
        values
            .insert("layer_name", std::string("layer") + number)
            .insert("layer_number", number)
            .insert("mask", mask)
            .insert("base_color", "[1.0, 1.0, 1.0]")
            .insert("roughness", roughness);
        return values;
    }

    //
    // Reference values, from the models' formulas.
    //

    // The integral of f over [a, b] by Simpson's rule on 400 intervals.
    double integrate(const std::function<double (double)>& f, const double a, const double b)
    {
        const std::size_t n = 400;
        const double h = (b - a) / n;

        double sum = f(a) + f(b);
        for (std::size_t i = 1; i < n; ++i)
            sum += f(a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);

        return sum * h / 3.0;
    }

    // The directional albedo along the normal of a BRDF whose value there depends on the
    // incoming cosine mu alone: 2 pi x the integral of f(mu) mu over [0, 1].
    double normal_albedo(const std::function<double (double)>& brdf)
    {
        return TwoPi<double>() * integrate([&](const double mu) { return brdf(mu) * mu; }, 0.0, 1.0);
    }

    // The directional albedo at the outgoing cosine cos_o of a BRDF whose value depends
    // on the cosine between the outgoing and the incoming directions alone.
    double albedo(const double cos_o, const std::function<double (double)>& brdf)
    {
        const double sin_o = std::sqrt(1.0 - cos_o * cos_o);

        return integrate(
            [&](const double theta)
            {
                return integrate(
                    [&](const double phi)
                    {
                        const double cos_oi = sin_o * std::sin(theta) * std::cos(phi) + cos_o * std::cos(theta);
                        return brdf(cos_oi) * std::cos(theta) * std::sin(theta);
                    },
                    0.0,
                    TwoPi<double>());
            },
            0.0,
            HalfPi<double>());
    }

    // The dielectric Fresnel reflectance for the relative index of refraction eta
    // (outside over inside) at the cosine c.
    double fresnel_dielectric(const double eta, const double c)
    {
        const double k = 1.0 - eta * eta * (1.0 - c * c);
        if (k < 0.0)
            return 1.0;

        const double t = std::sqrt(k);
        const double r1 = (c - eta * t) / (c + eta * t);
        const double r2 = (t - eta * c) / (t + eta * c);
        return 0.5 * (r1 * r1 + r2 * r2);
    }

    // The half vector of two unit directions at the cosine mu makes the cosine
    // sqrt((1 + mu) / 2) with both.
    double half_cosine(const double mu)
    {
        return std::sqrt(0.5 * (1.0 + mu));
    }

    // Oren-Nayar of white reflectance and roughness sigma seen along the normal: beta = 0
    // removes every term but A and the interreflection term, and the constant value
    // k / pi has the albedo k.
    double oren_nayar_albedo(const double sigma)
    {
        const double s2 = sigma * sigma;
        return 1.0 - 0.5 * s2 / (s2 + 0.33) + 0.17 * s2 / (s2 + 0.13);
    }

    // The sheen lobe seen at the slant angle: (1 - cos of the half angle between the two
    // directions)^5, without 1 / pi.
    double sheen_albedo()
    {
        return albedo(
            std::cos(deg_to_rad(SlantAngle)),
            [](const double cos_oi) { return std::pow(1.0 - half_cosine(cos_oi), 5.0); });
    }

    // The Disney diffuse lobe of a white base colour seen along the normal: the outgoing
    // Schlick weight is 0, and fd90 = 0.5 + 2 cos_ih^2 roughness.
    double disney_diffuse_albedo(const double roughness)
    {
        return normal_albedo(
            [=](const double mu)
            {
                const double fd90 = 0.5 + 2.0 * square(half_cosine(mu)) * roughness;
                return (1.0 + (fd90 - 1.0) * std::pow(1.0 - mu, 5.0)) / Pi<double>();
            });
    }

    // The Ashikhmin-Shirley diffuse lobe of a white diffuse and black glossy reflectance
    // seen along the normal.
    double ashikhmin_diffuse_albedo()
    {
        return normal_albedo(
            [](const double mu)
            {
                return 28.0 / (23.0 * Pi<double>()) * (1.0 - std::pow(1.0 - 0.5 * mu, 5.0)) * (1.0 - std::pow(0.5, 5.0));
            });
    }

    // The Ashikhmin-Shirley isotropic glossy lobe of exponent e and white glossy
    // reflectance with a Fresnel multiplier of 1 (F = 1) seen along the normal: h . n =
    // o . h = the half cosine, and the denominator's c_i + c_o - c_i c_o is 1.
    double ashikhmin_glossy_albedo(const double e)
    {
        return normal_albedo(
            [=](const double mu)
            {
                const double c = half_cosine(mu);
                return (e + 1.0) / (8.0 * Pi<double>()) * std::pow(c, e) / c;
            });
    }

    // The Blinn lobe of exponent e and index of refraction ior seen along the normal,
    // integrated over the microfacet normal's cosine m: the incoming direction is at
    // twice its angle (below the surface past 45 degrees), G = min(1, 2 cos(2 theta_m)),
    // and D cos(theta_m) integrates to 1.
    double blinn_albedo(const double e, const double ior)
    {
        return TwoPi<double>() * integrate(
            [=](const double m)
            {
                const double d = (e + 2.0) / TwoPi<double>() * std::pow(m, e);
                const double g = std::min(1.0, 2.0 * (2.0 * m * m - 1.0));
                return fresnel_dielectric(1.0 / ior, m) * d * g * m;
            },
            std::sqrt(0.5),
            1.0);
    }

    // The diffuse base of the plastic BRDF of white reflectance, index of refraction
    // ior and full internal scattering, seen along the normal, with the inner Fresnel
    // term taken at the cosine of the incoming direction (as sampling does, with the
    // microfacet normal close to the normal) or of the half vector (as evaluation does).
    double plastic_diffuse_albedo(const double ior, const bool at_half_vector)
    {
        // The internal diffuse reflectance at 1 / eta = ior (above 1).
        const double eta = 1.0 / ior;
        const double fdr = -1.4399 / (ior * ior) + 0.7099 / ior + 0.6681 + 0.0636 * ior;
        const double fo = fresnel_dielectric(eta, 1.0);

        return normal_albedo(
            [=](const double mu)
            {
                const double fi = fresnel_dielectric(eta, at_half_vector ? half_cosine(mu) : mu);
                return (1.0 - fo) * (1.0 - fi) * eta * eta / Pi<double>() / (1.0 - fdr);
            });
    }

    // The single-scattering albedo of a white GGX lobe of that roughness seen along the
    // normal, from the built-in table that the compensated models use. The table is an
    // estimate of its own, interpolated between roughness rows: a converged render
    // differs from it by about 0.1%.
    double ggx_albedo(const float roughness)
    {
        return get_directional_albedo(1.0f, roughness);
    }

    const double TableAllowance = 5.0e-3;

    // The point light of the lit-plane case: intensity 10, 2 units above the plane's
    // centre; the profile is cos(theta) / d^2 at the point (x, y) of the plane.
    const double PointLightHeight = 2.0;

    // cos(theta) / d^2 at the point (x, y) of the plane for a point-like light at the
    // height h above the plane's point (lx, 0).
    double inverse_square_profile(const double x, const double y, const double lx, const double h)
    {
        const double d2 = square(x - lx) + y * y + h * h;
        return h / (d2 * std::sqrt(d2));
    }

    double point_light_profile(const double x, const double y)
    {
        return inverse_square_profile(x, y, 0.0, PointLightHeight);
    }

    // The same light beside the camera's view, where light tracing does not see it.
    const double PointLightBeside = 1.5;

    double point_light_beside_profile(const double x, const double y)
    {
        return inverse_square_profile(x, y, PointLightBeside, PointLightHeight);
    }

    // The spot light of the lit-plane case: intensity 10, 0.75 units above the plane's
    // centre (in front of the camera), pointing at the plane with an inner cone of 140
    // degrees, which holds the whole view: its profile is the point light's.
    const double SpotLightHeight = 0.75;

    double spot_light_profile(const double x, const double y)
    {
        return inverse_square_profile(x, y, 0.0, SpotLightHeight);
    }

    // A sphere of radiance 1 above every point's horizon gives it the irradiance of a
    // point light of intensity pi r^2: the emitting sphere beside the view, whose
    // triangles come close to the sphere, reads about that times the albedo over pi.
    double emitter_sphere_profile(const double x, const double y)
    {
        return inverse_square_profile(x, y, EmitterX, EmitterSphereHeight);
    }

    // The irradiance at the point (x, y) of the plane from the emitting square of
    // radiance 1 parallel to it: the corner rectangles' view factors (Howell's catalogue,
    // a differential area to a parallel rectangle with a corner above it), times pi,
    // added with the signs of the corners.
    double emitter_profile(const double x, const double y)
    {
        const double h = EmitterHeight;
        const auto corner = [h](const double a, const double b)
        {
            const double ra = std::sqrt(a * a + h * h);
            const double rb = std::sqrt(b * b + h * h);
            return 0.5 * (a / ra * std::atan(b / ra) + b / rb * std::atan(a / rb));
        };

        const double x0 = EmitterX - 0.5 - x, x1 = EmitterX + 0.5 - x;
        const double y0 = -0.5 - y, y1 = 0.5 - y;
        return corner(x1, y1) - corner(x0, y1) - corner(x1, y0) + corner(x0, y0);
    }

    // The tilted square's shading normal, in the plane's coordinates (height along z).
    Vector3d tilted_shading_normal()
    {
        const double tilt = deg_to_rad(TiltAngle);
        return Vector3d(std::sin(tilt), 0.0, std::cos(tilt));
    }

    // What the tilted square takes in at the point (x, y) of its plane from an emitting
    // square of radiance 1 and side 1, of that centre, edges and normal: the integral of
    // max(0, w . n_s) max(0, -w . n) / d^2 over the emitter, w the unit direction from
    // the point toward it, by the midpoint rule on 32 x 32 cells (the emitter lies at 2
    // units or more, where the rule errs by less than 1e-4 of the value).
    double tilted_irradiance(
        const double        x,
        const double        y,
        const Vector3d&     centre,
        const Vector3d&     u,
        const Vector3d&     v,
        const Vector3d&     n)
    {
        const Vector3d p(x, y, 0.0);
        const Vector3d ns = tilted_shading_normal();
        const std::size_t cells = 32;

        double sum = 0.0;
        for (std::size_t j = 0; j < cells; ++j)
        {
            for (std::size_t i = 0; i < cells; ++i)
            {
                const Vector3d q = centre + ((i + 0.5) / cells - 0.5) * u + ((j + 0.5) / cells - 0.5) * v;
                const Vector3d d = q - p;
                const double d2 = square_norm(d);
                const Vector3d w = d / std::sqrt(d2);
                sum += std::max(dot(w, ns), 0.0) * std::max(-dot(w, n), 0.0) / d2;
            }
        }

        return sum / static_cast<double>(cells * cells);
    }

    // The emitting square beside the view, seen by the tilted square.
    double tilted_emitter_profile(const double x, const double y)
    {
        return
            tilted_irradiance(
                x, y,
                Vector3d(EmitterX, 0.0, EmitterHeight),
                Vector3d(1.0, 0.0, 0.0),
                Vector3d(0.0, 1.0, 0.0),
                Vector3d(0.0, 0.0, -1.0));
    }

    // The emitting square below the plane's height, seen by the tilted square.
    double tilted_emitter_behind_profile(const double x, const double y)
    {
        return
            tilted_irradiance(
                x, y,
                Vector3d(BehindEmitterX, 0.0, BehindEmitterHeight),
                Vector3d(0.0, 1.0, 0.0),
                Vector3d(0.0, 0.0, 1.0),
                Vector3d(-1.0, 0.0, 0.0));
    }

    // The index of refraction of the subsurface cases, and the relative index outside
    // over inside at their surface.
    const double SubsurfaceIor = 1.3;
    const double SubsurfaceEta = 1.0 / SubsurfaceIor;

    // A BSSRDF lets light out through a diffuse surface, with Fresnel transmission at
    // the cosine of the direction drawn from the cosine-weighted distribution, divided
    // by its fitted mean 1 - 2 C1: the exact mean of that transmission over the fitted.
    double subsurface_exit_factor()
    {
        const double exact =
            2.0 * integrate([](const double mu) { return fresnel_dielectric(SubsurfaceEta, mu) * mu; }, 0.0, 1.0);
        return (1.0 - exact) / (1.0 - fresnel_first_moment_x2(static_cast<float>(SubsurfaceEta)));
    }

    // The Fresnel transmission into the mesh sphere (radius 2) where the camera's ray
    // through the point (x, y) of the film meets it.
    double sphere_entry_profile(const double x, const double y)
    {
        return 1.0 - fresnel_dielectric(SubsurfaceEta, std::sqrt(1.0 - (x * x + y * y) / 4.0));
    }

    // The same into a plane facing the camera.
    double plane_entry_transmission()
    {
        return 1.0 - fresnel_dielectric(SubsurfaceEta, 1.0);
    }

    // The parameters of the subsurface cases: that reflectance and mean free path, the
    // index above and full Fresnel weight.
    ParamArray subsurface(const char* reflectance, const char* mfp)
    {
        return ParamArray().insert("reflectance", reflectance).insert("mfp", mfp).insert("ior", SubsurfaceIor);
    }

    //
    // The harness.
    //

    void add_bsdfs(Assembly& assembly, const std::vector<Bsdf>& bsdfs)
    {
        const BSDFFactoryRegistrar registrar{SearchPaths()};
        for (const Bsdf& b : bsdfs)
            assembly.bsdfs().insert(registrar.lookup(b.m_model)->create(b.m_name, b.m_params));
    }

    void add_material(Assembly& assembly, const Setup& setup)
    {
        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));

        if (!setup.m_layers.empty())
        {
            auto_release_ptr<Material> material =
                DisneyMaterialFactory().create("material", ParamArray().insert("surface_shader", "physical_shader"));
            for (const Dictionary& values : setup.m_layers)
                static_cast<DisneyMaterial*>(material.get())->add_layer(values);
            assembly.materials().insert(material);
            return;
        }

        if (setup.m_osl_body != nullptr)
        {
            assembly.shader_groups().insert(
                shading_test::make_source_shader_group("group", shading_test::shader_source(setup.m_osl_body).c_str()));
            assembly.materials().insert(
                OSLMaterialFactory().create(
                    "material", ParamArray().insert("surface_shader", "physical_shader").insert("osl_surface", "group")));
            return;
        }

        ParamArray params = ParamArray().insert("surface_shader", "physical_shader");

        if (!setup.m_bssrdfs.empty())
        {
            const Bsdf& b = setup.m_bssrdfs[0];
            assembly.bssrdfs().insert(BSSRDFFactoryRegistrar(SearchPaths()).lookup(b.m_model)->create(b.m_name, b.m_params));
            params.insert("bssrdf", b.m_name);
        }
        else if (!setup.m_volume.empty())
        {
            assembly.volumes().insert(
                VolumeFactoryRegistrar(SearchPaths()).lookup("generic_volume")->create("volume", setup.m_volume));
            params.insert("volume", "volume");
        }
        else if (!setup.m_bsdfs.empty() || setup.m_edfs.empty())
            params.insert("bsdf", "bsdf");

        const EDFFactoryRegistrar edf_registrar{SearchPaths()};
        for (const Bsdf& e : setup.m_edfs)
        {
            assembly.edfs().insert(edf_registrar.lookup(e.m_model)->create(e.m_name, e.m_params));
            params.insert("edf", e.m_name);
        }

        add_bsdfs(assembly, setup.m_bsdfs);
        assembly.materials().insert(GenericMaterialFactory().create("material", params));
    }

    // A square of side 3 facing +z, whose vertex normals lean by 60 degrees towards +x.
    auto_release_ptr<Object> tilted_square()
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("object", ParamArray());
        mesh->push_vertex(Vector3f(-1.5f, -1.5f, 0.0f));
        mesh->push_vertex(Vector3f(1.5f, -1.5f, 0.0f));
        mesh->push_vertex(Vector3f(1.5f, 1.5f, 0.0f));
        mesh->push_vertex(Vector3f(-1.5f, 1.5f, 0.0f));
        mesh->push_vertex_normal(Vector3f(tilted_shading_normal()));
        mesh->push_material_slot("default");
        mesh->push_triangle(Triangle(0, 1, 2, 0, 0, 0, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0, 0, 0, 0));
        return auto_release_ptr<Object>(mesh.release());
    }

    auto_release_ptr<Object> primitive(const ParamArray& params, const char* name = "object")
    {
        return auto_release_ptr<Object>(create_primitive_mesh(name, params).release());
    }

    // The object "object" of the shape and the transform that places it.
    auto_release_ptr<Object> create_object(const Shape shape, Matrix4d& transform)
    {
        // Shapes lying in the XZ plane facing +Y are turned to face the camera (+Z).
        const Matrix4d in_front = Matrix4d::make_translation(Vector3d(0.0, 0.0, -1.0));
        const Matrix4d facing = in_front * Matrix4d::make_rotation_x(HalfPi<double>());
        const Matrix4d ball = Matrix4d::make_translation(Vector3d(0.0, 0.0, -3.0));

        const ObjectFactoryRegistrar registrar{SearchPaths()};

        switch (shape)
        {
          case Shape::MeshSphere:
            transform = ball;
            return primitive(ParamArray().insert("primitive", "sphere").insert("radius", "2").insert("resolution_u", "64").insert("resolution_v", "32"));

          case Shape::SmallMeshSphere:
            transform = ball;
            return primitive(ParamArray().insert("primitive", "sphere").insert("radius", "0.75").insert("resolution_u", "64").insert("resolution_v", "32"));

          case Shape::MeshGrid:
            transform = facing;
            return primitive(ParamArray().insert("primitive", "grid").insert("width", "3").insert("height", "3").insert("resolution_u", "1").insert("resolution_v", "1"));

          case Shape::SlantedGrid:
            transform = ball * Matrix4d::make_rotation_x(deg_to_rad(90.0 - SlantAngle));
            return primitive(ParamArray().insert("primitive", "grid").insert("width", "6").insert("height", "6").insert("resolution_u", "1").insert("resolution_v", "1"));

          case Shape::SphereObject:
            transform = ball;
            return registrar.lookup("sphere_object")->create("object", ParamArray().insert("radius", "2"));

          case Shape::RectangleObject:
            transform = facing;
            return registrar.lookup("rectangle_object")->create("object", ParamArray().insert("width", "3").insert("height", "3"));

          case Shape::DiskObject:
            transform = facing;
            return registrar.lookup("disk_object")->create("object", ParamArray().insert("radius", "2"));

          case Shape::Hairball:
            {
                transform = ball * Matrix4d::make_scaling(Vector3d(2.0));
                ObjectArray objects;
                CurveObjectFactory().create(
                    "object",
                    ParamArray().insert("filepath", "builtin:hairball").insert("curves", "200").insert("width", "0.05"),
                    SearchPaths(),
                    false,
                    objects);
                return auto_release_ptr<Object>(objects[0]);
            }

          case Shape::GridBehindCamera:
            transform = Matrix4d::make_translation(Vector3d(0.0, 0.0, 1.0)) * Matrix4d::make_rotation_x(HalfPi<double>());
            return primitive(ParamArray().insert("primitive", "grid").insert("width", "3").insert("height", "3").insert("resolution_u", "1").insert("resolution_v", "1"));

          case Shape::GridInGlassSlab:
            transform = Matrix4d::make_translation(Vector3d(0.0, 0.0, -0.15)) * Matrix4d::make_rotation_x(HalfPi<double>());
            return primitive(ParamArray().insert("primitive", "grid").insert("width", "3").insert("height", "3").insert("resolution_u", "1").insert("resolution_v", "1"));

          case Shape::EnclosingSphere:
            transform = Matrix4d::identity();
            return primitive(ParamArray().insert("primitive", "sphere").insert("radius", "10").insert("resolution_u", "32").insert("resolution_v", "16"));

          case Shape::TiltedSquare:
          default:
            transform = in_front;
            return tilted_square();
        }
    }

    // The OSL environment EDF shades with the group "white_background", which emits
    // radiance 1.
    void add_environment(Scene& scene, const Setup& setup)
    {
        if (setup.m_env_model == nullptr)
            return;

        scene_test::set_edf_environment(scene, setup.m_env_model, setup.m_env_params);

        if (std::string(setup.m_env_model) == "osl_environment_edf")
        {
            scene.shader_groups().insert(
                shading_test::make_source_shader_group(
                    "white_background", "shader white_background() { Ci = background(); }"));
        }
    }

    // White colours that cases bind by name, in the scene and in the assembly: in linear
    // RGB, sRGB and CIE XYZ (the white point of D65).
    void add_colors(BaseGroup& group)
    {
        group.colors().insert(
            ColorEntityFactory::create("white_linear_rgb", ParamArray().insert("color_space", "linear_rgb").insert("color", "1.0 1.0 1.0")));
        group.colors().insert(
            ColorEntityFactory::create("white_srgb", ParamArray().insert("color_space", "srgb").insert("color", "1.0 1.0 1.0")));
        group.colors().insert(
            ColorEntityFactory::create("white_ciexyz", ParamArray().insert("color_space", "ciexyz").insert("color", "0.950456 1.0 1.088754")));
    }

    // A map of constant radiance 1, "map_inst".
    void add_map(Scene& scene)
    {
        scene.textures().insert(
            texture_test::make_texture("map", texture_test::make_canvas(8, 4, 8, 4), [](std::size_t, std::size_t) { return Color4f(1.0f); }));
        scene.texture_instances().insert(
            TextureInstanceFactory::create(
                "map_inst",
                ParamArray().insert("addressing_mode", "clamp").insert("filtering_mode", "bilinear"),
                "map",
                Transformf::make_identity()));
    }

    // The emitter "emitter" of the kind and its material, on the side of the mesh grid
    // that faces the camera.
    void add_emitter(Assembly& assembly, const Emitter emitter)
    {
        if (emitter == Emitter::None)
            return;

        assembly.edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", "1.0")));
        assembly.materials().insert(
            GenericMaterialFactory().create(
                "emitter_material", ParamArray().insert("surface_shader", "physical_shader").insert("edf", "edf")));

        if (emitter == Emitter::Enclosure || emitter == Emitter::CoarseEnclosure)
        {
            // Emitting on its inner side alone, and unseen by camera rays, which start
            // outside it.
            const bool coarse = emitter == Emitter::CoarseEnclosure;
            assembly.objects().insert(
                primitive(
                    ParamArray()
                        .insert("primitive", "sphere").insert("radius", "10")
                        .insert("resolution_u", coarse ? "16" : "32").insert("resolution_v", coarse ? "8" : "16"),
                    "emitter"));
            assembly.object_instances().insert(
                scene_test::make_object_instance(
                    "emitter_inst", "emitter",
                    StringDictionary().insert("default", "emitter_material"),
                    StringDictionary(),
                    ParamArray()
                        .insert("flip_normals", "true")
                        .insert("visibility", ParamArray().insert("camera", "false"))));
            return;
        }

        if (emitter == Emitter::MeshSphere)
        {
            assembly.objects().insert(
                primitive(
                    ParamArray()
                        .insert("primitive", "sphere").insert("radius", EmitterSphereRadius)
                        .insert("resolution_u", "16").insert("resolution_v", "8"),
                    "emitter"));
            assembly.object_instances().insert(
                scene_test::make_object_instance(
                    "emitter_inst", "emitter",
                    StringDictionary().insert("default", "emitter_material"),
                    StringDictionary().insert("default", "emitter_material"),
                    ParamArray(),
                    Transformd(Matrix4d::make_translation(Vector3d(EmitterX, 0.0, -1.0 + EmitterSphereHeight)))));
            return;
        }

        const ParamArray square = ParamArray().insert("width", "1").insert("height", "1");
        assembly.objects().insert(
            emitter != Emitter::RectangleObject
                ? primitive(ParamArray(square).insert("primitive", "grid").insert("resolution_u", "1").insert("resolution_v", "1"), "emitter")
                : ObjectFactoryRegistrar(SearchPaths()).lookup("rectangle_object")->create("emitter", square));

        // Lying in the XZ plane facing +Y, turned to face the plane below (-Z), or the
        // plane's centre (-X).
        const Matrix4d transform =
            emitter == Emitter::MeshSquareBehind
                ? Matrix4d::make_translation(Vector3d(BehindEmitterX, 0.0, -1.0 + BehindEmitterHeight)) *
                  Matrix4d::make_rotation_z(HalfPi<double>())
                : Matrix4d::make_translation(Vector3d(EmitterX, 0.0, -1.0 + EmitterHeight)) *
                  Matrix4d::make_rotation_x(-HalfPi<double>());
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "emitter_inst", "emitter",
                StringDictionary().insert("default", "emitter_material"),
                StringDictionary().insert("default", "emitter_material"),
                ParamArray(),
                Transformd(transform)));
    }

    // A slab of that glass facing the camera between the distances near and far, of
    // side 2 x half_side: two squares facing away from each other in one object, so
    // that light between them is inside; turned by the tilt (in degrees) about the x
    // axis through the point 0.15 units in front of the camera. Its entities' names
    // begin with the name.
    void add_slab(
        Assembly&           assembly,
        const std::string&  name,
        const char*         model,
        const ParamArray&   glass,
        const float         half_side,
        const float         near,
        const float         far,
        const ParamArray&   instance_params,
        const double        tilt)
    {
        const std::string material = name + "_material";
        add_bsdfs(assembly, { Bsdf{ (name + "_bsdf").c_str(), model, glass } });
        assembly.materials().insert(
            GenericMaterialFactory().create(
                material.c_str(), ParamArray().insert("surface_shader", "physical_shader").insert("bsdf", name + "_bsdf")));

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name.c_str(), ParamArray());
        for (const float z : { -near, -far })
        {
            mesh->push_vertex(Vector3f(-half_side, -half_side, z));
            mesh->push_vertex(Vector3f(half_side, -half_side, z));
            mesh->push_vertex(Vector3f(half_side, half_side, z));
            mesh->push_vertex(Vector3f(-half_side, half_side, z));
        }
        mesh->push_material_slot("default");
        mesh->push_triangle(Triangle(0, 1, 2, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0));
        mesh->push_triangle(Triangle(4, 6, 5, 0));
        mesh->push_triangle(Triangle(4, 7, 6, 0));
        assembly.objects().insert(auto_release_ptr<Object>(mesh.release()));

        const Matrix4d centre = Matrix4d::make_translation(Vector3d(0.0, 0.0, -0.15));
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                (name + "_inst").c_str(), name.c_str(),
                StringDictionary().insert("default", material),
                StringDictionary().insert("default", material),
                instance_params,
                Transformd(centre * Matrix4d::make_rotation_x(deg_to_rad(tilt)) * Matrix4d::make_translation(Vector3d(0.0, 0.0, 0.15)))));
    }

    // Glass of that index and roughness that lets through the transmittance (none: all)
    // over the distance.
    ParamArray glass_params(const char* ior, const char* roughness, const char* transmittance, const char* distance)
    {
        ParamArray glass =
            ParamArray()
                .insert("surface_transmittance", "1.0").insert("ior", ior).insert("roughness", roughness)
                .insert("volume_parameterization", "transmittance");
        if (transmittance != nullptr)
            glass.insert("volume_transmittance", transmittance).insert("volume_transmittance_distance", distance);
        return glass;
    }

    // The glass slab of the setup's roughness and index 1.5 in front of the camera, 0.1
    // to 0.2 units away, of side 3, between it and the spot light of the lit plane. Its
    // glass lets through the transmittance over the distance, 0.1 (its thickness) unless
    // the case says otherwise, or with a density absorbs by the coefficient over it; a
    // specular BTDF's medium absorbs the complement of the transmittance times the
    // multiplier over the density.
    void add_glass_slab(Assembly& assembly, const Setup& setup)
    {
        ParamArray params;
        if (std::string(setup.m_glass_model) == "specular_btdf")
        {
            params
                .insert("reflectance", "1.0").insert("transmittance", setup.m_glass_transmittance)
                .insert("transmittance_multiplier", setup.m_btdf_multiplier).insert("ior", "1.5");
            if (setup.m_glass_density != nullptr)
                params.insert("volume_density", setup.m_glass_density);
        }
        else if (setup.m_glass_density != nullptr)
        {
            params =
                glass_params(setup.m_glass_ior, setup.m_glass_roughness, nullptr, nullptr)
                    .insert("volume_parameterization", "absorption")
                    .insert("volume_absorption", setup.m_glass_transmittance)
                    .insert("volume_density", setup.m_glass_density);
        }
        else params = glass_params(setup.m_glass_ior, setup.m_glass_roughness, setup.m_glass_transmittance, setup.m_glass_distance);

        add_slab(assembly, "glass", setup.m_glass_model, params, 1.5f, 0.1f, 0.2f, ParamArray(), setup.m_slab_tilt);
    }

    // The inner slab, 0.05 thick.
    void add_inner_slab(Assembly& assembly, const InnerSlab& slab, const double tilt)
    {
        add_slab(
            assembly,
            "inner_glass",
            slab.m_model,
            std::string(slab.m_model) == "specular_btdf"
                ? ParamArray().insert("reflectance", "1.0").insert("transmittance", "1.0").insert("ior", slab.m_ior)
                : glass_params(slab.m_ior, slab.m_roughness, slab.m_transmittance, "0.05"),
            1.4f,
            slab.m_beyond ? 0.3f : 0.125f,
            slab.m_beyond ? 0.35f : 0.175f,
            ParamArray().insert("medium_priority", slab.m_priority),
            tilt);
    }

    auto_release_ptr<Project> build_project(const Setup& setup)
    {
        mesh_project_test::MeshProject mesh_project(Resolution, Resolution);
        auto_release_ptr<Project> project = std::move(mesh_project.m_project);

        // A box filter within the pixel: each pixel is the mean radiance over its area.
        const std::string resolution = std::to_string(Resolution) + " " + std::to_string(Resolution);
        project->set_frame(
            rendering_test::create_frame(
                resolution.c_str(), setup.m_tile_size,
                ParamArray().insert("camera", "camera").insert("filter", "box").insert("filter_size", "0.5")));

        Scene& scene = *project->get_scene();
        Assembly& assembly = mesh_project.m_assembly;

        add_colors(scene);
        add_colors(assembly);
        add_map(scene);
        add_environment(scene, setup);
        add_material(assembly, setup);

        const LightFactoryRegistrar light_registrar{SearchPaths()};
        for (const LightModel& l : setup.m_lights)
        {
            auto_release_ptr<Light> light = light_registrar.lookup(l.m_model)->create("light", l.m_params);
            light->set_transform(Transformd(l.m_transform));
            assembly.lights().insert(light);
        }

        Matrix4d transform;
        assembly.objects().insert(create_object(setup.m_shape, transform));
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "object_inst", "object",
                StringDictionary().insert("default", "material"),
                StringDictionary().insert("default", "material"),
                ParamArray(),
                Transformd(transform)));

        add_emitter(assembly, setup.m_emitter);

        if (setup.m_glass_roughness != nullptr)
            add_glass_slab(assembly, setup);

        if (setup.m_inner_slab.m_ior != nullptr)
            add_inner_slab(assembly, setup.m_inner_slab, setup.m_slab_tilt);

        return project;
    }

    // The mean of the expected profile over the area of the pixel (x, y), on a grid of
    // 4 x 4 points; the camera's film spans [-1, 1] x [-1, 1], y up.
    double pixel_profile(const Expected& expected, const std::size_t x, const std::size_t y)
    {
        if (expected.m_profile == nullptr)
            return 1.0;

        const double size = 2.0 / Resolution;
        double sum = 0.0;

        for (std::size_t j = 0; j < 4; ++j)
        {
            for (std::size_t i = 0; i < 4; ++i)
            {
                sum += expected.m_profile(
                    -1.0 + (x + (i + 0.5) / 4.0) * size,
                    1.0 - (y + (j + 0.5) / 4.0) * size);
            }
        }

        return sum / 16.0;
    }

    std::string format(const char* format, const double a, const double b)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), format, a, b);
        return buffer;
    }

    // Float rounding of the pixels' products and sums: cases without variance (a mirror,
    // a light of one direction) otherwise fail on the last bits.
    const double RoundingAllowance = 1.0e-4;

    // The red, green and blue of a case's render in the spectrum mode ("rgb" or
    // "spectral"), each pixel divided by the readout and the expected profile: their
    // means over the pixels, and what went wrong (nothing, or the render's failure, its
    // NaN or infinite channels and what the making of the project and the render logged
    // as a warning or an error; a sample that the renderer dropped as NaN, negative or
    // infinite is one).
    struct Reading
    {
        estimate_test::Estimate m_channels[3];
        std::vector<double>     m_pixels[3];    // the divided values, row by row
        std::string             m_problems;
        bool                    m_rendered;
    };

    Reading read(const Case& c, const std::string& spectrum_mode)
    {
        auto_release_ptr<Project> project;
        const std::string built =
            global_log_test::problems(global_log_test::logged([&]() { project = build_project(c.m_setup); }));

        ParamArray params;
        params
            .insert("rendering_threads", "4")
            .insert("spectrum_mode", spectrum_mode)
            .insert_path("uniform_pixel_renderer.samples", c.m_setup.m_samples)
            .insert_path("pt.enable_caustics", "true")
            .insert_path("pt.max_bounces", "-1")
            .insert_path("pt.max_diffuse_bounces", "-1")
            .insert_path("pt.max_glossy_bounces", "-1")
            .insert_path("pt.max_specular_bounces", "-1")
            .insert_path("pt.max_volume_bounces", "-1")
            .insert_path("pt.rr_min_path_length", "0");
        if (!c.m_setup.m_samples_environment)
            params.insert_path("pt.ibl_env_samples", "0");
        params.merge(c.m_setup.m_settings);

        const rendering_test::Render render = rendering_test::render(*project, params);

        Reading reading;
        reading.m_rendered = render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded;
        if (!reading.m_rendered)
        {
            reading.m_problems = "the render failed: " + render.m_problems;
            return reading;
        }

        const Color3f readout =
            spectrum_mode == "spectral" ? rendering_test::flat_spectrum_readout() : Color3f(1.0f);

        std::size_t invalid = 0;
        Population<double> values[3];

        for (std::size_t y = 0; y < Resolution; ++y)
        {
            for (std::size_t x = 0; x < Resolution; ++x)
            {
                const Color4f& pixel = render.m_pixels[y * Resolution + x];
                const double profile = pixel_profile(c.m_expected, x, y);

                for (std::size_t i = 0; i < 3; ++i)
                {
                    const double value = pixel[i] / (readout[i] * profile);
                    reading.m_pixels[i].push_back(value);
                    if (std::isfinite(pixel[i]))
                        values[i].insert(value);
                    else ++invalid;
                }
            }
        }

        for (std::size_t i = 0; i < 3; ++i)
            reading.m_channels[i] = estimate_test::estimate(values[i]);

        if (invalid > 0)
            reading.m_problems = std::to_string(invalid) + " channels NaN or infinite";
        if (!built.empty() || !render.m_problems.empty())
            reading.m_problems += (invalid > 0 ? "; logged: " : "logged: ") + built + render.m_problems;

        return reading;
    }

    std::string describe(const Reading& reading)
    {
        std::string measured;
        for (std::size_t i = 0; i < 3; ++i)
        {
            measured +=
                std::string(i > 0 ? ", " : "") + "RGB"[i] + " " +
                format("%.4f +/- %.4f", reading.m_channels[i].m_mean, reading.m_channels[i].m_standard_error);
        }
        return measured + (reading.m_problems.empty() ? "" : "; " + reading.m_problems);
    }

    //
    // Renders the case in the spectrum mode and checks its reading: the mean of each
    // channel must lie within [low, high], widened by four standard errors (from the
    // spread of the pixels) and by the case's allowance plus the rounding allowance,
    // both relative to high, and nothing may have gone wrong. A correct renderer fails a
    // channel less than once in 15,000 renders. Returns what is wrong, or nothing.
    //

    std::string check(const Case& c, const std::string& spectrum_mode)
    {
        const std::string label =
            std::string(c.m_label) + " (" + spectrum_mode +
            (c.m_setup.m_samples_environment ? "" : ", environment found by scattering alone") + ")";
        const Reading reading = read(c, spectrum_mode);
        if (!reading.m_rendered)
            return label + ": " + reading.m_problems;

        const Expected& e = c.m_expected;
        bool agrees = reading.m_problems.empty();
        double widest_margin = 0.0;

        for (std::size_t i = 0; i < 3; ++i)
        {
            const estimate_test::Estimate& channel = reading.m_channels[i];
            const double margin = 4.0 * channel.m_standard_error + (e.m_allowance + RoundingAllowance) * std::abs(e.m_high);

            if (channel.m_mean < e.m_low - margin || channel.m_mean > e.m_high + margin)
                agrees = false;

            widest_margin = std::max(widest_margin, margin);
        }

        if (agrees)
            return std::string();

        return
            label + ": " + describe(reading) +
            ", expected " + format("[%.4f, %.4f]", e.m_low, e.m_high) +
            " (bound " + format("[%.4f, %.4f]", e.m_low - widest_margin, e.m_high + widest_margin) + ")";
    }

    //
    // Two readings of the same value agree when every channel of one lies within four
    // standard errors of their difference plus the rounding allowance of the other's,
    // and nothing went wrong in either. Returns what is wrong, or nothing.
    //

    std::string compare(
        const std::string&  label,
        const char*         a_name,
        const Reading&      a,
        const char*         b_name,
        const Reading&      b)
    {
        bool agrees = a.m_rendered && b.m_rendered && a.m_problems.empty() && b.m_problems.empty();
        for (std::size_t i = 0; agrees && i < 3; ++i)
        {
            const estimate_test::Estimate& x = a.m_channels[i];
            const estimate_test::Estimate& y = b.m_channels[i];
            const double margin =
                4.0 * std::sqrt(square(x.m_standard_error) + square(y.m_standard_error)) + RoundingAllowance * std::abs(x.m_mean);
            if (!(std::abs(x.m_mean - y.m_mean) <= margin))
                agrees = false;
        }

        if (agrees)
            return std::string();

        return label + ": " + a_name + " " + describe(a) + " against " + b_name + " " + describe(b);
    }

    //
    // The same for two renders of the same image, pixel by pixel: the mean of each
    // channel's differences must lie within four of their standard errors, from the
    // spread of the differences, plus the rounding allowance. What the image shows
    // cancels from the differences, which keep only the two renders' noise: where the
    // image varies across the film, the spread of the pixels, and with it the bound of
    // the comparison of the means, is mostly the image's own.
    //

    std::string compare_pixels(
        const std::string&  label,
        const char*         a_name,
        const Reading&      a,
        const char*         b_name,
        const Reading&      b)
    {
        const bool valid = a.m_rendered && b.m_rendered && a.m_problems.empty() && b.m_problems.empty();
        bool agrees = valid;
        std::string differences;
        for (std::size_t i = 0; valid && i < 3; ++i)
        {
            Population<double> d;
            for (std::size_t p = 0, e = a.m_pixels[i].size(); p < e; ++p)
                d.insert(a.m_pixels[i][p] - b.m_pixels[i][p]);

            const estimate_test::Estimate difference = estimate_test::estimate(d);
            if (!(std::abs(difference.m_mean) <= 4.0 * difference.m_standard_error + RoundingAllowance * std::abs(a.m_channels[i].m_mean)))
                agrees = false;

            differences +=
                std::string(i > 0 ? ", " : "") + "RGB"[i] + " " +
                format("%.4f +/- %.4f", difference.m_mean, difference.m_standard_error);
        }

        if (agrees)
            return std::string();

        return
            label + ": " + a_name + " " + describe(a) + " against " + b_name + " " + describe(b) +
            " (differences " + differences + ")";
    }

    // Renders the case in both modes: in spectral mode every channel, divided by the
    // readout, must agree with the RGB render's. For the models without an analytic
    // value in the furnace.
    std::string check_modes_agree(const char* label, const Setup& setup)
    {
        const Case c{ label, setup, exactly(1.0) };
        return compare(label, "rgb", read(c, "rgb"), "spectral", read(c, "spectral"));
    }

    // How two readings are compared: compare or compare_pixels.
    using Comparison = std::string (*)(const std::string&, const char*, const Reading&, const char*, const Reading&);

    // Renders the case by path tracing and by the other engines (named setups of the
    // case), in both modes, each pixel divided by the profile of the expected value (the
    // value itself does not matter): each must agree with path tracing, by the
    // comparison. For cases without an analytic value.
    std::vector<std::string> check_engines_agree(
        const char*                                         label,
        const Setup&                                        setup,
        const std::vector<std::pair<const char*, Setup>>&   others,
        const Expected&                                     expected = exactly(1.0),
        const Comparison                                    comparison = compare)
    {
        const Case path_traced{ label, setup, expected };

        std::vector<std::string> results;
        for (const char* mode : { "rgb", "spectral" })
        {
            const Reading reference = read(path_traced, mode);
            for (const auto& other : others)
            {
                results.push_back(
                    comparison(
                        std::string(label) + " (" + mode + ")",
                        "path traced", reference,
                        other.first, read(Case{ label, other.second, expected }, mode)));
            }
        }

        return results;
    }

    // The same for light tracing alone.
    std::vector<std::string> check_light_tracing_agrees(const char* label, const Setup& setup)
    {
        return check_engines_agree(label, setup, { { "light traced", light_traced(setup) } });
    }

    // Each case in RGB and then in spectral mode: what is wrong, or nothing.
    std::vector<std::string> check_all(const std::vector<Case>& cases)
    {
        std::vector<std::string> results;

        for (const Case& c : cases)
        {
            for (const char* mode : { "rgb", "spectral" })
                results.push_back(check(c, mode));
        }

        return results;
    }
}

TEST_SUITE(Renderer_Kernel_Lighting_Furnace)
{
    using namespace furnace_test;

    TEST_CASE(Furnace_GivenEveryBSDFModel_ReadsItsAlbedo)
    {
        const ParamArray compensated_glossy =
            ParamArray()
                .insert("reflectance", "1.0").insert("roughness", "0.5").insert("fresnel_weight", "0.0")
                .insert("energy_compensation", "1.0");
        const ParamArray compensated_metal =
            ParamArray()
                .insert("normal_reflectance", "1.0").insert("edge_tint", "1.0").insert("roughness", "0.5")
                .insert("energy_compensation", "1.0");
        const ParamArray glass =
            ParamArray()
                .insert("surface_transmittance", "1.0").insert("ior", "1.5").insert("volume_parameterization", "transmittance");
        const double fresnel_at_normal = fresnel_dielectric(1.0 / 1.5, 1.0);

        const std::vector<Case> cases =
        {
            //
            // Energy conserving: 1 in the closed sphere, the albedo on the plane.
            //

            { "lambertian_brdf", furnace(Shape::MeshSphere, { lambertian("bsdf", "1.0") }), exactly(1.0) },
            { "lambertian_brdf of albedo 0.5", furnace(Shape::MeshGrid, { lambertian("bsdf", "0.5") }), exactly(0.5) },
            { "lambertian_brdf of a linear_rgb colour", furnace(Shape::MeshSphere, { lambertian("bsdf", "white_linear_rgb") }), exactly(1.0) },
            { "lambertian_brdf of an srgb colour", furnace(Shape::MeshSphere, { lambertian("bsdf", "white_srgb") }), exactly(1.0) },
            { "lambertian_brdf of a ciexyz colour", furnace(Shape::MeshSphere, { lambertian("bsdf", "white_ciexyz") }), exactly(1.0) },
            { "specular_brdf", furnace(Shape::MeshSphere, { bsdf("specular_brdf", ParamArray().insert("reflectance", "1.0")) }), exactly(1.0) },
            {
                "specular_btdf",
                furnace(
                    Shape::MeshSphere,
                    { bsdf("specular_btdf", ParamArray().insert("reflectance", "1.0").insert("transmittance", "1.0").insert("ior", "1.5")) }),
                exactly(1.0)
            },
            { "glass_bsdf, smooth", furnace(Shape::MeshSphere, { bsdf("glass_bsdf", ParamArray(glass).insert("roughness", "0.0")) }), exactly(1.0) },
            {
                "glass_bsdf, smooth, of a linear_rgb colour",
                furnace(
                    Shape::MeshSphere,
                    { bsdf("glass_bsdf", ParamArray(glass).insert("surface_transmittance", "white_linear_rgb").insert("roughness", "0.0")) }),
                exactly(1.0)
            },
            {
                "lw_glass, smooth",
                osl_furnace(Shape::MeshSphere, "Ci = lw_glass(N, dPdu, color(1), color(1), color(1), 0, 0, 1.5, color(1), 0);"),
                exactly(1.0)
            },

            // Of the outside's index, smooth or rough: the interface lets every direction
            // through unchanged, and the sphere vanishes.
            {
                "glass_bsdf, index-matched",
                furnace(Shape::MeshSphere, { bsdf("glass_bsdf", ParamArray(glass).insert("ior", "1.0").insert("roughness", "0.0")) }),
                exactly(1.0)
            },
            {
                "glass_bsdf, index-matched, rough",
                furnace(Shape::MeshSphere, { bsdf("glass_bsdf", ParamArray(glass).insert("ior", "1.0").insert("roughness", "0.5")) }),
                exactly(1.0)
            },

            // The smooth interface of a plane seen at normal incidence: the mirror alone
            // reads the Fresnel reflectance; the refraction alone lets through the rest,
            // the environment being seen from inside the glass, where radiance is ior^2
            // times denser.
            {
                "glass_bsdf, smooth, reflection alone",
                furnace(Shape::MeshGrid, { bsdf("glass_bsdf", ParamArray(glass).insert("roughness", "0.0").insert("refraction_tint", "0.0")) }),
                exactly(fresnel_at_normal)
            },
            {
                "glass_bsdf, smooth, refraction alone",
                furnace(Shape::MeshGrid, { bsdf("glass_bsdf", ParamArray(glass).insert("roughness", "0.0").insert("reflection_tint", "0.0")) }),
                exactly((1.0 - fresnel_at_normal) / (1.5 * 1.5))
            },
            { "diffuse_btdf", furnace(Shape::MeshSphere, { bsdf("diffuse_btdf", ParamArray().insert("transmittance", "1.0")) }), exactly(1.0) },

            // The camera sees the sphere's far side from the side away from the light
            // that reached it from within: light tracing connects it through the BSDF
            // seen from the camera's side.
            {
                "diffuse_btdf, light traced",
                light_traced(furnace(Shape::MeshSphere, { bsdf("diffuse_btdf", ParamArray().insert("transmittance", "1.0")) })),
                exactly(1.0)
            },
            { "glossy_brdf, compensated", furnace(Shape::MeshSphere, { bsdf("glossy_brdf", compensated_glossy) }), exactly(1.0) },

            // Under shading normals tilted away from the geometric normal, a white
            // Lambertian square takes in the whole furnace by its cosine to the shading
            // normal, from behind the surface too; light tracing connects the vertices
            // lit from behind through the BSDF seen from the camera's side, and the
            // adjoint cosine factor makes the light that reaches them count as path
            // tracing counts it.
            { "lambertian_brdf, tilted shading normals", furnace(Shape::TiltedSquare, { lambertian("bsdf", "1.0") }), exactly(1.0) },
            {
                "lambertian_brdf, tilted shading normals, light traced",
                light_traced(furnace(Shape::TiltedSquare, { lambertian("bsdf", "1.0") })),
                exactly(1.0)
            },

            // A bound: under shading normals tilted away from the geometric normal, the
            // reflections that fall below the geometric surface are lost, so a white lobe
            // reflects at most 1 (about 0.23 here, where most of the lobe lies below).
            {
                "glossy_brdf, compensated, tilted shading normals",
                furnace(Shape::TiltedSquare, { bsdf("glossy_brdf", compensated_glossy) }),
                between(0.0, 1.0)
            },

            // A bound: the normal reflectance is clamped to 0.99 by the artist-friendly
            // reparameterisation, so the conductor reflects between 0.99 and 1 at every
            // angle, and the compensated lobe between 0.98 and 1 (at most 1 under tilted
            // shading normals, as the glossy lobe).
            { "metal_brdf, compensated", furnace(Shape::MeshSphere, { bsdf("metal_brdf", compensated_metal) }), between(0.98, 1.0) },
            {
                "metal_brdf, compensated, tilted shading normals",
                furnace(Shape::TiltedSquare, { bsdf("metal_brdf", compensated_metal) }),
                between(0.0, 1.0)
            },

            // A bound: conserving up to the fits of its coating. Seen along the normal, the
            // glossy lobe reads at least the Fresnel term at normal incidence times the GGX
            // albedo and the diffuse base lies between the values that the two cosines of
            // its inner Fresnel term give: sampling takes the incoming direction's (the
            // microfacet normal is close to the normal), evaluation the half vector's.
            {
                "plastic_brdf",
                furnace(
                    Shape::MeshGrid,
                    {
                        bsdf(
                            "plastic_brdf",
                            ParamArray()
                                .insert("diffuse_reflectance", "1.0").insert("specular_reflectance", "1.0")
                                .insert("roughness", "0.3").insert("ior", "1.5"))
                    }),
                between(
                    fresnel_at_normal * ggx_albedo(0.3f) + plastic_diffuse_albedo(1.5, false),
                    fresnel_at_normal + plastic_diffuse_albedo(1.5, true))
            },

            // A bound: conserving by construction, up to the numerical integration of its
            // specular albedo at frame begin (whose average-albedo quadrature reads 1.009
            // for an albedo of 1).
            {
                "kelemen_brdf",
                furnace(
                    Shape::MeshSphere,
                    {
                        bsdf(
                            "kelemen_brdf",
                            ParamArray().insert("matte_reflectance", "1.0").insert("specular_reflectance", "0.2").insert("roughness", "0.3"))
                    }),
                between(0.98, 1.02)
            },

            //
            // Not energy conserving by design: the model's own albedo at the viewing angle,
            // integrated from its formulas.
            //

            {
                "orennayar_brdf",
                furnace(Shape::MeshGrid, { bsdf("orennayar_brdf", ParamArray().insert("reflectance", "1.0").insert("roughness", "0.5")) }),
                exactly(oren_nayar_albedo(0.5))
            },
            {
                "sheen_brdf",
                furnace(Shape::SlantedGrid, { bsdf("sheen_brdf", ParamArray().insert("reflectance", "1.0")) }),
                exactly(sheen_albedo())
            },
            {
                "ashikhmin_brdf, diffuse",
                furnace(
                    Shape::MeshGrid,
                    {
                        bsdf(
                            "ashikhmin_brdf",
                            ParamArray()
                                .insert("diffuse_reflectance", "1.0").insert("glossy_reflectance", "0.0").insert("fresnel_multiplier", "0.0")
                                .insert("shininess_u", "100").insert("shininess_v", "100"))
                    }),
                exactly(ashikhmin_diffuse_albedo())
            },
            {
                "ashikhmin_brdf, glossy",
                furnace(
                    Shape::MeshGrid,
                    {
                        bsdf(
                            "ashikhmin_brdf",
                            ParamArray()
                                .insert("diffuse_reflectance", "0.0").insert("glossy_reflectance", "1.0")
                                .insert("shininess_u", "100").insert("shininess_v", "100"))
                    }),
                exactly(ashikhmin_glossy_albedo(100.0))
            },
            {
                "blinn_brdf",
                furnace(Shape::MeshGrid, { bsdf("blinn_brdf", ParamArray().insert("exponent", "100").insert("ior", "1.5")) }),
                exactly(blinn_albedo(100.0, 1.5))
            },
            {
                "disney_brdf, diffuse",
                furnace(Shape::MeshGrid, { bsdf("disney_brdf", ParamArray().insert("base_color", "1.0").insert("roughness", "1.0")) }),
                exactly(disney_diffuse_albedo(1.0))
            },
            { "disney_material", layered_furnace({ layer("0", "1.0", "1.0") }), exactly(disney_diffuse_albedo(1.0)) },
            {
                "disney_material of two layers",
                layered_furnace({ layer("0", "1.0", "0.2"), layer("1", "0.5", "1.0") }),
                exactly(disney_diffuse_albedo(0.6))
            },

            //
            // Single scattering off the microfacets, without compensation: the albedo of
            // the built-in GGX table seen along the normal (the table is an estimate of its
            // own, to the table allowance), or a bound.
            //

            {
                "glossy_brdf, uncompensated",
                furnace(
                    Shape::MeshGrid,
                    { bsdf("glossy_brdf", ParamArray().insert("reflectance", "1.0").insert("roughness", "0.5").insert("fresnel_weight", "0.0")) }),
                exactly(ggx_albedo(0.5f), TableAllowance)
            },
            {
                "disney_brdf, metallic",
                furnace(
                    Shape::MeshGrid,
                    { bsdf("disney_brdf", ParamArray().insert("base_color", "1.0").insert("metallic", "1.0").insert("roughness", "0.5")) }),
                exactly(ggx_albedo(0.5f), TableAllowance)
            },
            {
                "metal_brdf, uncompensated",
                furnace(
                    Shape::MeshGrid,
                    { bsdf("metal_brdf", ParamArray().insert("normal_reflectance", "1.0").insert("edge_tint", "1.0").insert("roughness", "0.5")) }),
                between(0.99 * ggx_albedo(0.5f), ggx_albedo(0.5f), TableAllowance)
            },

            // A bound: at most 1, and the few interfaces a path crosses at this roughness
            // lose less than a fifth.
            { "glass_bsdf, rough", furnace(Shape::MeshSphere, { bsdf("glass_bsdf", ParamArray(glass).insert("roughness", "0.5")) }), between(0.8, 1.0) }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenSmoothGlassAndABounceLimitOfZero_ReadsAsTheNearlySmoothGlass)
    {
        // Glass of roughness 0 is the narrowest glossy lobe, as the glass of roughness
        // 0.0001 is: the glossy bounce limit stops both, the specular one neither. With no
        // glossy bounce the white sphere shows only what its first vertex receives
        // directly, and so narrow a lobe receives next to nothing; with no specular
        // bounce, all of the furnace.
        const struct { const char* m_label; const char* m_roughness; const char* m_limit; Expected m_expected; } rows[] =
        {
            { "glass_bsdf, roughness 0, no specular bounce", "0.0", "pt.max_specular_bounces", exactly(1.0) },
            { "glass_bsdf, roughness 0.0001, no specular bounce", "0.0001", "pt.max_specular_bounces", exactly(1.0) },
            { "glass_bsdf, roughness 0, no glossy bounce", "0.0", "pt.max_glossy_bounces", between(0.0, 1.0e-3) },
            { "glass_bsdf, roughness 0.0001, no glossy bounce", "0.0001", "pt.max_glossy_bounces", between(0.0, 1.0e-3) }
        };

        std::vector<Case> cases;
        for (const auto& row : rows)
        {
            Setup setup =
                furnace(
                    Shape::MeshSphere,
                    { bsdf("glass_bsdf", ParamArray().insert("surface_transmittance", "1.0").insert("ior", "1.5").insert("roughness", row.m_roughness)) });
            setup.m_settings.insert_path(row.m_limit, "0");
            cases.push_back(Case{ row.m_label, setup, row.m_expected });
        }

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenBlendsAndMixes_ReadsTheWeightedAlbedo)
    {
        const Bsdf specular = { "b", "specular_brdf", ParamArray().insert("reflectance", "1.0") };
        const Bsdf metal =
        {
            "b", "metal_brdf",
            ParamArray()
                .insert("normal_reflectance", "1.0").insert("edge_tint", "1.0").insert("roughness", "0.5")
                .insert("energy_compensation", "1.0")
        };
        const ParamArray blend = ParamArray().insert("bsdf0", "a").insert("bsdf1", "b").insert("weight", "0.25");
        const ParamArray mix = ParamArray().insert("bsdf0", "a").insert("weight0", "2").insert("bsdf1", "b").insert("weight1", "6");

        // Both weigh the first component by 1/4 and the second by 3/4; the metal is
        // bounded as in the models' case.
        const std::vector<Case> cases =
        {
            {
                "bsdf_blend of lambertian 1 and 0.5",
                furnace(Shape::MeshSphere, { bsdf("bsdf_blend", blend), lambertian("a", "1.0"), lambertian("b", "0.5") }),
                exactly(0.25 + 0.75 * 0.5)
            },
            {
                "bsdf_mix of lambertian 1 and 0.5",
                furnace(Shape::MeshSphere, { bsdf("bsdf_mix", mix), lambertian("a", "1.0"), lambertian("b", "0.5") }),
                exactly(0.25 + 0.75 * 0.5)
            },
            { "bsdf_blend of lambertian and specular", furnace(Shape::MeshSphere, { bsdf("bsdf_blend", blend), lambertian("a", "1.0"), specular }), exactly(1.0) },
            { "bsdf_mix of lambertian and specular", furnace(Shape::MeshSphere, { bsdf("bsdf_mix", mix), lambertian("a", "1.0"), specular }), exactly(1.0) },
            {
                "bsdf_blend of lambertian and metal",
                furnace(Shape::MeshSphere, { bsdf("bsdf_blend", blend), lambertian("a", "1.0"), metal }),
                between(0.25 + 0.75 * 0.98, 1.0)
            }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenAnEmittingEnclosure_ReadsTheAlbedoByPathAndBidirectionalTracing)
    {
        // The bidirectional engine joins a camera vertex to light through its surface
        // when its BSDF takes light from there: light that crosses a diffuse BTDF, or
        // that tilted shading normals take in from behind. Where the path crosses a
        // surface further on, only the strategies that scatter there from the camera's
        // side make it: the sphere takes enough samples that the bound (about 1%)
        // tells the 2.4% that counting the others loses.
        const std::vector<Bsdf> white = { lambertian("bsdf", "1.0") };
        const std::vector<Bsdf> btdf = { bsdf("diffuse_btdf", ParamArray().insert("transmittance", "1.0")) };

        std::vector<Case> cases =
        {
            { "lambertian_brdf, mesh grid", enclosed(Shape::MeshGrid, white), exactly(1.0) },
            { "lambertian_brdf, mesh grid, bdpt", bidirectional(enclosed(Shape::MeshGrid, white)), exactly(1.0) },
            { "lambertian_brdf, tilted shading normals", enclosed(Shape::TiltedSquare, white), exactly(1.0) },
            { "lambertian_brdf, tilted shading normals, bdpt", bidirectional(enclosed(Shape::TiltedSquare, white)), exactly(1.0) },
            { "diffuse_btdf, mesh grid", enclosed(Shape::MeshGrid, btdf), exactly(1.0) },
            { "diffuse_btdf, mesh grid, bdpt", bidirectional(enclosed(Shape::MeshGrid, btdf)), exactly(1.0) },
            { "diffuse_btdf, mesh sphere", enclosed(Shape::MeshSphere, btdf), exactly(1.0) },
            { "diffuse_btdf, mesh sphere, bdpt", bidirectional(enclosed(Shape::MeshSphere, btdf)), exactly(1.0) }
        };
        cases.back().m_setup.m_samples = 64;

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenEveryObjectKind_ReadsOne)
    {
        const std::vector<Bsdf> white = { lambertian("bsdf", "1.0") };

        // A hit on a curve faces the ray, so white hairs scatter like any white surface;
        // the pixels between them see the environment.
        std::vector<Case> cases =
        {
            { "mesh sphere", furnace(Shape::MeshSphere, white), exactly(1.0) },
            { "mesh grid", furnace(Shape::MeshGrid, white), exactly(1.0) },
            { "sphere_object", furnace(Shape::SphereObject, white), exactly(1.0) },
            { "rectangle_object", furnace(Shape::RectangleObject, white), exactly(1.0) },
            { "disk_object", furnace(Shape::DiskObject, white), exactly(1.0) },
            { "curve_object", furnace(Shape::Hairball, white), exactly(1.0) },
            { "mesh sphere in tiles larger than the frame", furnace(Shape::MeshSphere, white), exactly(1.0) }
        };
        cases.back().m_setup.m_tile_size = "128 128";

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenAHomogeneousVolumeOfAlbedoOne_ReadsOne)
    {
        // A medium that scatters all that it meets and absorbs nothing, in the sphere.
        const ParamArray volume =
            ParamArray().insert("absorption", "0.0").insert("scattering", "1.0").insert("phase_function_model", "isotropic");

        std::vector<Case> cases =
        {
            { "generic_volume, isotropic", volume_furnace(volume), exactly(1.0) },
            {
                "generic_volume, henyey",
                volume_furnace(ParamArray(volume).insert("phase_function_model", "henyey").insert("average_cosine", "0.5")),
                exactly(1.0)
            },
            {
                "generic_volume, nearly empty",
                volume_furnace(ParamArray(volume).insert("scattering", "0.0001")),
                exactly(1.0)
            }
        };

        // Seen whole, so that the rays near its silhouette cross the medium over the
        // shortest distances.
        cases.back().m_setup.m_shape = Shape::SmallMeshSphere;
        cases.back().m_setup.m_samples = 256;

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenEveryEnvironmentEDFOfConstantRadiance_ReadsOne)
    {
        // The two analytic skies have no constant configuration.
        const std::vector<Case> cases =
        {
            { "constant_environment_edf", environment("constant_environment_edf", Radiance1), exactly(1.0) },
            {
                "constant_environment_edf of a linear_rgb colour",
                environment("constant_environment_edf", ParamArray().insert("radiance", "white_linear_rgb")),
                exactly(1.0)
            },
            {
                "constant_hemisphere_environment_edf",
                environment(
                    "constant_hemisphere_environment_edf",
                    ParamArray().insert("upper_hemi_radiance", "1.0").insert("lower_hemi_radiance", "1.0")),
                exactly(1.0)
            },
            {
                "gradient_environment_edf",
                environment("gradient_environment_edf", ParamArray().insert("horizon_radiance", "1.0").insert("zenith_radiance", "1.0")),
                exactly(1.0)
            },
            { "latlong_map_environment_edf of a uniform value", environment("latlong_map_environment_edf", Radiance1), exactly(1.0) },
            {
                "latlong_map_environment_edf of a texture",
                environment("latlong_map_environment_edf", ParamArray().insert("radiance", "map_inst")),
                exactly(1.0)
            },
            { "mirrorball_map_environment_edf of a uniform value", environment("mirrorball_map_environment_edf", Radiance1), exactly(1.0) },
            {
                "mirrorball_map_environment_edf of a texture",
                environment("mirrorball_map_environment_edf", ParamArray().insert("radiance", "map_inst")),
                exactly(1.0)
            },
            {
                "osl_environment_edf of a background shader",
                environment("osl_environment_edf", ParamArray().insert("osl_background", "white_background")),
                exactly(1.0)
            },

            // Light tracing starts paths on a disk of the scene's size outside it, facing
            // the direction the environment was sampled in; the ball fills the view.
            {
                "constant_environment_edf, light traced",
                light_traced(environment("constant_environment_edf", Radiance1)),
                exactly(1.0)
            },
            {
                "latlong_map_environment_edf of a texture, light traced",
                light_traced(environment("latlong_map_environment_edf", ParamArray().insert("radiance", "map_inst"))),
                exactly(1.0)
            },
            {
                "mirrorball_map_environment_edf of a texture, light traced",
                light_traced(environment("mirrorball_map_environment_edf", ParamArray().insert("radiance", "map_inst"))),
                exactly(1.0)
            },
            {
                "osl_environment_edf of a background shader, light traced",
                light_traced(environment("osl_environment_edf", ParamArray().insert("osl_background", "white_background"))),
                exactly(1.0)
            }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenADirectionalOrAPointLight_ReadsAlbedoOverPiTimesTheIrradiance)
    {
        const double albedo_over_pi = 0.8 / Pi<double>();

        // The directional light turned by 60 degrees about y comes from (sin 60, 0, cos 60).
        const LightModel slanted_light{
            "directional_light",
            ParamArray().insert("irradiance", "2.0"),
            Matrix4d::make_rotation_y(deg_to_rad(60.0)) };

        // Along the camera's axis, the disk that light paths start from lies in the
        // camera's view: light tracing reads it as much too bright if it takes a point of
        // the disk for a point of the light.
        const LightModel axial_light{ "directional_light", ParamArray().insert("irradiance", "1.0"), Matrix4d::identity() };

        const LightModel point_light_beside{
            "point_light",
            ParamArray().insert("intensity", "10.0"),
            Matrix4d::make_translation(Vector3d(PointLightBeside, 0.0, -1.0 + PointLightHeight)) };

        Setup behind_camera = lit_plane(axial_light);
        behind_camera.m_shape = Shape::GridBehindCamera;

        // On the tilted square, whose shading normals lean 60 degrees toward +x, the
        // light from 20 degrees and the light from 100 degrees (behind the surface) both
        // fall at 40 degrees to the shading normal.
        const LightModel light_at_20{ "directional_light", ParamArray().insert("irradiance", "1.0"), Matrix4d::make_rotation_y(deg_to_rad(20.0)) };
        const LightModel light_at_100{ "directional_light", ParamArray().insert("irradiance", "1.0"), Matrix4d::make_rotation_y(deg_to_rad(100.0)) };
        const Expected at_40_degrees = exactly(albedo_over_pi * std::cos(deg_to_rad(40.0)));

        const std::vector<Case> cases =
        {
            { "directional_light of irradiance 2 at 60 degrees", lit_plane(slanted_light), exactly(albedo_over_pi * 2.0 * 0.5) },
            {
                "point_light of intensity 10 at height 2",
                lit_plane(
                    LightModel{
                        "point_light",
                        ParamArray().insert("intensity", "10.0"),
                        Matrix4d::make_translation(Vector3d(0.0, 0.0, -1.0 + PointLightHeight)) }),
                Expected{ albedo_over_pi * 10.0, albedo_over_pi * 10.0, 0.0, point_light_profile }
            },
            { "directional_light along the camera's axis", lit_plane(axial_light), exactly(albedo_over_pi) },
            {
                "point_light of intensity 10 at height 2 beside the view",
                lit_plane(point_light_beside),
                Expected{ albedo_over_pi * 10.0, albedo_over_pi * 10.0, 0.0, point_light_beside_profile }
            },

            // Light tracing: the same values, its lights out of view.
            {
                "directional_light of irradiance 2 at 60 degrees, light traced",
                light_traced(lit_plane(slanted_light)),
                exactly(albedo_over_pi * 2.0 * 0.5)
            },
            { "directional_light along the camera's axis, light traced", light_traced(lit_plane(axial_light)), exactly(albedo_over_pi) },
            {
                "point_light of intensity 10 at height 2 beside the view, light traced",
                light_traced(lit_plane(point_light_beside)),
                Expected{ albedo_over_pi * 10.0, albedo_over_pi * 10.0, 0.0, point_light_beside_profile }
            },

            // Behind the orthographic camera's plane, where its rays start: light tracing
            // must connect the plane along the rays, which see its lit side.
            { "directional_light on a plane behind the camera", behind_camera, exactly(albedo_over_pi) },
            { "directional_light on a plane behind the camera, light traced", light_traced(behind_camera), exactly(albedo_over_pi) },

            { "directional_light at 20 degrees on tilted shading normals", on_tilted_square(lit_plane(light_at_20)), at_40_degrees },
            {
                "directional_light at 20 degrees on tilted shading normals, light traced",
                light_traced(on_tilted_square(lit_plane(light_at_20))),
                at_40_degrees
            },
            {
                "directional_light at 100 degrees, behind the surface, on tilted shading normals",
                on_tilted_square(lit_plane(light_at_100)),
                at_40_degrees
            },
            {
                "directional_light at 100 degrees, behind the surface, on tilted shading normals, light traced",
                light_traced(on_tilted_square(lit_plane(light_at_100))),
                at_40_degrees
            }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenASpotLightOrAnEmittingSquare_ReadsAlbedoOverPiTimesTheIrradiance)
    {
        const double albedo_over_pi = 0.8 / Pi<double>();

        // The camera sees the spot light, from outside its cone: it sends nothing toward
        // the camera, whatever it sends along the light paths.
        const Setup spot =
            lit_plane(
                LightModel{
                    "spot_light",
                    ParamArray().insert("intensity", "10.0").insert("inner_angle", "140").insert("outer_angle", "150"),
                    Matrix4d::make_translation(Vector3d(0.0, 0.0, -1.0 + SpotLightHeight)) });

        const Expected spot_value{ albedo_over_pi * 10.0, albedo_over_pi * 10.0, 0.0, spot_light_profile };
        const Expected emitter_value{ albedo_over_pi, albedo_over_pi, 0.0, emitter_profile };

        // On the tilted square, whose shading normals lean toward the emitters: the one
        // beside the view, and the one below the plane's height, which only the shading
        // normals see.
        const Setup tilted = on_tilted_square(lit_plane(Emitter::MeshSquare));
        const Setup behind = on_tilted_square(lit_plane(Emitter::MeshSquareBehind));
        const Expected tilted_value{ albedo_over_pi, albedo_over_pi, 0.0, tilted_emitter_profile };
        const Expected behind_value{ albedo_over_pi, albedo_over_pi, 0.0, tilted_emitter_behind_profile };

        const std::vector<Case> cases =
        {
            { "spot_light of intensity 10 pointing away from the camera", spot, spot_value },
            { "spot_light of intensity 10 pointing away from the camera, light traced", light_traced(spot), spot_value },
            { "emitting mesh square beside the view", lit_plane(Emitter::MeshSquare), emitter_value },
            { "emitting mesh square beside the view, light traced", light_traced(lit_plane(Emitter::MeshSquare)), emitter_value },
            { "emitting rectangle_object beside the view", lit_plane(Emitter::RectangleObject), emitter_value },
            {
                "emitting rectangle_object beside the view, light traced",
                light_traced(lit_plane(Emitter::RectangleObject)),
                emitter_value
            },
            { "emitting mesh square beside the view, bdpt", bidirectional(lit_plane(Emitter::MeshSquare)), emitter_value },

            { "emitting mesh square beside the view, tilted shading normals", tilted, tilted_value },
            { "emitting mesh square beside the view, tilted shading normals, light traced", light_traced(tilted), tilted_value },
            { "emitting mesh square beside the view, tilted shading normals, bdpt", bidirectional(tilted), tilted_value },
            { "emitting mesh square behind the surface, tilted shading normals", behind, behind_value },
            { "emitting mesh square behind the surface, tilted shading normals, light traced", light_traced(behind), behind_value },
            { "emitting mesh square behind the surface, tilted shading normals, bdpt", bidirectional(behind), behind_value }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenAnEnclosureOfTheSpherePrimitive_ReadsTheAlbedoInEveryEngine)
    {
        // The triangle trees intersect triangles of float edges: a light path leaving a
        // point of an emitting triangle starts just off that plane, or it meets its own
        // triangle at once. The sphere primitive's edges are not exact in float.
        const std::vector<Bsdf> white = { lambertian("bsdf", "1.0") };
        Setup coarse = enclosed(Shape::MeshGrid, white);
        coarse.m_emitter = Emitter::CoarseEnclosure;

        const std::vector<Case> cases =
        {
            { "lambertian_brdf, mesh grid, coarse enclosure", coarse, exactly(1.0) },
            { "lambertian_brdf, mesh grid, coarse enclosure, bdpt", bidirectional(coarse), exactly(1.0) },
            { "lambertian_brdf, mesh grid, coarse enclosure, light traced", light_traced(coarse), exactly(1.0) },
            { "lambertian_brdf, mesh grid, light traced", light_traced(enclosed(Shape::MeshGrid, white)), exactly(1.0) }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenAnEmittingSpherePrimitive_EveryEngineAgreesWithPathTracing)
    {
        const Setup sphere = lit_plane(Emitter::MeshSphere);
        const Expected profile{ 1.0, 1.0, 0.0, emitter_sphere_profile };

        const std::vector<std::string> results =
            check_engines_agree(
                "emitting sphere primitive beside the view",
                sphere,
                { { "light traced", light_traced(sphere) }, { "bdpt", bidirectional(sphere) } },
                profile);

        for (const std::string& result : results)
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenARoughGlassSlabInFront_LightTracingAgreesWithPathTracing)
    {
        // The spot-lit plane seen through glass: light paths reach the camera from the
        // slab's front, lit from inside the glass and seen from outside it, where the
        // glass lies behind the interface. Light tracing finds so few paths through a
        // lobe this narrow that it takes many splats.
        Setup slab =
            lit_plane(
                LightModel{
                    "spot_light",
                    ParamArray().insert("intensity", "10.0").insert("inner_angle", "140").insert("outer_angle", "150"),
                    Matrix4d::make_translation(Vector3d(0.0, 0.0, -1.0 + SpotLightHeight)) });
        slab.m_glass_roughness = "0.2";

        const std::vector<std::string> results =
            check_engines_agree(
                "spot-lit plane behind glass of roughness 0.2",
                slab,
                { { "light traced", light_traced(slab, 1024) } },
                Expected{ 1.0, 1.0, 0.0, spot_light_profile });

        for (const std::string& result : results)
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenAnAbsorbingRoughGlassSlabInFront_ReadsWhatTheGlassLetsThrough)
    {
        // Glass of roughness 0.3 that lets through half of the light over its thickness,
        // seen through along its normal: what lies under the slab (the spot light and the
        // plane that it lights, or a plane that emits radiance 1 toward the camera) reads
        // through the two interfaces, (1 - 0.04)^2, and the glass, one half. The rough
        // lobe lengthens the paths through the glass, and rough glass loses the light
        // that would scatter more than once between its microfacets: 3% lower at most.
        // The slab sends some of the lit plane's light back to it: 1% higher at most.
        // Light paths reach the camera from the slab's inner side, whose connections
        // carry the absorption of the glass that the light crossed to get there.
        const double through = 0.5 * square(1.0 - 0.04);
        const double spot_irradiance = 0.8 / Pi<double>() * 10.0;

        const auto behind_slab = [](Setup setup)
        {
            setup.m_glass_roughness = "0.3";
            setup.m_glass_transmittance = "0.5";
            return setup;
        };

        const Setup spot =
            behind_slab(
                lit_plane(
                    LightModel{
                        "spot_light",
                        ParamArray().insert("intensity", "10.0").insert("inner_angle", "140").insert("outer_angle", "150"),
                        Matrix4d::make_translation(Vector3d(0.0, 0.0, -1.0 + SpotLightHeight)) }));
        Setup emitting = behind_slab(Setup{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} });
        emitting.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };

        const Expected spot_value{ 0.97 * spot_irradiance * through, 1.01 * spot_irradiance * through, 0.0, spot_light_profile };
        const Expected emitting_value = between(0.97 * through, through);

        const std::vector<Case> cases =
        {
            { "spot-lit plane under absorbing glass", spot, spot_value },
            { "spot-lit plane under absorbing glass, light traced", light_traced(spot, 256), spot_value },
            { "emitting plane under absorbing glass", emitting, emitting_value },
            { "emitting plane under absorbing glass, light traced", light_traced(emitting, 256), emitting_value },
            { "emitting plane under absorbing glass, bdpt", bidirectional(emitting), emitting_value }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(EmittingPlane_GivenGlassOfATransmittanceAbove1OrANegativeDistanceOrDensity_ReadsAsUnderClearGlassAndWarnsOnce)
    {
        // A transmittance above 1, or a negative distance, density or absorption
        // coefficient, would make the glass's medium a gain: each is taken at its limit
        // (1, and the minimum 0, which absorbs nothing), so that the emitting plane under
        // the slab reads as under the same slab without absorption (clear glass; a
        // specular BTDF of density 0, whose transmittance still tints the interface), by
        // path tracing and, glass, by light tracing: the same paths, each pixel the same
        // to float rounding. One warning names the BSDF.
        struct Row
        {
            const char* m_model;
            const char* m_transmittance;    // of glass with a density, its absorption coefficient
            const char* m_distance;         // of glass without a density
            const char* m_density;
            const char* m_multiplier;       // of the specular BTDF's transmittance
            const char* m_warning;
        };

        const std::string warned = "warning: while preparing bsdf \"/scene/assembly/glass_bsdf\" for rendering a frame: ";
        const std::string taken = " is above 1; the absorption of the medium behind takes it as 1.\n";
        const std::string above = warned + "input \"volume_transmittance\"" + taken;
        const std::string btdf_above = warned + "input \"transmittance\" times input \"transmittance_multiplier\"" + taken;
        const std::string below_absorption =
            warned + "input \"volume_absorption\" is below 0; the absorption of the medium behind takes it as 0.\n";
        const char* below_density =
            "warning: bsdf \"/scene/assembly/glass_bsdf\": value -4.0 of input \"volume_density\" "
            "is below its hard minimum 0.0.\n";
        const Row rows[] =
        {
            { "glass_bsdf", "2.0", "0.1", nullptr, "1.0", above.c_str() },
            { "glass_bsdf", "1.2", "0.1", nullptr, "1.0", above.c_str() },
            {
                "glass_bsdf", "0.5", "-0.1", nullptr, "1.0",
                "warning: bsdf \"/scene/assembly/glass_bsdf\": value -0.1 of input \"volume_transmittance_distance\" "
                "is below its hard minimum 0.0.\n"
            },
            { "glass_bsdf", "1.0", nullptr, "-4.0", "1.0", below_density },
            { "glass_bsdf", "-1.0", nullptr, "4.0", "1.0", below_absorption.c_str() },
            { "specular_btdf", "2.0", nullptr, "4.0", "1.0", btdf_above.c_str() },
            { "specular_btdf", "0.6", nullptr, "4.0", "2.0", btdf_above.c_str() },
            { "specular_btdf", "0.5", nullptr, "-4.0", "1.0", below_density }
        };

        Setup clear{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        clear.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };
        clear.m_glass_roughness = "0.3";

        for (const bool traced_from_lights : { false, true })
        {
            for (const char* mode : { "rgb", "spectral" })
            {
                const char* engine = traced_from_lights ? "light traced" : "path traced";
                const Reading clear_reading =
                    read(Case{ "clear glass", traced_from_lights ? light_traced(clear) : clear, exactly(1.0) }, mode);

                for (const Row& row : rows)
                {
                    const bool btdf = std::string(row.m_model) == "specular_btdf";

                    // No light path reaches the camera through the smooth interface of a
                    // specular BTDF: light tracing sees the plane under it black.
                    if (traced_from_lights && btdf)
                        continue;

                    Setup glass = clear;
                    glass.m_glass_model = row.m_model;
                    glass.m_glass_transmittance = row.m_transmittance;
                    glass.m_btdf_multiplier = row.m_multiplier;

                    Setup unabsorbing = glass;
                    unabsorbing.m_glass_density = "0.0";

                    if (row.m_distance != nullptr)
                        glass.m_glass_distance = row.m_distance;
                    glass.m_glass_density = row.m_density;

                    const std::string label =
                        std::string(row.m_model) + " of transmittance " + row.m_transmittance +
                        (btdf ? std::string(" times ") + row.m_multiplier : std::string()) +
                        (row.m_density != nullptr
                            ? std::string(" and density ") + row.m_density
                            : std::string(" over ") + row.m_distance) +
                        ", " + engine + " (" + mode + ")";
                    const Reading reading =
                        read(Case{ "glass", traced_from_lights ? light_traced(glass) : glass, exactly(1.0) }, mode);
                    const Reading reference =
                        btdf
                            ? read(Case{ "unabsorbing", unabsorbing, exactly(1.0) }, mode)
                            : clear_reading;

                    EXPECT_EQ(label + ": logged: " + row.m_warning, label + ": " + reading.m_problems);

                    std::size_t different = 0;
                    for (std::size_t i = 0; i < 3; ++i)
                    {
                        for (std::size_t p = 0, e = reference.m_pixels[i].size(); p < e; ++p)
                        {
                            const double a = reference.m_pixels[i][p];
                            const double b = reading.m_pixels[i][p];
                            if (!(std::abs(a - b) <= RoundingAllowance * std::max(1.0, std::abs(a))))
                                ++different;
                        }
                    }

                    EXPECT_EQ(
                        std::string(),
                        different == 0
                            ? std::string()
                            : label + ": " + std::to_string(different) + " values apart from the slab without absorption: " +
                              describe(reading) + " against " + describe(reference));
                }
            }
        }
    }

    TEST_CASE(Emitter_GivenBehindAnAbsorbingGlassSlabOfRoughness06_BidirectionalAndLightTracingAgree)
    {
        // Through so wide a lobe, the bidirectional engine often reaches the emitter by
        // joining the slab's inner side to it, and light tracing connects that side to
        // the camera: both carry the absorption of the glass that the light crossed.
        Setup emitting{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        emitting.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };
        emitting.m_glass_roughness = "0.6";
        emitting.m_glass_transmittance = "0.5";

        Setup bdpt = bidirectional(emitting);
        bdpt.m_samples = 64;
        const Case bidirectional_case{ "emitting plane under absorbing glass of roughness 0.6", bdpt, exactly(1.0) };
        const Case light_traced_case{ bidirectional_case.m_label, light_traced(emitting, 1024), exactly(1.0) };

        for (const char* mode : { "rgb", "spectral" })
        {
            EXPECT_EQ(
                std::string(),
                compare(
                    std::string(bidirectional_case.m_label) + " (" + mode + ")",
                    "bdpt", read(bidirectional_case, mode),
                    "light traced", read(light_traced_case, mode)));
        }
    }

    TEST_CASE(AbsorbingRoughGlassSlab_GivenASmallEmitterOrAnEnvironmentBehind_EveryEngineAgreesWithPathTracing)
    {
        // A slab of roughness 0.6 whose glass lets through half of the light over its
        // thickness, in front of a sphere of radius 0.75: the sphere emits radiance 1 in
        // a black world, or is black in an environment of radiance 1 (for the
        // bidirectional engine, which sees no environment, inside the emitting
        // enclosure). Path tracing samples the light at the slab's inner side, reached
        // through the glass, where the wide lobe leaves much of the image to light
        // sampling; it also finds the light by scattering alone, and the bidirectional
        // engine and light tracing find it from the light's side. The emitter shows as a
        // blurred disk: the renders are compared pixel by pixel.
        const auto behind_slab = [](Setup setup)
        {
            setup.m_glass_roughness = "0.6";
            setup.m_glass_transmittance = "0.5";
            setup.m_samples = 256;
            return setup;
        };

        Setup emitter = behind_slab(Setup{ Shape::SmallMeshSphere, {}, ParamArray(), {}, nullptr, ParamArray(), {} });
        emitter.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };

        const Setup black_sphere =
            behind_slab(Setup{ Shape::SmallMeshSphere, { lambertian("bsdf", "0.0") }, ParamArray(), {}, nullptr, ParamArray(), {} });
        Setup environment = black_sphere;
        environment.m_env_model = "constant_environment_edf";
        environment.m_env_params = Radiance1;
        Setup enclosure = black_sphere;
        enclosure.m_emitter = Emitter::Enclosure;

        struct Lighting
        {
            const char*     m_label;
            Setup           m_setup;
            Setup           m_bidirectional;
        };

        const Lighting lightings[] =
        {
            { "emitting sphere behind absorbing glass of roughness 0.6", emitter, emitter },
            { "environment behind absorbing glass of roughness 0.6", environment, enclosure }
        };

        for (const Lighting& lighting : lightings)
        {
            const std::vector<std::string> results =
                check_engines_agree(
                    lighting.m_label,
                    lighting.m_setup,
                    {
                        { "path traced without light sampling", without_light_sampling(lighting.m_setup) },
                        { "bdpt", bidirectional(lighting.m_bidirectional) },
                        { "light traced", light_traced(lighting.m_setup) }
                    },
                    exactly(1.0),
                    compare_pixels);

            for (const std::string& result : results)
                EXPECT_EQ(std::string(), result);
        }
    }

    TEST_CASE(Emitter_GivenInsideAnAbsorbingSmoothGlassSlab_ReadsItsRadianceThroughTheGlassBetween)
    {
        // A square emitting radiance 1 toward the camera halfway through a smooth slab
        // whose glass lets through half of the light over its thickness: seen along the
        // normal, through the Fresnel transmission of the front interface, 1 - 0.04, out
        // of glass of index 1.5, which divides radiance by 1.5^2, and through half the
        // thickness of the glass, sqrt(0.5).
        Setup inside{ Shape::GridInGlassSlab, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        inside.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };
        inside.m_glass_roughness = "0.0";
        inside.m_glass_transmittance = "0.5";

        const Expected value = exactly((1.0 - 0.04) / square(1.5) * std::sqrt(0.5));

        // Photon mapping stores photons on diffuse surfaces only, here a black one.
        Setup black_inside = inside;
        black_inside.m_bsdfs = { lambertian("bsdf", "0.0") };

        const std::vector<Case> cases =
        {
            { "emitter inside absorbing smooth glass", inside, value },
            { "emitter inside absorbing smooth glass, without light sampling", without_light_sampling(inside), value },
            { "emitter inside absorbing smooth glass, bdpt", bidirectional(inside), value },
            { "emitter inside absorbing smooth glass, sppm", photon_mapped(black_inside), value }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);

        // The photons stored on a white square there carry the absorption of the glass
        // on their way to it, as the camera's paths do.
        Setup white_inside{ Shape::GridInGlassSlab, { lambertian("bsdf", "1.0") }, ParamArray(), {}, nullptr, ParamArray(), {} };
        white_inside.m_glass_roughness = "0.0";
        white_inside.m_glass_transmittance = "0.5";
        white_inside.m_env_model = "constant_environment_edf";
        white_inside.m_env_params = Radiance1;

        Setup environment_photons = photon_mapped(white_inside, 8);
        environment_photons.m_settings.insert_path("sppm.env_photons_per_pass", "50000");

        for (const std::string& result :
                check_engines_agree(
                    "white square inside absorbing smooth glass in an environment",
                    white_inside,
                    { { "sppm", environment_photons } }))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(EmittingPlane_GivenUnderAGlassSlabInsideAnother_PathTracingAgreesWithBidirectional)
    {
        // The emitting plane seen through the smooth slab, which holds a thinner slab of
        // the same index (so that the light crosses its faces unbent) or of water's, above
        // the outer slab's medium priority or equal to it, clear or letting through half of
        // the light, smooth or rough. Path tracing, with caustics and without, with light
        // sampling and without, agrees with the bidirectional engine, which has no rules
        // of what may follow what.
        const InnerSlab slabs[] =
        {
            { "1.5", "0.0", nullptr, "1" },
            { "1.5", "0.0", "0.5", "1" },
            { "1.5", "0.0", nullptr, "0" },
            { "1.5", "0.0", "0.5", "0" },
            { "1.5", "0.3", nullptr, "1" },
            { "1.5", "0.3", "0.5", "1" },
            { "1.5", "0.3", nullptr, "0" },
            { "1.5", "0.3", "0.5", "0" },
            { "1.33", "0.0", nullptr, "1" },
            { "1.33", "0.0", "0.5", "1" },
            { "1.33", "0.0", nullptr, "0" },
            { "1.33", "0.0", "0.5", "0" },
            { "1.33", "0.3", nullptr, "1" },
            { "1.33", "0.3", "0.5", "1" },
            { "1.33", "0.3", nullptr, "0" },
            { "1.33", "0.3", "0.5", "0" }
        };

        for (const InnerSlab& slab : slabs)
        {
            Setup emitting{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
            emitting.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };
            emitting.m_glass_roughness = "0.0";
            emitting.m_inner_slab = slab;

            const std::string label =
                std::string("emitting plane under smooth glass holding glass of index ") + slab.m_ior +
                ", roughness " + slab.m_roughness + (slab.m_transmittance != nullptr ? ", absorbing" : ", clear") +
                ", medium priority " + slab.m_priority + " over 0";

            const std::vector<std::string> results =
                check_engines_agree(
                    label.c_str(),
                    emitting,
                    {
                        { "path traced without light sampling", without_light_sampling(emitting) },
                        { "path traced without caustics", without_caustics(emitting) },
                        { "path traced without caustics nor light sampling", without_caustics(without_light_sampling(emitting)) },
                        { "bdpt", bidirectional(emitting) }
                    });

            for (const std::string& result : results)
                EXPECT_EQ(std::string(), result);
        }
    }

    TEST_CASE(Emitter_GivenSeenThroughAChainOfSmoothOrSpecularSurfaces_PathTracingWithoutCausticsAgreesWithBidirectional)
    {
        // The camera sees the light only through surfaces that are specular or smooth,
        // glossy lobes as narrow as a microfacet lobe at its floor (a Blinn or Phong
        // exponent of 2000000 or more), which scatter as specular ones do: the
        // emitting plane under a smooth or nearly smooth glass pane with a specular BTDF
        // pane beyond it or a specular BTDF slab inside it, or the emitting enclosure in a
        // reflector seen through a pane. No bounce of such a chain makes a caustic: path
        // tracing without caustics, with light sampling and without, agrees with path
        // tracing with caustics and with the bidirectional engine. Light tracing next to
        // never reaches the camera through the first surface.
        const auto under_glass = [](const char* roughness, const char* ior, const char* priority, const bool beyond, const double tilt = 0.0)
        {
            Setup setup{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
            setup.m_edfs = { Bsdf{ "edf", "diffuse_edf", Radiance1 } };
            setup.m_glass_roughness = roughness;
            setup.m_inner_slab = InnerSlab{ ior, nullptr, nullptr, priority, "specular_btdf", beyond };
            setup.m_slab_tilt = tilt;
            return setup;
        };

        const auto through_pane = [](const char* pane_model, Setup setup)
        {
            setup.m_emitter = Emitter::Enclosure;
            setup.m_glass_roughness = "0.0";
            setup.m_glass_model = pane_model;
            if (std::string(pane_model) == "specular_btdf")
                setup.m_glass_transmittance = "1.0";
            return setup;
        };
        const auto reflector = [&](const char* pane_model, const char* model, const ParamArray& params)
        {
            return through_pane(pane_model, enclosed(Shape::MeshGrid, { bsdf(model, params) }));
        };
        const auto closure = [&](const char* pane_model, const char* body)
        {
            Setup setup = enclosed(Shape::MeshGrid, {});
            setup.m_osl_body = body;
            return through_pane(pane_model, setup);
        };

        const ParamArray mirror = ParamArray().insert("reflectance", "0.9");
        const ParamArray smooth_metal =
            ParamArray().insert("normal_reflectance", "0.9").insert("edge_tint", "1.0").insert("roughness", "0.01");
        const ParamArray smooth_glossy =
            ParamArray().insert("reflectance", "0.9").insert("roughness", "0.01").insert("fresnel_weight", "0.0");
        const ParamArray smooth_plastic =
            ParamArray()
                .insert("specular_reflectance", "1.0").insert("diffuse_reflectance", "0.0").insert("roughness", "0.0")
                .insert("ior", "1.5");
        const ParamArray smooth_kelemen =
            ParamArray().insert("matte_reflectance", "0.0").insert("specular_reflectance", "0.9").insert("roughness", "0.0");
        const ParamArray smooth_disney =
            ParamArray().insert("base_color", "0.9").insert("metallic", "1.0").insert("roughness", "0.0");
        const ParamArray smooth_blinn = ParamArray().insert("exponent", "2000000").insert("ior", "2.5");
        const ParamArray smooth_ashikhmin =
            ParamArray()
                .insert("diffuse_reflectance", "0.0").insert("glossy_reflectance", "0.9")
                .insert("shininess_u", "2000000").insert("shininess_v", "2000000");
        const ParamArray narrow_kelemen =
            ParamArray().insert("matte_reflectance", "0.0").insert("specular_reflectance", "0.9").insert("roughness", "0.001");

        struct Row
        {
            std::string     m_label;
            Setup           m_setup;
        };

        const std::string inside = "emitting plane under smooth glass holding a specular BTDF of index ";
        const std::string tilted = ", seen at 30 degrees";

        const Row rows[] =
        {
            { "emitting plane under a specular BTDF pane beyond a smooth glass pane", under_glass("0.0", "1.5", "0", true) },
            { "emitting plane under a specular BTDF pane beyond a glass pane of roughness 0.02", under_glass("0.02", "1.5", "0", true) },
            { inside + "1.33, medium priority 1", under_glass("0.0", "1.33", "1", false) },
            { inside + "1.33, medium priority 0", under_glass("0.0", "1.33", "0", false) },
            { inside + "1.5, medium priority 1", under_glass("0.0", "1.5", "1", false) },
            { inside + "1.5, medium priority 0", under_glass("0.0", "1.5", "0", false) },
            { inside + "1.33, medium priority 1" + tilted, under_glass("0.0", "1.33", "1", false, 30.0) },
            { inside + "1.5, medium priority 1" + tilted, under_glass("0.0", "1.5", "1", false, 30.0) },
            { inside + "1.5, medium priority 0" + tilted, under_glass("0.0", "1.5", "0", false, 30.0) },
            { "specular_brdf seen through a smooth glass pane", reflector("glass_bsdf", "specular_brdf", mirror) },
            { "metal_brdf of roughness 0.01 seen through a specular BTDF pane", reflector("specular_btdf", "metal_brdf", smooth_metal) },
            { "glossy_brdf of roughness 0.01 seen through a specular BTDF pane", reflector("specular_btdf", "glossy_brdf", smooth_glossy) },
            { "plastic_brdf of roughness 0 seen through a specular BTDF pane", reflector("specular_btdf", "plastic_brdf", smooth_plastic) },
            { "kelemen_brdf of roughness 0 seen through a specular BTDF pane", reflector("specular_btdf", "kelemen_brdf", smooth_kelemen) },
            { "disney_brdf of roughness 0, metallic, seen through a specular BTDF pane", reflector("specular_btdf", "disney_brdf", smooth_disney) },
            { "blinn_brdf of exponent 2000000 seen through a specular BTDF pane", reflector("specular_btdf", "blinn_brdf", smooth_blinn) },
            { "ashikhmin_brdf of shininess 2000000 seen through a specular BTDF pane", reflector("specular_btdf", "ashikhmin_brdf", smooth_ashikhmin) },
            { "kelemen_brdf of roughness 0.001 seen through a specular BTDF pane", reflector("specular_btdf", "kelemen_brdf", narrow_kelemen) },
            {
                "lw_metal of roughness 0.01 seen through a specular BTDF pane",
                closure("specular_btdf", "Ci = lw_metal(N, dPdu, color(0.9), color(1), 0.01, 0);")
            },
            {
                "lw_plastic of roughness 0 seen through a specular BTDF pane",
                closure("specular_btdf", "Ci = lw_plastic(N, color(1), 1, 0, 1.5, color(0), 1, 1);")
            },
            {
                "lw_blinn of exponent 2000000 seen through a specular BTDF pane",
                closure("specular_btdf", "Ci = lw_blinn(N, 2000000, 2.5);")
            },
            {
                "phong of exponent 2000000 seen through a specular BTDF pane",
                closure("specular_btdf", "Ci = phong(N, 2000000);")
            },
            {
                "lw_ashikhmin_shirley of exponent 2000000 seen through a specular BTDF pane",
                closure("specular_btdf", "Ci = lw_ashikhmin_shirley(N, dPdu, color(0), color(0.9), 2000000, 2000000, 1);")
            }
        };

        for (const Row& row : rows)
        {
            // Beyond its default of 8 bounces, which would end some of the paths that
            // light takes between the faces of a pane.
            Setup bdpt = bidirectional(row.m_setup);
            bdpt.m_settings.insert_path("bdpt.max_bounces", "64");

            const std::vector<std::string> results =
                check_engines_agree(
                    row.m_label.c_str(),
                    row.m_setup,
                    {
                        { "path traced without caustics", without_caustics(row.m_setup) },
                        { "path traced without caustics nor light sampling", without_caustics(without_light_sampling(row.m_setup)) },
                        { "bdpt", bdpt }
                    });

            for (const std::string& result : results)
                EXPECT_EQ(std::string(), result);
        }

        // A white square halfway through the smooth slab receives the enclosure's light
        // only through the glass, a caustic (about 1 with caustics): without caustics,
        // path tracing reads the slab's reflection of the enclosure and little more.
        Setup caustic = enclosed(Shape::GridInGlassSlab, { lambertian("bsdf", "1.0") });
        caustic.m_glass_roughness = "0.0";
        const std::vector<Case> cases =
        {
            { "white square inside smooth glass, without caustics", without_caustics(caustic), between(0.0, 0.1) },
            { "white square inside smooth glass, without caustics nor light sampling", without_caustics(without_light_sampling(caustic)), between(0.0, 0.1) }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LightTracing_GivenASmoothGlassSlabInFront_WarnsOnceOfItsMaterial)
    {
        // Light tracing next to never reaches the camera through the narrowest lobe of
        // the glass BSDF, that of roughness 0 and, at its floor, of roughness 0.03, nor
        // ever through glass of index 1, which passes light straight through whatever its
        // roughness. Through a rough glass of index 1.5 it does, and does not warn.
        const struct { const char* m_roughness; const char* m_ior; bool m_warns; } rows[] =
        {
            { "0.0", "1.5", true },
            { "0.03", "1.5", true },
            { "0.5", "1.0", true },
            { "0.5", "1.5", false }
        };

        for (const auto& row : rows)
        {
            Setup slab = light_traced(lit_plane(Emitter::MeshSquare));
            slab.m_glass_roughness = row.m_roughness;
            slab.m_glass_ior = row.m_ior;

            auto_release_ptr<Project> project = build_project(slab);
            const rendering_test::Render render =
                rendering_test::render(*project, ParamArray(slab.m_settings).insert("rendering_threads", "1"));

            EXPECT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            EXPECT_EQ(
                row.m_warns
                    ? "warning: material \"/scene/assembly/glass_material\" is a smooth or near-smooth interface, through "
                      "which light paths next to never reach the camera: light tracing shows what is seen only through it "
                      "black, or as rare bright pixels.\n"
                    : "",
                render.m_problems);
        }
    }

    TEST_CASE(Emitter_GivenBehindTheOrthographicCameraOrAroundIt_ReadsItsRadiance)
    {
        // The orthographic camera's rays start behind it: what they meet behind its
        // plane lies at negative distances from the camera, and emits.
        const Bsdf edf{ "edf", "diffuse_edf", Radiance1 };
        Setup behind{ Shape::GridBehindCamera, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        behind.m_edfs = { edf };
        Setup around{ Shape::EnclosingSphere, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        around.m_edfs = { edf };

        const std::vector<Case> cases =
        {
            { "emitting square behind the camera", behind, exactly(1.0) },
            { "emitting square behind the camera, bdpt", bidirectional(behind), exactly(1.0) },
            { "emitting square behind the camera, light traced", light_traced(behind), exactly(1.0) },
            { "emitting sphere about the camera", around, exactly(1.0) },
            { "emitting sphere about the camera, bdpt", bidirectional(around), exactly(1.0) },
            { "emitting sphere about the camera, light traced", light_traced(around), exactly(1.0) }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Emitter_GivenAnInfiniteRadiance_EveryEngineDropsItsSamplesAndSaysSo)
    {
        // A plane whose radiance overflows to infinity: path tracing and light tracing
        // alike drop its samples, saying so, and leave the pixels black.
        Setup infinite{ Shape::MeshGrid, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        infinite.m_edfs =
            { Bsdf{ "edf", "diffuse_edf", ParamArray().insert("radiance", "1e38").insert("radiance_multiplier", "10") } };

        const std::vector<std::pair<const char*, Setup>> engines =
        {
            { "path traced", infinite },
            { "light traced", light_traced(infinite) }
        };

        for (const auto& engine : engines)
        {
            for (const char* mode : { "rgb", "spectral" })
            {
                const Reading reading = read(Case{ engine.first, engine.second, exactly(0.0) }, mode);
                const bool dropped =
                    reading.m_rendered &&
                    reading.m_problems.find("channels NaN or infinite") == std::string::npos &&
                    reading.m_problems.find("had nan, negative or infinite components and w") != std::string::npos &&
                    reading.m_channels[0].m_mean == 0.0 && reading.m_channels[1].m_mean == 0.0 && reading.m_channels[2].m_mean == 0.0;

                EXPECT_EQ(std::string(), dropped ? std::string() : std::string(engine.first) + " (" + mode + "): " + describe(reading));
            }
        }
    }

    TEST_CASE(LitPlane_GivenASpotLightInView_LightTracingReadsItsIntensityAtAnyBudget)
    {
        // A spot light of intensity 10 inside the view, in the middle of a pixel, facing
        // the camera, in a black world: every light path splats the same value on its
        // pixel, and the image, whose mean over the film is the intensity over the film's
        // area, has no variance. Its sum grows with the paths, at one thread or four.
        const Setup spot =
            lit_plane(
                LightModel{
                    "spot_light",
                    ParamArray().insert("intensity", "10.0").insert("inner_angle", "30").insert("outer_angle", "40"),
                    Matrix4d::make_translation(Vector3d(0.0625, 0.0625, -0.5)) * Matrix4d::make_rotation_x(Pi<double>()) });
        const double expected = 10.0 / 4.0;

        Setup four_threads = light_traced(spot, 4096);
        four_threads.m_settings.insert("rendering_threads", "4");

        const std::vector<std::pair<const char*, Setup>> budgets =
        {
            { "64 splats per pixel", light_traced(spot, 64) },
            { "4096 splats per pixel", light_traced(spot, 4096) },
            { "4096 splats per pixel on four threads", four_threads }
        };

        for (const auto& budget : budgets)
        {
            for (const char* mode : { "rgb", "spectral" })
            {
                const Reading reading = read(Case{ budget.first, budget.second, exactly(expected) }, mode);
                bool agrees = reading.m_rendered && reading.m_problems.empty();
                for (std::size_t i = 0; i < 3; ++i)
                {
                    if (!(std::abs(reading.m_channels[i].m_mean - expected) <= RoundingAllowance * expected))
                        agrees = false;
                }

                EXPECT_EQ(
                    std::string(),
                    agrees ? std::string() : std::string(budget.first) + " (" + mode + "): " + describe(reading));
            }
        }
    }

    TEST_CASE(Emitter_GivenAConeSeenFromOutside_ReadsBlack)
    {
        // A black square emitting radiance 1 in a cone of 60 degrees about its shading
        // normals, which lean by 60 degrees away from the camera's axis: the camera lies
        // outside the cone, whatever direction light paths leave in.
        Setup cone{ Shape::TiltedSquare, {}, ParamArray(), {}, nullptr, ParamArray(), {} };
        cone.m_edfs = { Bsdf{ "edf", "cone_edf", ParamArray().insert("radiance", "1.0").insert("angle", "60") } };

        const std::vector<Case> cases =
        {
            { "cone_edf seen from outside its cone", cone, exactly(0.0) },
            { "cone_edf seen from outside its cone, light traced", light_traced(cone), exactly(0.0) }
        };

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(LitPlane_GivenASunLight_LightTracingAgreesWithPathTracing)
    {
        // The sun 30 degrees above the horizon (world +Y up), in the plane of the
        // camera's axis: the disk that its light paths start from overlaps the view.
        const Setup sun =
            lit_plane(
                LightModel{
                    "sun_light",
                    ParamArray().insert("turbidity", "2.0"),
                    Matrix4d::make_rotation_x(deg_to_rad(-30.0)) });

        for (const std::string& result : check_light_tracing_agrees("sun_light at 30 degrees", sun))
            EXPECT_EQ(std::string(), result);
    }

    TEST_CASE(Furnace_GivenEveryBSSRDFModel_ReadsItsAlbedoAndAgreesAcrossSpectrumModes)
    {
        const double exit_factor = subsurface_exit_factor();

        //
        // Analytic: light enters through Fresnel transmission at the viewing angle and
        // leaves with the exit factor's mean, so that a model reads what it scatters
        // times those two. A random walk of reflectance 1 (its albedo fitted within
        // 1e-6 of 1) in the closed sphere scatters every path out again; on a plane a
        // separable profile scatters its integral: the reflectance 0.8 for the
        // normalized diffusion (35 d holds all but 1e-5 of it), 0.999 of it for the
        // Gaussian truncated at 1/1000 of its peak. The OSL closures feed the same models.
        //

        const Expected lossless_walk{ exit_factor, exit_factor, 0.0, sphere_entry_profile };
        const double plane = plane_entry_transmission() * exit_factor;

        std::vector<Case> cases =
        {
            { "randomwalk_bssrdf of reflectance 1", bssrdf_furnace(Shape::MeshSphere, "randomwalk_bssrdf", subsurface("1.0", "0.5")), lossless_walk },
            {
                "normalized_diffusion_bssrdf on a plane",
                bssrdf_furnace(Shape::MeshGrid, "normalized_diffusion_bssrdf", subsurface("0.8", "0.02")),
                exactly(0.8 * plane)
            },
            { "gaussian_bssrdf on a plane", bssrdf_furnace(Shape::MeshGrid, "gaussian_bssrdf", subsurface("0.8", "0.02")), exactly(0.8 * 0.999 * plane) },
            {
                "lw_subsurface, randomwalk, of reflectance 1",
                osl_furnace(Shape::MeshSphere, "Ci = lw_subsurface(\"randomwalk\", N, color(1), color(0.5), 1.3);"),
                lossless_walk
            },
            {
                "lw_subsurface, normalized_diffusion, on a plane",
                osl_furnace(Shape::MeshGrid, "Ci = lw_subsurface(\"normalized_diffusion\", N, color(0.8), color(0.02), 1.3);"),
                exactly(0.8 * plane)
            },
            {
                "lw_subsurface, gaussian, on a plane",
                osl_furnace(Shape::MeshGrid, "Ci = lw_subsurface(\"gaussian\", N, color(0.8), color(0.02), 1.3);"),
                exactly(0.8 * 0.999 * plane)
            }
        };

        // Where light enters, each direction carries its own transmission: found by
        // scattering alone, or weighed by MIS against environment samples, which take
        // other directions, the reading is the same. The cases take enough samples that
        // the bound (about 0.3% of the value) tells the 1.5% of transmissions taken in
        // the wrong direction.
        for (std::size_t i = 0, e = cases.size(); i < e; ++i)
        {
            cases[i].m_setup.m_samples = 256;
            cases.push_back(cases[i]);
            cases.back().m_setup.m_samples_environment = false;
        }

        for (const std::string& result : check_all(cases))
            EXPECT_EQ(std::string(), result);

        //
        // No closed form in the furnace (the dipoles' profiles, a lossy walk, a walk
        // through glass, profiles on a sphere): the spectral render of flat spectra reads
        // what the RGB render reads.
        //

        const std::vector<std::pair<const char*, Setup>> models =
        {
            { "randomwalk_bssrdf of reflectance 0.8", bssrdf_furnace(Shape::MeshSphere, "randomwalk_bssrdf", subsurface("0.8", "0.5")) },
            { "gaussian_bssrdf on a sphere", bssrdf_furnace(Shape::MeshSphere, "gaussian_bssrdf", subsurface("0.8", "0.5")) },
            { "standard_dipole_bssrdf", bssrdf_furnace(Shape::MeshSphere, "standard_dipole_bssrdf", subsurface("0.8", "0.5")) },
            { "better_dipole_bssrdf", bssrdf_furnace(Shape::MeshSphere, "better_dipole_bssrdf", subsurface("0.8", "0.5")) },
            { "directional_dipole_bssrdf", bssrdf_furnace(Shape::MeshSphere, "directional_dipole_bssrdf", subsurface("0.8", "0.5")) },
            {
                "lw_subsurface, standard_dipole",
                osl_furnace(Shape::MeshSphere, "Ci = lw_subsurface(\"standard_dipole\", N, color(0.8), color(0.5), 1.3);")
            },
            {
                "lw_randomwalk_glass",
                osl_furnace(Shape::MeshSphere, "Ci = lw_randomwalk_glass(N, color(0.8), color(0.5), 1.3, 0.1);")
            }
        };

        for (const auto& m : models)
            EXPECT_EQ(std::string(), check_modes_agree(m.first, m.second));
    }
}
