// The "Update Files" window driven through its widgets on the offscreen platform.
#include "platform/vcl/message_box.h"
#include "platform/vcl/sysutils.h"
#include "platform/vcl/text.h"
#include "tests/support/scratch_dir.h"
#include "updater/catalog/files_s.h"
#include "updater/views/catalog/files_s_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vxfarsend;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// Qt allows one QApplication per process, so it is built once and kept; argc and argv are static
// because Qt needs them to stay valid for the application's lifetime.
QApplication& App() {
    static int argc = 1;
    static char name[] = "files_s_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class FilesSWindow : public ::testing::Test {
protected:
    // The application exists before any form or widget in the fixture is made.
    FilesSWindow() { App(); }

    // Opens the window as the main window's "Search Files" button does.
    void Open() {
        // The view is built over the form, so it is dropped before the form it refers to is
        // replaced.
        view_.reset();
        form_ = std::make_unique<TFilesS>();
        view_ = std::make_unique<FilesSView>(*form_);
        // Showing the form runs its FormShow, which is where the scan the tests read happens.
        form_->Show();
    }

    void Put(const fs::path& relative, std::size_t size) {
        // The file holds size bytes, so sizes drive the Kbyte texts, for example 1001 bytes shows
        // as 2 Kbyte.
        vxtest::WriteFile(updateFolder_ / relative, std::string(size, 'x'));
    }

    QListWidget* List(CatalogList list) const { return view_->ListWidget(list); }

    // The rows as CP932 bytes, as the model holds them.
    std::vector<std::string> Rows(CatalogList list) const {
        std::vector<std::string> rows;
        for (int row = 0; row < List(list)->count(); ++row) {
            // Converted back from the widget's Unicode text so expectations can be written as
            // CP932 bytes.
            rows.push_back(vcl::FromUnicode(List(list)->item(row)->text()));
        }
        return rows;
    }

    std::string Text(const char* name) const {
        // A label is looked up first and a button second, so one helper reads both kinds of
        // caption.
        if (auto* label = view_->findChild<QLabel*>(name)) {
            return vcl::FromUnicode(label->text());
        }
        return vcl::FromUnicode(view_->findChild<QAbstractButton*>(name)->text());
    }

    void Press(const char* name) const { view_->findChild<QAbstractButton*>(name)->click(); }

    // The operator selects rows of one list.
    void Select(CatalogList list, std::initializer_list<int> rows) const {
        for (int row : rows) {
            List(list)->item(row)->setSelected(true);
        }
    }

    // Members are built in declaration order: the scratch folder, then the current folder moved
    // into it, then the paths under it. They are destroyed in reverse, so the view and the form go
    // before the current folder is restored and the scratch folder removed.
    vxtest::ScratchDir scratch_;
    vxtest::ChangeCurrentDir inScratch_{scratch_.Path()};
    fs::path updateFolder_ = scratch_ / "UPDATEFILES";
    fs::path notUp_ = updateFolder_ / "NotUp";
    // Records every message box instead of showing it, so tests can assert which boxes appeared.
    vcl::ScopedRecordingResponder boxes_;
    std::unique_ptr<TFilesS> form_;
    // Declared last so it is destroyed first, before the form it wraps.
    std::unique_ptr<FilesSView> view_;
};

using enum CatalogList;

struct ScanCase {
    const char* what;
    std::vector<std::pair<std::string, std::size_t>> files;
    std::map<CatalogList, std::vector<std::string>> rows;
};

TEST_F(FilesSWindow, ListsWhatARunWouldPickUp) {
    // Only the lists named in a case are checked; each case rebuilds UPDATEFILES from scratch and
    // opens a fresh window.
    const ScanCase cases[] = {
        {"K_FPGA and R_FPGA",
         {{"a.bin", 1}, {"R1.bin", 1001}},
         {{FPGALIST, {"a.bin (1 Kbyte)", "R1.bin (2 Kbyte)"}}}},
        {"R_FPGA alone", {{"R1.bin", 1}}, {{FPGALIST, {"K_FPGA_File None", "R1.bin (1 Kbyte)"}}}},
        {"lower-case r is K_FPGA and R_FPGA",
         {{"r2.bin", 1}},
         {{FPGALIST, {"r2.bin (1 Kbyte)", "r2.bin (1 Kbyte)"}}}},
        {"OEM in capitals is WEB0 and WEB1",
         {{"OEMtop.htm", 1}},
         {{WEB0LIST, {"OEMtop.htm (1 Kbyte)"}}, {WEB1LIST, {"OEMtop.htm (1 Kbyte)"}}}},
        {"oem is WEB0 only",
         {{"oemlogo.gif", 1}},
         {{WEB0LIST, {"oemlogo.gif (1 Kbyte)"}}, {WEB1LIST, {"File None"}}}},
        {"patterns in order, names in order within",
         {{"oemb.htm", 1}, {"oema.gif", 1}, {"oema.htm", 1}, {"b.jar", 1}, {"a.jpg", 1}},
         {{WEB0LIST, {"oema.htm (1 Kbyte)", "oemb.htm (1 Kbyte)", "oema.gif (1 Kbyte)"}},
          {WEB1LIST, {"a.jpg (1 Kbyte)", "b.jar (1 Kbyte)"}}}},
        {"the first of two fonts", {{"b.orz", 1}, {"A.orz", 1}}, {{FONTLIST, {"A.orz (1 Kbyte)"}}}},
        {"an empty file", {{"empty.tbl", 0}}, {{GAMMALIST, {"empty.tbl (0 Kbyte)"}}}},
        {"logo and cpu",
         {{"logo.bmp", 5}, {"v191.cpu", 2000}},
         {{LOGOLIST, {"logo.bmp (1 Kbyte)"}}, {CPULIST, {"v191.cpu (2 Kbyte)"}}}},
        {"Shift-JIS name",
         {{"\x83\x65\x83\x58\x83\x67.cst", 1}},
         {{SCENELIST, {"\x83\x65\x83\x58\x83\x67.cst (1 Kbyte)"}}}},
    };
    for (const ScanCase& c : cases) {
        fs::remove_all(updateFolder_);
        for (const auto& [name, size] : c.files) {
            Put(name, size);
        }
        Open();
        for (const auto& [list, rows] : c.rows) {
            // RuleOf(list).name labels the failing list next to the case text.
            EXPECT_EQ(Rows(list), rows) << c.what << " in " << RuleOf(list).name;
        }
    }
}

TEST_F(FilesSWindow, TitleAndCountLabelsCarryTheTotals) {
    // 12 files in five categories, 345,678 bytes in all.
    for (const char* name : {"a.cpu", "a.bin", "oem1.htm", "oem2.gif", "x.htm", "CUR1.bmp", "CUR2.bmp",
                             "s.sdt", "g.tbl", "LOGO.BMP", "SIPDT1.bmp"}) {
        Put(name, 30'000);
    }
    // Eleven files of 30,000 bytes plus this one make 330,000 + 15,678 = 345,678 bytes, shown as
    // 346 Kbyte.
    Put("f.orz", 15'678);
    // The parked file is in NotUp, so the totals stay at 12 files.
    Put("NotUp/parked.tbl", 1); // another folder: not counted
    Open();
    EXPECT_EQ(Text("FORMTITLE"), "List Of Update Files : Total  12Files   (346 Kbyte)");
    // WEB0 holds oem1.htm and oem2.gif, the cursor label counts CUR1.bmp and CUR2.bmp, and WEB1
    // holds x.htm.
    EXPECT_EQ(Text("Lw0"), "2 files");
    EXPECT_EQ(Text("Lc"), "2 files");
    EXPECT_EQ(Text("Lw1"), "1 files");
    EXPECT_EQ(Text("Lsc"), "");

    // A rescan that finds none of them empties the labels it had set.
    fs::remove(updateFolder_ / "oem1.htm");
    fs::remove(updateFolder_ / "oem2.gif");
    Press("Renew");
    EXPECT_EQ(Text("Lw0"), "");
    EXPECT_THAT(Rows(WEB0LIST), ElementsAre("File None"));
    // Ten files remain: 285,678 bytes, rounded up to 286 Kbyte.
    EXPECT_EQ(Text("FORMTITLE"), "List Of Update Files : Total  10Files   (286 Kbyte)");
}

TEST_F(FilesSWindow, EmptyAndMissingFoldersShowNothingFoundRows) {
    // The same expectations hold whether UPDATEFILES exists but is empty or does not exist at all.
    for (bool folderExists : {true, false}) {
        fs::remove_all(updateFolder_);
        if (folderExists) {
            fs::create_directory(updateFolder_);
        }
        Open();
        for (const CatalogListRule& rule : CatalogListRules()) {
            const std::vector<std::string> expected =
                rule.list == FPGALIST ? std::vector<std::string>{"K_FPGA_File None", "RESIZE_File None"}
                                      : std::vector<std::string>{"File None"};
            EXPECT_EQ(Rows(rule.list), expected) << rule.name << (folderExists ? " empty" : " missing");
        }
        EXPECT_EQ(Text("FORMTITLE"), "List Of Update Files : Total  0Files   (0 Kbyte)");
        // Opening creates NotUp inside an existing UPDATEFILES, but creates neither folder when
        // UPDATEFILES is missing.
        EXPECT_EQ(fs::is_directory(notUp_), folderExists);
    }
}

// The Delete button's caption names the direction of the move, and the gamma rows switch with the
// shown folder.
TEST_F(FilesSWindow, SpeedButtonsChooseTheFolderAndTheMoveDirection) {
    Put("here.tbl", 1);
    Put("NotUp/parked.tbl", 1);
    Open();
    EXPECT_EQ(Text("Delete"), "Move to NotUp");
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("here.tbl (1 Kbyte)"));

    Press("NotUpFolder");
    EXPECT_EQ(Text("Delete"), "Move to UpdateFiles");
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("parked.tbl (1 Kbyte)"));
    // The two speed buttons act as a pair: pressing one raises the other.
    EXPECT_TRUE(form_->NotUpFolder.Down());
    EXPECT_FALSE(form_->UpdateFiles.Down());

    // Pressing the button that is already down keeps it down.
    Press("NotUpFolder");
    EXPECT_TRUE(view_->findChild<QAbstractButton*>("NotUpFolder")->isChecked());

    Press("UpdateFiles");
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("here.tbl (1 Kbyte)"));
    EXPECT_FALSE(view_->findChild<QAbstractButton*>("NotUpFolder")->isChecked());
}

// The current folder changes to UPDATEFILES after the form is created, yet the rescan and the move
// still use the folders fixed at construction.
TEST_F(FilesSWindow, KeepsToTheProgramsFolderWhileARunMovesTheCurrentFolder) {
    Put("g.tbl", 1);
    Open();
    vxtest::ChangeCurrentDir duringRun(updateFolder_);
    Press("Renew");
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("g.tbl (1 Kbyte)"));
    Select(GAMMALIST, {0});
    Press("Delete");
    EXPECT_TRUE(fs::exists(notUp_ / "g.tbl"));
    EXPECT_THAT(boxes_->Boxes(), IsEmpty());
}

// Selecting in a second list clears the first through the shared ListClick, so only one list holds
// a selection.
TEST_F(FilesSWindow, ClickInOneListClearsTheOthers) {
    Put("R1.bin", 1);
    Put("oem1.htm", 1);
    Put("g.tbl", 1);
    Open();
    Select(FPGALIST, {1});
    Select(WEB0LIST, {0});
    EXPECT_FALSE(List(FPGALIST)->item(1)->isSelected());
    Select(GAMMALIST, {0});
    EXPECT_FALSE(List(WEB0LIST)->item(0)->isSelected());

    // Only the list clicked last moves.
    Press("Delete");
    EXPECT_TRUE(fs::exists(notUp_ / "g.tbl"));
    EXPECT_TRUE(fs::exists(updateFolder_ / "R1.bin"));
    EXPECT_TRUE(fs::exists(updateFolder_ / "oem1.htm"));
}

TEST_F(FilesSWindow, NothingSelectedMovesNothingButRescans) {
    Put("g.tbl", 1);
    Open();
    // Added after the window opened, so it appears only if Delete rescans.
    Put("late.tbl", 1);
    Press("Delete");
    EXPECT_TRUE(fs::exists(updateFolder_ / "g.tbl"));
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("g.tbl (1 Kbyte)", "late.tbl (1 Kbyte)"));
    EXPECT_THAT(boxes_->Boxes(), IsEmpty());
}

// The parked copy is overwritten by the new file, and no box is shown for it.
TEST_F(FilesSWindow, MoveReplacesTheParkedCopy) {
    vxtest::WriteFile(updateFolder_ / "g.tbl", "new");
    vxtest::WriteFile(notUp_ / "g.tbl", "old parked copy");
    Open();
    Select(GAMMALIST, {0});
    Press("Delete");
    EXPECT_EQ(vxtest::ReadFile(notUp_ / "g.tbl"), "new");
    EXPECT_FALSE(fs::exists(updateFolder_ / "g.tbl"));
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("File None"));
    EXPECT_THAT(boxes_->Boxes(), IsEmpty());
}

TEST_F(FilesSWindow, EachFailedFileIsReportedAndTheOthersStillMove) {
    Put("a.tbl", 1);
    Put("b.tbl", 1);
    Put("c.tbl", 1);
    // A read-only source can be copied, but deleting it fails, so it ends up in both folders.
    ASSERT_EQ(vcl::FileSetAttr((updateFolder_ / "a.tbl").string(), vcl::faReadOnly), 0);
    Open();
    Select(GAMMALIST, {0, 1, 2});
    // b.tbl is removed after the scan listed it but before the move.
    fs::remove(updateFolder_ / "b.tbl"); // gone before the move: its copy fails
    Press("Delete");

    // One box is shown per failed file, in the order the files were listed, and c.tbl still moves.
    EXPECT_THAT(boxes_->Boxes(),
                ElementsAre(vcl::MessageBoxRequest{"a.tbl : Move File Error.", "Error", 16},
                            vcl::MessageBoxRequest{"b.tbl : Move File Error.", "Error", 16}));
    // The read-only file was copied but could not be deleted.
    EXPECT_TRUE(fs::exists(updateFolder_ / "a.tbl"));
    EXPECT_TRUE(fs::exists(notUp_ / "a.tbl"));
    EXPECT_FALSE(fs::exists(notUp_ / "b.tbl"));
    EXPECT_TRUE(fs::exists(notUp_ / "c.tbl"));
    // The rescan after the move lists only a.tbl, the file that stayed.
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("a.tbl (1 Kbyte)"));
}

TEST_F(FilesSWindow, SourceStaysWhenNothingCanBeParked) {
    Put("g.tbl", 1);
    // NotUp cannot be made as a folder, so the copy fails and the source stays.
    Put("NotUp", 1); // a file where the parking folder should be
    Open();
    Select(GAMMALIST, {0});
    Press("Delete");
    EXPECT_THAT(boxes_->Boxes(),
                ElementsAre(vcl::MessageBoxRequest{"g.tbl : Move File Error.", "Error", 16}));
    EXPECT_TRUE(fs::exists(updateFolder_ / "g.tbl"));
}

// The same FPGA row cases as in the list tests, run here on real files through the window.
TEST_F(FilesSWindow, FpgaRowsMoveTheirFiles) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::initializer_list<int> rows;
        std::vector<std::string> moved;
    };
    const Case cases[] = {
        {"R_FPGA alone, placeholder row 0", {"R1.bin"}, {0}, {"R1.bin"}},
        {"R_FPGA alone, its own row 1", {"R1.bin"}, {1}, {"R1.bin"}},
        {"both, row 1", {"a.bin", "R1.bin"}, {1}, {"R1.bin"}},
        {"both, row 0", {"a.bin", "R1.bin"}, {0}, {"a.bin"}},
        {"one file in both rows", {"r2.bin"}, {0, 1}, {"r2.bin"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(updateFolder_);
        for (const std::string& name : c.files) {
            Put(name, 1);
        }
        Open();
        Select(FPGALIST, c.rows);
        Press("Delete");
        std::vector<std::string> parked;
        // What was parked is read from NotUp itself and sorted, since directory order is not
        // fixed.
        for (const auto& entry : fs::directory_iterator(notUp_)) {
            parked.push_back(entry.path().filename().string());
        }
        std::sort(parked.begin(), parked.end());
        EXPECT_EQ(parked, c.moved) << c.what;
        EXPECT_THAT(boxes_->Boxes(), IsEmpty()) << c.what;
    }
}

// Both files are parked first. In the NotUp view, row 1 is oem2.htm, and moving it sends it back
// to UPDATEFILES, leaving oem1.htm listed.
TEST_F(FilesSWindow, NotUpViewMovesFilesBack) {
    Put("oem1.htm", 1);
    Put("oem2.htm", 1);
    Open();
    Select(WEB0LIST, {0, 1});
    Press("Delete");
    EXPECT_THAT(Rows(WEB0LIST), ElementsAre("File None"));

    Press("NotUpFolder");
    Select(WEB0LIST, {1});
    Press("Delete");
    EXPECT_THAT(Rows(WEB0LIST), ElementsAre("oem1.htm (1 Kbyte)"));
    EXPECT_TRUE(fs::exists(updateFolder_ / "oem2.htm"));
    EXPECT_FALSE(fs::exists(notUp_ / "oem2.htm"));
}

// The tables hold whatever is found: no cap at 500.
TEST_F(FilesSWindow, MoreThanFiveHundredFilesAreAllListedAndMovable) {
    constexpr int kFiles = 600;
    for (int i = 0; i < kFiles; ++i) {
        // The names CUR1000 to CUR1599 sort in numeric order, so the last row is CUR1599.bmp.
        Put("CUR" + std::to_string(1000 + i) + ".bmp", 1);
    }
    Open();
    ASSERT_EQ(List(CURSORLIST)->count(), kFiles);
    EXPECT_EQ(Text("Lc"), "600 files");
    EXPECT_EQ(Rows(CURSORLIST).back(), "CUR1599.bmp (1 Kbyte)");
    Select(CURSORLIST, {kFiles - 1});
    Press("Delete");
    EXPECT_TRUE(fs::exists(notUp_ / "CUR1599.bmp"));
    EXPECT_EQ(Text("Lc"), "599 files");
}

// Button1 hides the window rather than destroying it, and showing it again rescans, which picks up
// g.tbl added while it was hidden.
TEST_F(FilesSWindow, CloseHidesTheWindowAndShowingRescans) {
    Open();
    EXPECT_TRUE(view_->isVisible());
    Press("Button1");
    EXPECT_FALSE(view_->isVisible());
    EXPECT_FALSE(form_->Visible());

    Put("g.tbl", 1);
    form_->Show();
    EXPECT_TRUE(view_->isVisible());
    EXPECT_THAT(Rows(GAMMALIST), ElementsAre("g.tbl (1 Kbyte)"));
}

} // namespace
