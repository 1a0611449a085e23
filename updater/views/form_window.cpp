/*
 * Presents a vcl::TForm through a Qt widget. It is the form's presenter from construction until
 * destruction, sets the window title from the caption on every form change, and runs a nested
 * event loop for modal showing that Hide ends.
 */
#include "updater/views/form_window.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"

#include <QEventLoop>

namespace vxfarsend {

FormWindow::FormWindow(QWidget* window, vcl::TForm& form) : window_(window), form_(form) {
    form.SetPresenter(this);
    const auto show_caption = [this] { window_->setWindowTitle(vcl::ToUnicode(form_.Caption())); };
    show_caption();
    caption_ = form.Changed.Connect(show_caption);
}

FormWindow::~FormWindow() {
    form_.SetPresenter(nullptr);
}

void FormWindow::Show() {
    window_->show();
    window_->raise();
}

void FormWindow::Hide() {
    window_->hide();
    if (modalLoop_)
        modalLoop_->quit();
}

// Blocks in a local QEventLoop until Hide quits it, and returns mrOk whatever caused the window to
// hide.
int FormWindow::ShowModal() {
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
    window_->setWindowModality(Qt::NonModal);
    return vcl::mrOk;
}

void FormWindow::Repaint() {
    window_->repaint();
}

void FormWindow::CloseRequested() {
    vcl::Application.Guard([this] { form_.Close(); });
}

} // namespace vxfarsend
