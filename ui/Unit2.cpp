/*
 * Builds the full-tree window and keeps its Qt widgets and the browsing controls behind them in
 * step, in both directions. A user act on a widget goes through runOperation to a browsing
 * control, whose change event returns to a handler here and marks the file list stale; the list is
 * redrawn during the operation at intervals and again at its end. Changes the outline makes itself
 * arrive as model signals and are applied to the view while syncing_ is raised, so the view's
 * answering signals are not taken for user acts. Long operations reach the gauges, buttons and
 * repainting through Port. The window must be linked before it is activated or its buttons are
 * pressed, because those paths use links_.
 */
#include "ui/Unit2.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "lists/Browsing.h"
#include "lists/TreeLists.h"
#include "ui/BrowsingWidgets.h"
#include "ui/ErrorBox.h"
#include "ui/FitText.h"
#include "ui/FormActivation.h"
#include "ui/Gauge.h"
#include "ui/OutlineModel.h"
#include "ui/OutlineView.h"
#include "ui/Placing.h"
#include "ui/Repaint.h"
#include "ui/Utf8Text.h"
#include "ui/WrapButton.h"

using orv::fsbrowse::OutlineItem;

namespace {

// The client area: with the usual frame (4 pixels each side, a 19-pixel caption) the window is 742 × 499.
constexpr int ClientWidth = 734;
// 472 + 19 for the caption + 4 + 4 for the frame gives 499, and 734 + 4 + 4 gives 742.
constexpr int ClientHeight = 472;
constexpr int FontPixels = 11;

const char* const ImportantHint = "Важно!!!";

// The parent owns the label. Fitting comes last, when text, place and wrapping are all set.
QLabel* wrappedLabel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setToolTip(QString::fromUtf8(ImportantHint));
    FitText::fitLabel(label);
    return label;
}

}  // namespace

// The view of this window that long operations work with. It holds only a reference, so it can be
// created before the controls exist, but gauge1, gauge2 and enableStructureButtons may be called
// only after buildWindow has set the pointers they follow.
class TForm2::Port : public orv::TreeWindowPort {
public:
    explicit Port(TForm2& form) : form_(form) {}
    orv::GaugePort& gauge1() override { return *form_.Gauge1; }
    orv::GaugePort& gauge2() override { return *form_.Gauge2; }
    void enableStructureButtons() override {
        form_.Button1->setEnabled(true);
        form_.Button3->setEnabled(true);
    }
    void hideWindow() override { form_.hide(); }
    void repaint() override { form_.keepPainted(); }

private:
    TForm2& form_;
};

// The order matters: wireEvents connects to widgets and to the model that buildWindow creates, and
// the two refreshes need both. The outline opened its first branch while browsing_ was
// constructed, before any signal was connected, so showOutlineState has to copy that state into
// the view once.
TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      browsing_(std::make_unique<orv::TreeBrowsing>()),
      port_(std::make_unique<Port>(*this)) {
    FormActivation::install();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8("Создание полного дерева"));
    // Set before the controls are built: as children they inherit this font, and it is in force
    // when their texts are fitted.
    setFont(FitText::windowFont(FontPixels));
    resize(ClientWidth, ClientHeight);
    centreOnScreen(this);

    buildWindow();
    wireEvents();
    refreshBrowsing();
    showOutlineState();
}

TForm2::~TForm2() {
    // The browsing controls outlive nothing of the window: their callbacks point into it.
    browsing_->DriveComboBox1.onChange = nullptr;
    browsing_->FilterComboBox1.onChange = nullptr;
    browsing_->DirectoryOutline1.onChange = nullptr;
    browsing_->DirectoryListBox1.onChange = nullptr;
    // View and model go here, while browsing_ is still alive. Left to the QWidget destructor, they
    // would be deleted after the members, and the model would for a while refer to an outline that
    // no longer exists. Deleting a child also takes it off its parent's list, so it is not deleted
    // twice.
    delete DirectoryOutline1;
    delete model_;
}

void TForm2::buildWindow() {
    DriveComboBox1 = place(new QComboBox(this), "DriveComboBox1", {16, 8, 273, 19});

    DirectoryOutline1 = place(new OutlineView(this), "DirectoryOutline1", {16, 32, 273, 425});
    model_ = new OutlineModel(browsing_->DirectoryOutline1, this);
    DirectoryOutline1->setModel(model_);

    FilterComboBox1 = place(new QComboBox(this), "FilterComboBox1", {296, 8, 225, 21});
    FilterComboBox1->setToolTip(
        QString::fromUtf8("Пока вы здесь не смените маску будет действовать маска из предыдущего запроса."));
    // Rows are added in the control's own order, so a row number in the box is also the item index
    // in the control. Both the user's pick and refreshBrowsing pass the index across unchanged.
    for (int i = 0; i < browsing_->FilterComboBox1.count(); ++i)
        FilterComboBox1->addItem(utf8ToQString(browsing_->FilterComboBox1.description(i)));

    FileListBox1 = place(new QListWidget(this), "FileListBox1", {296, 32, 225, 425});
    FileListBox1->setUniformItemSizes(true);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label1 = wrappedLabel(this, "Label1",
                          "Шаг1 - раскрытие! Выбирите, но не раскрывайте (не делайте двойного щелчка по директории, "
                          "для которой хотите построить полное дерево! Кроме того, задавайте маску файлов на первом "
                          "шаге для уменьшения времени работы программы на последующих этапах.",
                          {528, 8, 201, 104});

    Button2 = place(new QPushButton(QString::fromUtf8("Раскрыть"), this), "Button2", {568, 128, 130, 25});
    Button2->setToolTip(QString::fromUtf8("Автоматически раскрывает выбранную директорию"));

    Gauge1 = place(new Gauge(this), "Gauge1", {568, 160, 130, 17});

    Label2 = wrappedLabel(this, "Label2",
                          "Шаг2 - формирование структуры, причем при нажатии на первой кнопке формируется только "
                          "дерево папок, при нажатии на вторую - дерево папок с файлами.",
                          {536, 184, 193, 65});

    Button1 = place(new WrapButton(QString::fromUtf8("Сформировать только папковую структуру"), this), "Button1",
                    {568, 256, 130, 35});
    Button1->setToolTip(QString::fromUtf8("Сформировать полное дерево выбранной директории"));
    // Both structure buttons start disabled; Port::enableStructureButtons makes them usable.
    Button1->setEnabled(false);

    Button3 =
        place(new WrapButton(QString::fromUtf8("Сформировать включая файлы"), this), "Button3", {568, 296, 130, 35});
    Button3->setEnabled(false);
    FitText::fitButton(Button2);
    FitText::fitButton(Button1, true);
    FitText::fitButton(Button3, true);

    Gauge2 = place(new Gauge(this), "Gauge2", {568, 336, 130, 17});

    Label3 = wrappedLabel(this, "Label3",
                          "Внимание, иногда операции раскрытия и формирования могут происходить достаточно долго!!! "
                          "Следите за показателем прогресса выполнения.",
                          {536, 360, 193, 78});

    // A bare hidden widget that carries the name only. The change events handled by
    // DirectoryListBox1Change come from the browsing control, not from here.
    DirectoryListBox1 = new QWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->hide();

    // Each call puts its second widget right after its first, so the pairs must stay in chain
    // order: tree, file list, Button1, drive box, filter box, Button2, Button3.
    setTabOrder(DirectoryOutline1, FileListBox1);
    setTabOrder(FileListBox1, Button1);
    setTabOrder(Button1, DriveComboBox1);
    setTabOrder(DriveComboBox1, FilterComboBox1);
    setTabOrder(FilterComboBox1, Button2);
    setTabOrder(Button2, Button3);
}

void TForm2::wireEvents() {
    // The browsing controls' change events reach this window's handlers, which pass them on to the wiring of
    // the controls and keep the widgets in step.
    browsing_->DriveComboBox1.onChange = [this] { DriveComboBox1Change(); };
    browsing_->FilterComboBox1.onChange = [this] { FilterComboBox1Change(); };
    browsing_->DirectoryOutline1.onChange = [this] { DirectoryOutline1Change(); };
    browsing_->DirectoryListBox1.onChange = [this] { DirectoryListBox1Change(); };

    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        if (syncing_ || index < 0 || index >= static_cast<int>(shownDrives_.size())) return;
        // A copy, so the name stays valid whatever becomes of shownDrives_ while the operation
        // runs.
        const std::string drive = shownDrives_[static_cast<std::size_t>(index)];
        runOperation([this, drive] { browsing_->DriveComboBox1.setDrive(drive); });
    });
    // Every pick, also of the item already shown: after an activation the mask in force may be another one.
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int index) {
        if (!syncing_) runOperation([this, index] { browsing_->FilterComboBox1.setItemIndex(index); });
    });

    connect(DirectoryOutline1, &QTreeView::expanded, this, &TForm2::outlineExpanded);
    connect(DirectoryOutline1, &QTreeView::collapsed, this, &TForm2::outlineCollapsed);
    // The selection model is created by setModel, so this connection must follow it; setting
    // another model later would leave the connection on the old selection model.
    connect(DirectoryOutline1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { outlineCurrentChanged(current); });
    connect(DirectoryOutline1, &OutlineView::toggleRequested, this, &TForm2::outlineToggle);
    connect(DirectoryOutline1, &QAbstractItemView::doubleClicked, this, &TForm2::outlineToggle);
    connect(DirectoryOutline1, &OutlineView::expandRequested, this, &TForm2::outlineExpand);
    connect(DirectoryOutline1, &OutlineView::collapseRequested, this, &TForm2::outlineCollapse);
    connect(DirectoryOutline1, &OutlineView::expandBranchRequested, this, &TForm2::outlineExpandBranch);
    connect(model_, &OutlineModel::itemExpansionChanged, this, &TForm2::showExpansion);
    connect(model_, &OutlineModel::itemSelected, this, &TForm2::showSelection);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    // Progress drives the painting: a change of either gauge gives the window a chance to repaint
    // in the middle of an operation.
    Gauge1->onChanged = [this] { keepPainted(); };
    Gauge2->onChanged = [this] { keepPainted(); };
}

// The pointers are copied, not owned: what they point to must live as long as this window uses it.
void TForm2::link(const Links& links) { links_ = links; }

// The activation handler is not called from here; it runs when the WindowActivate event reaches
// event().
void TForm2::showAndActivate() { FormActivation::bringForward(this); }

orv::TreeWindowPort& TForm2::treePort() { return *port_; }

// ---- Handlers ----

void TForm2::FormActivate() {
    // Drive and mask are asked for anew at each activation, so a choice made meanwhile in the main
    // window takes effect here. Both functions must be set, as calling an empty std::function
    // throws.
    browsing_->activate(links_.selectedDrive(), links_.selectedMask());
    refreshBrowsing();
}

void TForm2::DriveComboBox1Change() {
    browsing_->DriveComboBox1Change();
    // Only marked, not redrawn: an operation may change the folder many times, and keepPainted or
    // the refresh at the end then shows several changes in one go.
    fileListStale_ = true;
}

void TForm2::FilterComboBox1Change() {
    browsing_->FilterComboBox1Change();
    fileListStale_ = true;
}

void TForm2::DirectoryOutline1Change() {
    browsing_->DirectoryOutline1Change();
    fileListStale_ = true;
}

void TForm2::DirectoryListBox1Change() {
    browsing_->DirectoryListBox1Change();
    fileListStale_ = true;
}

// Works on the browsing controls, whereas the two structure buttons get the main window's port
// instead.
void TForm2::Button2Click() {
    runOperation([this] { orv::ExpandTree(*links_.state, *links_.store, *browsing_, treePort()); });
}

void TForm2::Button1Click() {
    runOperation([this] { orv::MakeFolderStructure(*links_.state, *links_.store, treePort(), *links_.mainWindow); });
}

void TForm2::Button3Click() {
    runOperation([this] { orv::MakeFullStructure(*links_.state, *links_.store, treePort(), *links_.mainWindow); });
}

// ---- Running operations ----

void TForm2::runOperation(const std::function<void()>& operation) {
    // Another operation may renumber the tree or drop its items: a "*" still going on stops here.
    if (!continuingBranch_) branch_.reset();
    // A count rather than a flag, because an operation can start inside another: going 1, 2, 1,
    // the inner one's end does not pass for the end of the outer one.
    ++busy_;
    // What follows relies on runGuarded returning after an error too; otherwise busy_ would stay
    // raised and later activations would wait for ever.
    runGuarded(
        [&] {
            try {
                operation();
            } catch (...) {
                // The box shows over the window as the error left it.
                refreshBrowsing();
                throw;
            }
        },
        this);
    --busy_;
    refreshBrowsing();
    if (busy_ == 0 && activationWaiting_) {
        // Cleared before the handler runs, since that nested runOperation passes through this same
        // check at its end. If the window is no longer active, the waiting activation is dropped.
        activationWaiting_ = false;
        if (isActiveWindow()) runOperation([this] { FormActivate(); });
    }
}

void TForm2::keepPainted() {
    // The list is rebuilt at most about every 50 ms. If it was shown at 0 ms, changes at 10 and 30
    // ms leave it stale, and the first call from 50 ms on redraws it. A change after the last such
    // call is picked up by refreshBrowsing when the operation ends. An invalid timer means the
    // list has not been shown yet.
    if (fileListStale_ && (!sinceFileListShown_.isValid() || sinceFileListShown_.elapsed() >= 50)) refreshFileList();
    keepWindowsPainted();
}

bool TForm2::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && FormActivation::isNewActivation(this)) {
        // During an operation the window is repainted, and an activation may come meanwhile: its reset of
        // the tree waits for the operation's end, as it would have waited in the window system's queue.
        if (busy_)
            activationWaiting_ = true;
        else
            runOperation([this] { FormActivate(); });
    }
    return QWidget::event(event);
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps the window and its tree alive, so showAndActivate can bring it back
    // as it was.
    event->ignore();
    hide();
}

// ---- Widgets in step with the browsing controls ----

void TForm2::refreshBrowsing() {
    // A count because showSelection raises it again below: with a plain flag, its end would lift
    // the protection for whatever followed.
    ++syncing_;
    refreshDriveBox();
    const int filterIndex = browsing_->FilterComboBox1.itemIndex();
    if (FilterComboBox1->currentIndex() != filterIndex) FilterComboBox1->setCurrentIndex(filterIndex);
    refreshFileList();
    showSelection(model_->indexOf(browsing_->DirectoryOutline1.selected()));
    --syncing_;
}

void TForm2::refreshDriveBox() {
    // The drive box handler looks a picked row up in shownDrives_, so its entries must match the
    // rows of the box.
    showDrives(DriveComboBox1, browsing_->DriveComboBox1.drives(), browsing_->DriveComboBox1.drive(), shownDrives_);
}

void TForm2::refreshFileList() {
    showFiles(FileListBox1, browsing_->FileListBox1.items(), shownFiles_);
    // Clearing the mark and restarting the clock belong together: a refresh from any caller then
    // counts for the throttling in keepPainted.
    fileListStale_ = false;
    sinceFileListShown_.start();
}

void TForm2::showOutlineState() {
    // The branch the outline read and opened while it was built, parents before children.
    ++syncing_;
    std::vector<OutlineItem*> pending;
    if (OutlineItem* root = browsing_->DirectoryOutline1.rootItem()) pending.push_back(root);
    while (!pending.empty()) {
        OutlineItem* item = pending.back();
        pending.pop_back();
        // A closed item ends the walk there, so nothing below it is visited.
        if (!item->expanded()) continue;
        if (item->childCount() > 0) DirectoryOutline1->expand(model_->indexOf(item));
        // Pushed last to first because the stack hands back the newest entry: children A, B, C go
        // in as C, B, A and come out as A, B, C.
        for (int row = item->childCount() - 1; row >= 0; --row) pending.push_back(item->child(row));
    }
    --syncing_;
    showSelection(model_->indexOf(browsing_->DirectoryOutline1.selected()));
}

// ---- The folder tree's widget ----

void TForm2::outlineExpanded(const QModelIndex& index) {
    OutlineItem* item = OutlineModel::itemAt(index);
    // An item that is already open means the view is only following the outline, so there is
    // nothing to pass on; this also stops the two from answering each other endlessly.
    if (syncing_ || !item || item->expanded()) return;
    runOperation([&] { browsing_->DirectoryOutline1.expand(*item); });
    // Only reading the folder shows whether it has subfolders. Without any, the row needs a new
    // layout to lose its arrow.
    if (item->childCount() == 0) DirectoryOutline1->relayoutLater();
}

void TForm2::outlineCollapsed(const QModelIndex& index) {
    OutlineItem* item = OutlineModel::itemAt(index);
    if (syncing_ || !item || !item->expanded()) return;
    runOperation([&] { browsing_->DirectoryOutline1.collapse(*item); });
}

// Bound to the current row rather than to a mouse click, so moving with the arrow keys selects a
// folder too.
void TForm2::outlineCurrentChanged(const QModelIndex& index) {
    OutlineItem* item = OutlineModel::itemAt(index);
    if (syncing_ || !item) return;
    runOperation([&] { browsing_->DirectoryOutline1.click(*item); });
}

// Only the outline is changed here. Its model signal leads to showExpansion, which opens or closes
// the row in the view; the view's own expanded or collapsed signal then finds syncing_ raised and
// goes no further.
void TForm2::outlineToggle(const QModelIndex& index) {
    if (OutlineItem* item = OutlineModel::itemAt(index)) {
        runOperation([&] { browsing_->DirectoryOutline1.toggle(*item); });
        if (item->childCount() == 0) DirectoryOutline1->relayoutLater();
    }
}

void TForm2::outlineExpand(const QModelIndex& index) {
    if (OutlineItem* item = OutlineModel::itemAt(index)) {
        runOperation([&] { browsing_->DirectoryOutline1.expand(*item); });
        if (item->childCount() == 0) DirectoryOutline1->relayoutLater();
    }
}

void TForm2::outlineCollapse(const QModelIndex& index) {
    if (OutlineItem* item = OutlineModel::itemAt(index))
        runOperation([&] { browsing_->DirectoryOutline1.collapse(*item); });
}

// A part takes about this long; the window then paints and takes input before the next one.
constexpr auto BranchPart = std::chrono::milliseconds(40);

// Creating the expansion inside runOperation first drops a branch still in progress and sends a
// failure to the error box. After such a failure branch_ is empty and continueBranch returns at
// once.
void TForm2::outlineExpandBranch(const QModelIndex& index) {
    OutlineItem* item = OutlineModel::itemAt(index);
    if (!item) return;
    runOperation(
        [&] { branch_ = std::make_unique<orv::fsbrowse::BranchExpansion>(browsing_->DirectoryOutline1, *item); });
    continueBranch();
}

void TForm2::continueBranch() {
    // A timer set earlier may fire after another operation has dropped the branch.
    if (!branch_) return;
    if (busy_ > 0) {
        // An operation is painting the window meanwhile: the branch waits for its end.
        QTimer::singleShot(BranchPart, this, &TForm2::continueBranch);
        return;
    }
    // Tells runOperation not to drop the very branch it is about to run.
    continuingBranch_ = true;
    runOperation([this] {
        try {
            branch_->run(BranchPart);
        } catch (...) {
            // After an error the branch is given up, so the next part does not run into it again.
            branch_.reset();
            throw;
        }
    });
    continuingBranch_ = false;
    if (branch_ && branch_->done()) branch_.reset();
    // A zero timer returns to the event loop first, so input and painting get their turn between
    // parts. With this as its context, it does not fire once the window is destroyed.
    if (branch_) QTimer::singleShot(0, this, &TForm2::continueBranch);
}

void TForm2::showExpansion(const QModelIndex& index, bool expanded) {
    const OutlineItem* item = OutlineModel::itemAt(index);
    if (!item) return;
    ++syncing_;
    if (!expanded)
        DirectoryOutline1->collapse(index);
    else if (item->childCount() > 0)
        DirectoryOutline1->expand(index);
    else
        // An opened folder without subfolders only loses its arrow; opening it in the view would cost a
        // search through every row shown.
        DirectoryOutline1->relayoutLater();
    --syncing_;
}

void TForm2::showSelection(const QModelIndex& index) {
    // Setting the current row makes the view report a change; this check spares that when nothing
    // moved, and syncing_ below keeps outlineCurrentChanged from treating it as a click.
    if (DirectoryOutline1->currentIndex() == index) return;
    ++syncing_;
    DirectoryOutline1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    --syncing_;
}
