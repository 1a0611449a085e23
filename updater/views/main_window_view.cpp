/*
 * Builds the main window's widgets for a TVXFarsend form and names each one after its model
 * control. Layout comes first; once every widget exists, Bindings gives each one its text, state
 * and handlers. FormWindow manages the title, showing and closing. A connection to the screen
 * model switches the application's wait cursor.
 */
#include "updater/views/main_window_view.h"

#include "platform/vcl/timer.h"
#include "updater/shell/vx_farsend.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace vxfarsend {

namespace {

// Gives the label the object name of its model control, which lets findChild locate it by that
// name.
QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// window_ is a member initialised before the body, so the window title follows the form's caption
// from the start.
MainWindowView::MainWindowView(TVXFarsend& form) : window_(this, form) {
    setObjectName("VXFarsend");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* title_row = new QHBoxLayout;
    auto* image = NewLabel(central, "Image1");
    // The picture is the style's standard computer icon, drawn at 32 by 32 pixels.
    image->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* title = NewLabel(central, "Label1");
    // The title asks for a named font at 19 pixels; the serif style hint lets Qt choose a serif
    // face where that font is missing.
    QFont title_font("IPAMincho");
    title_font.setStyleHint(QFont::Serif);
    title_font.setPixelSize(19);
    title->setFont(title_font);
    title_row->addWidget(image);
    title_row->addWidget(title, 1);
    layout->addLayout(title_row);
    auto* caution1 = NewLabel(central, "Label2");
    auto* caution2 = NewLabel(central, "Label3");
    layout->addWidget(caution1);
    layout->addWidget(caution2);

    auto* grid = new QGridLayout;
    auto* ip_label = NewLabel(central, "Label4");
    auto* vxt4 = NewLabel(central, "Label5");
    auto* host = new QComboBox(central);
    host->setObjectName("IPHost");
    auto* vbe = NewLabel(central, "VBE");
    auto* kobds = new QLineEdit(central);
    kobds->setObjectName("KOBDS");
    auto* vae = NewLabel(central, "VAE");
    auto* vae_c = NewLabel(central, "VAE_C");
    auto* koads = new QLineEdit(central);
    koads->setObjectName("KOADS");
    grid->addWidget(ip_label, 0, 0, 1, 2);
    grid->addWidget(vxt4, 1, 0);
    grid->addWidget(host, 1, 1);
    grid->addWidget(vbe, 2, 0, 1, 2);
    grid->addWidget(kobds, 3, 0, 1, 2);
    grid->addWidget(vae, 4, 0);
    grid->addWidget(vae_c, 4, 1);
    grid->addWidget(koads, 5, 0, 1, 2);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* update = new QPushButton(central);
    update->setObjectName("UPDATE");
    auto* exit = new QPushButton(central);
    exit->setObjectName("EXIT");
    auto* check = new QCheckBox(central);
    check->setObjectName("CheckBox1");
    auto* search = new QPushButton(central);
    search->setObjectName("SFButton");
    buttons->addWidget(update);
    buttons->addWidget(exit);
    buttons->addWidget(check);
    buttons->addWidget(search);
    layout->addLayout(buttons);

    auto* data_row = new QHBoxLayout;
    auto* data = NewLabel(central, "Label8");
    data_row->addWidget(data);
    std::vector<QLabel*> categories;
    // One label is made per entry of form.LD, in order and named after each model, so
    // categories[i] pairs with form.LD[i] in the binding loop below.
    for (vcl::TLabel* model : form.LD) {
        auto* label = NewLabel(central, model->Name().c_str());
        data_row->addWidget(label);
        categories.push_back(label);
    }
    data_row->addStretch();
    layout->addLayout(data_row);

    auto* progress_row = new QHBoxLayout;
    auto* zero = NewLabel(central, "Label6");
    auto* bar = new QProgressBar(central);
    bar->setObjectName("ProgressBar");
    bar->setTextVisible(false);
    auto* hundred = NewLabel(central, "Label7");
    progress_row->addWidget(zero);
    progress_row->addWidget(bar, 1);
    progress_row->addWidget(hundred);
    layout->addLayout(progress_row);
    setCentralWidget(central);

    bindings_.Label(title, form.Label1);
    bindings_.Label(caution1, form.Label2);
    bindings_.Label(caution2, form.Label3);
    bindings_.Label(ip_label, form.Label4);
    bindings_.Label(vxt4, form.Label5);
    bindings_.ComboBox(host, form.IPHost);
    bindings_.Label(vbe, form.VBE);
    bindings_.Edit(kobds, form.KOBDS);
    bindings_.Label(vae, form.VAE);
    bindings_.Label(vae_c, form.VAE_C);
    bindings_.Edit(koads, form.KOADS);
    bindings_.Button(update, form.UPDATE);
    bindings_.Button(exit, form.EXIT);
    bindings_.CheckBox(check, form.CheckBox1);
    bindings_.Button(search, form.SFButton);
    bindings_.Label(data, form.Label8);
    // The thirteenth label's hint is not shown.
    for (std::size_t i = 0; i < categories.size(); ++i)
        bindings_.Label(categories[i], *form.LD[i], i < 12);
    bindings_.Label(zero, form.Label6);
    bindings_.ProgressBar(bar, form.ProgressBar);
    bindings_.Label(hundred, form.Label7);
    // statusBar() and menuBar() return QMainWindow's own bars; like the other widgets, each gets
    // its object name before binding.
    statusBar()->setObjectName("StatusBar");
    bindings_.StatusBar(statusBar(), form.StatusBar);
    menuBar()->setObjectName("MainMenu1");
    bindings_.Menu(menuBar(), form.MainMenu1);

    // On every screen model change, an hourglass cursor sets Qt's wait override cursor and any
    // other cursor calls restoreOverrideCursor; cursor_ keeps the connection for the window's
    // lifetime.
    cursor_ = vcl::Screen.Changed.Connect([] {
        if (vcl::Screen.Cursor() == vcl::crHourGlass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

// The bindings are disconnected in the body, before window_ and the other members are destroyed.
MainWindowView::~MainWindowView() {
    bindings_.Disconnect();
}

// Ignoring the event keeps the window open, and the form model's Close decides what follows.
void MainWindowView::closeEvent(QCloseEvent* event) {
    event->ignore();
    window_.CloseRequested();
}

} // namespace vxfarsend
