/*
 * Answers a model message box request with a QMessageBox over the active window. The 0xF0 bits of
 * Flags pick the icon, and the 0x0F bits choose between Yes/No and OK. The Qt result is mapped
 * back to IDYES, IDNO or IDOK.
 */
#include "updater/views/widget_responder.h"

#include "platform/vcl/text.h"

#include <QApplication>
#include <QMessageBox>

namespace vxfarsend {

int WidgetResponder::Answer(const vcl::MessageBoxRequest& box) {
    QMessageBox dialog(QApplication::activeWindow());
    dialog.setWindowTitle(vcl::ToUnicode(box.Caption));
    dialog.setText(vcl::ToUnicode(box.Text));
    // Icon bits other than stop, warning and information leave the dialog without an icon.
    switch (box.Flags & 0xF0) {
    case vcl::MB_ICONSTOP:
        dialog.setIcon(QMessageBox::Critical);
        break;
    case vcl::MB_ICONWARNING:
        dialog.setIcon(QMessageBox::Warning);
        break;
    case vcl::MB_ICONINFORMATION:
        dialog.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    if ((box.Flags & 0x0F) == vcl::MB_YESNO) {
        dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return dialog.exec() == QMessageBox::Yes ? vcl::IDYES : vcl::IDNO;
    }
    dialog.setStandardButtons(QMessageBox::Ok);
    dialog.exec();
    return vcl::IDOK;
}

} // namespace vxfarsend
