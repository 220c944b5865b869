#version 330
#extension GL_ARB_separate_shader_objects : enable

layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_color;

uniform mat4 u_view;
uniform mat4 u_proj;

layout(location = 0) out vec3 v_color;

void main()
{
    v_color = a_color;
    gl_Position = u_proj * u_view * vec4(a_pos, 1.0);
}
