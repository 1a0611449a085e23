/*
 * Configures the Qt application and routes message boxes to Qt dialogs while the object lives.
 * Attach builds a view for each of the three form models, and Detach destroys them in reverse
 * order.
 */
#include "updater/views/window_front_end.h"

#include "platform/vcl/message_box.h"
#include "updater/views/about_box_view.h"
#include "updater/views/catalog/files_s_view.h"
#include "updater/views/main_window_view.h"
#include "updater/views/widget_responder.h"

#include <QApplication>

namespace vxfarsend {

WindowFrontEnd::WindowFrontEnd() {
    QApplication::setFont(QFont("IPAGothic"));
    // The main form's model ends the program; hiding a window must not.
    QApplication::setQuitOnLastWindowClosed(false);
    vcl::SetMessageBoxResponder(std::make_shared<WidgetResponder>());
}

WindowFrontEnd::~WindowFrontEnd() {
    // Withdraws the responder so that later boxes are not routed to a front end that is gone.
    vcl::SetMessageBoxResponder(nullptr);
}

void WindowFrontEnd::Attach(TVXFarsend& main, TAboutBox& about, TFilesS& files) {
    main_ = std::make_unique<MainWindowView>(main);
    about_ = std::make_unique<AboutBoxView>(about);
    files_ = std::make_unique<FilesSView>(files);
}

void WindowFrontEnd::Detach() {
    files_.reset();
    about_.reset();
    main_.reset();
}

} // namespace vxfarsend
