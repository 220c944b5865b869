#pragma once

// The binding steps; bind_lanterrow_python_classes() runs them in this order, since a
// class can only be registered after its base class.

void bind_lanterrow();
void bind_utility();
void bind_murmurhash();
void bind_logger();
void bind_vector();
void bind_basis();
void bind_quaternion();
void bind_bbox();
void bind_matrix();
void bind_transform();
void bind_entity();
void bind_color();
void bind_texture();
void bind_bsdf();
void bind_bssrdf();
void bind_edf();
void bind_volume();
void bind_shader_compiler();
void bind_shader_group();
void bind_shader_query();
void bind_surface_shader();
void bind_material();
void bind_light();
void bind_object();
void bind_curve_object();
void bind_mesh_object();
void bind_assembly();
void bind_camera();
void bind_environment();
void bind_scene();
void bind_image();
void bind_aov();
void bind_post_processing_stage();
void bind_frame();
void bind_fresnel();
void bind_display();
void bind_project();
void bind_renderer_controller();
void bind_tile_callback();
void bind_master_renderer();

// Sends the library's warnings and errors to standard error until a script adds a log
// target of its own; called by the extension module, not by a host program that embeds
// the bindings.
void add_default_log_target();

// Runs every binding step in the current scope: the body of the extension module, and of
// the built-in module of a host program that embeds the interpreter.
extern "C" void bind_lanterrow_python_classes();
