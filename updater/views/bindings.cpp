/*
 * Mirrors model controls onto Qt widgets. Each binder hands Follow a function that copies model
 * state into the widget: Follow runs it once and again on each Changed signal, keeping the
 * connection for later disconnection. User input flows back the other way through the model's
 * Click, SetText or KeyDown, with clicks and keys wrapped in Application.Guard. Widgets are
 * captured by raw pointer and models by reference, so both must outlive the connections.
 */
#include "updater/views/bindings.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace vxfarsend {

namespace {

// Hands Enter in an address box to the model as the Windows key code.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QObject* parent, vcl::TComboBox& model) : QObject(parent), model_(model) {}

protected:
    // Return and keypad Enter both become VK_RETURN; returning true consumes the key so the
    // editable combo box never handles it itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                vcl::Application.Guard([this] { model_.KeyDown(vcl::VK_RETURN); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vcl::TComboBox& model_;
};

void Paint(QWidget* widget, vcl::TControl& model) {
    QFont font = widget->font();
    font.setBold(model.FontBold());
    widget->setFont(font);
    QPalette palette = widget->palette();
    const QColor color = ScreenColor(model.FontColor());
    // An invalid colour falls back to the default palette's text colour.
    palette.setColor(QPalette::WindowText, color.isValid() ? color : QPalette().color(QPalette::WindowText));
    widget->setPalette(palette);
}

} // namespace

// Low byte is red, next green, next blue: 0x00FF8000 gives red 0, green 128, blue 255. Any value
// with the top bit set yields an invalid QColor, which callers treat as "keep the default".
QColor ScreenColor(vcl::TColor color) {
    if (color & 0x80000000u)
        return {};
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void Bindings::Follow(vcl::TControl& model, std::function<void()> show) {
    // Running the function at once puts the widget in step with the model before any change
    // arrives.
    show();
    connections_.push_back(model.Changed.Connect(std::move(show)));
}

void Bindings::Common(QWidget* widget, vcl::TControl& model, bool show_hint) {
    Follow(model, [widget, &model, show_hint] {
        widget->setEnabled(model.Enabled());
        widget->setVisible(model.Visible());
        if (show_hint)
            widget->setToolTip(vcl::ToUnicode(model.Hint()));
        Paint(widget, model);
    });
}

void Bindings::Label(QLabel* widget, vcl::TLabel& model, bool show_hint) {
    Common(widget, model, show_hint);
    Follow(model, [widget, &model] { widget->setText(vcl::ToUnicode(model.Caption())); });
}

void Bindings::Button(QPushButton* widget, vcl::TButton& model) {
    Common(widget, model);
    Follow(model, [widget, &model] { widget->setText(vcl::ToUnicode(model.Caption())); });
    QObject::connect(widget, &QPushButton::clicked,
                     [&model] { vcl::Application.Guard([&model] { model.Click(); }); });
}

void Bindings::CheckBox(QCheckBox* widget, vcl::TCheckBox& model) {
    Common(widget, model);
    Follow(model, [widget, &model] {
        widget->setText(vcl::ToUnicode(model.Caption()));
        widget->setChecked(model.Checked());
    });
    // The widget toggles itself; the model toggles on Click and the view follows it.
    QObject::connect(widget, &QCheckBox::clicked, [widget, &model] {
        vcl::Application.Guard([&model] { model.Click(); });
        // Re-read after Click, so when the model leaves Checked unchanged the widget's own toggle
        // is undone.
        widget->setChecked(model.Checked());
    });
}

void Bindings::Edit(QLineEdit* widget, vcl::TEdit& model) {
    widget->setReadOnly(true);
    Common(widget, model);
    Follow(model, [widget, &model] {
        widget->setText(vcl::ToUnicode(model.Text()));
        // A model with TabStop off, such as KOBDS, cannot take focus at all.
        widget->setFocusPolicy(model.TabStop() ? Qt::StrongFocus : Qt::NoFocus);
    });
}

void Bindings::ComboBox(QComboBox* widget, vcl::TComboBox& model) {
    widget->setEditable(true);
    Common(widget, model);
    Follow(model, [widget, &model] {
        QStringList items;
        for (const auto& item : model.Items())
            items << vcl::ToUnicode(item);
        // Only a change in item count rebuilds the list. The blocker keeps clear and addItems from
        // firing editTextChanged, which would write a transient text back into the model while it
        // is notifying.
        if (widget->count() != items.size()) {
            const QSignalBlocker block(widget);
            widget->clear();
            widget->addItems(items);
        }
        const QString text = vcl::ToUnicode(model.Text());
        // Comparing first leaves the editor untouched when the text already matches, such as right
        // after the operator typed it.
        if (widget->currentText() != text) {
            const QSignalBlocker block(widget);
            widget->setEditText(text);
        }
    });
    QObject::connect(widget, &QComboBox::editTextChanged,
                     [&model](const QString& text) { model.SetText(vcl::FromUnicode(text)); });
    // Parented to the combo box, so Qt deletes the filter along with it.
    widget->lineEdit()->installEventFilter(new EnterKeyFilter(widget, model));
}

void Bindings::ProgressBar(QProgressBar* widget, vcl::TProgressBar& model) {
    Common(widget, model);
    Follow(model, [widget, &model] {
        widget->setRange(model.Min(), model.Max());
        widget->setValue(model.Position());
    });
}

void Bindings::StatusBar(QStatusBar* widget, vcl::TStatusBar& model) {
    widget->setAutoFillBackground(true);
    Follow(model, [widget, &model] {
        widget->showMessage(vcl::ToUnicode(model.SimpleText()));
        // A fresh default palette each time, so a status colour that becomes invalid returns to
        // the default instead of keeping the previous one.
        QPalette palette = QPalette();
        const QColor color = ScreenColor(model.Color());
        if (color.isValid())
            palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
    });
}

void Bindings::MenuItems(QMenu* menu, vcl::TMenuItem& model) {
    for (vcl::TMenuItem* item : model.Items) {
        QAction* action = menu->addAction(QString());
        Follow(*item, [action, item] {
            // "&" marks the access key in both worlds.
            action->setText(vcl::ToUnicode(item->Caption()));
            action->setChecked(item->Checked());
            action->setCheckable(item->Checked());
            action->setEnabled(item->Enabled());
            action->setVisible(item->Visible());
        });
        QObject::connect(action, &QAction::triggered, [action, item] {
            vcl::Application.Guard([item] { item->Click(); });
            action->setChecked(item->Checked());
        });
    }
}

void Bindings::Menu(QMenuBar* widget, vcl::TMainMenu& model) {
    for (vcl::TMenuItem* item : model.Items) {
        QMenu* menu = widget->addMenu(QString());
        Follow(*item, [menu, item] {
            menu->setTitle(vcl::ToUnicode(item->Caption()));
            // Hiding the menu's action removes the whole menu from the bar, as happens to the
            // Setting menu in USER mode.
            menu->menuAction()->setVisible(item->Visible());
            menu->setEnabled(item->Enabled());
        });
        MenuItems(menu, *item);
    }
}

} // namespace vxfarsend
