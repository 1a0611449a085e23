#pragma once

#include "updater/catalog/catalog_lists.h"
#include "updater/views/bindings.h"
#include "updater/views/form_window.h"

#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QCloseEvent;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TFilesS;

namespace vxfarsend {

// The window of TFilesS: follows the form's controls and hands the operator's clicks to its handlers.
class FilesSView : public QWidget {
public:
    explicit FilesSView(TFilesS& form);
    ~FilesSView() override;

    QListWidget* ListWidget(CatalogList list) const { return lists_[static_cast<std::size_t>(list)]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLists(QGridLayout& grid);
    void BindLabel(vcl::TLabel& label, QLabel* widget);
    void BindButton(vcl::TButton& button, QPushButton* widget);
    void BindSpeedButton(vcl::TSpeedButton& button, QToolButton* widget);
    void FollowList(CatalogList list);
    void TakeSelection(CatalogList list);

    TFilesS& form_;
    std::array<QListWidget*, kCatalogListCount> lists_{};
    std::array<std::vector<std::string>, kCatalogListCount> shown_;
    Bindings bindings_;
    std::vector<vcl::Signal::Connection> connections_;
    // Set while the widgets follow the model, so that their signals are not taken for the operator's.
    bool following_ = false;
    FormWindow window_;
};

} // namespace vxfarsend
