#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"

class QComboBox;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class Gauge;
class OutlineModel;
class OutlineView;
class WrapButton;

namespace orv {
class TreeBrowsing;
namespace fsbrowse {
class BranchExpansion;
}
}  // namespace orv

// The full-tree window "Создание полного дерева". Its controls carry their designer names, as members and as
// object names; each event is bound to the handler named after control and event.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // What this window reaches outside itself: the start-up hands it over once all three windows exist.
    struct Links {
        orv::SharedState* state = nullptr;
        orv::WorkingStore* store = nullptr;         // the working files
        orv::MainWindowPort* mainWindow = nullptr;  // the structure buttons show their list there
        // The main window's drive and mask: each activation starts from them.
        std::function<std::string()> selectedDrive;
        std::function<std::string()> selectedMask;
    };
    void link(const Links& links);

    // Show it, bring it forward and make it active (its activation handler runs).
    void showAndActivate();
    orv::TreeWindowPort& treePort();
    // The browsing controls the drive box, the folder tree, the filter box and the file list show.
    orv::TreeBrowsing& browsing() { return *browsing_; }

    // Handlers, one per event.
    void FormActivate();
    void DriveComboBox1Change();
    void FilterComboBox1Change();
    void DirectoryOutline1Change();
    void DirectoryListBox1Change();
    void Button2Click();
    void Button1Click();
    void Button3Click();

    // Bring the widgets in step with the browsing controls.
    void refreshBrowsing();

    QComboBox* DriveComboBox1;
    OutlineView* DirectoryOutline1;
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;
    QLabel* Label1;
    QPushButton* Button2;
    Gauge* Gauge1;
    QLabel* Label2;
    WrapButton* Button1;
    WrapButton* Button3;
    Gauge* Gauge2;
    QLabel* Label3;
    QWidget* DirectoryListBox1;  // never shown

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Port;
    friend class Port;

    void buildWindow();
    void wireEvents();
    // Runs an operation of the window: errors end in the error box, an activation that comes meanwhile
    // (the window is repainted during long operations) waits for the operation's end.
    void runOperation(const std::function<void()>& operation);
    // The window keeps itself painted during a long operation (throttled).
    void keepPainted();
    void refreshDriveBox();
    void refreshFileList();
    void showOutlineState();

    // The folder tree's widget events, handed to the outline.
    void outlineExpanded(const QModelIndex& index);
    void outlineCollapsed(const QModelIndex& index);
    void outlineCurrentChanged(const QModelIndex& index);
    void outlineToggle(const QModelIndex& index);
    void outlineExpand(const QModelIndex& index);
    void outlineCollapse(const QModelIndex& index);
    void outlineExpandBranch(const QModelIndex& index);
    // The outline's own changes, shown in the widget.
    void showExpansion(const QModelIndex& index, bool expanded);
    void showSelection(const QModelIndex& index);

    Links links_;
    std::unique_ptr<orv::TreeBrowsing> browsing_;
    std::unique_ptr<Port> port_;
    OutlineModel* model_ = nullptr;

    std::vector<std::string> shownDrives_;
    std::vector<std::string> shownFiles_;
    bool fileListStale_ = false;
    QElapsedTimer sinceFileListShown_;
    int syncing_ = 0;  // the widgets are being set from the models: their signals are no user act
    int busy_ = 0;     // an operation is running
    // "*" on a big folder goes on a part at a time between events, so the window stays responsive; any
    // other operation stops it.
    std::unique_ptr<orv::fsbrowse::BranchExpansion> branch_;
    bool continuingBranch_ = false;
    void continueBranch();
    bool activationWaiting_ = false;
};
