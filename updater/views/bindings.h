#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/signal.h"

#include <QColor>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace vxfarsend {

// Keeps widgets in step with their control models: each widget shows its model's state now and
// after every change, and hands the operator's clicks and keys to the model's handlers.
class Bindings {
public:
    void Label(QLabel* widget, vcl::TLabel& model, bool show_hint = true);
    void Button(QPushButton* widget, vcl::TButton& model);
    void CheckBox(QCheckBox* widget, vcl::TCheckBox& model);
    void Edit(QLineEdit* widget, vcl::TEdit& model);
    void ComboBox(QComboBox* widget, vcl::TComboBox& model);
    void ProgressBar(QProgressBar* widget, vcl::TProgressBar& model);
    void StatusBar(QStatusBar* widget, vcl::TStatusBar& model);
    void Menu(QMenuBar* widget, vcl::TMainMenu& model);
    void Disconnect() { connections_.clear(); }

private:
    void Common(QWidget* widget, vcl::TControl& model, bool show_hint = true);
    void MenuItems(QMenu* menu, vcl::TMenuItem& model);
    void Follow(vcl::TControl& model, std::function<void()> show);

    std::vector<vcl::Signal::Connection> connections_;
};

// A model colour on screen; system colours give an invalid colour (the style's own).
QColor ScreenColor(vcl::TColor color);

} // namespace vxfarsend
