#pragma once

#include "updater/views/bindings.h"
#include "updater/views/form_window.h"

#include <QDialog>

class TAboutBox;

namespace vxfarsend {

// The version box, centred on the screen.
class AboutBoxView : public QDialog {
public:
    explicit AboutBoxView(TAboutBox& form);
    ~AboutBoxView() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Bindings bindings_;
    FormWindow window_;
};

} // namespace vxfarsend
