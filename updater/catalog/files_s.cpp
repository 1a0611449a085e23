/*
 * Drives the update-files window. Two grouped speed buttons choose whether UPDATEFILES or its
 * NotUp subfolder is shown. Every show, Renew or button change rescans that folder into scan_ and
 * refills the lists, count labels and title from it. The move button maps the selected rows to
 * names through the same scan_, moves those files to the other folder and rescans. The list boxes
 * must be filled only by ShowScan from scan_, because their row indexes are matched against it.
 */
#include "updater/catalog/files_s.h"

#include "platform/vcl/application.h"
#include "platform/vcl/sysutils.h"
#include "updater/catalog/catalog_texts.h"
#include "updater/catalog/file_move.h"

using namespace vxfarsend;

// The folders are fixed when the window is created at start-up: a run moves the process's current
// folder into UPDATEFILES and Temp, and the window stays usable meanwhile.
TFilesS::TFilesS()
    : vcl::TForm("FilesS"), updateFolder_(vcl::GetCurrentDir() + "/UPDATEFILES"),
      notUpFolder_(updateFolder_ + "/NotUp") {
    SetCaption("Update Files");
    FORMTITLE.SetCaption(std::string(kCatalogTitleStart));
    for (const CatalogListRule& rule : CatalogListRules()) {
        List(rule.list).SetMultiSelect(rule.multiSelect);
    }
    UpdateFiles.SetCaption("UpdateFiles");
    NotUpFolder.SetCaption("NotUp");
    // Putting both buttons in group 1 with UpdateFiles down makes the first scan show UPDATEFILES.
    UpdateFiles.SetGroupIndex(1);
    NotUpFolder.SetGroupIndex(1);
    UpdateFiles.SetDown(true);
    Delete.SetCaption("Move to NotUp");
    Renew.SetCaption("Renew");
    Button1.SetCaption("Close");

    // A speed button going down lifts the other one of its group.
    UpdateFiles.OnClick = [this] {
        NotUpFolder.SetDown(false);
        UpdateFilesClick();
    };
    NotUpFolder.OnClick = [this] {
        UpdateFiles.SetDown(false);
        UpdateFilesClick();
    };
    Delete.OnClick = [this] { DeleteClick(); };
    Renew.OnClick = [this] { RenewClick(); };
    Button1.OnClick = [this] { Button1Click(); };
}

// Nine categories have a count label; CPU, K_FPGA, R_FPGA and LOGO get null, and ShowScan skips
// them.
vcl::TLabel* TFilesS::CountLabel(CatalogCategory category) {
    using enum CatalogCategory;
    switch (category) {
    case WEB0:
        return &Lw0;
    case WEB1:
        return &Lw1;
    case CURSOR:
        return &Lc;
    case ICON:
        return &Li;
    case SHADING:
        return &Lsh;
    case GAMMA:
        return &Lg;
    case SCENE:
        return &Lsc;
    case SIP:
        return &Lsi;
    case FONT:
        return &Lfnt;
    default:
        return nullptr;
    }
}

void TFilesS::FormShow() {
    ScanShownFolder();
}
void TFilesS::RenewClick() {
    ScanShownFolder();
}
void TFilesS::UpdateFilesClick() {
    ScanShownFolder();
}
void TFilesS::Button1Click() {
    Close();
}

void TFilesS::ListClick(CatalogList clicked) {
    // Every row of the other lists, not only their file rows: a selection left behind in FPGALIST's
    // R_FPGA row would otherwise be moved along with the clicked list's files.
    for (const CatalogListRule& rule : CatalogListRules()) {
        if (rule.list == clicked) {
            continue;
        }
        vcl::TListBox& box = List(rule.list);
        for (int row = 0; row < box.Count(); ++row) {
            box.SetSelected(row, false);
        }
    }
}

void TFilesS::DeleteClick() {
    // UpdateFiles down means UPDATEFILES is shown, so the move goes to NotUp; otherwise it goes
    // from NotUp back to UPDATEFILES.
    const bool toNotUp = UpdateFiles.Down();
    const std::string source = toNotUp ? updateFolder_ : notUpFolder_;
    const std::string destination = toNotUp ? notUpFolder_ : updateFolder_;
    // Box row indexes match CatalogListRows of scan_, because ShowScan filled the boxes from it.
    const std::vector<std::string> names = CollectMoveNames(scan_, [this](CatalogList list, std::size_t row) {
        return List(list).Selected(static_cast<int>(row));
    });
    for (const std::string& name : names) {
        // A failed move is reported and the remaining names are still tried.
        if (!MoveUpdateFile(source, destination, name)) {
            vcl::TApplication::MessageBox(name + " : Move File Error.", "Error", vcl::MB_ICONSTOP);
        }
    }
    // The rescan shows the folder after the moves and replaces scan_.
    ScanShownFolder();
}

void TFilesS::ScanShownFolder() {
    for (vcl::TListBox& box : Lists) {
        box.Clear();
    }
    FORMTITLE.SetCaption(std::string(kCatalogTitleStart));
    // Fails harmlessly when NotUp exists, or when UPDATEFILES itself is missing.
    vcl::CreateDir(notUpFolder_);
    const bool showUpdateFolder = UpdateFiles.Down();
    Delete.SetCaption(showUpdateFolder ? "Move to NotUp" : "Move to UpdateFiles");
    // Replacing scan_ leaves the file pointers of rows built earlier pointing into the old scan;
    // CollectMoveNames builds its rows afresh from scan_.
    scan_ = ScanCatalogFolder(showUpdateFolder ? updateFolder_ : notUpFolder_);
    ShowScan();
}

void TFilesS::ShowScan() {
    for (const CatalogListRule& rule : CatalogListRules()) {
        for (const CatalogRow& row : CatalogListRows(scan_, rule.list)) {
            List(rule.list).Add(row.text);
        }
    }
    // Only categories with a label are touched: an empty one clears its label, and a multi-file
    // one that took files shows "N files".
    for (const CatalogCategoryRule& rule : CatalogCategoryRules()) {
        vcl::TLabel* label = CountLabel(rule.category);
        const std::size_t count = scan_.FoundCount(rule.category);
        if (label == nullptr) {
            continue;
        }
        if (count == 0) {
            label->SetCaption("");
        } else if (!rule.singleFile) {
            label->SetCaption(CatalogCountText(count));
        }
    }
    // The totals count files only, never placeholder rows.
    FORMTITLE.SetCaption(CatalogTitleText(scan_.TotalFiles(), scan_.TotalBytes()));
}
