/*
 * Builds the Qt dialog for the version box: a sunken panel holding an icon and two label pairs for
 * product name and version, with a default OK button below. Each widget is bound through Bindings
 * to the matching control of the TAboutBox model, so texts and states follow it, and a close from
 * the title bar is passed to the form.
 */
#include "updater/views/about_box_view.h"

#include "updater/shell/about_box.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vxfarsend {

AboutBoxView::AboutBoxView(TAboutBox& form) : window_(this, form) {
    setObjectName("AboutBox");
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(panel);
    auto* icon = new QLabel(panel);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    auto* product = new QLabel(panel);
    product->setObjectName("ProductName");
    auto* product_value = new QLabel(panel);
    product_value->setObjectName("LProductName");
    auto* version = new QLabel(panel);
    version->setObjectName("Version");
    auto* version_value = new QLabel(panel);
    version_value->setObjectName("LVersion");
    // The icon spans rows 0 and 1 of column 0; captions sit in column 1 and their values in column
    // 2.
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(product, 0, 1);
    grid->addWidget(product_value, 0, 2);
    grid->addWidget(version, 1, 1);
    grid->addWidget(version_value, 1, 2);
    layout->addWidget(panel);
    auto* ok = new QPushButton(this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    bindings_.Label(product, form.ProductName);
    bindings_.Label(product_value, form.LProductName);
    bindings_.Label(version, form.Version);
    bindings_.Label(version_value, form.LVersion);
    bindings_.Button(ok, form.OKButton);
}

AboutBoxView::~AboutBoxView() {
    // The bound lambdas hold raw widget pointers, so the model's signals are cut here, while the
    // widgets still exist.
    bindings_.Disconnect();
}

void AboutBoxView::closeEvent(QCloseEvent* event) {
    // Ignored so Qt does not hide the dialog itself; the form side decides whether it closes.
    event->ignore();
    window_.CloseRequested();
}

} // namespace vxfarsend
