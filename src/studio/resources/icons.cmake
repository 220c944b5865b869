# The studio's icons, made at build time from the symbolic icons of Debian's
# adwaita-icon-theme (black shapes on transparency, 24 x 24): each shape is drawn in dark
# grey, in blue for hovering and in a faded grey for disabled controls, as
# <root>/icons/<name>.png, <name>_hover.png and <name>_disabled.png (load_icons). The
# layer buttons of the Disney material editor take theirs from the resources
# (":/widgets/<name>.png"), the window its icon from a full-colour one. The theme's
# licence is installed in <root>/notices.

set(adwaita_dir /usr/share/icons/Adwaita)
find_file(LANTERROW_ADWAITA_INDEX index.theme PATHS ${adwaita_dir} NO_DEFAULT_PATH REQUIRED)
find_file(LANTERROW_ADWAITA_COPYRIGHT copyright PATHS /usr/share/doc/adwaita-icon-theme NO_DEFAULT_PATH REQUIRED)
find_program(LANTERROW_OIIOTOOL oiiotool REQUIRED)

# Icon name, then the theme's icon below 24x24/ (without "-symbolic.symbolic.png").
set(lanterrow_studio_icons
    project_new                             actions/document-new
    project_open                            actions/document-open
    project_save                            actions/document-save
    project_reload                          actions/view-refresh
    project_monitor                         actions/view-reveal
    rendering_start_interactive             actions/media-playback-start
    rendering_start_final                   devices/camera-photo
    rendering_pause_resume                  actions/media-playback-pause
    rendering_stop                          actions/media-playback-stop
    rendering_settings                      emblems/emblem-system
    python_execute_all                      actions/media-seek-forward
    python_execute_selection                actions/media-playback-start
    python_clear_output                     actions/edit-clear-all
    rendertab_save_all_aovs                 actions/document-save-as
    rendertab_quicksave_all_aovs            actions/document-save
    rendertab_set_render_region             actions/edit-select-all
    rendertab_clear_render_region           actions/edit-clear
    rendertab_clear_frame                   actions/edit-delete
    rendertab_reset_zoom                    actions/zoom-original
    rendertab_toggle_pixel_inspector        actions/find-location
    lightpathstab_save_light_paths          actions/document-save-as
    lightpathstab_prev_light_path           actions/go-previous
    lightpathstab_next_light_path           actions/go-next
    lightpathstab_toggle_backface_culling   actions/object-flip-horizontal
    lightpathstab_synchronize_camera        actions/camera-switch
    disney_texture                          actions/insert-image
    disney_expression                       legacy/accessories-calculator)

set(lanterrow_studio_widget_icons
    layer_fold                              ui/pan-down
    layer_unfold                            ui/pan-end
    layer_remove                            actions/list-remove
    layer_move_up                           actions/go-up
    layer_move_down                         actions/go-down)

# The colour of each form (stored sRGB values) and its opacity, applied to the shape's coverage.
set(icon_colour_normal      0.18,0.20,0.21,1)
set(icon_colour_hover       0.21,0.52,0.89,1)
set(icon_colour_disabled    0.18,0.20,0.21,0.35)

set(icons_dir ${CMAKE_BINARY_DIR}/icons)
set(widget_icons_dir ${CMAKE_CURRENT_BINARY_DIR}/studio/widgeticons)
set(lanterrow_studio_icon_files)

# Writes the shape of a theme icon in one colour.
function (lanterrow_add_icon output theme_icon colour)
    set(source ${adwaita_dir}/24x24/${theme_icon}-symbolic.symbolic.png)
    if (NOT EXISTS ${source})
        message(FATAL_ERROR "icon theme file not found: ${source}")
    endif ()
    add_custom_command(OUTPUT ${output}
        COMMAND ${LANTERROW_OIIOTOOL} --nosoftwareattrib ${source}
            --ch R=A,G=A,B=A,A=A --mulc ${colour} -o ${output}
        DEPENDS ${source}
        VERBATIM)
    set(lanterrow_studio_icon_files ${lanterrow_studio_icon_files} ${output} PARENT_SCOPE)
endfunction ()

file(MAKE_DIRECTORY ${icons_dir} ${widget_icons_dir})

list(LENGTH lanterrow_studio_icons icon_table_length)
math(EXPR last_icon "${icon_table_length} - 1")
foreach (i RANGE 0 ${last_icon} 2)
    math(EXPR j "${i} + 1")
    list(GET lanterrow_studio_icons ${i} name)
    list(GET lanterrow_studio_icons ${j} theme_icon)
    lanterrow_add_icon(${icons_dir}/${name}.png ${theme_icon} ${icon_colour_normal})
    lanterrow_add_icon(${icons_dir}/${name}_hover.png ${theme_icon} ${icon_colour_hover})
    lanterrow_add_icon(${icons_dir}/${name}_disabled.png ${theme_icon} ${icon_colour_disabled})
endforeach ()

set(widget_icons_qrc ${CMAKE_CURRENT_BINARY_DIR}/studio/studioicons.qrc)
set(widget_icons_qrc_text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/widgets\">\n")
list(LENGTH lanterrow_studio_widget_icons icon_table_length)
math(EXPR last_icon "${icon_table_length} - 1")
foreach (i RANGE 0 ${last_icon} 2)
    math(EXPR j "${i} + 1")
    list(GET lanterrow_studio_widget_icons ${i} name)
    list(GET lanterrow_studio_widget_icons ${j} theme_icon)
    lanterrow_add_icon(${widget_icons_dir}/${name}.png ${theme_icon} ${icon_colour_normal})
    string(APPEND widget_icons_qrc_text "        <file alias=\"${name}.png\">widgeticons/${name}.png</file>\n")
endforeach ()
string(APPEND widget_icons_qrc_text "    </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${widget_icons_qrc} CONTENT "${widget_icons_qrc_text}")

# The window icon keeps the theme's colours.
set(window_icon_source ${adwaita_dir}/48x48/legacy/applications-graphics.png)
add_custom_command(OUTPUT ${icons_dir}/lanterrow.png
    COMMAND ${CMAKE_COMMAND} -E copy ${window_icon_source} ${icons_dir}/lanterrow.png
    DEPENDS ${window_icon_source}
    VERBATIM)
list(APPEND lanterrow_studio_icon_files ${icons_dir}/lanterrow.png)

file(READ ${LANTERROW_ADWAITA_COPYRIGHT} LANTERROW_ADWAITA_COPYRIGHT_TEXT)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/studio/resources/iconsnotice.txt.in
    ${CMAKE_BINARY_DIR}/notices/adwaita-icon-theme.txt @ONLY)

add_custom_target(lanterrow_studio_icons ALL DEPENDS ${lanterrow_studio_icon_files})
qt5_add_resources(lanterrow_studio_widget_icon_sources ${widget_icons_qrc})
