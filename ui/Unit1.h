#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/Views.h"
#include "app/WorkingStore.h"
#include "lists/Browsing.h"
#include "ui/QtViews.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The main window "Орвиста": the notebook of "Шаг 1", "Шаг 2", "Шаг 3". Its controls carry their designer
// names, as members and as object names; each event is bound to the handler named after control and event.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // What this window reaches outside itself: the start-up hands it over once all three windows exist.
    struct Links {
        orv::SharedState* state = nullptr;
        orv::WorkingStore* store = nullptr;             // the working files
        orv::ParamsWindowPort* paramsWindow = nullptr;  // "Параметры" prepares it
        std::function<void()> showFullTreeWindow;       // CheckBox3
        std::function<void()> hideOtherWindows;         // closing this window ends the program
    };
    void link(const Links& links);

    // What the other windows and the start-up read of this one.
    std::string selectedDrive() const;  // DriveComboBox1's drive
    std::string selectedMask();         // FilterComboBox1's mask
    orv::MainWindowPort& mainPort();
    orv::ListView& mapListView();         // Memo1
    orv::TextField& baseFolderField();    // Edit1
    orv::ListView& htmlTextView();        // Memo2
    orv::TextField& pageFileNameField();  // Edit3

    // The browsing controls of "Шаг 1" that the four browsing widgets show.
    orv::MainBrowsing& browsing() { return *browsing_; }

    // Handlers, one per event.
    void FormActivate();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void FilterComboBox1Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    // Bring the browsing widgets in step with their models.
    void refreshDriveBox();
    void refreshDirectoryList();
    void refreshFileList();
    void refreshFilterBox();
    void refreshBrowsing();

    // Outside the notebook.
    QTabWidget* TabbedNotebook1;
    QPushButton* Button1;
    QPushButton* Button3;
    QLineEdit* Edit4;
    QLabel* Label8;
    // "Шаг 1".
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QComboBox* DriveComboBox1;
    QListWidget* DirectoryListBox1;
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    // "Шаг 2".
    QLabel* Label7;
    QLineEdit* Edit1;
    QPushButton* Button2;
    QPlainTextEdit* Memo1;
    QPushButton* Button4;
    QPushButton* Button5;
    QLabel* Label6;
    QCheckBox* CheckBox4;
    // "Шаг 3".
    QPlainTextEdit* Memo2;
    QLineEdit* Edit3;
    QPushButton* Button6;
    // One control more on "Шаг 3": the list of "Шаг 2" as a catalogue page beside the map.
    QPushButton* Button7;

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Port;
    friend class Port;

    void buildWindow();
    void buildPage1(QWidget* page);
    void buildPage2(QWidget* page);
    void buildPage3(QWidget* page);
    void wireEvents();
    void SaveList();
    void windowActivated();
    void turnToPage(int page);
    void showWindow();

    Links links_;
    std::unique_ptr<orv::MainBrowsing> browsing_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<PlainTextEditView> memo1View_;
    std::unique_ptr<PlainTextEditView> memo2View_;
    std::unique_ptr<LineEditField> edit1Field_;
    std::unique_ptr<LineEditField> edit3Field_;

    // What the widgets show, to rebuild a list only when its model changed.
    std::vector<std::string> shownDrives_;
    std::vector<std::string> shownDirectories_;
    int shownOpenIndex_ = -1;
    std::vector<std::string> shownFiles_;
    bool syncing_ = false;

    // An operation that shows this window and then turns to another page: the activation that showing
    // brings may come later, from the window system; it then turns to "Шаг 1" and on to that page.
    bool awaitingActivation_ = false;
    int pendingPage_ = -1;
    unsigned long shownAtActivation_ = 0;
};
