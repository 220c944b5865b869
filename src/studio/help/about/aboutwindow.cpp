// Python's headers come first: Qt's "slots" macro would break them.
#include <Python.h>

#include "aboutwindow.h"

#include "studio/utility/miscellaneous.h"

#include "foundation/core/lanterrow.h"
#include "foundation/core/thirdparties.h"
#include "foundation/platform/compiler.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/string.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace lanterrow {
namespace studio {

// Collects rows from two sources, first what ThirdParties reports and then the libraries added by
// hand, and afterwards sorts them and drops repeated names. A new row has to be pushed before the
// sort; pushed after the erase, it would be out of order and could repeat a name.
QVector<std::pair<QString, QString>> get_libraries_in_use()
{
    QVector<std::pair<QString, QString>> libraries;

    const foundation::LibraryVersionArray versions = foundation::ThirdParties::get_versions();
    for (std::size_t i = 0; i < versions.size(); ++i)
        libraries.push_back({ QString::fromUtf8(versions[i].first.c_str()), QString::fromUtf8(versions[i].second.c_str()) });

    // The application's own libraries, as they report themselves at run time.
    libraries.push_back({ "Qt", qVersion() });
    // Py_GetVersion() returns the version followed by build and compiler details, separated by
    // spaces; section(' ', 0, 0) keeps the text before the first space.
    libraries.push_back({ "Python", QString::fromUtf8(Py_GetVersion()).section(' ', 0, 0) });

    // Stability decides which duplicate survives. Rows with equal names stay in the order they
    // were pushed, so a row from ThirdParties stays ahead of the one added here, and std::unique
    // below keeps the first of the two. If ThirdParties listed "python", its version would be
    // shown and the one from Py_GetVersion() dropped.
    std::stable_sort(
        libraries.begin(), libraries.end(),
        [](const std::pair<QString, QString>& lhs, const std::pair<QString, QString>& rhs)
        {
            return foundation::strcmp_nocase(lhs.first.toUtf8().constData(), rhs.first.toUtf8().constData()) < 0;
        });

    // The library may report one of them already.
    libraries.erase(
        std::unique(
            libraries.begin(), libraries.end(),
            [](const std::pair<QString, QString>& lhs, const std::pair<QString, QString>& rhs)
            {
                // std::unique compares neighbours only, so this test has to ignore case as the
                // sort does: "Qt" and "qt" end up adjacent and count as equal.
                return lhs.first.compare(rhs.first, Qt::CaseInsensitive) == 0;
            }),
        libraries.end());

    return libraries;
}

// Create with new and do not use the pointer after closing, since WA_DeleteOnClose destroys the
// window. build_form() comes first because it creates the labels that the set_ methods write to;
// features come before third party libraries because both append to the same label.
AboutWindow::AboutWindow(QWidget* parent)
  : WindowBase(parent, "about_window")
{
    build_form();

    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);

    set_library_version();
    set_library_features();
    set_third_party_libraries_information();

    // The width stays at the 850 set in build_form(), while the 700 gives way to the height the
    // layout asks for. Called before the set_ methods, this would size the window for empty
    // labels.
    setFixedSize(width(), sizeHint().height());

    load_settings();
}

void AboutWindow::build_form()
{
    if (objectName().isEmpty())
        setObjectName("AboutWindow");
    setWindowModality(Qt::ApplicationModal);
    resize(850, 700);
    setWindowTitle("About lanterrow.studio");

    QGridLayout* layout = new QGridLayout(this);
    layout->setObjectName("gridLayout");
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* banner = new QFrame(this);
    banner->setObjectName("frame_banner");
    banner->setFrameShape(QFrame::StyledPanel);
    banner->setFrameShadow(QFrame::Raised);
    // The QFrame selector also matches the labels inside the banner, because QLabel derives from
    // QFrame and children inherit the sheet, so they get the same dark background.
    banner->setStyleSheet("QFrame\n{\n\tbackground-color: rgb(44, 44, 44);\n\tborder-left: 0px;\n\tborder-top: 0px;\n\tborder-right: 0px;\n}\n");
    layout->addWidget(banner, 0, 0);

    QGridLayout* banner_layout = new QGridLayout(banner);
    banner_layout->setObjectName("gridLayout_3");
    banner_layout->setSpacing(6);
    banner_layout->setContentsMargins(20, 20, 20, 20);

    // The product's name set as its logo.
    QLabel* product_image = new QLabel(banner);
    product_image->setObjectName("label_product_image");
    product_image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    product_image->setStyleSheet("QLabel\n{\n    margin-bottom: 15px;\n    color: rgb(235, 235, 235);\n}");
    QFont logo_font = product_image->font();
    logo_font.setPointSize(36);
    logo_font.setWeight(QFont::Light);
    product_image->setFont(logo_font);
    product_image->setText("lanterrow.studio");
    banner_layout->addWidget(product_image, 1, 0);

    // The text format is left at Qt's automatic default, which recognises the markup written by
    // set_library_version() as rich text.
    m_label_version = new QLabel(banner);
    m_label_version->setObjectName("label_version");
    m_label_version->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    m_label_version->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label_version->setTextInteractionFlags(Qt::TextBrowserInteraction);
    banner_layout->addWidget(m_label_version, 2, 0);

    QVBoxLayout* contents = new QVBoxLayout();
    contents->setObjectName("verticalLayout");
    contents->setSpacing(6);
    contents->setContentsMargins(20, 15, 20, 20);
    layout->addLayout(contents, 2, 0);

    QLabel* license = new QLabel(this);
    license->setObjectName("label_license");
    license->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    license->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    license->setOpenExternalLinks(true);
    license->setTextInteractionFlags(Qt::TextBrowserInteraction);
    license->setTextFormat(Qt::RichText);
    license->setText(
        "<p>lanterrow is a physically based global illumination renderer, written by the lanterrow developers.</p>"
        "<p>It is free software, released under the "
        "<a href=\"https://opensource.org/licenses/MIT\">MIT license</a>.</p>");
    contents->addWidget(license);

    m_label_details = new QLabel(this);
    m_label_details->setObjectName("label_details");
    // Plain text keeps the newlines and two-space indents that the set_ methods write, and shows
    // any markup characters in a library name as they are.
    m_label_details->setTextFormat(Qt::PlainText);
    m_label_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label_details->setTextInteractionFlags(Qt::TextBrowserInteraction);
    contents->addWidget(m_label_details);

    contents->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("dialogbuttonbox");
    contents->addWidget(buttons);

    // The button and Escape both end in close(), so either one also deletes the window.
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
    connect(create_window_local_shortcut(this, Qt::Key_Escape), &QShortcut::activated, this, &QWidget::close);
}

void AboutWindow::set_library_version()
{
    // Each arg() call fills the lowest-numbered marker still left, so the seven calls must stay in
    // the order %1 to %7.
    m_label_version->setText(
        QString("<p>Using <b>%1 version %2</b>, %3 configuration</p><p>Compiled on %4 at %5 using %6 version %7</p>")
            .arg(foundation::Lanterrow::get_lib_name())
            .arg(foundation::Lanterrow::get_lib_version())
            .arg(foundation::Lanterrow::get_lib_configuration())
            .arg(foundation::Lanterrow::get_lib_compilation_date())
            .arg(foundation::Lanterrow::get_lib_compilation_time())
            .arg(foundation::Compiler::get_compiler_name())
            .arg(foundation::Compiler::get_compiler_version()));
}

void AboutWindow::set_library_features()
{
    // Appends to the label instead of replacing its text, so a second call would add the whole
    // block again. The blank line at the end separates it from the third party list.
    QString text = m_label_details->text();
    text += "This build of lanterrow has the following features:\n\n";
    text += QString("  Instruction sets: %1\n").arg(foundation::Lanterrow::get_lib_cpu_features());
    text += QString("  Disney material with SeExpr support: %1\n").arg("enabled");
    text += QString("  Embree: %1\n").arg("enabled");
    text += QString("  Spectral support: %1\n").arg("enabled");
    text += QString("  GPU support: %1\n").arg("disabled");
    text += "\n";
    m_label_details->setText(text);
}

void AboutWindow::set_third_party_libraries_information()
{
    QString text = m_label_details->text();
    text += "This build of lanterrow uses the following third party libraries:\n\n";
    // The two-argument arg() substitutes both values in one pass, so a name that happens to
    // contain "%2" is left as it is.
    for (const std::pair<QString, QString>& library : get_libraries_in_use())
        text += QString("  %1 %2\n").arg(library.first, library.second);
    m_label_details->setText(text);
}

}   // namespace studio
}   // namespace lanterrow
