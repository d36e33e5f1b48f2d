#include "lists/SimpleLists.h"

#include <string>
#include <vector>

#include "app/NameForm.h"
#include "app/TextList.h"

namespace orv {

namespace {
constexpr int StepTwoPage = 1;

// The controls give names as the disk holds them; a list and BaseFolder hold them in their line form.
std::vector<std::string> asLines(const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    lines.reserve(names.size());
    for (const std::string& name : names) lines.push_back(nameToLine(name));
    return lines;
}
}  // namespace

// Every step replaces its output whole and reads only the controls, so the nested second run started by
// clearCommandBoxes() leaves exactly what the first one left.
void MakeFileList(SharedState& state, WorkingStore& store, MainBrowsing& browsing, MainWindowPort& window) {
    window.turnToPage(StepTwoPage);
    state.MapList.setLines(asLines(browsing.FileListBox1.items()));
    store.writeProgramList(state.MapList.text());
    window.setOpenEnabled(true);
    const fsbrowse::DirectoryListBox& folders = browsing.DirectoryListBox1;
    state.BaseFolder.setText(nameToLine(folders.entryPath(folders.itemIndex())));
    window.clearCommandBoxes();
}

void MakeFolderList(SharedState& state, MainBrowsing& browsing, MainWindowPort& window) {
    window.turnToPage(StepTwoPage);
    const fsbrowse::DirectoryListBox& folders = browsing.DirectoryListBox1;
    const int count = folders.count();
    const int selected = folders.itemIndex();
    state.BaseFolder.setText(nameToLine(folders.entryPath(selected)));

    std::vector<std::string> names;
    for (int index = selected + 1; index < count; ++index) names.push_back(nameToLine(folders.item(index)));
    state.SubfolderNames = std::move(names);

    // A bare name: the list lands in the current directory, normally the folder just listed.
    writeLineByLine("filetree.txt", state.SubfolderNames);
    state.MapList.setText(readWholeText("filetree.txt"));
    window.setOpenEnabled(true);
    window.clearCommandBoxes();
}

}  // namespace orv
