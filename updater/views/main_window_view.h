#pragma once

#include "updater/views/bindings.h"
#include "updater/views/form_window.h"

#include <QMainWindow>

class TVXFarsend;

namespace vxfarsend {

// The main window's widgets over the TVXFarsend model.
class MainWindowView : public QMainWindow {
public:
    explicit MainWindowView(TVXFarsend& form);
    ~MainWindowView() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Bindings bindings_;
    FormWindow window_;
    vcl::Signal::Connection cursor_;
};

} // namespace vxfarsend
