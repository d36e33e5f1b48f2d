#include "lists/SimpleLists.h"

#include <string>
#include <vector>

#include "app/TextList.h"

namespace orv {

namespace {
constexpr int StepTwoPage = 1;
}

// Every step replaces its output whole and reads only the controls, so the nested second run started by
// clearCommandBoxes() leaves exactly what the first one left.
void MakeFileList(SharedState& state, WorkingStore& store, MainBrowsing& browsing, MainWindowPort& window) {
    window.turnToPage(StepTwoPage);
    state.MapList.setLines(browsing.FileListBox1.items());
    store.writeProgramList(state.MapList.text());
    window.setOpenEnabled(true);
    const fsbrowse::DirectoryListBox& folders = browsing.DirectoryListBox1;
    state.BaseFolder.setText(folders.entryPath(folders.itemIndex()));
    window.clearCommandBoxes();
}

void MakeFolderList(SharedState& state, MainBrowsing& browsing, MainWindowPort& window) {
    window.turnToPage(StepTwoPage);
    const fsbrowse::DirectoryListBox& folders = browsing.DirectoryListBox1;
    const int count = folders.count();
    const int selected = folders.itemIndex();
    state.BaseFolder.setText(folders.entryPath(selected));

    std::vector<std::string> names;
    for (int index = selected + 1; index < count; ++index) names.push_back(folders.item(index));
    state.SubfolderNames = std::move(names);

    // A bare name: the list lands in the current directory, normally the folder just listed.
    writeLineByLine("filetree.txt", state.SubfolderNames);
    state.MapList.setText(readWholeText("filetree.txt"));
    window.setOpenEnabled(true);
    window.clearCommandBoxes();
}

}  // namespace orv
