/*
 * Scans the update folder for each update category in a fixed order and fills one SearchOutcome
 * with, per category, whether it runs, its file names and its weight on the progress bar, plus log
 * lines between a START and an END line. SearchUpdateFiles builds a Search that holds the inputs
 * by reference, and Run fills and moves out the outcome, so each Search runs once. Every category
 * search logs its search line, then either "None", which disables the category and clears its
 * files, or a count line with its weight. Cpu must run before Font, because Font reads whether CPU
 * was enabled.
 */
#include "updater/worker/update_search.h"

#include "updater/worker/device_reply.h"
#include "updater/worker/file_search.h"

#include <initializer_list>

namespace vxfarsend {

namespace {

constexpr int kCpuBaseWeight = 262;
constexpr int kFpgaWeight = 55;
constexpr int kResizeWeight = 55;
constexpr int kLogoWeight = 40;
constexpr int kListBaseWeight = 30;
constexpr const char* kFontVersion = "310";

// Half the file count, rounded down, plus 30: 7 files weigh 3 + 30 = 33, and a single file weighs
// 30.
int ListWeight(std::size_t count) {
    return static_cast<int>(count / 2) + kListBaseWeight;
}

class Search {
public:
    explicit Search(const SearchInputs& inputs) : in_(inputs) {}

    SearchOutcome Run() {
        Log("//////////START : Search Update Files//////////");
        Cpu();
        // FPGA takes the first *.bin with "R" passed as the exclusion, and RESIZE takes the first
        // R*.bin.
        FirstMatchExcept(Category::FPGA, "*.bin", "R", kFpgaWeight);
        FirstMatchExcept(Category::RESIZE, "R*.bin", "", kResizeWeight);
        List(Category::WEB0, {"oem*.htm", "oem*.gif", "oem*.jpg"}, "", false);
        // Same images as WEB0 with "oem" passed as the exclusion, plus .cab and .jar; neither web
        // list is sorted.
        List(Category::WEB1, {"*.htm", "*.gif", "*.jpg", "*.cab", "*.jar"}, "oem", false);
        List(Category::CURSOR, {"CUR*.bmp"}, "", true);
        List(Category::ICON, {"ICON*.bmp"}, "", true);
        List(Category::SDT, {"*.sdt"}, "", true);
        List(Category::GAMMA, {"*.tbl"}, "", true);
        List(Category::SCENE, {"*.cst"}, "", true);
        FirstMatchExcept(Category::LOGO, "LOGO.BMP", "", kLogoWeight);
        List(Category::SIP, {"SIPDT*.bmp"}, "", true);
        Font();
        Log("//////////END : Search Update Files//////////\r\n\r\n");
        return std::move(out_);
    }

private:
    std::string Pattern(const char* wildcard) const { return in_.updateFolder + "/" + wildcard; }
    void Log(std::string line) { out_.logLines.push_back(std::move(line)); }

    void Found(Category category, std::string countLine, int weight) {
        Log(std::move(countLine));
        out_.enabled[Index(category)] = true;
        out_.weight[Index(category)] = weight;
    }
    // Clearing the list matters where a file was found but the category is still dropped, such as
    // an installed CPU build or a font below "310".
    void None(Category category) {
        Log("None");
        out_.enabled[Index(category)] = false;
        out_.files[Index(category)].clear();
    }

    void Cpu() {
        Log(InfoOf(Category::CPU).searchLine);
        std::string name;
        if (!FindFirstUpdateFile(Pattern("*.cpu"), name))
            return None(Category::CPU);
        out_.files[Index(Category::CPU)] = {name};
        const std::string token = InstalledBuildToken(in_.identityBefore);
        // An empty token counts as not installed, so the CPU file is then always used.
        const bool installed = !token.empty() && name.find(token) != std::string::npos;
        if (installed && !in_.alwaysCpuUpdate)
            return None(Category::CPU);
        // With the default rebootWait of 100, the weight is 100 * 5 / 2 + 262 = 512.
        Found(Category::CPU, "1 file", in_.rebootWait * 5 / 2 + kCpuBaseWeight);
    }

    void FirstMatchExcept(Category category, const char* wildcard, const char* excluded, int weight) {
        Log(InfoOf(category).searchLine);
        std::string name;
        // A non-empty exclusion picks the Except variant of the search.
        const bool found = *excluded ? FindFirstUpdateFileExcept(Pattern(wildcard), name, excluded)
                                     : FindFirstUpdateFile(Pattern(wildcard), name);
        if (!found)
            return None(category);
        out_.files[Index(category)] = {name};
        Found(category, "1 file", weight);
    }

    void List(Category category, std::initializer_list<const char*> wildcards, const char* excluded,
              bool sorted) {
        Log(InfoOf(category).searchLine);
        // Each wildcard appends to the same list in turn, so the names come grouped by wildcard
        // unless sorted afterwards.
        std::vector<std::string>& list = out_.files[Index(category)];
        for (const char* wildcard : wildcards) {
            if (*excluded)
                ListUpdateFilesExcept(Pattern(wildcard), list, excluded);
            else
                ListUpdateFiles(Pattern(wildcard), list);
        }
        if (list.empty())
            return None(category);
        if (sorted)
            SortFileNames(list);
        Found(category, std::to_string(list.size()) + " files", ListWeight(list.size()));
    }

    // One font file, and only for firmware that will be "310" or higher after the run.
    void Font() {
        Log(InfoOf(Category::FONT).searchLine);
        std::vector<std::string>& list = out_.files[Index(Category::FONT)];
        ListUpdateFiles(Pattern("*.orz"), list);
        const bool cpuRuns = out_.enabled[Index(Category::CPU)];
        // Two .orz files disable the font just as none do; the version check is told whether the
        // CPU update will run.
        if (list.size() != 1 ||
            !SelectedVersionAtLeast(cpuRuns, in_.updateFilesVersion, in_.versionBefore.Part1(), kFontVersion))
            return None(Category::FONT);
        // With exactly one file, the weight is ListWeight(1) = 30.
        Found(Category::FONT, "1 files", ListWeight(list.size()));
    }

    const SearchInputs& in_;
    SearchOutcome out_;
};

} // namespace

SearchOutcome SearchUpdateFiles(const SearchInputs& inputs) {
    return Search(inputs).Run();
}

} // namespace vxfarsend
