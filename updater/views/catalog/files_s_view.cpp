/*
 * Builds the TFilesS window and keeps its widgets in step with the form. Labels and push buttons
 * go through Bindings, while the speed buttons and catalog lists follow the model's Changed
 * signals directly here. FollowList copies each model list into its QListWidget, using shown_ so
 * that only rows that changed are converted. The operator's selections go back to the model
 * through TakeSelection, and following_ keeps the two directions apart. Closing is handed to
 * FormWindow, so the form decides whether the window closes.
 */
#include "updater/views/catalog/files_s_view.h"

#include "platform/vcl/application.h"
#include "platform/vcl/text.h"
#include "updater/catalog/files_s.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxfarsend {

namespace {

// Lists are laid out row by row in this many columns; for example, the list whose CatalogList
// value is 5 lands in row 1, column 1.
constexpr int kListColumns = 4;

} // namespace

// window_ is built before the body runs, so the window title already follows the form's caption
// and the form has its presenter.
FilesSView::FilesSView(TFilesS& form) : form_(form), window_(this, form) {
    setObjectName(QString::fromStdString(form.Name()));
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(this);
    BindLabel(form.FORMTITLE, title);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    BuildLists(*grid);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    // The two speed buttons sit in the bottom row ahead of the group box that holds Delete and
    // Renew; Button1 goes to the far right, after a stretch.
    for (vcl::TSpeedButton* button : {&form.UpdateFiles, &form.NotUpFolder}) {
        auto* widget = new QToolButton(this);
        BindSpeedButton(*button, widget);
        bottom->addWidget(widget);
    }
    auto* operate = new QGroupBox(QStringLiteral("Operate box"), this);
    auto* operateLayout = new QHBoxLayout(operate);
    for (vcl::TButton* button : {&form.Delete, &form.Renew}) {
        auto* widget = new QPushButton(operate);
        BindButton(*button, widget);
        operateLayout->addWidget(widget);
    }
    bottom->addWidget(operate);
    bottom->addStretch();
    auto* close = new QPushButton(this);
    BindButton(form.Button1, close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// Drops the model connections in the destructor body, before any member is destroyed; window_ is
// declared last, so it is destroyed first.
FilesSView::~FilesSView() {
    bindings_.Disconnect();
    connections_.clear();
}

// Each rule from CatalogListRules gives one list, and the rule's CatalogList value serves three
// purposes: its slot in lists_, its slot in shown_, and its grid cell.
void FilesSView::BuildLists(QGridLayout& grid) {
    for (const CatalogListRule& rule : CatalogListRules()) {
        const auto index = static_cast<int>(rule.list);
        auto* cell = new QVBoxLayout;
        cell->addWidget(new QLabel(vcl::ToUnicode(rule.heading), this));

        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromUtf8(rule.name.data(), static_cast<int>(rule.name.size())));
        list->setSelectionMode(rule.multiSelect ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        lists_[static_cast<std::size_t>(index)] = list;
        cell->addWidget(list);
        // Selection signals raised while FollowList writes into the widget are ignored; only the
        // operator's changes reach the model, inside Application.Guard.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list = rule.list] {
            if (!following_) {
                vcl::Application.Guard([this, list] { TakeSelection(list); });
            }
        });
        // Each later change of the model list reaches the widget through this connection; the call
        // just after it shows the rows the model already has.
        connections_.push_back(
            form_.List(rule.list).Changed.Connect([this, list = rule.list] { FollowList(list); }));
        FollowList(rule.list);

        // A count label is added only under a list that covers exactly one category, and only when
        // CountLabel gives a label for that category rather than null.
        if (rule.categories.size() == 1) {
            if (vcl::TLabel* count = form_.CountLabel(rule.categories.front())) {
                auto* widget = new QLabel(this);
                BindLabel(*count, widget);
                cell->addWidget(widget);
            }
        }
        grid.addLayout(cell, index / kListColumns, index % kListColumns);
    }
}

void FilesSView::BindLabel(vcl::TLabel& label, QLabel* widget) {
    widget->setObjectName(QString::fromStdString(label.Name()));
    bindings_.Label(widget, label);
}

void FilesSView::BindButton(vcl::TButton& button, QPushButton* widget) {
    widget->setObjectName(QString::fromStdString(button.Name()));
    bindings_.Button(widget, button);
}

void FilesSView::BindSpeedButton(vcl::TSpeedButton& button, QToolButton* widget) {
    widget->setObjectName(QString::fromStdString(button.Name()));
    widget->setCheckable(true);
    // follow holds the model by reference and the widget by pointer, and both must outlive the
    // connection stored in connections_.
    const auto follow = [&button, widget] {
        widget->setText(vcl::ToUnicode(button.Caption()));
        widget->setEnabled(button.Enabled());
        widget->setChecked(button.Down());
    };
    // From now on each model change updates the button, and the direct call shows its current
    // state at once.
    connections_.push_back(button.Changed.Connect(follow));
    follow();
    connect(widget, &QToolButton::clicked, this, [&button, follow] {
        vcl::Application.Guard([&button] { button.Click(); });
        // Qt has toggled the button by itself; the model decides whether it is down.
        follow();
    });
}

// When the model has fewer rows than were shown, the widget is cleared and refilled. Otherwise new
// rows are appended, rows whose bytes differ are rewritten, and equal rows are left as they are.
// For example, with 3 rows shown and 4 in the model, where row 1 differs, row 1 is set again and
// row 3 is added. With 5 shown and 4 in the model, all 4 are added afresh.
void FilesSView::FollowList(CatalogList list) {
    const vcl::TListBox& model = form_.List(list);
    QListWidget* widget = ListWidget(list);
    // The model changes a row at a time; the bytes shown last spare converting every row each time.
    std::vector<std::string>& shown = shown_[static_cast<std::size_t>(list)];
    // following_ stays set through every addItem, setText and setSelected below, so the
    // itemSelectionChanged handler from BuildLists does not pass these back to the model.
    following_ = true;
    if (shown.size() > model.Items().size()) {
        widget->clear();
        shown.clear();
    }
    for (int row = 0; row < model.Count(); ++row) {
        const std::string& text = model.Items()[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(row) == shown.size()) {
            widget->addItem(vcl::ToUnicode(text));
            shown.push_back(text);
        } else if (shown[static_cast<std::size_t>(row)] != text) {
            widget->item(row)->setText(vcl::ToUnicode(text));
            shown[static_cast<std::size_t>(row)] = text;
        }
        QListWidgetItem* item = widget->item(row);
        // Selection is written only for rows where the widget and the model disagree.
        if (item->isSelected() != model.Selected(row)) {
            item->setSelected(model.Selected(row));
        }
    }
    following_ = false;
}

// After copying the widget's row states into the model, this calls the form's ListClick for the
// list as its handler for the operator's click.
void FilesSView::TakeSelection(CatalogList list) {
    // Read the whole selection first: each change to the model makes the widget follow it at once.
    const QListWidget* widget = ListWidget(list);
    std::vector<bool> selected;
    for (int row = 0; row < widget->count(); ++row) {
        selected.push_back(widget->item(row)->isSelected());
    }
    vcl::TListBox& model = form_.List(list);
    // Rows are counted from the widget; FollowList leaves the widget with as many rows as the
    // model has.
    for (int row = 0; row < static_cast<int>(selected.size()); ++row) {
        model.SetSelected(row, selected[static_cast<std::size_t>(row)]);
    }
    form_.ListClick(list);
}

// Ignoring the event keeps the window open, and the form's Close decides what happens, inside
// Application.Guard.
void FilesSView::closeEvent(QCloseEvent* event) {
    event->ignore();
    window_.CloseRequested();
}

} // namespace vxfarsend
