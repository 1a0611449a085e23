#pragma once

#include "platform/vcl/form.h"

#include <QWidget>

class QEventLoop;

namespace vxfarsend {

// Shows a form model in a top-level widget: the widget follows the model's caption and
// visibility, and the window's close box asks the model to close.
class FormWindow : public vcl::FormPresenter {
public:
    FormWindow(QWidget* window, vcl::TForm& form);
    ~FormWindow() override;

    void Show() override;
    void Hide() override;
    int ShowModal() override;
    void Repaint() override;

    // For closeEvent: the model decides whether the window closes.
    void CloseRequested();

private:
    QWidget* window_;
    vcl::TForm& form_;
    vcl::Signal::Connection caption_;
    QEventLoop* modalLoop_ = nullptr;
};

} // namespace vxfarsend
