#pragma once

#include "platform/vcl/form.h"
#include "updater/catalog/catalog_lists.h"
#include "updater/catalog/catalog_scan.h"

#include <array>
#include <string>

// The "Update Files" window: lists per category the update files a run would pick up from UPDATEFILES,
// or the files parked in its NotUp folder, and moves the selected ones between the two. Created hidden
// at start, in the program's folder; each showing rescans.
class TFilesS : public vcl::TForm {
public:
    TFilesS();

    vcl::TLabel FORMTITLE{"FORMTITLE"};
    std::array<vcl::TListBox, vxfarsend::kCatalogListCount> Lists{
        vcl::TListBox{"CPULIST"},     vcl::TListBox{"FPGALIST"},   vcl::TListBox{"WEB0LIST"},
        vcl::TListBox{"WEB1LIST"},    vcl::TListBox{"CURSORLIST"}, vcl::TListBox{"ICONLIST"},
        vcl::TListBox{"SHADINGLIST"}, vcl::TListBox{"GAMMALIST"},  vcl::TListBox{"SCENELIST"},
        vcl::TListBox{"LOGOLIST"},    vcl::TListBox{"SIPLIST"},    vcl::TListBox{"FONTLIST"}};
    vcl::TLabel Lw0{"Lw0"}, Lw1{"Lw1"}, Lc{"Lc"}, Li{"Li"}, Lsh{"Lsh"}, Lg{"Lg"}, Lsc{"Lsc"}, Lsi{"Lsi"},
        Lfnt{"Lfnt"};
    vcl::TSpeedButton UpdateFiles{"UpdateFiles"};
    vcl::TSpeedButton NotUpFolder{"NotUpFolder"};
    vcl::TButton Delete{"Delete"};
    vcl::TButton Renew{"Renew"};
    vcl::TButton Button1{"Button1"};

    vcl::TListBox& List(vxfarsend::CatalogList list) { return Lists[static_cast<std::size_t>(list)]; }
    // The count label of a category, or null for a category without one.
    vcl::TLabel* CountLabel(vxfarsend::CatalogCategory category);
    // The files the last scan took; the move reads its names from here.
    const vxfarsend::CatalogScan& LastScan() const { return scan_; }

    void RenewClick();
    void UpdateFilesClick();
    // The click handler every list shares: the operator selects in one list at a time.
    void ListClick(vxfarsend::CatalogList clicked);
    void Button1Click();
    void DeleteClick();

protected:
    void FormShow() override;

private:
    void ScanShownFolder();
    void ShowScan();

    const std::string updateFolder_;
    const std::string notUpFolder_;
    vxfarsend::CatalogScan scan_;
};
