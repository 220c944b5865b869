#version 330
#extension GL_ARB_separate_shader_objects : enable

const vec3 LIGHT_POS = vec3(0.0, 0.0, 0.0);
const float LIGHT_COLOR = 1.0;
const float AMBIENT_COLOR = 0.05;
const vec3 MATERIAL_BASE_COLOR = vec3(0.8, 0.8, 0.8);
const float MATERIAL_DIFFUSE_FACTOR = 0.4;
const float MATERIAL_SPECULAR_FACTOR = 0.15;
const float MATERIAL_METALNESS_FACTOR = 0.0;
const float MATERIAL_SHININESS = 80.0;

uniform vec3 u_camera_pos;

layout(location = 0) in vec3 v_world_pos;
layout(location = 1) in vec3 v_norm;

layout(location = 0) out vec4 Target0;

void main()
{
    vec3 N = normalize(v_norm);
    vec3 L = normalize(LIGHT_POS - v_world_pos);
    vec3 V = normalize(u_camera_pos - v_world_pos);
    vec3 H = normalize(L + V);

    vec3 specular_color = mix(vec3(1.0), MATERIAL_BASE_COLOR, MATERIAL_METALNESS_FACTOR);

    vec3 color =
        AMBIENT_COLOR * MATERIAL_BASE_COLOR +
        LIGHT_COLOR * MATERIAL_DIFFUSE_FACTOR * MATERIAL_BASE_COLOR * clamp(dot(N, L), 0.0, 1.0) +
        LIGHT_COLOR * MATERIAL_SPECULAR_FACTOR * specular_color * pow(clamp(dot(N, H), 0.0, 1.0), MATERIAL_SHININESS);

    Target0 = vec4(color, 1.0);
}
