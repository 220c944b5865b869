#pragma once

#include "studio/mainwindow/rendering/renderwidget.h"

#include "renderer/kernel/lighting/lightpathrecorder.h"
#include "renderer/modeling/scene/containers.h"

#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"

#include <QImage>
#include <QObject>
#include <QOpenGLWidget>

#include <cstddef>
#include <map>
#include <vector>

class QKeyEvent;
class QLabel;
class QOpenGLFunctions_3_3_Core;
namespace renderer { class Assembly; }
namespace renderer { class Camera; }
namespace renderer { class Object; }
namespace renderer { class Project; }

namespace lanterrow {
namespace studio {

//
// An OpenGL 3.3 core view of the project's scene geometry from the active camera, with
// the light paths of the last pick drawn over it as coloured segments; one path or all
// of them are shown. The view keeps its own copy of the camera's view matrix, which the
// light paths tab's camera controller moves and which can be written back into the
// camera.
//
// The scene is uploaded once, when the view is first shown: every object once, keyed by
// the object itself, and one model matrix per instance, nested assembly instances
// included. The camera is looked up in the project whenever it is needed; without one
// the view says so and draws nothing. The view holds copies of the paths it shows, which
// outlive the recording they came from and the entities they name. GUI thread only.
//

class LightPathsWidget
  : public QOpenGLWidget
  , public ICapturableWidget
{
    Q_OBJECT

  public:
    LightPathsWidget(const renderer::Project& project, const std::size_t width, const std::size_t height);
    ~LightPathsWidget() override;

    // Moves the view's camera; the caller repaints.
    void set_transform(const foundation::Transformd& transform);

    // Shows these paths, sorted by decreasing radiance reaching the camera, all of them.
    void set_light_paths(renderer::LightPathSnapshot light_paths);

    // -1 shows every path, otherwise the index of the one to show.
    void set_selected_light_path_index(const int selected_light_path_index);

    QImage capture() override;

  signals:
    void signal_light_path_selection_changed(const int selected_light_path_index, const int total_light_paths);

  public slots:
    void slot_display_all_light_paths();
    void slot_display_previous_light_path();
    void slot_display_next_light_path();
    void slot_toggle_backface_culling(const bool checked);
    void slot_synchronize_camera();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

  private:
    const renderer::Project&            m_project;
    foundation::Matrix4d                m_camera_matrix;        // world to camera
    float                               m_camera_position[3];   // the eye, in world space
    bool                                m_backface_culling_enabled;
    renderer::LightPathSnapshot         m_light_paths;
    int                                 m_selected_light_path_index;
    QLabel*                             m_no_camera_label;

    QOpenGLFunctions_3_3_Core*          m_gl;
    std::vector<unsigned int>           m_scene_object_vbos;
    std::vector<int>                    m_scene_object_data_index_counts;
    std::vector<unsigned int>           m_scene_object_instance_vbos;
    std::vector<int>                    m_scene_object_instance_counts;
    std::vector<unsigned int>           m_scene_object_vaos;
    std::map<const renderer::Object*, std::size_t> m_scene_object_index;
    unsigned int                        m_scene_shader_program;
    int                                 m_scene_view_mat_location;
    int                                 m_scene_proj_mat_location;
    int                                 m_scene_camera_pos_location;
    unsigned int                        m_light_paths_vbo;
    std::vector<int>                    m_light_paths_index_offsets;
    unsigned int                        m_light_paths_vao;
    unsigned int                        m_light_paths_shader_program;
    int                                 m_light_paths_view_mat_location;
    int                                 m_light_paths_proj_mat_location;
    float                               m_gl_view_matrix[16];
    float                               m_gl_proj_matrix[16];
    bool                                m_gl_initialized;

    renderer::Camera* get_camera() const;
    void set_camera_matrix(const foundation::Transformd& transform);
    void build_projection_matrix();

    void cleanup_gl_data();
    void load_scene_data();
    void load_assembly_objects(const renderer::Assembly& assembly);
    void load_object_data(const renderer::Object& object);
    void collect_instances(
        const renderer::AssemblyInstanceContainer&  assembly_instances,
        const foundation::Matrix4f&                 parent_matrix,
        const float                                 time,
        std::vector<std::vector<float>>&            matrices) const;
    void load_light_paths_data();

    void selection_changed();
    void dump_selected_light_path() const;
};

}   // namespace studio
}   // namespace lanterrow
