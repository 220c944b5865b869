/*
 * Builds the rendering settings window: a combo box of the project's configurations above a
 * scrolling column of panels that edit the chosen one. Choosing a name rebuilds the panels from
 * that configuration, and each panel fills its widgets in its constructor and writes them back in
 * save_config. Panels address their widgets by string names; plain parameters go through direct
 * links, while values with a special form, such as an unlimited limit, are loaded and saved by
 * hand. The window keeps a snapshot of the widget values taken right after loading and compares
 * against it to decide whether there is anything to save or to ask about. Interactive and final
 * configurations get different panel sets.
 */
#include "renderingsettingswindow.h"

#include "studio/mainwindow/configurationmanagerwindow.h"
#include "studio/mainwindow/project/projectmanager.h"
#include "studio/mainwindow/rendering/renderingmanager.h"
#include "studio/mainwindow/rendersettingspanel.h"
#include "studio/utility/collapsiblesectionwidget.h"
#include "studio/utility/dialogs.h"
#include "studio/utility/miscellaneous.h"

#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/system.h"
#include "foundation/utility/string.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

using namespace foundation;
using namespace renderer;

namespace lanterrow {
namespace studio {

namespace
{
    QFormLayout* create_form_layout()
    {
        // The layout has no parent yet, so the caller has to hand it over with addLayout or
        // setLayout, which also passes on the ownership.
        QFormLayout* layout = new QFormLayout();
        layout->setLabelAlignment(Qt::AlignRight);
        layout->setSpacing(10);
        return layout;
    }

    // Installs the form on the parent, which must not have a layout yet: Qt refuses a second one
    // on the same widget. Groups that hold more than one form use a vertical box with nested forms
    // instead.
    QFormLayout* create_form_layout(QWidget* parent)
    {
        QFormLayout* layout = create_form_layout();
        parent->setLayout(layout);
        return layout;
    }

    // The constructor argument already installs the layout on the parent, so callers only add to
    // the result. The same rule of one layout for each widget applies.
    QVBoxLayout* create_top_left_vbox(QWidget* parent)
    {
        QVBoxLayout* layout = new QVBoxLayout(parent);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return layout;
    }

    // Ties a limit to its "Unlimited" box: checking the box greys out the value. The signal fires
    // only when the state changes, which works because a new box is unchecked and a new field
    // enabled. Connect before the values are loaded, or a box that loads as checked leaves its
    // field editable.
    void connect_unlimited(QCheckBox* unlimited, QWidget* value)
    {
        QObject::connect(unlimited, &QCheckBox::toggled, value, &QWidget::setDisabled);
    }

    // The default is returned when the path is absent. Callers that pass -1 use it as the mark for
    // "no limit stored", so a missing limit and a stored -1 look the same to them.
    int read_int(const ParamArray& params, const std::string& path, const int default_value)
    {
        return params.get_path_optional<int>(path.c_str(), default_value);
    }

    //
    // General settings.
    //

    class GeneralSettingsPanel
      : public RenderSettingsPanel
    {
      public:
        explicit GeneralSettingsPanel(QWidget* parent = nullptr)
          : RenderSettingsPanel("General Settings", parent)
        {
        }

      protected:
        void create_devices(QFormLayout* layout)
        {
            // Combo items carry a label for the user and a data string for the parameters. Names
            // and values in links and in save_config refer to the data string, so a label can be
            // reworded freely but a data string cannot.
            QComboBox* device = create_combobox("device");
            device->setToolTip(get_help("device"));
            device->addItem("CPU", "cpu");
            layout->addRow("Device:", device);
            create_direct_link("device", "device", "cpu");
        }

        // Shared by the interactive and the final panel. It only creates the widget and its link;
        // the value arrives when the derived constructor calls load_directly_linked_values, which
        // therefore has to come after it.
        void create_color_pipeline(QFormLayout* layout)
        {
            QComboBox* spectrum_mode = create_combobox("spectrum_mode");
            spectrum_mode->setToolTip(get_help("spectrum_mode"));
            spectrum_mode->addItem("RGB", "rgb");
            spectrum_mode->addItem("Spectral", "spectral");
            layout->addRow("Color Pipeline:", spectrum_mode);
            create_direct_link("spectrum_mode", "spectrum_mode", "rgb");
        }
    };

    class InteractiveGeneralSettingsPanel
      : public GeneralSettingsPanel
    {
      public:
        // Hours go far beyond a day so that no stored time limit is cut short.
        static const int MaxHours = 596522;

        InteractiveGeneralSettingsPanel(const Configuration& config, QWidget* parent = nullptr)
          : GeneralSettingsPanel(parent)
        {
            QFormLayout* layout = create_form_layout(container());
            create_devices(layout);
            create_color_pipeline(layout);

            // The ranges keep the total in save_config within a 32-bit int. At the top of all
            // three, 596522 * 3600 + 60 * 60 + 60 = 2147482860, just under 2147483647; one more
            // hour would overflow. Check this sum before widening a range.
            QSpinBox* hours = create_integer_input("hours", 0, MaxHours, 1, "h");
            QSpinBox* minutes = create_integer_input("minutes", 0, 60, 1, "m");
            QSpinBox* seconds = create_integer_input("seconds", 0, 60, 5, "s");
            QCheckBox* unlimited = create_checkbox("unlimited_time", "Unlimited");
            layout->addRow("Time Limit:", create_horizontal_group(hours, minutes, seconds, unlimited));
            connect_unlimited(unlimited, hours);
            connect_unlimited(unlimited, minutes);
            connect_unlimited(unlimited, seconds);

            // Covers the device and the color pipeline only. The time limit has no direct link
            // because one parameter is spread over three fields and a check box, so it is split by
            // hand below.
            load_directly_linked_values(config);

            // Reads the inherited parameters, so a limit set in a base configuration shows up too.
            // -1 stands for no limit.
            const int time_limit = read_int(config.get_inherited_parameters(), "progressive_frame_renderer.time_limit", -1);
            set_widget("unlimited_time", time_limit == -1 ? "true" : "false");
            // Without a limit the disabled fields still show a sensible time, the metadata default
            // or 60 seconds, ready for when the user clears the box. Negative values other than -1
            // are shown as zero.
            const int shown =
                time_limit == -1
                    ? from_string<int>(get_metadata("progressive_frame_renderer.time_limit.default", "60"))
                    : std::max(time_limit, 0);
            // Splits the seconds into three fields. For 5025: 5025 / 3600 = 1 hour, 1425 / 60 = 23
            // minutes, 5025 % 60 = 45 seconds.
            hours->setValue(shown / 3600);
            minutes->setValue((shown % 3600) / 60);
            seconds->setValue(shown % 60);
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);

            // No limit is stored as a missing parameter rather than as -1; the constructor's
            // default of -1 turns the missing path back into a checked box.
            if (get_widget_bool("unlimited_time"))
                config.get_parameters().remove_path("progressive_frame_renderer.time_limit");
            else
            {
                // The inverse of the split in the constructor. Minutes and seconds may be 60, so 1
                // h 60 m is stored as 7200 and comes back as 2 h 0 m when the configuration is
                // loaded again.
                const int time_limit =
                    from_string<int>(get_widget("hours")) * 3600 +
                    from_string<int>(get_widget("minutes")) * 60 +
                    from_string<int>(get_widget("seconds"));
                config.get_parameters().insert_path("progressive_frame_renderer.time_limit", time_limit);
            }
        }
    };

    class FinalGeneralSettingsPanel
      : public GeneralSettingsPanel
    {
      public:
        // Has no time limit field, since that parameter belongs to the progressive frame renderer,
        // which the interactive panel configures. With only direct links left, loading and saving
        // need no further steps.
        FinalGeneralSettingsPanel(const Configuration& config, QWidget* parent = nullptr)
          : GeneralSettingsPanel(parent)
        {
            QFormLayout* layout = create_form_layout(container());
            create_devices(layout);
            create_color_pipeline(layout);
            load_directly_linked_values(config);
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);
        }
    };

    //
    // Image plane sampling.
    //

    class ImagePlaneSamplingPanel
      : public RenderSettingsPanel
    {
      public:
        explicit ImagePlaneSamplingPanel(QWidget* parent = nullptr)
          : RenderSettingsPanel("Image Plane Sampling", parent)
        {
        }

      protected:
        // Puts a vertical box on the container and returns the form inside its "General" group.
        // The final panel later casts the container's layout back to QVBoxLayout to add the
        // sampler groups below, so the layout type here must not change without that cast.
        QFormLayout* create_general_group()
        {
            QVBoxLayout* layout = new QVBoxLayout(container());
            QGroupBox* group = new QGroupBox("General");
            layout->addWidget(group);
            QVBoxLayout* group_layout = new QVBoxLayout(group);
            QFormLayout* form = create_form_layout();
            group_layout->addLayout(form);
            return form;
        }
    };

    class InteractiveImagePlaneSamplingPanel
      : public ImagePlaneSamplingPanel
    {
      public:
        InteractiveImagePlaneSamplingPanel(const Configuration& config, QWidget* parent = nullptr)
          : ImagePlaneSamplingPanel(parent)
        {
            QFormLayout* form = create_general_group();

            QSpinBox* max_spp = create_integer_input("general.max_average_spp", 1, 1000000, 10);
            QCheckBox* unlimited = create_checkbox("general.unlimited_samples", "Unlimited");
            form->addRow("Max Average Samples Per Pixel:", create_horizontal_group(max_spp, unlimited));
            // Connected before set_widget below, so that a configuration without a limit greys out
            // the sample count as it loads.
            connect_unlimited(unlimited, max_spp);

            const int spp = read_int(config.get_inherited_parameters(), "progressive_frame_renderer.max_average_spp", -1);
            set_widget("general.unlimited_samples", spp == -1 ? "true" : "false");
            // 64 is only what the disabled field shows while there is no limit. It reaches the
            // configuration if the user clears "Unlimited" and saves without typing another
            // number.
            max_spp->setValue(spp == -1 ? 64 : spp);
        }

        void save_config(Configuration& config) const override
        {
            // As with the time limit, "Unlimited" is written by removing the parameter, which the
            // constructor reads back as -1.
            if (get_widget_bool("general.unlimited_samples"))
                config.get_parameters().remove_path("progressive_frame_renderer.max_average_spp");
            else config.get_parameters().insert_path("progressive_frame_renderer.max_average_spp", get_widget("general.max_average_spp"));
        }
    };

    class FinalImagePlaneSamplingPanel
      : public ImagePlaneSamplingPanel
    {
        Q_OBJECT

      public:
        FinalImagePlaneSamplingPanel(const Configuration& config, QWidget* parent = nullptr)
          : ImagePlaneSamplingPanel(parent)
        {
            QFormLayout* form = create_general_group();

            m_image_plane_sampler_combo = create_combobox("general.sampler");
            m_image_plane_sampler_combo->setToolTip(get_help("sampling_mode"));
            m_image_plane_sampler_combo->addItem("Uniform", "uniform");
            m_image_plane_sampler_combo->addItem("Adaptive", "adaptive_tile");
            m_image_plane_sampler_combo->addItem("Texture", "texture");
            // Adding the first item to an empty combo box selects it, so the selection is taken
            // back here. Starting from -1, the setCurrentIndex call further down is a change even
            // for index 0, and the slot that enables the right sampler group is sure to run.
            m_image_plane_sampler_combo->setCurrentIndex(-1);
            form->addRow("Sampler:", m_image_plane_sampler_combo);
            // The slot uses the three sampler groups, which do not exist yet. It must not fire
            // before they are created, so the connection comes after the items are added and the
            // index stays at -1 until then.
            connect(
                m_image_plane_sampler_combo, QOverload<int>::of(&QComboBox::currentIndexChanged),
                this, &FinalImagePlaneSamplingPanel::slot_changed_image_plane_sampler);

            m_image_plane_sampler_passes = create_integer_input("general.passes", 1, 1000000, 1);
            m_image_plane_sampler_passes->setToolTip(get_help("passes"));
            form->addRow("Passes:", m_image_plane_sampler_passes);

            QVBoxLayout* samplers_layout = new QVBoxLayout();
            samplers_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The cast relies on create_general_group having installed a QVBoxLayout on the
            // container. The three sampler groups then stand side by side in a row below the
            // "General" group.
            static_cast<QVBoxLayout*>(container()->layout())->addLayout(samplers_layout);
            QHBoxLayout* samplers = new QHBoxLayout();
            samplers->setSpacing(20);
            samplers_layout->addLayout(samplers);

            create_uniform_sampler(samplers);
            create_adaptive_sampler(samplers);
            create_texture_controlled_sampler(samplers);

            // Each link pairs a widget name with a parameter path, so the widgets must have been
            // created under exactly these names above. The sampler combo box has no link because
            // its one choice is spread over two parameters.
            create_direct_link("general.passes", "passes");
            create_direct_link("texture_controlled_sampler.min_samples", "texture_controlled_pixel_renderer.min_samples");
            create_direct_link("texture_controlled_sampler.max_samples", "texture_controlled_pixel_renderer.max_samples");
            create_direct_link("texture_controlled_sampler.file_path", "texture_controlled_pixel_renderer.file_path");
            create_direct_link("texture_controlled_sampler.force_antialiasing", "texture_controlled_pixel_renderer.force_antialiasing");
            create_direct_link("uniform_sampler.samples", "uniform_pixel_renderer.samples");
            create_direct_link("uniform_sampler.force_antialiasing", "uniform_pixel_renderer.force_antialiasing");
            create_direct_link("adaptive_tile_sampler.batch_size", "adaptive_tile_renderer.batch_size");
            create_direct_link("adaptive_tile_sampler.min_samples", "adaptive_tile_renderer.min_samples");
            create_direct_link("adaptive_tile_sampler.max_samples", "adaptive_tile_renderer.max_samples");
            create_direct_link("adaptive_tile_sampler.noise_threshold", "adaptive_tile_renderer.noise_threshold");

            const ParamArray params = config.get_inherited_parameters();
            // A parameter missing from the configuration falls back to the metadata default, and
            // to an empty string if the metadata has none. An empty string matches neither test
            // below and so leads to the uniform sampler.
            const std::string tile_renderer = params.exist_path("tile_renderer") ? params.get_path("tile_renderer") : get_metadata("tile_renderer.default", "");
            const std::string pixel_renderer = params.exist_path("pixel_renderer") ? params.get_path("pixel_renderer") : get_metadata("pixel_renderer.default", "");
            // The tile renderer is tested first: "adaptive" wins whatever the pixel renderer says.
            // With tile renderer "generic" and pixel renderer "texture" the texture sampler is
            // chosen, and every other pair shows as uniform. The three possible results are all
            // item data added above, so findData finds a match.
            m_image_plane_sampler_combo->setCurrentIndex(
                m_image_plane_sampler_combo->findData(
                    tile_renderer == "adaptive" ? "adaptive_tile" : pixel_renderer == "texture" ? "texture" : "uniform"));

            // Comes after the connections, so that values set here run the slots that adjust the
            // ranges and the antialiasing boxes.
            load_directly_linked_values(config);
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);

            ParamArray& params = config.get_parameters();
            // This parameter has no widget of its own and follows from the pass count: 1 pass
            // gives "ephemeral", 2 or more give "permanent". It is rewritten at each save, so a
            // value set elsewhere does not last.
            params.insert("shading_result_framebuffer", from_string<std::uint64_t>(get_widget("general.passes")) > 1 ? "permanent" : "ephemeral");

            const std::string sampler = get_widget("general.sampler");
            // Turns the one choice back into the two parameters the constructor reads. "texture"
            // becomes pixel renderer "texture" with tile renderer "generic"; "adaptive_tile"
            // becomes an empty pixel renderer with tile renderer "adaptive". Both are written each
            // time, so nothing of the former choice remains.
            params.insert("pixel_renderer", sampler == "adaptive_tile" ? "" : sampler.c_str());
            params.insert("tile_renderer", sampler == "adaptive_tile" ? "adaptive" : "generic");
        }

      private slots:
        // Enables the group of the chosen sampler and greys out the other two, along with all that
        // is inside them. An index of -1 has no item data and gives an empty string, which
        // disables all three. Slots in a class defined in a source need Q_OBJECT and the moc
        // include at the end.
        void slot_changed_image_plane_sampler(const int index)
        {
            const QString sampler = m_image_plane_sampler_combo->itemData(index).toString();
            m_uniform_sampler->setEnabled(sampler == "uniform");
            m_adaptive_tile_sampler->setEnabled(sampler == "adaptive_tile");
            m_texture_controlled_sampler->setEnabled(sampler == "texture");
        }

        // Forcing antialiasing is offered only at a single sample. The box is greyed out but keeps
        // its check mark, so going from 4 samples back to 1 shows the earlier choice again.
        void slot_changed_uniform_sampler_samples(const int samples)
        {
            m_uniform_sampler_force_aa->setDisabled(samples > 1);
        }

        void slot_browse_button_pressed()
        {
            const QString filepath =
                get_open_filename(
                    this,
                    "Open...",
                    get_oiio_image_files_filter(),
                    m_settings,
                    "ui.file_dialog.oiio_textures");

            // An empty path means that no file was chosen; the path already in the field is kept.
            if (!filepath.isEmpty())
                m_file_path_edit->setText(filepath);
        }

        // Works as a pair with the slot for the maximum to keep min <= max, each one limiting the
        // other spin box. With the minimum at 4 the maximum cannot go below 4. If raising the
        // limit pushes the other value up, that box emits its own signal and the second slot runs
        // at once; the chain ends there because the values then agree.
        void slot_changed_texture_sampler_min_samples(const int min)
        {
            m_texture_sampler_max_samples->setMinimum(min);
            m_texture_sampler_force_aa->setDisabled(min > 1 || m_texture_sampler_max_samples->value() == 0);
        }

        // With the maximum set to 8 the minimum cannot be raised past 8; the user has to raise the
        // maximum first.
        void slot_changed_texture_sampler_max_samples(const int max)
        {
            m_texture_sampler_min_samples->setMaximum(max);
        }

      private:
        // The widget pointers are set while the constructor runs and serve the slots, which adjust
        // one widget when another changes. Qt's parent widgets own them, so the panel deletes none
        // of them.
        QComboBox*              m_image_plane_sampler_combo;
        QSpinBox*               m_image_plane_sampler_passes;
        QGroupBox*              m_uniform_sampler;
        QGroupBox*              m_adaptive_tile_sampler;
        QGroupBox*              m_texture_controlled_sampler;
        QSpinBox*               m_texture_sampler_min_samples;
        QSpinBox*               m_texture_sampler_max_samples;
        QCheckBox*              m_uniform_sampler_force_aa;
        QCheckBox*              m_texture_sampler_force_aa;
        QLineEdit*              m_file_path_edit;
        // Handed to the file dialog helper together with its key. It starts empty with each new
        // panel, so whatever is kept in it lasts only until the panels are rebuilt for another
        // configuration.
        renderer::ParamArray    m_settings;

        void create_uniform_sampler(QHBoxLayout* parent)
        {
            m_uniform_sampler = new QGroupBox("Uniform Sampler");
            parent->addWidget(m_uniform_sampler);
            QVBoxLayout* layout = create_top_left_vbox(m_uniform_sampler);

            QFormLayout* form = create_form_layout();
            layout->addLayout(form);
            QSpinBox* samples = create_integer_input("uniform_sampler.samples", 1, 1000000, 1);
            samples->setToolTip(get_help("uniform_pixel_renderer.samples"));
            form->addRow("Samples:", samples);
            // Connected before the check box below exists, although the slot uses that box. This
            // works because nothing changes the sample count until the values are loaded at the
            // end of the constructor; do not set a value in between.
            connect(samples, QOverload<int>::of(&QSpinBox::valueChanged), this, &FinalImagePlaneSamplingPanel::slot_changed_uniform_sampler_samples);

            m_uniform_sampler_force_aa = create_checkbox("uniform_sampler.force_antialiasing", "Force Antialiasing");
            m_uniform_sampler_force_aa->setToolTip(get_help("uniform_pixel_renderer.force_antialiasing"));
            layout->addWidget(m_uniform_sampler_force_aa);
        }

        // Needs no member pointers except the group itself: its fields do not depend on one
        // another, so the direct links do all the loading and saving.
        void create_adaptive_sampler(QHBoxLayout* parent)
        {
            m_adaptive_tile_sampler = new QGroupBox("Adaptive Sampler");
            parent->addWidget(m_adaptive_tile_sampler);
            QVBoxLayout* layout = create_top_left_vbox(m_adaptive_tile_sampler);

            QFormLayout* form = create_form_layout();
            layout->addLayout(form);

            QSpinBox* batch_size = create_integer_input("adaptive_tile_sampler.batch_size", 1, 1000000, 1);
            batch_size->setToolTip(get_help("adaptive_tile_renderer.batch_size"));
            form->addRow("Batch Size:", batch_size);
            QSpinBox* min_samples = create_integer_input("adaptive_tile_sampler.min_samples", 0, 1000000, 1);
            min_samples->setToolTip(get_help("adaptive_tile_renderer.min_samples"));
            form->addRow("Min Samples:", min_samples);
            QSpinBox* max_samples = create_integer_input("adaptive_tile_sampler.max_samples", 0, 1000000, 1);
            max_samples->setToolTip(get_help("adaptive_tile_renderer.max_samples"));
            form->addRow("Max Samples:", max_samples);
            // The lower bound is above zero, so a threshold of 0 cannot be entered here.
            QDoubleSpinBox* noise_threshold = create_double_input("adaptive_tile_sampler.noise_threshold", 0.0001, 10000.0, 4, 0.02);
            noise_threshold->setToolTip(get_help("adaptive_tile_renderer.noise_threshold"));
            form->addRow("Noise Threshold:", noise_threshold);
        }

        void create_texture_controlled_sampler(QHBoxLayout* parent)
        {
            m_texture_controlled_sampler = new QGroupBox("Texture-controlled Sampler");
            parent->addWidget(m_texture_controlled_sampler);
            QVBoxLayout* layout = create_top_left_vbox(m_texture_controlled_sampler);

            QFormLayout* min_form = create_form_layout();
            layout->addLayout(min_form);
            m_texture_sampler_min_samples = create_integer_input("texture_controlled_sampler.min_samples", 0, 1000000, 1);
            m_texture_sampler_min_samples->setToolTip(get_help("texture_controlled_pixel_renderer.min_samples"));
            min_form->addRow("Min Samples:", m_texture_sampler_min_samples);

            QFormLayout* max_form = create_form_layout();
            layout->addLayout(max_form);
            m_texture_sampler_max_samples = create_integer_input("texture_controlled_sampler.max_samples", 1, 1000000, 1);
            m_texture_sampler_max_samples->setToolTip(get_help("texture_controlled_pixel_renderer.max_samples"));
            max_form->addRow("Max Samples:", m_texture_sampler_max_samples);

            m_texture_sampler_force_aa = create_checkbox("texture_controlled_sampler.force_antialiasing", "Force Antialiasing");
            m_texture_sampler_force_aa->setToolTip(get_help("texture_controlled_pixel_renderer.force_antialiasing"));
            // The slots report later changes only, and loading a value equal to the one already
            // shown changes nothing. The starting state is therefore set by hand.
            m_texture_sampler_force_aa->setDisabled(
                m_texture_sampler_min_samples->value() > 1 || m_texture_sampler_max_samples->value() == 0);
            layout->addWidget(m_texture_sampler_force_aa);

            QHBoxLayout* file_layout = new QHBoxLayout();
            file_layout->setSpacing(20);
            layout->addLayout(file_layout);
            file_layout->addWidget(new QLabel("File Path:"));
            m_file_path_edit = create_line_edit("texture_controlled_sampler.file_path");
            file_layout->addWidget(m_file_path_edit);
            QPushButton* browse = new QPushButton("Browse");
            // Object names such as this one let the widget be found from outside through Qt's
            // lookup or a style sheet, so renaming one can break something that the compiler does
            // not check.
            browse->setObjectName("pushbutton_browse");
            browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            browse->setToolTip(get_help("texture_controlled_pixel_renderer.file_path"));
            file_layout->addWidget(browse);
            connect(browse, &QPushButton::pressed, this, &FinalImagePlaneSamplingPanel::slot_browse_button_pressed);

            // Connected last, because each slot touches the other spin box and the first one also
            // the check box. All three must exist before either signal can fire.
            connect(
                m_texture_sampler_min_samples, QOverload<int>::of(&QSpinBox::valueChanged),
                this, &FinalImagePlaneSamplingPanel::slot_changed_texture_sampler_min_samples);
            connect(
                m_texture_sampler_max_samples, QOverload<int>::of(&QSpinBox::valueChanged),
                this, &FinalImagePlaneSamplingPanel::slot_changed_texture_sampler_max_samples);
        }
    };

    //
    // Lighting.
    //

    class LightingPanel
      : public RenderSettingsPanel
    {
      public:
        explicit LightingPanel(QWidget* parent = nullptr)
          : RenderSettingsPanel("Lighting", parent)
        {
        }

        // Enough for both lighting panels, because the engine is their only setting and has a
        // direct link.
        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);
        }

      protected:
        // The engines a configuration can choose; the interactive renderer has no passes
        // for photon mapping.
        void construct(const Configuration& config, const bool with_photon_mapping)
        {
            QComboBox* engine = create_combobox("engine");
            engine->setToolTip(get_help("lighting_engine"));
            engine->addItem("Unidirectional Path Tracer", "pt");
            engine->addItem("Bidirectional Path Tracer", "bdpt");
            if (with_photon_mapping)
                engine->addItem("Stochastic Progressive Photon Mapping", "sppm");

            QFormLayout* layout = create_form_layout(container());
            layout->addRow("Engine:", engine);

            // "pt" is the link's default. The string stored is the item data of the combo box, so
            // the three engine names above are part of the project data.
            create_direct_link("engine", "lighting_engine", "pt");
            load_directly_linked_values(config);
        }
    };

    class InteractiveConfigurationLightingPanel
      : public LightingPanel
    {
      public:
        InteractiveConfigurationLightingPanel(const Configuration& config, QWidget* parent = nullptr)
          : LightingPanel(parent)
        {
            // False leaves photon mapping out of the list. create_panels does the same by adding
            // no SPPMPanel for interactive configurations; keep the two in step.
            construct(config, false);
        }
    };

    class FinalConfigurationLightingPanel
      : public LightingPanel
    {
      public:
        FinalConfigurationLightingPanel(const Configuration& config, QWidget* parent = nullptr)
          : LightingPanel(parent)
        {
            construct(config, true);
        }
    };

    //
    // Lighting engines.
    //

    class LightingEnginePanel
      : public RenderSettingsPanel
    {
      public:
        LightingEnginePanel(const QString& title, QWidget* parent = nullptr)
          : RenderSettingsPanel(title, parent)
        {
        }

      protected:
        // Creates the widgets only. The prefix keeps two sets apart within one panel: SPPMPanel
        // calls this with "photon_tracing" and "radiance_estimation". The bounce limit is then
        // handled by the load and save helpers below with the same prefix, while the caller must
        // add the direct link for the Russian roulette field. param_path serves only to look up
        // the help text here.
        void create_bounce_settings(QFormLayout* layout, const std::string& prefix, const std::string& param_path)
        {
            QSpinBox* max_bounces = create_integer_input(prefix + ".bounces.max_bounces", 0, 100, 1);
            max_bounces->setToolTip(get_help(param_path));
            QCheckBox* unlimited = create_checkbox(prefix + ".bounces.unlimited_bounces", "Unlimited");
            layout->addRow("Max Bounces:", create_horizontal_group(max_bounces, unlimited));
            connect_unlimited(unlimited, max_bounces);

            QSpinBox* rr_start = create_integer_input(prefix + ".bounces.rr_start_bounce", 1, 100, 1);
            rr_start->setToolTip(get_help("pt.rr_min_path_length"));
            layout->addRow("Russian Roulette Start Bounce:", rr_start);
        }

        // Shows one stored number in two widgets, with -1 meaning unlimited. A stored 5 clears the
        // box and shows 5; a stored -1 checks the box and shows 8 in the disabled field.
        // default_value applies when the parameter is absent, and passing -1 for it makes
        // "unlimited" the default.
        void load_global_max_bounce_settings(
            const Configuration&    config,
            const std::string&      prefix,
            const std::string&      param_path,
            const int               default_value)
        {
            const int value = read_int(config.get_inherited_parameters(), param_path, default_value);
            set_widget(prefix + ".bounces.unlimited_bounces", value == -1 ? "true" : "false");
            set_widget(prefix + ".bounces.max_bounces", to_string(value == -1 ? 8 : value));
        }

        // The same scheme for one kind of bounce, with both the parameter path and the widget
        // names built from bounce_type: "glossy" gives "pt.max_glossy_bounces" and
        // ".bounces.max_glossy_bounces". The spelling must match the names used when the widgets
        // were created.
        void load_separate_bounce_settings(
            const Configuration&    config,
            const std::string&      prefix,
            const std::string&      bounce_type,
            const int               default_value,
            const bool              has_unlimited)
        {
            const int value = read_int(config.get_inherited_parameters(), "pt.max_" + bounce_type + "_bounces", default_value);
            // has_unlimited must be false for a kind without an "Unlimited" box, since there is
            // then no widget of that name to set.
            if (has_unlimited)
                set_widget(prefix + ".bounces.unlimited_" + bounce_type + "_bounces", value == -1 ? "true" : "false");
            // For an unlimited kind the disabled field shows 3 for diffuse and 8 for the others,
            // the same numbers the caller passes as defaults for a missing parameter.
            set_widget(
                prefix + ".bounces.max_" + bounce_type + "_bounces",
                to_string(value == -1 ? (bounce_type == "diffuse" ? 3 : 8) : value));
        }

        // The counterpart of load_global_max_bounce_settings. Unlike the sample and time limits,
        // "unlimited" is written out as -1 and not by removing the parameter, because a missing
        // bounce limit can mean a finite default such as 8.
        void save_bounce_settings(Configuration& config, const std::string& prefix, const std::string& param_path) const
        {
            const int value =
                get_widget_bool(prefix + ".bounces.unlimited_bounces")
                    ? -1
                    : from_string<int>(get_widget(prefix + ".bounces.max_bounces"));
            config.get_parameters().insert_path(param_path.c_str(), value);
        }

        void save_separate_bounce_settings(
            Configuration&          config,
            const std::string&      prefix,
            const std::string&      bounce_type,
            const bool              has_unlimited) const
        {
            // The has_unlimited test comes first so that the check box is not looked up for a kind
            // that has none, such as volume bounces.
            const int value =
                has_unlimited && get_widget_bool(prefix + ".bounces.unlimited_" + bounce_type + "_bounces")
                    ? -1
                    : from_string<int>(get_widget(prefix + ".bounces.max_" + bounce_type + "_bounces"));
            config.get_parameters().insert_path(("pt.max_" + bounce_type + "_bounces").c_str(), value);
        }

        // The widget names are fixed and carry no prefix, so a panel can call this once only. The
        // two panels that use it differ in the parameter path, which each must also pass to the
        // load and save helpers.
        void create_max_ray_intensity(QFormLayout* layout, const std::string& param_path)
        {
            QDoubleSpinBox* max_ray_intensity = create_double_input("advanced.max_ray_intensity", 0.0, 10000.0, 1, 0.1);
            max_ray_intensity->setToolTip(get_help(param_path));
            QCheckBox* unlimited = create_checkbox("advanced.unlimited_ray_intensity", "Unlimited");
            layout->addRow("Max Ray Intensity:", create_horizontal_group(max_ray_intensity, unlimited));
            connect_unlimited(unlimited, max_ray_intensity);
        }

        void load_max_ray_intensity(const Configuration& config, const std::string& param_path)
        {
            set_widget(
                "advanced.unlimited_ray_intensity",
                config.get_parameters().exist_path(param_path.c_str()) ? "false" : "true");
            const double value = config.get_inherited_parameters().get_path_optional<double>(param_path.c_str(), 1.0);
            set_widget("advanced.max_ray_intensity", QString::number(value, 'f', 6).toStdString());
        }

        void save_max_ray_intensity(Configuration& config, const std::string& param_path) const
        {
            // Here a missing parameter means unlimited, in contrast to the bounce limits with
            // their -1.
            if (get_widget_bool("advanced.unlimited_ray_intensity"))
                config.get_parameters().remove_path(param_path.c_str());
            else
            {
                config.get_parameters().insert_path(
                    param_path.c_str(),
                    from_string<double>(get_widget("advanced.max_ray_intensity")));
            }
        }
    };

    class UnidirectionalPathTracerPanel
      : public LightingEnginePanel
    {
      public:
        UnidirectionalPathTracerPanel(const Configuration& config, QWidget* parent = nullptr)
          : LightingEnginePanel("Unidirectional Path Tracer", parent)
        {
            fold();

            QVBoxLayout* layout = new QVBoxLayout(container());

            // Components.
            QGroupBox* components = new QGroupBox("Components");
            layout->addWidget(components);
            QVBoxLayout* components_layout = new QVBoxLayout(components);
            components_layout->addWidget(create_checkbox("lighting_components.dl", "Direct Lighting"));
            components_layout->addWidget(create_checkbox("lighting_components.ibl", "Image-Based Lighting"));
            components_layout->addWidget(create_checkbox("lighting_components.caustics", "Caustics"));

            // Bounces.
            QGroupBox* bounces = new QGroupBox("Bounces");
            layout->addWidget(bounces);
            QFormLayout* bounces_layout = create_form_layout(bounces);

            QSpinBox* max_bounces = create_integer_input("pt.bounces.max_bounces", 0, 100, 1);
            max_bounces->setToolTip(get_help("pt.max_bounces"));
            QCheckBox* unlimited = create_checkbox("pt.bounces.unlimited_bounces", "Unlimited");
            bounces_layout->addRow("Max Global Bounces:", create_horizontal_group(max_bounces, unlimited));
            connect_unlimited(unlimited, max_bounces);

            for (const char* kind : { "diffuse", "glossy", "specular" })
            {
                // The widget names made here have to match those that the separate bounce helpers
                // build from the same word. Adding a kind therefore takes an entry in this list
                // and one more load and save call below.
                const std::string type(kind);
                QSpinBox* count = create_integer_input("pt.bounces.max_" + type + "_bounces", 0, 100, 1);
                QCheckBox* kind_unlimited = create_checkbox("pt.bounces.unlimited_" + type + "_bounces", "Unlimited");
                QString label = QString::fromStdString(type);
                // Only the label is capitalized, giving "Max Diffuse Bounces:"; the lower-case
                // word remains part of the widget names and parameter paths.
                label[0] = label[0].toUpper();
                bounces_layout->addRow("Max " + label + " Bounces:", create_horizontal_group(count, kind_unlimited));
                connect_unlimited(kind_unlimited, count);
            }

            // Volume bounces have no "Unlimited" box, which is why the load and save calls for
            // "volume" pass false.
            QSpinBox* volume_bounces = create_integer_input("pt.bounces.max_volume_bounces", 0, 100, 1);
            bounces_layout->addRow("Max Volume Bounces:", create_horizontal_group(volume_bounces));

            QSpinBox* rr_start = create_integer_input("pt.bounces.rr_start_bounce", 1, 100, 1);
            rr_start->setToolTip(get_help("pt.rr_min_path_length"));
            bounces_layout->addRow("Russian Roulette Start Bounce:", rr_start);

            // Participating media.
            QGroupBox* media = new QGroupBox("Participating Media");
            layout->addWidget(media);
            QFormLayout* media_form = create_form_layout();
            create_top_left_vbox(media)->addLayout(media_form);
            QSpinBox* distance_samples = create_integer_input("volume.distance_samples", 1, 1000, 1);
            distance_samples->setToolTip(get_help("pt.volume_distance_samples"));
            media_form->addRow("Volume Distance Samples:", distance_samples);
            media_form->addRow(create_checkbox("volume.optimize_for_lights_outside_volumes", "Optimize for Lights Outside Volumes"));

            // Advanced.
            CollapsibleSectionWidget* advanced = new CollapsibleSectionWidget("Advanced");
            QVBoxLayout* advanced_layout = new QVBoxLayout();

            // The whole group doubles as a check box linked to one parameter. Clearing it greys
            // out all that lies inside: the light sampler, both sample groups and the ray
            // intensity limit.
            QGroupBox* nee = create_checkable_groupbox("advanced.next_event_estimation", "Next Event Estimation");
            advanced_layout->addWidget(nee);
            QVBoxLayout* nee_layout = create_top_left_vbox(nee);

            QFormLayout* sampler_form = create_form_layout();
            nee_layout->addLayout(sampler_form);
            // The light sampler settings are linked to paths under "light_sampler" and not under
            // "pt", although they are edited in this panel.
            QComboBox* light_sampler = create_combobox("advanced.light_sampler.algorithm");
            light_sampler->setToolTip(get_help("light_sampler.algorithm"));
            light_sampler->addItem("CDF", "cdf");
            light_sampler->addItem("Light Tree", "lighttree");
            sampler_form->addRow("Light Sampler:", light_sampler);
            sampler_form->addRow(create_checkbox("advanced.light_sampler.enable_importance_sampling", "Enable Importance Sampling"));

            QGroupBox* dl = new QGroupBox("Direct Lighting");
            nee_layout->addWidget(dl);
            QFormLayout* dl_form = create_form_layout();
            create_top_left_vbox(dl)->addLayout(dl_form);
            QDoubleSpinBox* light_samples = create_double_input("advanced.dl.light_samples", 0.0, 1000000.0, 3, 1.0);
            light_samples->setToolTip(get_help("pt.dl_light_samples"));
            dl_form->addRow("Light Samples:", light_samples);
            QDoubleSpinBox* low_light = create_double_input("advanced.dl.low_light_threshold", 0.0, 1000.0, 3, 0.1);
            low_light->setToolTip(get_help("pt.dl_low_light_threshold"));
            dl_form->addRow("Low Light Threshold:", low_light);

            QGroupBox* ibl = new QGroupBox("Image-Based Lighting");
            nee_layout->addWidget(ibl);
            QHBoxLayout* ibl_row = new QHBoxLayout();
            ibl_row->setSpacing(20);
            create_top_left_vbox(ibl)->addLayout(ibl_row);
            QFormLayout* ibl_form = create_form_layout();
            ibl_row->addLayout(ibl_form);
            QDoubleSpinBox* env_samples = create_double_input("advanced.ibl.env_samples", 0.0, 1000000.0, 3, 1.0);
            env_samples->setToolTip(get_help("pt.ibl_env_samples"));
            ibl_form->addRow("Environment Samples:", env_samples);

            QFormLayout* ray_form = create_form_layout();
            nee_layout->addLayout(ray_form);
            create_max_ray_intensity(ray_form, "pt.max_ray_intensity");

            QGroupBox* optimizations = new QGroupBox("Optimizations");
            advanced_layout->addWidget(optimizations);
            QFormLayout* optimizations_form = create_form_layout();
            create_top_left_vbox(optimizations)->addLayout(optimizations_form);
            optimizations_form->addRow(create_checkbox("advanced.clamp_roughness", "Clamp Roughness"));

            QGroupBox* diagnostics = new QGroupBox("Diagnostics");
            advanced_layout->addWidget(diagnostics);
            QFormLayout* diagnostics_form = create_form_layout();
            create_top_left_vbox(diagnostics)->addLayout(diagnostics_form);
            diagnostics_form->addRow(create_checkbox("advanced.record_light_paths", "Record Light Paths"));

            // The content is complete before it is handed to the section, as nothing is added to
            // the layout afterwards.
            advanced->set_content_layout(advanced_layout);
            layout->addWidget(advanced);

            // The bounce limits and the ray intensity limit are left out on purpose: a direct link
            // joins one widget to one parameter, while these need a check box as well. The helper
            // calls below load them.
            create_direct_link("lighting_components.dl", "pt.enable_dl");
            create_direct_link("lighting_components.ibl", "pt.enable_ibl");
            create_direct_link("lighting_components.caustics", "pt.enable_caustics");
            create_direct_link("pt.bounces.rr_start_bounce", "pt.rr_min_path_length");
            create_direct_link("volume.distance_samples", "pt.volume_distance_samples");
            create_direct_link("volume.optimize_for_lights_outside_volumes", "pt.optimize_for_lights_outside_volumes");
            create_direct_link("advanced.next_event_estimation", "pt.next_event_estimation");
            create_direct_link("advanced.dl.light_samples", "pt.dl_light_samples");
            create_direct_link("advanced.dl.low_light_threshold", "pt.dl_low_light_threshold");
            create_direct_link("advanced.ibl.env_samples", "pt.ibl_env_samples");
            create_direct_link("advanced.light_sampler.algorithm", "light_sampler.algorithm");
            create_direct_link("advanced.light_sampler.enable_importance_sampling", "light_sampler.enable_importance_sampling");
            create_direct_link("advanced.record_light_paths", "pt.record_light_paths");
            create_direct_link("advanced.clamp_roughness", "pt.clamp_roughness");
            load_directly_linked_values(config);

            // The last number is used when the configuration has no such parameter. A
            // configuration with none of them thus shows 8 global, 3 diffuse, 8 glossy, 8 specular
            // and 8 volume bounces, all limited.
            load_global_max_bounce_settings(config, "pt", "pt.max_bounces", 8);
            load_separate_bounce_settings(config, "pt", "diffuse", 3, true);
            load_separate_bounce_settings(config, "pt", "glossy", 8, true);
            load_separate_bounce_settings(config, "pt", "specular", 8, true);
            load_separate_bounce_settings(config, "pt", "volume", 8, false);

            load_max_ray_intensity(config, "pt.max_ray_intensity");
        }

        // Mirrors the load calls in the constructor one by one. A kind that is loaded but not
        // saved here would lose the user's edits without notice, and the flag for the "Unlimited"
        // box has to be the same in both places.
        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);
            save_bounce_settings(config, "pt", "pt.max_bounces");
            save_separate_bounce_settings(config, "pt", "diffuse", true);
            save_separate_bounce_settings(config, "pt", "glossy", true);
            save_separate_bounce_settings(config, "pt", "specular", true);
            save_separate_bounce_settings(config, "pt", "volume", false);
            save_max_ray_intensity(config, "pt.max_ray_intensity");
        }
    };

    // The bidirectional path tracer has no Russian roulette, so its bounce count is
    // always bounded.
    class BidirectionalPathTracerPanel
      : public LightingEnginePanel
    {
      public:
        BidirectionalPathTracerPanel(const Configuration& config, QWidget* parent = nullptr)
          : LightingEnginePanel("Bidirectional Path Tracer", parent)
        {
            fold();

            QVBoxLayout* layout = new QVBoxLayout(container());
            QGroupBox* bounces = new QGroupBox("Bounces");
            layout->addWidget(bounces);
            QFormLayout* bounces_layout = create_form_layout(bounces);
            QSpinBox* max_bounces = create_integer_input("bdpt.bounces.max_bounces", 0, 100, 1);
            max_bounces->setToolTip(get_help("bdpt.max_bounces"));
            bounces_layout->addRow("Max Bounces:", max_bounces);

            // With no "Unlimited" box a direct link is enough, so this panel needs none of the
            // bounce helpers it inherits.
            create_direct_link("bdpt.bounces.max_bounces", "bdpt.max_bounces");
            load_directly_linked_values(config);
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);
        }
    };

    class SPPMPanel
      : public LightingEnginePanel
    {
      public:
        SPPMPanel(const Configuration& config, QWidget* parent = nullptr)
          : LightingEnginePanel("Stochastic Progressive Photon Mapping", parent)
        {
            fold();

            QVBoxLayout* layout = new QVBoxLayout(container());

            // Photon type.
            QGroupBox* photon_type = new QGroupBox("Photon Type");
            layout->addWidget(photon_type);
            QHBoxLayout* photon_type_layout = new QHBoxLayout(photon_type);
            // The button group makes the two radio buttons exclude each other, so checking one
            // while loading clears the other. It is a child of the group box and is deleted with
            // it.
            QButtonGroup* photon_type_buttons = new QButtonGroup(photon_type);
            for (QRadioButton* button :
                    { create_radio_button("photon_type.mono", "Monochromatic Photons"),
                      create_radio_button("photon_type.poly", "Polychromatic Photons") })
            {
                photon_type_buttons->addButton(button);
                photon_type_layout->addWidget(button);
            }

            // Components.
            QGroupBox* components = new QGroupBox("Components");
            layout->addWidget(components);
            QVBoxLayout* components_layout = new QVBoxLayout(components);
            QHBoxLayout* dl_layout = new QHBoxLayout();
            components_layout->addLayout(dl_layout);
            // A separate group from the photon type buttons, so that the two choices stay
            // independent.
            QButtonGroup* dl_buttons = new QButtonGroup(components);
            const char* const dl_modes[][2] =
            {
                { "rt", "RT Direct Lighting" },
                { "sppm", "SPPM Direct Lighting" },
                { "off", "No Direct Lighting" }
            };
            // Each widget name ends in the mode's key, for example "lighting_components.dl.rt".
            // The load and save code spell these names out, so a new mode needs a row in the table
            // and a case in both.
            for (const auto& mode : dl_modes)
            {
                QRadioButton* button = create_radio_button(std::string("lighting_components.dl.") + mode[0], mode[1]);
                button->setToolTip(get_help(std::string("sppm.dl_mode.options.") + mode[0]));
                dl_buttons->addButton(button);
                dl_layout->addWidget(button);
            }
            components_layout->addWidget(create_checkbox("lighting_components.ibl", "Image-Based Lighting"));
            components_layout->addWidget(create_checkbox("lighting_components.caustics", "Caustics"));

            // Photon tracing.
            QGroupBox* photon_tracing = new QGroupBox("Photon Tracing");
            layout->addWidget(photon_tracing);
            QFormLayout* photon_tracing_form = create_form_layout();
            (new QVBoxLayout(photon_tracing))->addLayout(photon_tracing_form);
            // Creates the two bounce fields for photon tracing; the similar call under radiance
            // estimation uses another prefix, so the names do not collide. Only the Russian
            // roulette field of each is linked directly below.
            create_bounce_settings(photon_tracing_form, "photon_tracing", "sppm.photon_tracing_max_bounces");
            QSpinBox* light_photons = create_integer_input("photon_tracing.light_photons", 0, 1000000000, 100000);
            light_photons->setToolTip(get_help("sppm.light_photons_per_pass"));
            photon_tracing_form->addRow("Light Photons:", light_photons);
            QSpinBox* env_photons = create_integer_input("photon_tracing.env_photons", 0, 1000000000, 100000);
            env_photons->setToolTip(get_help("sppm.env_photons_per_pass"));
            photon_tracing_form->addRow("Environment Photons:", env_photons);

            // Radiance estimation.
            QGroupBox* radiance_estimation = new QGroupBox("Radiance Estimation");
            layout->addWidget(radiance_estimation);
            QFormLayout* radiance_form = create_form_layout();
            (new QVBoxLayout(radiance_estimation))->addLayout(radiance_form);
            create_bounce_settings(radiance_form, "radiance_estimation", "sppm.path_tracing_max_bounces");
            // The lower bound keeps the radius above zero. The "%" is a suffix of the field.
            QDoubleSpinBox* initial_radius = create_double_input("radiance_estimation.initial_radius", 0.001, 100.0, 3, 0.1, "%");
            initial_radius->setToolTip(get_help("sppm.initial_radius"));
            radiance_form->addRow("Initial Radius:", initial_radius);
            QSpinBox* max_photons = create_integer_input("radiance_estimation.max_photons", 8, 1000000000, 50);
            max_photons->setToolTip(get_help("sppm.max_photons_per_estimate"));
            radiance_form->addRow("Max Photons:", max_photons);
            QDoubleSpinBox* alpha = create_double_input("radiance_estimation.alpha", 0.0, 1.0, 2, 0.1);
            alpha->setToolTip(get_help("sppm.alpha"));
            radiance_form->addRow("Alpha:", alpha);

            // Advanced.
            CollapsibleSectionWidget* advanced = new CollapsibleSectionWidget("Advanced");
            QVBoxLayout* advanced_layout = new QVBoxLayout();
            advanced_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QFormLayout* advanced_form = create_form_layout();
            advanced_layout->addLayout(advanced_form);
            create_max_ray_intensity(advanced_form, "sppm.path_tracing_max_ray_intensity");
            advanced->set_content_layout(advanced_layout);
            layout->addWidget(advanced);

            create_direct_link("lighting_components.ibl", "sppm.enable_ibl");
            create_direct_link("lighting_components.caustics", "sppm.enable_caustics");
            create_direct_link("photon_tracing.bounces.rr_start_bounce", "sppm.photon_tracing_rr_min_path_length");
            create_direct_link("photon_tracing.light_photons", "sppm.light_photons_per_pass");
            create_direct_link("photon_tracing.env_photons", "sppm.env_photons_per_pass");
            create_direct_link("radiance_estimation.bounces.rr_start_bounce", "sppm.path_tracing_rr_min_path_length");
            create_direct_link("radiance_estimation.initial_radius", "sppm.initial_radius");
            create_direct_link("radiance_estimation.max_photons", "sppm.max_photons_per_estimate");
            create_direct_link("radiance_estimation.alpha", "sppm.alpha");
            load_directly_linked_values(config);

            // -1 as the default means that a configuration without these parameters shows
            // unlimited bounces, unlike the unidirectional path tracer, which starts at 8.
            load_global_max_bounce_settings(config, "photon_tracing", "sppm.photon_tracing_max_bounces", -1);
            load_global_max_bounce_settings(config, "radiance_estimation", "sppm.path_tracing_max_bounces", -1);

            const ParamArray params = config.get_inherited_parameters();
            // A missing mode counts as "rt". A value that is neither "rt" nor "sppm" selects "off"
            // below, and saving then writes "off" in its place.
            const std::string dl_mode = params.exist_path("sppm.dl_mode") ? params.get_path("sppm.dl_mode") : "rt";
            set_widget(
                dl_mode == "rt" ? "lighting_components.dl.rt" :
                dl_mode == "sppm" ? "lighting_components.dl.sppm" :
                "lighting_components.dl.off",
                "true");

            const std::string photon_type_value = params.exist_path("sppm.photon_type") ? params.get_path("sppm.photon_type") : "poly";
            // Only "mono" selects monochromatic photons; a missing or different value ends up as
            // polychromatic. save_config makes the same two-way choice, so one button test is
            // enough there.
            set_widget(photon_type_value == "mono" ? "photon_type.mono" : "photon_type.poly", "true");

            load_max_ray_intensity(config, "sppm.path_tracing_max_ray_intensity");
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);
            save_bounce_settings(config, "photon_tracing", "sppm.photon_tracing_max_bounces");
            save_bounce_settings(config, "radiance_estimation", "sppm.path_tracing_max_bounces");

            ParamArray& params = config.get_parameters();
            // Tests two of the three buttons and takes "off" when neither is checked, the same
            // order as in the constructor.
            params.insert_path(
                "sppm.dl_mode",
                get_widget_bool("lighting_components.dl.rt") ? "rt" :
                get_widget_bool("lighting_components.dl.sppm") ? "sppm" :
                "off");
            params.insert_path("sppm.photon_type", get_widget_bool("photon_type.mono") ? "mono" : "poly");

            save_max_ray_intensity(config, "sppm.path_tracing_max_ray_intensity");
        }
    };

    //
    // System.
    //

    class SystemPanel
      : public LightingEnginePanel
    {
        Q_OBJECT

      public:
        // Keeps a reference to the application settings, not a copy, so they must outlive the
        // panel. That lets slot_reload_application_settings read the current values at any later
        // time.
        SystemPanel(const Configuration& config, const ParamArray& application_settings, QWidget* parent = nullptr)
          : LightingEnginePanel("System", parent)
          , m_application_settings(application_settings)
        {
            fold();

            QVBoxLayout* layout = new QVBoxLayout(container());

            layout->addWidget(create_checkable_groupbox("use_embree", "Use Embree"));
            create_direct_link("use_embree", "use_embree", "false");

            // Threads, texture store and tile ordering share one pattern: a checkable group named
            // "override" with the value inside. While it is unchecked the value is greyed out, and
            // save_config removes the parameter from the configuration instead of writing it.
            QGroupBox* threads_group = create_checkable_groupbox("rendering_threads.override", "Override");
            layout->addWidget(threads_group);
            QSpinBox* threads = create_integer_input("rendering_threads.value", -65535, 65536, 1);
            threads->setToolTip(get_help("rendering_threads"));
            QCheckBox* threads_auto = create_checkbox("rendering_threads.auto", "Auto");
            QFormLayout* threads_form = create_form_layout(threads_group);
            threads_form->addRow("Rendering Threads:", create_horizontal_group(threads, threads_auto));
            // The "Auto" box greys out the thread count just as "Unlimited" does for limits, and
            // it too must be connected before the values are loaded.
            connect(threads_auto, &QCheckBox::toggled, threads, &QWidget::setDisabled);

            QGroupBox* texture_store_group = create_checkable_groupbox("texture_store_max_size.override", "Override");
            texture_store_group->setToolTip(get_help("texture_store.max_size"));
            layout->addWidget(texture_store_group);
            QSpinBox* texture_store = create_integer_input("texture_store_max_size.value", 1, 1024 * 1024, 256, "MB");
            create_form_layout(texture_store_group)->addRow("Texture Store Size:", texture_store);

            QGroupBox* tile_ordering_group = create_checkable_groupbox("tile_ordering.override", "Override");
            layout->addWidget(tile_ordering_group);
            QComboBox* tile_ordering = create_combobox("tile_ordering.value");
            tile_ordering->setToolTip(get_help("generic_frame_renderer.tile_ordering"));
            tile_ordering->addItem("Linear", "linear");
            tile_ordering->addItem("Spiral", "spiral");
            tile_ordering->addItem("Hilbert", "hilbert");
            tile_ordering->addItem("Random", "random");
            create_form_layout(tile_ordering_group)->addRow("Tile Ordering:", tile_ordering);

            load_directly_linked_values(config);

            // Two views of the same configuration: effective includes what comes from its bases,
            // own holds just what this configuration sets itself.
            const ParamArray effective = config.get_inherited_parameters();
            const ParamArray& own = config.get_parameters();

            // Only a thread count set in this configuration counts as an override. Without one the
            // application-wide setting is shown, and "auto" if that is missing too.
            const bool override_threads = own.strings().exist("rendering_threads");
            set_widget("rendering_threads.override", override_threads ? "true" : "false");
            load_rendering_threads(
                override_threads
                    ? effective.get_optional<std::string>("rendering_threads", "auto")
                    : m_application_settings.get_optional<std::string>("rendering_threads", "auto"));

            set_widget("texture_store_max_size.override", effective.exist_path("texture_store.max_size") ? "true" : "false");
            const std::uint64_t texture_store_size =
                effective.get_path_optional<std::uint64_t>("texture_store.max_size", 1024 * 1024 * 1024);
            // The parameter is in bytes and the field in megabytes: the default 1073741824 bytes
            // shows as 1024 MB. The limit of 1048576 MB equals the top of the spin box and is
            // applied while the number is still 64 bits wide, so a huge stored size cannot
            // overflow the field's int.
            set_widget(
                "texture_store_max_size.value",
                to_string(std::min<std::uint64_t>(texture_store_size / (1024 * 1024), 1024 * 1024)));

            set_widget("tile_ordering.override", own.exist_path("generic_frame_renderer.tile_ordering") ? "true" : "false");
            // The value shown comes from the effective parameters even when the override is off,
            // so the greyed-out box tells which inherited ordering applies, or "spiral" if none is
            // set.
            set_widget(
                "tile_ordering.value",
                effective.exist_path("generic_frame_renderer.tile_ordering")
                    ? effective.get_path("generic_frame_renderer.tile_ordering")
                    : "spiral");
        }

        void save_config(Configuration& config) const override
        {
            save_directly_linked_values(config);

            ParamArray& params = config.get_parameters();

            // "auto" is stored as that word and not as the core count shown beside it, so the
            // project is not tied to the number of cores of the machine where it was saved.
            if (get_widget_bool("rendering_threads.override"))
            {
                params.insert(
                    "rendering_threads",
                    get_widget_bool("rendering_threads.auto") ? std::string("auto") : get_widget("rendering_threads.value"));
            }
            else params.strings().remove("rendering_threads");

            if (get_widget_bool("texture_store_max_size.override"))
            {
                // Back to bytes in 64-bit arithmetic. A size of 4096 MB is 4294967296 bytes, which
                // no longer fits in 32 bits, so the conversion to std::uint64_t has to come before
                // the multiplication.
                params.insert_path(
                    "texture_store.max_size",
                    from_string<std::uint64_t>(get_widget("texture_store_max_size.value")) * 1024 * 1024);
            }
            else params.remove_path("texture_store.max_size");

            if (get_widget_bool("tile_ordering.override"))
                params.insert_path("generic_frame_renderer.tile_ordering", get_widget("tile_ordering.value"));
            else params.remove_path("generic_frame_renderer.tile_ordering");
        }

      public slots:
        // Follows a change of the application settings while the panel is open. With an override
        // the field belongs to the configuration and must not be replaced, so nothing happens
        // then.
        void slot_reload_application_settings()
        {
            if (!get_widget_bool("rendering_threads.override"))
                load_rendering_threads(m_application_settings.get_optional<std::string>("rendering_threads", "auto"));
        }

      private:
        // Refers to the settings object passed in by the window, and is read both at construction
        // and on each reload.
        const ParamArray& m_application_settings;

        // Puts a thread setting, either "auto" or a number, into the check box and the field. For
        // "auto" the disabled field shows the number of logical cores; for "6" the box is cleared
        // and the core count is replaced by 6.
        void load_rendering_threads(const std::string& value)
        {
            const bool is_auto = value == "auto";
            set_widget("rendering_threads.auto", is_auto ? "true" : "false");
            const std::string core_count = to_string(System::get_logical_cpu_core_count());
            set_widget("rendering_threads.value", core_count);
            if (!is_auto)
                set_widget("rendering_threads.value", value);
        }
    };

    // Walks from the configuration up through its bases until one is the built-in interactive
    // configuration. The name of a user's configuration says nothing about its kind, so "draft"
    // based on a configuration that is itself based on the interactive one still counts. A chain
    // that ends without a match is treated as final.
    bool is_interactive_configuration(const Configuration& config)
    {
        for (const Configuration* c = &config; c != nullptr; c = c->get_base())
        {
            if (BaseConfigurationFactory::is_base_interactive_configuration(c->get_name()))
                return true;
        }

        return false;
    }
}

//
// RenderingSettingsWindow class implementation.
//

RenderingSettingsWindow::RenderingSettingsWindow(
    ProjectManager&         project_manager,
    const ParamArray&       application_settings,
    QWidget*                parent)
  : WindowBase(parent, "rendering_settings_window")
  , m_project_manager(project_manager)
  , m_application_settings(application_settings)
{
    setObjectName("RenderingSettingsWindow");
    setWindowTitle("Rendering Settings");
    setWindowFlags(Qt::Window);
    resize(550, 600);
    setMinimumSize(550, 600);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");

    QHBoxLayout* configurations = new QHBoxLayout();
    configurations->setObjectName("layout_configurations");
    layout->addLayout(configurations);
    QLabel* label = new QLabel("Configuration:");
    label->setObjectName("label_configuration");
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    configurations->addWidget(label);
    m_combobox_configurations = new QComboBox();
    m_combobox_configurations->setObjectName("combobox_configurations");
    configurations->addWidget(m_combobox_configurations);
    QPushButton* manage = new QPushButton("Manage");
    manage->setObjectName("pushbutton_manage");
    manage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    configurations->addWidget(manage);

    m_scrollarea = new QScrollArea();
    m_scrollarea->setObjectName("scrollarea");
    m_scrollarea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollarea->setWidgetResizable(true);
    m_scrollarea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollarea->setProperty("hasFrame", true);
    layout->addWidget(m_scrollarea);

    m_scrollareawidget = new QWidget();
    m_scrollareawidget->setObjectName("scrollareawidget");
    QVBoxLayout* column = new QVBoxLayout(m_scrollareawidget);
    column->setObjectName("verticalLayout_3");
    // The column takes the size its panels ask for instead of being squeezed into the view, so
    // folding or unfolding a panel changes the scrolled height.
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_scrollarea->setWidget(m_scrollareawidget);
    // Hidden while it has no panels; slot_change_active_configuration shows it.
    m_scrollareawidget->hide();

    QDialogButtonBox* buttonbox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonbox->setObjectName("buttonbox");
    layout->addWidget(buttonbox);

    // Must come before reload(): filling the combo box there selects the first name, and the
    // signal from that selection is what loads the first configuration.
    create_connections();
    connect(manage, &QPushButton::clicked, this, &RenderingSettingsWindow::slot_open_configuration_manager_window);
    connect(buttonbox, &QDialogButtonBox::accepted, this, &RenderingSettingsWindow::slot_save_configuration_and_close);
    connect(buttonbox, &QDialogButtonBox::rejected, this, &RenderingSettingsWindow::slot_restore_configuration_and_close);

    reload();

    load_settings();
}

// Rebuilds the list of names from the current project, leaving out the built-in base
// configurations. Without a project the list ends up empty. Adding the names selects the first
// one, which loads its panels through the combo box signal.
void RenderingSettingsWindow::reload()
{
    QStringList names;

    if (const Project* project = m_project_manager.get_project())
    {
        for (const Configuration& config : project->configurations())
        {
            if (!BaseConfigurationFactory::is_base_configuration(config.get_name()))
                names << QString::fromUtf8(config.get_name());
        }
    }

    // The order depends on case, with capitals first: "Zoom" comes before "draft". The first name
    // in this order is the one loaded.
    names.sort(Qt::CaseSensitive);

    // Cleared before the combo box is touched, since clear() and addItems() both send index
    // changes. With an empty name the slot asks no question and saves nothing, so values left in
    // the old panels cannot be written to a configuration of a project that has been replaced.
    m_current_configuration_name.clear();

    m_combobox_configurations->clear();
    m_combobox_configurations->addItems(names);
}

// Empty between a reload and the next successful load, for instance when the project has no
// configurations of its own.
const QString& RenderingSettingsWindow::get_configuration_name() const
{
    return m_current_configuration_name;
}

void RenderingSettingsWindow::slot_reload_application_settings()
{
    // Passed on as a signal because the system panel is replaced with each configuration. Each new
    // panel is connected in create_panels, and Qt drops the connection when the panel is
    // destroyed, so no pointer to it has to be kept.
    emit signal_application_settings_modified();
}

void RenderingSettingsWindow::create_connections()
{
    connect(
        m_combobox_configurations, QOverload<int>::of(&QComboBox::currentIndexChanged),
        this, [this](const int index)
        {
            // An index of -1, sent when the list is cleared, gives an empty name, which the slot
            // accepts.
            slot_change_active_configuration(m_combobox_configurations->itemText(index));
        });

    // Return and Enter are different keys in Qt, the main one and the one on the keypad, so each
    // needs its own shortcut for saving.
    connect(
        create_window_local_shortcut(this, QKeySequence(Qt::Key_Return)), &QShortcut::activated,
        this, &RenderingSettingsWindow::slot_save_configuration_and_close);
    connect(
        create_window_local_shortcut(this, QKeySequence(Qt::Key_Enter)), &QShortcut::activated,
        this, &RenderingSettingsWindow::slot_save_configuration_and_close);
    connect(
        create_window_local_shortcut(this, QKeySequence(Qt::Key_Escape)), &QShortcut::activated,
        this, &RenderingSettingsWindow::slot_restore_configuration_and_close);
}

// Fills m_panels but does not show anything: create_layout has to follow, as it adds the panels to
// the column. Each panel loads its values from config in its constructor and keeps no link to it;
// save_config is given the configuration again.
void RenderingSettingsWindow::create_panels(const Configuration& config)
{
    const bool interactive = is_interactive_configuration(config);

    // Drops the pointers only. The old panels still sit in the column until create_layout clears
    // it, so nothing should use the column between the two calls.
    m_panels.clear();

    if (interactive)
    {
        // The panels are created without a parent and get one when they are added to the column.
        // Their order here is the order on screen and also the index that get_widget_values uses
        // in its keys.
        m_panels.push_back(new InteractiveGeneralSettingsPanel(config));
        m_panels.push_back(new InteractiveImagePlaneSamplingPanel(config));
        m_panels.push_back(new InteractiveConfigurationLightingPanel(config));
        m_panels.push_back(new UnidirectionalPathTracerPanel(config));
        m_panels.push_back(new BidirectionalPathTracerPanel(config));
    }
    else
    {
        m_panels.push_back(new FinalGeneralSettingsPanel(config));
        m_panels.push_back(new FinalImagePlaneSamplingPanel(config));
        m_panels.push_back(new FinalConfigurationLightingPanel(config));
        m_panels.push_back(new UnidirectionalPathTracerPanel(config));
        m_panels.push_back(new BidirectionalPathTracerPanel(config));
        m_panels.push_back(new SPPMPanel(config));
    }

    SystemPanel* system_panel = new SystemPanel(config, m_application_settings);
    connect(
        this, &RenderingSettingsWindow::signal_application_settings_modified,
        system_panel, &SystemPanel::slot_reload_application_settings);
    m_panels.push_back(system_panel);
}

void RenderingSettingsWindow::create_layout()
{
    QLayout* column = m_scrollareawidget->layout();

    // Removes the panels of the previous configuration, which m_panels no longer lists, before the
    // new ones go in.
    clear_layout(column);

    // Has no height and serves to keep the column at least 470 pixels wide, however narrow the
    // panels are.
    column->addItem(new QSpacerItem(470, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    for (RenderSettingsPanel* panel : m_panels)
        column->addWidget(panel);

    // Wide enough for the panels, so that only the height scrolls.
    const QMargins margins = layout()->contentsMargins();
    // Adds up all that takes horizontal room: the column, the scroll bar that is always shown, the
    // frame on both sides and the window margins. For example 520 + 17 + 2 * 1 + 9 + 9 = 557.
    const int width =
        m_scrollareawidget->sizeHint().width() + m_scrollarea->verticalScrollBar()->sizeHint().width() +
        2 * m_scrollarea->frameWidth() + margins.left() + margins.right();
    // The minimum width only grows. With 557 needed, the 550 set in the constructor is raised; a
    // narrower set of panels afterwards leaves it at 557, so the window does not jump when
    // configurations are switched.
    setMinimumWidth(std::max(minimumWidth(), width));
}

// Acts on the container with the settings and not on the panel itself, which stays enabled around
// it.
void RenderingSettingsWindow::set_panels_enabled(const bool enabled)
{
    for (RenderSettingsPanel* panel : m_panels)
        panel->container()->setEnabled(enabled);
}

// Replaces all panels and takes a new snapshot, so edits that were not saved are gone afterwards.
// An unknown name changes nothing: the old panels, name and snapshot stay together.
void RenderingSettingsWindow::load_configuration(const QString& name)
{
    const Configuration* config = get_configuration(name);
    if (config == nullptr)
        return;

    create_panels(*config);
    create_layout();
    // The combo box does not list base configurations, but one passed in here would be shown for
    // reading only. save_current_configuration has the matching check.
    set_panels_enabled(!BaseConfigurationFactory::is_base_configuration(name.toUtf8().constData()));

    m_current_configuration_name = name;
    // Taken from the widgets and not from the configuration, since widgets also show defaults and
    // converted values. A configuration without "pt.max_bounces" shows 8, the snapshot holds 8 as
    // well, and opening it does not count as an edit. It must come after the panels are built.
    m_initial_values = get_widget_values();
}

// Looked up by name at each use instead of keeping a pointer, as the project and its
// configurations can change while the window exists. Callers have to handle null, which is also
// the result without a project.
Configuration* RenderingSettingsWindow::get_configuration(const QString& name) const
{
    const Project* project = m_project_manager.get_project();
    return project != nullptr ? project->configurations().get_by_name(name.toUtf8().constData()) : nullptr;
}

RenderingSettingsWindow::WidgetValues RenderingSettingsWindow::get_widget_values() const
{
    WidgetValues values;

    for (std::size_t i = 0; i < m_panels.size(); ++i)
    {
        // The panel index is part of the key because names are unique only within a panel:
        // "lighting_components.ibl" exists in both the unidirectional path tracer and the photon
        // mapping panel. With the name alone, one would hide changes in the other.
        for (const auto& entry : m_panels[i]->get_widget_values())
            values[std::make_pair(static_cast<int>(i), entry.first)] = entry.second;
    }

    return values;
}

// The result tells whether the caller may go on, not whether something was written. It is true
// when there is nothing to save: no configuration shown, a base configuration, one that no longer
// exists, or no changed value. It is false only when the save is refused, and then the caller has
// to keep the edits on screen.
bool RenderingSettingsWindow::save_current_configuration()
{
    if (m_current_configuration_name.isEmpty() ||
        BaseConfigurationFactory::is_base_configuration(m_current_configuration_name.toUtf8().constData()))
        return true;

    Configuration* config = get_configuration(m_current_configuration_name);
    if (config == nullptr)
        return true;

    // Nothing is written, and the project stays unmodified, when no value changed.
    const WidgetValues values = get_widget_values();
    if (values == m_initial_values)
        return true;

    // A script's write reads the configurations; the edits stay in the window meanwhile.
    if (refuse_while_written(*m_project_manager.get_project(), RenderingManager::ChangesKeptInWindow))
        return false;

    for (const RenderSettingsPanel* panel : m_panels)
        panel->save_config(*config);

    // The saved values become the new snapshot, so a second save or a switch to another
    // configuration finds nothing changed and sends no second signal.
    m_initial_values = values;

    emit signal_rendering_settings_modified();
    return true;
}

void RenderingSettingsWindow::slot_open_configuration_manager_window()
{
    ConfigurationManagerWindow* window = new ConfigurationManagerWindow(this);
    window->showNormal();
    window->activateWindow();
}

// Runs when the combo box already shows the new name, while the panels and
// m_current_configuration_name still belong to the old one. That is why the question and the save
// concern the old configuration, and why a refused save has to set the combo box back.
void RenderingSettingsWindow::slot_change_active_configuration(const QString& configuration_name)
{
    if (!m_current_configuration_name.isEmpty() && get_widget_values() != m_initial_values)
    {
        MessageBoxRequest request;
        request.m_parent = this;
        request.m_icon = QMessageBox::Question;
        request.m_title = "Save Changes?";
        request.m_text = "This configuration has been modified.";
        request.m_informative_text = "Do you want to save your changes?";
        request.m_buttons = QMessageBox::Save | QMessageBox::Discard;
        request.m_default_button = QMessageBox::Save;

        // Choosing to discard skips the save and goes on to load the new configuration, which
        // replaces the panels and the edits in them.
        if (dialogs().message_box(request) == QMessageBox::Save && !save_current_configuration())
        {
            // The configuration and its edits stay shown.
            const QSignalBlocker blocker(m_combobox_configurations);
            // The signals are blocked because setting the old name would otherwise call this slot
            // again and ask the same question a second time.
            m_combobox_configurations->setCurrentText(m_current_configuration_name);
            return;
        }
    }

    // The name is empty when reload() clears the list; there is nothing to load then.
    if (!configuration_name.isEmpty())
        load_configuration(configuration_name);

    m_scrollareawidget->show();
}

void RenderingSettingsWindow::slot_save_configuration_and_close()
{
    // A refused save leaves the window open with its edits, so that the user can try again.
    if (save_current_configuration())
        close();
}

void RenderingSettingsWindow::slot_restore_configuration_and_close()
{
    // Loading the configuration again throws the edits away and takes a new snapshot. Closing
    // alone would leave the edited widgets and the old snapshot in place, and they would still
    // count as changes at the next save or switch.
    if (!m_current_configuration_name.isEmpty())
        load_configuration(m_current_configuration_name);

    close();
}

}   // namespace studio
}   // namespace lanterrow

#include "renderingsettingswindow.moc"
