#include "python/bindings.h"
#include "python/pythoncommon.h"

// Fills the current binding scope with every class and function of the bindings. Exported
// under its plain name so that a host program can fill a module of its own.
extern "C" __attribute__((visibility("default"))) void bind_lanterrow_python_classes()
{
    bpy::scope module;

    // Python users read the Python signatures and the docstrings, not the C++ signatures.
    const bpy::docstring_options docstrings(true, true, false);

    // These equal foundation::Lanterrow::get_lib_version() and change together with it.
    module.attr("LANTERROW_VERSION") = 20100;
    module.attr("LANTERROW_VERSION_MAJOR") = 2;
    module.attr("LANTERROW_VERSION_MINOR") = 1;
    module.attr("LANTERROW_VERSION_PATCH") = 0;
    module.attr("LANTERROW_VERSION_MATURITY") = "beta";
    module.attr("LANTERROW_VERSION_STRING") = "2.1.0-beta";

    bind_lanterrow();
    bind_utility();
    bind_murmurhash();
    bind_logger();
    bind_vector();
    bind_basis();
    bind_quaternion();
    bind_bbox();
    bind_matrix();
    bind_transform();
    bind_entity();
    bind_color();
    bind_texture();
    bind_bsdf();
    bind_bssrdf();
    bind_edf();
    bind_volume();
    bind_shader_compiler();
    bind_shader_group();
    bind_shader_query();
    bind_surface_shader();
    bind_material();
    bind_light();
    bind_object();
    bind_curve_object();
    bind_mesh_object();
    bind_assembly();
    bind_camera();
    bind_environment();
    bind_scene();
    bind_image();
    bind_aov();
    bind_post_processing_stage();
    bind_frame();
    bind_fresnel();
    bind_display();
    bind_project();
    bind_renderer_controller();
    bind_tile_callback();
    bind_master_renderer();
}
