#pragma once

#include <QWidget>

#include <string>

#include "app/Ports.h"
#include "app/Views.h"

// The main window "Орвиста": the notebook of "Шаг 1", "Шаг 2", "Шаг 3".
// (The full class is built out in Unit1.cpp's owner's work; what the other windows use of it is below.)
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // What the other windows and the start-up read of this one.
    std::string selectedDrive() const;   // DriveComboBox1's drive
    std::string selectedMask();          // FilterComboBox1's mask
    orv::MainWindowPort& mainPort();
    orv::ListView& mapListView();        // Memo1
    orv::TextField& baseFolderField();   // Edit1
    orv::ListView& htmlTextView();       // Memo2
    orv::TextField& pageFileNameField(); // Edit3
};
