#pragma once

#include <string>
#include <vector>

class QComboBox;
class QListWidget;

// The drive box and the file list of the main and the full-tree windows, kept in step with their browsing
// controls. `shown` is what the widget shows now: a list is rebuilt only when the control's list differs,
// as rebuilding a large file list costs far more than comparing it.

// The drives, with `drive` as the current item (none when it is not among them).
void showDrives(QComboBox* box, const std::vector<std::string>& drives, const std::string& drive,
                std::vector<std::string>& shown);

// The file names; true when the list was rebuilt.
bool showFiles(QListWidget* list, const std::vector<std::string>& files, std::vector<std::string>& shown);
