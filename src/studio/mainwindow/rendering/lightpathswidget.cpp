/*
 * Draws the scene's triangles and the picked light paths with OpenGL 3.3, seen through a camera
 * matrix that the widget keeps itself. set_light_paths() sorts a snapshot brightest first, and the
 * position in that order is the index used for selection, logging and drawing. initializeGL()
 * builds the shaders and uploads scene and paths; later snapshots upload only the paths, and
 * paintGL() draws from the stored buffers and offsets. GL calls need a current context, so code
 * outside the GL callbacks makes it current first. Selection -1 stands for all paths, and changes
 * of the selection are announced through selection_changed().
 */
#include "lightpathswidget.h"

#include "studio/utility/miscellaneous.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectrasterizer.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <QByteArray>
#include <QKeyEvent>
#include <QLabel>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

// The shaders are compiled into the application's resources.
static void initialize_shader_resources()
{
    // The macro declares an external function and so cannot be used inside a namespace, which is
    // why this helper stands outside.
    Q_INIT_RESOURCE(studioresources);
}

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    // Collects an object's triangles as unindexed vertices: position, then normal.
    class OpenGLRasterizer
      : public ObjectRasterizer
    {
      public:
        // Starts afresh for an object. A triangle takes 3 vertices of 6 floats, hence the 18
        // floats reserved for each.
        void begin_object(const std::size_t triangle_count) override
        {
            m_buffer.clear();
            m_buffer.reserve(triangle_count * 18);
            m_triangle_count = 0;
        }

        void end_object() override
        {
        }

        void rasterize(const Triangle& triangle) override
        {
            push(triangle.m_v0, triangle.m_n0);
            push(triangle.m_v1, triangle.m_n1);
            push(triangle.m_v2, triangle.m_n2);
            ++m_triangle_count;
        }

        const std::vector<float>& get_buffer() const { return m_buffer; }
        std::size_t get_triangle_count() const { return m_triangle_count; }

      private:
        std::vector<float>  m_buffer;
        std::size_t         m_triangle_count = 0;

        // Appends three floats; rasterize() relies on the order position, normal, which the
        // attribute offsets in load_object_data() repeat.
        void push(const Vector3d& position, const Vector3d& normal)
        {
            for (std::size_t i = 0; i < 3; ++i)
                m_buffer.push_back(static_cast<float>(position[i]));
            for (std::size_t i = 0; i < 3; ++i)
                m_buffer.push_back(static_cast<float>(normal[i]));
        }
    };

    const char* shader_kind(const GLenum type)
    {
        switch (type)
        {
          case GL_FRAGMENT_SHADER: return "Fragment";
          case GL_VERTEX_SHADER: return "Vertex";
          default: return "Unknown Kind";
        }
    }

    // A failure is logged with the driver's message and not reported to the caller.
    void compile_shader(
        QOpenGLFunctions_3_3_Core*  f,
        const GLuint                shader,
        const GLsizei               count,
        const GLchar**              source,
        const GLint*                length)
    {
        f->glShaderSource(shader, count, source, length);
        f->glCompileShader(shader);

        // The compile status has to be asked for: glCompileShader() itself returns nothing.
        GLint success;
        f->glGetShaderiv(shader, GL_COMPILE_STATUS, &success);
        if (!success)
        {
            GLint type;
            f->glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            char info_log[1024];
            f->glGetShaderInfoLog(shader, sizeof(info_log), nullptr, info_log);
            LOG_ERROR(global_logger(), "opengl: %s shader compilation failed:\n%s", shader_kind(type), info_log);
        }
    }

    // Compiles both stages, links them and stores the program's name in program even if linking
    // fails; the failure goes to the log.
    void create_shader_program(
        QOpenGLFunctions_3_3_Core*  f,
        GLuint&                     program,
        const QByteArray&           vertex_source,
        const QByteArray&           fragment_source)
    {
        const GLuint vertex_shader = f->glCreateShader(GL_VERTEX_SHADER);
        const GLuint fragment_shader = f->glCreateShader(GL_FRAGMENT_SHADER);

        const GLchar* vertex_text = vertex_source.constData();
        // The lengths are passed explicitly, so the sources need no terminating zero.
        const GLint vertex_length = vertex_source.size();
        compile_shader(f, vertex_shader, 1, &vertex_text, &vertex_length);

        const GLchar* fragment_text = fragment_source.constData();
        const GLint fragment_length = fragment_source.size();
        compile_shader(f, fragment_shader, 1, &fragment_text, &fragment_length);

        program = f->glCreateProgram();
        f->glAttachShader(program, vertex_shader);
        f->glAttachShader(program, fragment_shader);
        f->glLinkProgram(program);

        GLint success;
        f->glGetProgramiv(program, GL_LINK_STATUS, &success);
        if (!success)
        {
            char info_log[1024];
            f->glGetProgramInfoLog(program, sizeof(info_log), nullptr, info_log);
            LOG_ERROR(global_logger(), "opengl: shader program linking failed:\n%s", info_log);
        }

        // The shaders stay attached, so GL only marks them here and frees them when the program is
        // deleted.
        f->glDeleteShader(vertex_shader);
        f->glDeleteShader(fragment_shader);
    }

    // The sequence's transform at that time (the sequence need not be prepared).
    Transformd evaluate(const TransformSequence& sequence, const float time)
    {
        // prepare() changes the sequence, so it runs on a copy and the scene's own sequence stays
        // as it is.
        TransformSequence copy(sequence);
        copy.prepare();
        return copy.evaluate(time);
    }

    // Column by column, as OpenGL takes it.
    template <typename T>
    void append_column_major(const Matrix<T, 4, 4>& m, std::vector<float>& out)
    {
        // The translation, column 3, ends up in elements 12 to 14 of the 16 appended.
        for (std::size_t c = 0; c < 4; ++c)
        {
            for (std::size_t r = 0; r < 4; ++r)
                out.push_back(static_cast<float>(m(r, c)));
        }
    }

    // Reinhard, then the sRGB transfer function.
    float path_color(const float v)
    {
        // Brings any radiance from 0 up into the range 0 to 1 so that very bright paths keep
        // distinct colors: 0 stays 0, and 1 becomes 0.5 and then about 0.735.
        const float w = v / (v + 1.0f);
        return w <= 0.0031308f ? 12.92f * w : 1.055f * std::pow(w, 1.0f / 2.4f) - 0.055f;
    }

    // The plain sum of the three channels, without luminance weights; it serves to order the paths
    // and for the log.
    float total_radiance(const LightPathVertex& v)
    {
        return v.m_radiance[0] + v.m_radiance[1] + v.m_radiance[2];
    }
}

// No GL work happens here, since the context does not exist yet; the zero names and -1 locations
// mark what initializeGL() has still to create.
LightPathsWidget::LightPathsWidget(
    const Project&      project,
    const std::size_t   width,
    const std::size_t   height)
  : m_project(project)
  , m_backface_culling_enabled(false)
  , m_selected_light_path_index(-1)
  , m_no_camera_label(nullptr)
  , m_gl(nullptr)
  , m_scene_shader_program(0)
  , m_scene_view_mat_location(-1)
  , m_scene_proj_mat_location(-1)
  , m_scene_camera_pos_location(-1)
  , m_light_paths_vbo(0)
  , m_light_paths_vao(0)
  , m_light_paths_shader_program(0)
  , m_light_paths_view_mat_location(-1)
  , m_light_paths_proj_mat_location(-1)
  , m_gl_initialized(false)
{
    initialize_shader_resources();

    // The format must be set before the widget is first shown, because the context is created from
    // it then.
    QSurfaceFormat surface_format = format();
    surface_format.setVersion(3, 3);
    surface_format.setProfile(QSurfaceFormat::CoreProfile);
    surface_format.setDepthBufferSize(24);
    setFormat(surface_format);

    // Starts from the camera's placement at the middle of its shutter interval, the same time at
    // which load_scene_data() places the instances.
    const Camera* camera = get_camera();
    if (camera != nullptr)
        set_camera_matrix(evaluate(camera->get_transform_sequence(), camera->get_shutter_middle_time()));
    else
    {
        // Without a camera the matrix only needs a defined value: paintGL() stops after clearing,
        // and the label tells the user why the view is empty.
        set_camera_matrix(Transformd::make_identity());

        LOG_WARNING(global_logger(), "light paths: the project has no active camera; the scene is not shown.");
        m_no_camera_label = new QLabel("No active camera: the scene cannot be shown.", this);
        m_no_camera_label->setObjectName("no_camera_label");
        m_no_camera_label->setAlignment(Qt::AlignCenter);
        m_no_camera_label->setStyleSheet("color: white;");
        QVBoxLayout* layout = new QVBoxLayout(this);
        layout->addWidget(m_no_camera_label);
    }

    // The widget must be able to take the keyboard focus, or keyPressEvent() would not be called.
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(static_cast<int>(width));
    setFixedHeight(static_cast<int>(height));
}

LightPathsWidget::~LightPathsWidget()
{
    // Names can be deleted only with their context current. Both pointers are null-checked because
    // the widget may never have been shown or its GL functions may have failed to load. The
    // function table belongs to the context and is not deleted here.
    if (m_gl != nullptr && context() != nullptr)
    {
        makeCurrent();
        cleanup_gl_data();
        doneCurrent();
    }
}

// Looked up at each call instead of being stored, so a change of the active camera is followed;
// null when the project has none.
Camera* LightPathsWidget::get_camera() const
{
    return m_project.get_uncached_active_camera();
}

// Only stores the matrices; the caller has to call update() to see the new viewpoint.
void LightPathsWidget::set_transform(const Transformd& transform)
{
    set_camera_matrix(transform);
}

// Derives the three forms in which the placement is kept: the exact world-to-camera matrix for
// slot_synchronize_camera(), its float copy for the shaders and the eye position for the scene
// shader.
void LightPathsWidget::set_camera_matrix(const Transformd& transform)
{
    m_camera_matrix = transform.get_parent_to_local();

    // Column-major order: row 0 of column 3 goes to element 3 * 4 + 0 = 12.
    for (std::size_t c = 0; c < 4; ++c)
    {
        for (std::size_t r = 0; r < 4; ++r)
            m_gl_view_matrix[c * 4 + r] = static_cast<float>(m_camera_matrix(r, c));
    }

    // The eye is where the camera-to-world matrix takes the origin.
    const Matrix4d& camera_to_world = transform.get_local_to_parent();
    for (std::size_t i = 0; i < 3; ++i)
        m_camera_position[i] = static_cast<float>(camera_to_world(i, 3));
}

// Replaces the displayed paths and resets the selection to all of them. The order of steps
// matters: the paths are sorted before the upload, because load_light_paths_data() lays out its
// offsets in the sorted order.
void LightPathsWidget::set_light_paths(LightPathSnapshot light_paths)
{
    m_light_paths = std::move(light_paths);

    const std::vector<LightPathVertex>& vertices = m_light_paths.m_vertices;
    // Only the path records are reordered. They refer to their vertices by index, so the vertex
    // array must stay as it is.
    std::sort(
        m_light_paths.m_paths.begin(),
        m_light_paths.m_paths.end(),
        [&vertices](const LightPath& lhs, const LightPath& rhs)
        {
            // The end index is exclusive, so the last vertex is at end - 1 and a path must have at
            // least one vertex. Greater-than puts the brightest path at index 0.
            return total_radiance(vertices[lhs.m_vertex_end_index - 1]) > total_radiance(vertices[rhs.m_vertex_end_index - 1]);
        });

    m_selected_light_path_index = -1;
    selection_changed();

    // Before the first initialisation, initializeGL() uploads the current paths.
    if (m_gl_initialized)
    {
        // This runs outside the GL callbacks, so the context has to be made current before the
        // upload.
        makeCurrent();
        load_light_paths_data();
        doneCurrent();
    }
}

// Expects -1 or an index below the number of paths, as the value is used directly to index the
// path list and the offsets.
void LightPathsWidget::set_selected_light_path_index(const int selected_light_path_index)
{
    m_selected_light_path_index = selected_light_path_index;
    selection_changed();
}

QImage LightPathsWidget::capture()
{
    return grabFramebuffer();
}

void LightPathsWidget::slot_display_all_light_paths()
{
    // Does nothing when all paths are displayed already, which avoids a repeated log entry and
    // signal.
    if (m_selected_light_path_index >= 0)
    {
        m_selected_light_path_index = -1;
        selection_changed();
    }
}

void LightPathsWidget::slot_display_previous_light_path()
{
    // Stepping back from path 0 gives -1, which displays all paths again; from there it goes no
    // further.
    if (m_selected_light_path_index >= 0)
    {
        --m_selected_light_path_index;
        selection_changed();
    }
}

void LightPathsWidget::slot_display_next_light_path()
{
    // The size is converted to int before 1 is subtracted: with no paths the limit is then -1 and
    // the step is refused, where an unsigned subtraction would wrap around to a huge number.
    if (m_selected_light_path_index < static_cast<int>(m_light_paths.m_paths.size()) - 1)
    {
        ++m_selected_light_path_index;
        selection_changed();
    }
}

void LightPathsWidget::slot_toggle_backface_culling(const bool checked)
{
    // Only the flag changes here; paintGL() turns it into GL state, as the context need not be
    // current in a slot.
    m_backface_culling_enabled = checked;
    update();
}

// Copies the viewpoint of this view into the project's active camera.
void LightPathsWidget::slot_synchronize_camera()
{
    Camera* camera = get_camera();
    if (camera == nullptr)
        return;

    // The view keeps the world-to-camera matrix, while a Transformd takes the camera-to-world
    // matrix first and its inverse second.
    const Matrix4d camera_to_world = inverse(m_camera_matrix, 1.0e-14);
    // The existing keys are removed first, so the camera ends up with a single key at time 0 and a
    // fixed placement.
    camera->get_transform_sequence().clear();
    camera->get_transform_sequence().set_transform(0.0f, Transformd(camera_to_world, m_camera_matrix));
}

void LightPathsWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key())
    {
      case Qt::Key_Home:
        slot_display_all_light_paths();
        break;

      case Qt::Key_Left:
        slot_display_previous_light_path();
        break;

      case Qt::Key_Right:
        slot_display_next_light_path();
        break;

      default:
        // Keys not handled here go to the base class, which lets them travel on to the parent
        // widget.
        QOpenGLWidget::keyPressEvent(event);
    }
}

// Common end of the selection changes: logs the selection, schedules a repaint and tells listeners
// the index and the number of paths. The index must be set before the call.
void LightPathsWidget::selection_changed()
{
    dump_selected_light_path();
    update();
    emit signal_light_path_selection_changed(m_selected_light_path_index, static_cast<int>(m_light_paths.m_paths.size()));
}

void LightPathsWidget::dump_selected_light_path() const
{
    const std::vector<LightPath>& paths = m_light_paths.m_paths;

    // With all paths displayed only their number is logged, and the return keeps -1 from being
    // used as an index below.
    if (m_selected_light_path_index == -1)
    {
        if (paths.empty())
            LOG_INFO(global_logger(), "no light path to display.");
        else
        {
            LOG_INFO(
                global_logger(),
                "displaying all %s light path%s.",
                pretty_uint(paths.size()).c_str(),
                paths.size() > 1 ? "s" : "");
        }
        return;
    }

    // Paths and vertices are numbered from 1 in the log: index 0 is reported as light path 1.
    std::string text = "displaying light path " + pretty_uint(m_selected_light_path_index + 1) + ":";

    const LightPath& path = paths[m_selected_light_path_index];
    for (std::uint64_t i = path.m_vertex_begin_index; i < path.m_vertex_end_index; ++i)
    {
        // Vertex indices run through the snapshot's one shared vertex array, so the path's begin
        // index is subtracted below to get a number within the path.
        const LightPathVertex& v = m_light_paths.m_vertices[i];

        const std::string entity =
            v.m_entity != nullptr
                ? foundation::format("\"{0}\"", m_light_paths.m_entity_paths.at(v.m_entity).c_str())
                : std::string("n/a");

        // snprintf() writes at most 511 characters and a terminating zero, so a very long entity
        // path shortens the line instead of overrunning the buffer.
        char line[512];
        std::snprintf(
            line, sizeof(line),
            "\n  vertex %zu: entity: %s - position: (%f, %f, %f) - radiance: (%f, %f, %f) - total radiance: %f",
            static_cast<std::size_t>(i - path.m_vertex_begin_index + 1),
            entity.c_str(),
            v.m_position[0], v.m_position[1], v.m_position[2],
            v.m_radiance[0], v.m_radiance[1], v.m_radiance[2],
            total_radiance(v));
        text += line;
    }

    LOG_INFO(global_logger(), "%s", text.c_str());
}

// Qt calls this with the context current, before the first paint and again if the widget gets a
// new context. The flag m_gl_initialized is true only after all uploads are done, and
// set_light_paths() and paintGL() depend on it.
void LightPathsWidget::initializeGL()
{
    if (m_gl != nullptr)
        cleanup_gl_data();

    m_gl_initialized = false;
    m_gl = context()->versionFunctions<QOpenGLFunctions_3_3_Core>();

    if (m_gl == nullptr || !m_gl->initializeOpenGLFunctions())
    {
        // A null m_gl tells the destructor and resizeGL() that there is nothing to work with; the
        // view then stays black.
        m_gl = nullptr;
        const QSurfaceFormat surface_format = context()->format();
        LOG_ERROR(
            global_logger(),
            "opengl: could not load required gl functions: loaded version %d.%d, required version 3.3.",
            surface_format.majorVersion(),
            surface_format.minorVersion());
        return;
    }

    // The depth test lets scene surfaces hide the surfaces and path segments behind them.
    m_gl->glEnable(GL_DEPTH_TEST);
    m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    create_shader_program(m_gl, m_scene_shader_program, load_gl_shader("scene.vert"), load_gl_shader("scene.frag"));
    create_shader_program(m_gl, m_light_paths_shader_program, load_gl_shader("lightpaths.vert"), load_gl_shader("lightpaths.frag"));

    // A name that the linked program does not use gives -1, and GL ignores uniforms set at that
    // location.
    m_scene_view_mat_location = m_gl->glGetUniformLocation(m_scene_shader_program, "u_view");
    m_scene_proj_mat_location = m_gl->glGetUniformLocation(m_scene_shader_program, "u_proj");
    m_scene_camera_pos_location = m_gl->glGetUniformLocation(m_scene_shader_program, "u_camera_pos");
    m_light_paths_view_mat_location = m_gl->glGetUniformLocation(m_light_paths_shader_program, "u_view");
    m_light_paths_proj_mat_location = m_gl->glGetUniformLocation(m_light_paths_shader_program, "u_proj");

    build_projection_matrix();

    m_gl->glGenVertexArrays(1, &m_light_paths_vao);
    m_gl->glGenBuffers(1, &m_light_paths_vbo);
    // The vertex array records the layout together with the buffer bound at that moment, so the
    // buffer is bound before the pointers are set. A vertex is 6 floats: position at offset 0,
    // color at offset 3.
    m_gl->glBindVertexArray(m_light_paths_vao);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_light_paths_vbo);
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const GLvoid*>(0));
    m_gl->glEnableVertexAttribArray(1);
    m_gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const GLvoid*>(3 * sizeof(float)));
    m_gl->glBindVertexArray(0);

    // Paths set before the widget was shown are uploaded here for the first time.
    load_scene_data();
    load_light_paths_data();

    m_gl_initialized = true;
}

// Builds an off-center perspective matrix in column-major order from the camera's rasterization
// data. It is called from initializeGL() only, so camera moves made in the view do not affect it.
void LightPathsWidget::build_projection_matrix()
{
    // Clears all 16 elements first, since only the nonzero ones are set below. Without a camera
    // the matrix stays zero, and paintGL() draws nothing in that case.
    std::fill(m_gl_proj_matrix, m_gl_proj_matrix + 16, 0.0f);

    const Camera* camera = get_camera();
    if (camera == nullptr)
        return;

    const RasterizationCamera rc = camera->get_rasterization_camera();

    const float z_near = 0.01f;
    const float z_far = 1000.0f;
    const float aspect = static_cast<float>(rc.m_aspect_ratio);
    const float fov = static_cast<float>(rc.m_hfov);

    const float t = z_near * std::tan(fov / aspect * 0.5f);
    const float r = aspect * t;
    // The shifts are fractions of the window's full width and height. A horizontal shift of 0.1
    // moves both edges by 0.2 * r, which makes element 8 equal to 0.2.
    const float shift_x = 2.0f * r * static_cast<float>(rc.m_shift_x);
    const float shift_y = 2.0f * t * static_cast<float>(rc.m_shift_y);
    const float left = shift_x - r, right = shift_x + r;
    const float bottom = shift_y - t, top = shift_y + t;

    m_gl_proj_matrix[0] = 2.0f * z_near / (right - left);
    m_gl_proj_matrix[5] = 2.0f * z_near / (top - bottom);
    m_gl_proj_matrix[8] = (right + left) / (right - left);
    m_gl_proj_matrix[9] = (top + bottom) / (top - bottom);
    // Elements 10 and 14 map the near plane, z = -0.01, to depth -1 and the far plane, z = -1000,
    // to +1; nearer or farther geometry is clipped.
    m_gl_proj_matrix[10] = -(z_far + z_near) / (z_far - z_near);
    // Puts -z into the clip-space w, so the division by w makes distant things smaller.
    m_gl_proj_matrix[11] = -1.0f;
    m_gl_proj_matrix[14] = -2.0f * z_far * z_near / (z_far - z_near);
}

// Deletes the GL objects and returns the fields to their empty state. It needs a non-null m_gl and
// a current context.
void LightPathsWidget::cleanup_gl_data()
{
    if (!m_scene_object_vaos.empty())
        m_gl->glDeleteVertexArrays(static_cast<GLsizei>(m_scene_object_vaos.size()), m_scene_object_vaos.data());
    if (!m_scene_object_vbos.empty())
        m_gl->glDeleteBuffers(static_cast<GLsizei>(m_scene_object_vbos.size()), m_scene_object_vbos.data());
    if (!m_scene_object_instance_vbos.empty())
        m_gl->glDeleteBuffers(static_cast<GLsizei>(m_scene_object_instance_vbos.size()), m_scene_object_instance_vbos.data());
    if (m_light_paths_vao != 0)
        m_gl->glDeleteVertexArrays(1, &m_light_paths_vao);
    if (m_light_paths_vbo != 0)
        m_gl->glDeleteBuffers(1, &m_light_paths_vbo);
    if (m_scene_shader_program != 0)
        m_gl->glDeleteProgram(m_scene_shader_program);
    if (m_light_paths_shader_program != 0)
        m_gl->glDeleteProgram(m_light_paths_shader_program);

    // The lists are filled with push_back(), so a later initializeGL() must find them empty, and
    // the zeroed names keep anything from being deleted twice.
    m_scene_object_vaos.clear();
    m_scene_object_vbos.clear();
    m_scene_object_instance_vbos.clear();
    m_scene_object_data_index_counts.clear();
    m_scene_object_instance_counts.clear();
    m_scene_object_index.clear();
    m_light_paths_index_offsets.clear();
    m_light_paths_vao = 0;
    m_light_paths_vbo = 0;
    m_scene_shader_program = 0;
    m_light_paths_shader_program = 0;
}

// Uploads each object's triangles once and then a buffer with the model matrices of its instances.
// The objects come first, because collect_instances() looks them up in the index built while
// loading them.
void LightPathsWidget::load_scene_data()
{
    const Camera* camera = get_camera();
    // A moving scene is frozen at the middle of the shutter interval, or at time 0 without a
    // camera.
    const float time = camera != nullptr ? camera->get_shutter_middle_time() : 0.0f;

    LOG_DEBUG(global_logger(), "opengl: uploading scene data...");

    const Scene& scene = *m_project.get_scene();
    for (const Assembly& assembly : scene.assemblies())
        load_assembly_objects(assembly);

    // One model matrix per instance, counted over nested assembly instances too.
    std::vector<std::vector<float>> matrices(m_scene_object_vaos.size());
    // The recursion starts at the scene's root with the identity, so the matrices collected lead
    // from object space to world space.
    collect_instances(scene.assembly_instances(), Matrix4f::make_identity(), time, matrices);

    m_scene_object_instance_vbos.resize(m_scene_object_vaos.size());
    if (!m_scene_object_instance_vbos.empty())
        m_gl->glGenBuffers(static_cast<GLsizei>(m_scene_object_instance_vbos.size()), m_scene_object_instance_vbos.data());

    for (std::size_t i = 0; i < m_scene_object_vaos.size(); ++i)
    {
        // A matrix is 16 floats. An assembly instanced twice that holds 3 instances of an object
        // gives 96 floats, or 6 instances. An object without instances gets 0 and is not drawn.
        m_scene_object_instance_counts.push_back(static_cast<int>(matrices[i].size() / 16));

        m_gl->glBindVertexArray(m_scene_object_vaos[i]);
        m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_scene_object_instance_vbos[i]);
        m_gl->glBufferData(
            GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(matrices[i].size() * sizeof(float)),
            matrices[i].empty() ? nullptr : matrices[i].data(),
            GL_DYNAMIC_DRAW);

        // A 4 x 4 matrix does not fit one attribute, so its columns take locations 2 to 5, each 4
        // floats further into the 64-byte matrix.
        for (GLuint column = 0; column < 4; ++column)
        {
            m_gl->glEnableVertexAttribArray(2 + column);
            m_gl->glVertexAttribPointer(
                2 + column, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                reinterpret_cast<const GLvoid*>(column * 4 * sizeof(float)));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex,
            // so all vertices of an instance share its matrix.
            m_gl->glVertexAttribDivisor(2 + column, 1);
        }
    }

    m_gl->glBindVertexArray(0);
}

// Visits nested assemblies as well, whether or not an instance refers to them.
void LightPathsWidget::load_assembly_objects(const Assembly& assembly)
{
    for (const Object& object : assembly.objects())
        load_object_data(object);

    for (const Assembly& child : assembly.assemblies())
        load_assembly_objects(child);
}

void LightPathsWidget::load_object_data(const Object& object)
{
    LOG_DEBUG(global_logger(), "opengl: uploading mesh data for object \"%s\"...", object.get_name());

    // An object already loaded must not be added again: the lists run in parallel, and a second
    // entry would replace its index.
    if (m_scene_object_index.count(&object) != 0)
        return;

    GLuint vao, vbo;
    m_gl->glGenVertexArrays(1, &vao);
    m_gl->glGenBuffers(1, &vbo);
    m_gl->glBindVertexArray(vao);
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);

    // Stores the position the object is about to take, so this must come before the push_back()
    // calls. The same position is used in the lists of buffers, vertex counts and instance counts.
    m_scene_object_index[&object] = m_scene_object_vaos.size();
    m_scene_object_vaos.push_back(vao);
    m_scene_object_vbos.push_back(vbo);

    OpenGLRasterizer rasterizer;
    object.rasterize(rasterizer);

    const std::vector<float>& buffer = rasterizer.get_buffer();
    // Despite the name this is a number of vertices, 3 per triangle, for there is no index buffer.
    m_scene_object_data_index_counts.push_back(static_cast<int>(rasterizer.get_triangle_count() * 3));
    m_gl->glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(buffer.size() * sizeof(float)),
        buffer.empty() ? nullptr : buffer.data(),
        GL_STATIC_DRAW);

    // Same 6-float layout as the paths' buffer, with the normal in the place of the color.
    m_gl->glEnableVertexAttribArray(0);
    m_gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const GLvoid*>(0));
    m_gl->glEnableVertexAttribArray(1);
    m_gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const GLvoid*>(3 * sizeof(float)));
}

// Walks the instance tree and appends one matrix per object instance to the list of its object.
// matrices must hold one entry per loaded object.
void LightPathsWidget::collect_instances(
    const AssemblyInstanceContainer&    assembly_instances,
    const Matrix4f&                     parent_matrix,
    const float                         time,
    std::vector<std::vector<float>>&    matrices) const
{
    for (const AssemblyInstance& assembly_instance : assembly_instances)
    {
        const Assembly* assembly = assembly_instance.find_assembly();
        // An unresolved reference is logged and only that instance is skipped, together with what
        // lies below it.
        if (assembly == nullptr)
        {
            LOG_ERROR(
                global_logger(),
                "assembly instance \"%s\" has null base assembly reference.",
                assembly_instance.get_name());
            continue;
        }

        // The parent stands on the left: a point goes through the instance's own transform first
        // and then through those of the enclosing assemblies.
        const Matrix4f assembly_matrix =
            parent_matrix *
            Matrix4f(evaluate(assembly_instance.transform_sequence(), time).get_local_to_parent());

        for (const ObjectInstance& object_instance : assembly->object_instances())
        {
            const Object* object = object_instance.find_object();
            if (object == nullptr)
            {
                LOG_ERROR(
                    global_logger(),
                    "object instance \"%s\" has null base object reference.",
                    object_instance.get_name());
                continue;
            }

            // An object that was not loaded has no slot in matrices, and its instance is passed
            // over silently.
            const auto i = m_scene_object_index.find(object);
            if (i != m_scene_object_index.end())
            {
                const Matrix4f model_matrix =
                    assembly_matrix * Matrix4f(object_instance.get_transform().get_local_to_parent());
                append_column_major(model_matrix, matrices[i->second]);
            }
        }

        // The nested instances are placed relative to this instance, hence assembly_matrix as
        // their parent.
        collect_instances(assembly->assembly_instances(), assembly_matrix, time, matrices);
    }
}

// Turns each path into separate line segments in one buffer and notes where each path starts. It
// needs the context current and the paths already in their final order.
void LightPathsWidget::load_light_paths_data()
{
    // With no paths the offsets stay empty and the old buffer contents remain on the GPU;
    // paintGL() goes by the offsets and draws none of it.
    m_light_paths_index_offsets.clear();

    if (m_light_paths.m_paths.empty())
        return;

    const std::vector<LightPathVertex>& vertices = m_light_paths.m_vertices;

    // A segment takes 2 vertices of 6 floats, 12 in all. A path has fewer segments than vertices,
    // so this is an upper bound.
    std::vector<float> buffer;
    buffer.reserve(vertices.size() * 12);

    // The leading 0 gives one offset more than there are paths, so path i covers the range from
    // offset i up to offset i + 1.
    m_light_paths_index_offsets.push_back(0);

    for (const LightPath& path : m_light_paths.m_paths)
    {
        const LightPathVertex* previous = &vertices[path.m_vertex_begin_index];

        for (std::uint64_t i = path.m_vertex_begin_index + 1; i < path.m_vertex_end_index; ++i)
        {
            const LightPathVertex& vertex = vertices[i];

            // A segment takes the color of the vertex where it ends, written to both of its ends
            // so that the color does not vary along the line.
            const float color[3] =
            {
                path_color(vertex.m_radiance[0]),
                path_color(vertex.m_radiance[1]),
                path_color(vertex.m_radiance[2])
            };

            buffer.insert(buffer.end(), previous->m_position, previous->m_position + 3);
            buffer.insert(buffer.end(), color, color + 3);
            buffer.insert(buffer.end(), vertex.m_position, vertex.m_position + 3);
            buffer.insert(buffer.end(), color, color + 3);

            previous = &vertex;
        }

        // Offsets count line vertices, not floats. A path of 4 vertices has 3 segments and adds 6;
        // a path of one vertex adds nothing, and its range is empty.
        m_light_paths_index_offsets.push_back(static_cast<int>(buffer.size() / 6));
    }

    // The vertex array need not be bound: it refers to the buffer by name, so new contents under
    // the same name keep its layout valid.
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, m_light_paths_vbo);
    m_gl->glBufferData(
        GL_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(buffer.size() * sizeof(float)),
        buffer.empty() ? nullptr : buffer.data(),
        GL_STATIC_DRAW);
}

// The projection is left alone, as its aspect ratio comes from the camera and not from the widget.
void LightPathsWidget::resizeGL(int width, int height)
{
    if (m_gl != nullptr)
        m_gl->glViewport(0, 0, width, height);
}

void LightPathsWidget::paintGL()
{
    // Uses the context's basic functions because m_gl may be null; the view is cleared to black
    // even when nothing else can be drawn.
    QOpenGLFunctions* f = context()->functions();
    f->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (!m_gl_initialized || get_camera() == nullptr)
        return;

    // Set at each paint from the flag. With culling on, surfaces facing away from the eye no
    // longer hide the paths behind them; the lines themselves are not affected.
    if (m_backface_culling_enabled)
        m_gl->glEnable(GL_CULL_FACE);
    else m_gl->glDisable(GL_CULL_FACE);

    m_gl->glUseProgram(m_scene_shader_program);
    m_gl->glUniformMatrix4fv(m_scene_view_mat_location, 1, GL_FALSE, m_gl_view_matrix);
    m_gl->glUniformMatrix4fv(m_scene_proj_mat_location, 1, GL_FALSE, m_gl_proj_matrix);
    m_gl->glUniform3fv(m_scene_camera_pos_location, 1, m_camera_position);

    // One instanced call draws all copies of an object, at the positions given by its matrix
    // buffer.
    for (std::size_t i = 0; i < m_scene_object_vaos.size(); ++i)
    {
        m_gl->glBindVertexArray(m_scene_object_vaos[i]);
        m_gl->glDrawArraysInstanced(
            GL_TRIANGLES, 0, m_scene_object_data_index_counts[i], m_scene_object_instance_counts[i]);
    }

    // A single offset or none means that there are no paths, so the second program need not be
    // bound.
    if (m_light_paths_index_offsets.size() > 1)
    {
        m_gl->glUseProgram(m_light_paths_shader_program);
        m_gl->glUniformMatrix4fv(m_light_paths_view_mat_location, 1, GL_FALSE, m_gl_view_matrix);
        m_gl->glUniformMatrix4fv(m_light_paths_proj_mat_location, 1, GL_FALSE, m_gl_proj_matrix);
        m_gl->glBindVertexArray(m_light_paths_vao);

        if (m_selected_light_path_index == -1)
            m_gl->glDrawArrays(GL_LINES, 0, m_light_paths_index_offsets.back());
        else
        {
            // With offsets 0, 6, 10, selecting path 1 draws 4 vertices from vertex 6 on, which are
            // 2 segments.
            const int first = m_light_paths_index_offsets[m_selected_light_path_index];
            const int last = m_light_paths_index_offsets[m_selected_light_path_index + 1];
            m_gl->glDrawArrays(GL_LINES, first, last - first);
        }
    }

    m_gl->glBindVertexArray(0);
}

}   // namespace studio
}   // namespace lanterrow
