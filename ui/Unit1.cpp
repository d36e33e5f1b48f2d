/*
 * Builds the main window, a notebook of three pages with buttons below, and connects it to a
 * browsing model and to the operations that make and save the lists and the map. A choice in a
 * browsing widget goes to the model first, and the refresh methods then copy the model's state
 * back into the widgets. Commands run inside runGuarded() and work on the shared state, whose
 * texts are the window's own memos and fields; they act on the window itself through Port. link()
 * must come before the first command. Showing the window and turning its pages share a small
 * record of the awaited activation, because each activation returns the notebook to its first
 * page.
 */
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/Frame.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "htmlmap/HtmlMap.h"
#include "lists/CatalogueList.h"
#include "lists/SimpleLists.h"
#include "ui/BrowsingWidgets.h"
#include "ui/ErrorBox.h"
#include "ui/FitText.h"
#include "ui/FormActivation.h"
#include "ui/IndentDelegate.h"
#include "ui/Placing.h"
#include "ui/Shell.h"
#include "ui/WrappedCheckBox.h"

namespace {

const char* const Label8Caption = "Директория, в которой сохранился HTML файл:";
const char* const CatalogueLabel8Caption = "Директория, в которой сохранился %1:";
const char* const BaseFolderHint = "Именно в этой папке на следующем шаге сформируется файл-карта.";

// The part of a check box's width its caption cannot use, taken from the widget's current style,
// plus 2 pixels to spare. With an indicator of 16 and a spacing of 6 it gives 24, which leaves 353
// of CheckBox1's 377 pixels for the text.
int indicatorSpace(QWidget* w) {
    return w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
           w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) + 2;
}

// A check box's caption has the box's width less its indicator.
void fitCaption(QAbstractButton* box, bool wrapped) {
    // Works from the box's present width and height, so the geometry has to be set before this is
    // called.
    FitText::fitText(box, box->text(), box->width() - indicatorSpace(box), box->height(), wrapped);
}

// Sizes the label to its text, so a corner is enough to place it. The size does not follow a later
// change of text: whoever changes the caption calls adjustSize() again, as the save notices do.
QLabel* makeLabel(QWidget* page, const char* name, const char* text, int x, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Here the rectangle is fixed and the text has to suit it. Wrapping and geometry are set before
// fitLabel(), which is handed nothing but the label and must find them there.
QLabel* makeWrappedLabel(QWidget* page, const char* name, const char* text, QRect place) {
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    FitText::fitLabel(label);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* b = place(new QPushButton(QString::fromUtf8(text), parent), name, geometry);
    b->setAutoDefault(false);
    FitText::fitButton(b);
    return b;
}

QPlainTextEdit* makeMemo(QWidget* page, const char* name, QRect geometry) {
    auto* memo = place(new QPlainTextEdit(page), name, geometry);
    // A path stays on one row however long it is, so a row of the view is a line of the list.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Bars that are always shown keep the text area the same size whatever the text.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in the other controls; the text views take no tab characters.
    memo->setTabChangesFocus(true);
    return memo;
}

}  // namespace

// The operations' view of this window.
class TForm1::Port : public orv::MainWindowPort {
public:
    // The form owns its Port through port_, so the reference stays valid for as long as operations
    // may use it.
    explicit Port(TForm1& form) : f(form) {}
    void turnToPage(int page) override { f.turnToPage(page); }
    void setOpenEnabled(bool enabled) override { f.Button2->setEnabled(enabled); }
    void clearCommandBoxes() override {
        // Each untick of a ticked box runs that box's command before the next box is touched.
        for (QCheckBox* box : {f.CheckBox1, f.CheckBox2, f.CheckBox3}) {
            // The command runs inside setChecked(), through the toggled signal; a box already
            // unticked emits nothing. rethrowNestedError() follows each box rather than the loop,
            // so an error it rethrows leaves the remaining boxes untouched.
            box->setChecked(false);
            rethrowNestedError();
        }
    }
    // Disabling does not alter a tick, so no toggled signal is emitted and no command runs.
    void disableCommandBoxes() override {
        f.CheckBox1->setEnabled(false);
        f.CheckBox2->setEnabled(false);
        f.CheckBox3->setEnabled(false);
    }
    // Nothing shows it again: MapList lives on in the hidden view.
    void hideListView() override { f.Memo1->hide(); }
    void showWindow() override { f.showWindow(); }
    // Button2 can be enabled again, by setOpenEnabled() or SaveList(); the handlers of this window
    // do not enable the other two again.
    void disableListButtons() override {
        f.Button2->setEnabled(false);
        f.Button4->setEnabled(false);
        f.Button5->setEnabled(false);
    }
    // Sets the caption each time, although the label was built with it, because a catalogue save
    // may have replaced it in the meantime. Label and field stay hidden until the first notice.
    void showSaveNotice(const std::string& folder) override {
        f.Edit4->setText(utf8ToQString(folder));
        f.Label8->setText(QString::fromUtf8(Label8Caption));
        f.Label8->adjustSize();
        f.Label8->show();
        f.Edit4->show();
    }
    // The map's notice in its own form, the file named where the map's says "HTML файл".
    void showCatalogueSaveNotice(const std::string& folder, const std::string& fileName) override {
        // The map's notice goes first because it writes its own caption, which the next line
        // replaces; the other order would lose the file name. For a file named list.txt the label
        // ends in "сохранился list.txt:". The label is sized again because the new caption has
        // another length.
        showSaveNotice(folder);
        f.Label8->setText(QString::fromUtf8(CatalogueLabel8Caption).arg(utf8ToQString(fileName)));
        f.Label8->adjustSize();
    }

private:
    TForm1& f;
};

// The window flags are listed one by one to get a title bar with a system menu and a close button
// but no minimise or maximise button. The order of the body matters: the views and fields wrap
// widgets, so they follow buildWindow(), and the first texts and refreshBrowsing() come before
// wireEvents(), so filling the widgets runs no handler. links_ is still unset when the constructor
// returns.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    FormActivation::install();
    browsing_ = std::make_unique<orv::MainBrowsing>();
    port_ = std::make_unique<Port>(*this);
    buildWindow();
    memo1View_ = std::make_unique<PlainTextEditView>(Memo1);
    memo2View_ = std::make_unique<PlainTextEditView>(Memo2);
    edit1Field_ = std::make_unique<LineEditField>(Edit1);
    edit3Field_ = std::make_unique<LineEditField>(Edit3);
    memo1View_->setText(orv::InitialMapListLine);
    memo2View_->setText(orv::InitialHtmlTextLine);
    refreshBrowsing();
    wireEvents();
}

// Defined after Port, which is a complete type here: a unique_ptr can destroy only a complete
// type.
TForm1::~TForm1() = default;

void TForm1::buildWindow() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Орвиста"));
    // Set before any control exists, because child widgets inherit the font and captions are
    // fitted as the controls are made.
    setFont(FitText::windowFont(11));
    // Controls are placed at absolute positions, so the window has one size; it is set before
    // centring, which depends on it.
    setFixedSize(720, 483);
    centreOnScreen(this);

    TabbedNotebook1 = place(new QTabWidget(this), "TabbedNotebook1", QRect(16, 8, 689, 417));
    const char* const titles[] = {"Шаг 1", "Шаг 2", "Шаг 3"};
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget;
        // Adding the page gives it the notebook as parent before its controls are built, so they
        // inherit the window's font in time for the fitting of their captions.
        TabbedNotebook1->addTab(pages[i], QString::fromUtf8(titles[i]));
    }
    buildPage1(pages[0]);
    buildPage2(pages[1]);
    buildPage3(pages[2]);

    Button1 = makeButton(this, "Button1", "Выход", QRect(16, 432, 75, 25));
    Button3 = makeButton(this, "Button3", "Помощь", QRect(96, 432, 75, 25));
    Edit4 = place(new QLineEdit(this), "Edit4", QRect(288, 448, 417, 21));
    Label8 = makeLabel(this, "Label8", Label8Caption, 288, 432);
    // Shown by showSaveNotice() once something has been saved.
    Edit4->hide();
    Label8->hide();

    // The focus chain: the notebook, the controls of its pages in their order, then those below it.
    QWidget* chain[] = {TabbedNotebook1, FilterComboBox1, DriveComboBox1, DirectoryListBox1, FileListBox1,
                        CheckBox1,       CheckBox2,       CheckBox3,      Button2,           Memo1,
                        Edit1,           Button4,         CheckBox4,      Button5,           Memo2,
                        Edit3,           Button6,         Button1,        Button3,           Edit4};
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back; 20 entries make 19 calls. Button7 is then inserted behind Button6, which leaves
    // Button1 following Button7.
    for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The catalogue's save comes right after the map's.
    QWidget::setTabOrder(Button6, Button7);
}

// The combo boxes and lists are left empty here; refreshBrowsing() fills them from the model.
void TForm1::buildPage1(QWidget* page) {
    Label1 = makeLabel(page, "Label1", "1. Выбирите диск", 8, 8);
    Label2 = makeWrappedLabel(page, "Label2",
                              "2. Выбирите и двойным щелчком раскройте директорию, для которой хотите создать "
                              "файл - карту",
                              QRect(8, 32, 169, 52));
    Label3 =
        makeWrappedLabel(page, "Label3", "3. Если необходимо, задайте маску выбора файлов", QRect(8, 144, 151, 26));
    Label4 =
        makeWrappedLabel(page, "Label4", "4. В этом окне отобразятся все файлы, присутствующие в данной директории",
                         QRect(8, 184, 176, 39));
    Label5 = makeWrappedLabel(page, "Label5", "5. Выбирите необходимый вариант действий", QRect(8, 296, 137, 26));

    DriveComboBox1 = place(new QComboBox(page), "DriveComboBox1", QRect(184, 8, 145, 19));
    DirectoryListBox1 = place(new QListWidget(page), "DirectoryListBox1", QRect(184, 32, 425, 113));
    // The delegate works with the level that refreshDirectoryList() stores in each item under
    // LevelRole.
    DirectoryListBox1->setItemDelegate(new IndentDelegate(DirectoryListBox1));
    DirectoryListBox1->setUniformItemSizes(true);
    // Sends the list's key presses through eventFilter(), where Enter opens a folder.
    DirectoryListBox1->installEventFilter(this);
    FilterComboBox1 = place(new QComboBox(page), "FilterComboBox1", QRect(184, 152, 145, 21));
    FileListBox1 = place(new QListWidget(page), "FileListBox1", QRect(184, 184, 433, 97));
    // Promises Qt that rows are equally high, so a folder with thousands of files need not have
    // every row measured.
    FileListBox1->setUniformItemSizes(true);

    CheckBox1 =
        place(new QCheckBox(QString::fromUtf8("сформировать список только файлов, перечисленных в пункте 4"), page),
              "CheckBox1", QRect(184, 288, 377, 17));
    fitCaption(CheckBox1, false);
    // QCheckBox does not wrap its caption. The longer captions therefore use WrappedCheckBox, in
    // boxes 33 and 41 pixels high instead of 17.
    CheckBox2 =
        place(new WrappedCheckBox(QString::fromUtf8("Сформировать только список папок, выбранных в пункте 2"), page),
              "CheckBox2", QRect(184, 312, 353, 33));
    fitCaption(CheckBox2, true);
    CheckBox3 = place(new WrappedCheckBox(QString::fromUtf8("Сформировать полный список папок (включая подпапки) "
                                                            "и файлов в них"),
                                          page),
                      "CheckBox3", QRect(184, 344, 409, 41));
    fitCaption(CheckBox3, true);
}

void TForm1::buildPage2(QWidget* page) {
    Label7 = makeWrappedLabel(page, "Label7", "Полный путь до рассматриваемой дериктории", QRect(96, 8, 155, 26));
    Label7->setToolTip(QString::fromUtf8(BaseFolderHint));
    Edit1 = place(new QLineEdit(QString::fromUtf8(orv::InitialBaseFolder), page), "Edit1", QRect(264, 16, 409, 21));
    Edit1->setToolTip(QString::fromUtf8(BaseFolderHint));
    // The field starts with its cursor at the end of the text; at 0 a path longer than the field
    // shows its beginning.
    Edit1->setCursorPosition(0);
    Button2 = makeButton(page, "Button2", "Открыть", QRect(8, 40, 75, 25));
    Button2->setToolTip(QStringLiteral("Открыть получившийся список в блокноте"));
    // Stays disabled until an operation calls setOpenEnabled() or SaveList() has written the list,
    // so there is a file to open.
    Button2->setEnabled(false);
    Memo1 = makeMemo(page, "Memo1", QRect(96, 40, 577, 273));
    Button4 = makeButton(page, "Button4", "Сохранить", QRect(8, 72, 75, 25));
    Button4->setToolTip(QStringLiteral("Сохранить после внесения изменений"));
    Button5 = makeButton(page, "Button5", "Параметры", QRect(8, 104, 75, 25));
    Button5->setToolTip(QStringLiteral("Задать параметры HTML перед формированием карты"));
    Label6 = makeWrappedLabel(page, "Label6",
                              "Здесь вы можете подправить получившийся список, удалив те файлы или папки, которые "
                              "бы не хотели включать в файл-карту",
                              QRect(104, 320, 533, 26));
    CheckBox4 =
        place(new QCheckBox(QStringLiteral("Сформировать HTML - карту"), page), "CheckBox4", QRect(96, 360, 281, 17));
    fitCaption(CheckBox4, false);
}

void TForm1::buildPage3(QWidget* page) {
    Memo2 = makeMemo(page, "Memo2", QRect(192, 8, 481, 369));
    Edit3 = place(new QLineEdit(QString::fromUtf8(orv::DefaultPageFileName), page), "Edit3", QRect(8, 16, 169, 21));
    Edit3->setToolTip(QStringLiteral("Имя получаещегося htm файла"));
    Button6 = makeButton(page, "Button6", "Сохранить получившийся файл", QRect(8, 48, 169, 25));
    // In the free space below the map's save, as wide as it: no other control moves.
    Button7 = makeButton(page, "Button7", "Сохранить каталог", QRect(8, 80, 169, 25));
    Button7->setToolTip(QStringLiteral("Список с размерами и датами"));
}

void TForm1::wireEvents() {
    // The model's change events run this window's handlers, which keep the widgets in step.
    browsing_->DriveComboBox1.onChange = [this] { DriveComboBox1Change(); };
    browsing_->DirectoryListBox1.onChange = [this] { DirectoryListBox1Change(); };
    browsing_->FilterComboBox1.onChange = [this] { FilterComboBox1Change(); };

    // activated is emitted for the user's choice and not for changes made by code, so a refresh
    // does not come back here.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        // The index refers to shownDrives_, the list behind the box's rows, and is checked against
        // it before use.
        if (index < 0 || index >= static_cast<int>(shownDrives_.size())) return;
        const std::string root = shownDrives_[index];
        runGuarded([&] { browsing_->DriveComboBox1.setDrive(root); }, this);
        // Refreshes even if the change handler has already done so: when the model did not take
        // the chosen drive, no change event may have come, and the box must go back to the drive
        // the model holds.
        refreshBrowsing();
    });
    connect(FilterComboBox1, &QComboBox::activated, this, [this](int index) {
        // As with the drives, the box is refreshed afterwards, so it shows the model's filter
        // whether or not the choice was taken.
        runGuarded([&] { browsing_->FilterComboBox1.setItemIndex(index); }, this);
        refreshBrowsing();
    });
    connect(DirectoryListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // Selecting a row just tells the model; opening the folder takes a double click or Enter.
        // Changes made during a refresh are skipped, and so is row -1, which Qt reports when the
        // list has no current row.
        if (!syncing_ && row >= 0) browsing_->DirectoryListBox1.setItemIndex(row);
    });
    connect(DirectoryListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The row is read first, because the refresh below may clear the list and delete the item.
        const int row = DirectoryListBox1->row(item);
        runGuarded([&] { browsing_->DirectoryListBox1.openItem(row); }, this);
        refreshBrowsing();
    });

    // Every change of a tick runs the command, the program's own changes too.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { CheckBox3Click(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { CheckBox4Click(); });

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
}

// Must be called before any command runs: the handlers use the state, the store and the parameters
// window without testing for null. Those objects belong to the caller and have to outlive their
// use here.
void TForm1::link(const Links& links) { links_ = links; }

std::string TForm1::selectedDrive() const { return browsing_->DriveComboBox1.drive(); }

// Not const, because the box is refreshed after the mask is read, so that it shows the item the
// model holds once mask() has returned.
std::string TForm1::selectedMask() {
    std::string mask = browsing_->FilterComboBox1.mask();
    refreshFilterBox();
    return mask;
}

// These references lead to objects the form owns and end with it. DestroyForms() therefore deletes
// the shared state built on them before it deletes the form.
orv::MainWindowPort& TForm1::mainPort() { return *port_; }
orv::ListView& TForm1::mapListView() { return *memo1View_; }
orv::TextField& TForm1::baseFolderField() { return *edit1Field_; }
orv::ListView& TForm1::htmlTextView() { return *memo2View_; }
orv::TextField& TForm1::pageFileNameField() { return *edit3Field_; }

// ---- Keeping the browsing widgets in step ----

void TForm1::refreshDriveBox() {
    syncing_ = true;
    // shownDrives_ has to match the rows of the box, since the activated handler turns an index
    // back into a root through it.
    showDrives(DriveComboBox1, browsing_->DriveComboBox1.drives(), browsing_->DriveComboBox1.drive(), shownDrives_);
    syncing_ = false;
}

// Rebuilds the rows only if the folders or the open one differ from those shown last; otherwise
// just the selection moves, and the existing items stay alive.
void TForm1::refreshDirectoryList() {
    const auto& model = browsing_->DirectoryListBox1;
    syncing_ = true;
    // Clearing the list and setting its row both change the current row. Without the block those
    // passing values could be taken for the user's selection and written into the model.
    QSignalBlocker block(DirectoryListBox1);
    if (model.items() != shownDirectories_ || model.openIndex() != shownOpenIndex_) {
        shownDirectories_ = model.items();
        shownOpenIndex_ = model.openIndex();
        DirectoryListBox1->clear();
        const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
        for (int i = 0; i < model.count(); ++i) {
            // Rows up to the open folder form the path to it and are indented by their index; the
            // rows after it are its subfolders, all one level deeper. With five rows and open
            // index 2 the levels are 0, 1, 2, 3, 3, and the first three get the open icon.
            const bool onPath = i <= shownOpenIndex_;
            auto* item = new QListWidgetItem(onPath ? open : closed, utf8ToQString(model.item(i)));
            item->setData(IndentDelegate::LevelRole, onPath ? i : shownOpenIndex_ + 1);
            DirectoryListBox1->addItem(item);
        }
    }
    // Outside the test above, because the selection can change while the rows stay the same.
    DirectoryListBox1->setCurrentRow(model.itemIndex());
    syncing_ = false;
}

void TForm1::refreshFileList() { showFiles(FileListBox1, browsing_->FileListBox1.items(), shownFiles_); }

void TForm1::refreshFilterBox() {
    auto& model = browsing_->FilterComboBox1;
    QSignalBlocker block(FilterComboBox1);
    // The number of entries alone decides on refilling, so this relies on the descriptions staying
    // the same as long as their number does.
    if (FilterComboBox1->count() != model.count()) {
        FilterComboBox1->clear();
        for (int i = 0; i < model.count(); ++i) FilterComboBox1->addItem(utf8ToQString(model.description(i)));
    }
    FilterComboBox1->setCurrentIndex(model.itemIndex());
}

// Refreshes all four widgets together because one choice affects others: another drive brings
// other folders and files.
void TForm1::refreshBrowsing() {
    refreshDriveBox();
    refreshDirectoryList();
    refreshFileList();
    refreshFilterBox();
}

// ---- Activation, page turns, showing ----

void TForm1::FormActivate() {
    // Every new activation starts at the first page. windowActivated() calls this before it
    // restores a page an operation asked for; the other order would undo that page.
    TabbedNotebook1->setCurrentIndex(0);
    setWindowTitle(QString::fromUtf8(orv::ApplicationTitle));
}

// Suppose showWindow() noted a count of 4 and an operation then turned to page 1. If this window
// is the next one activated, the count is 5, which is 4 + 1, and page 1 comes back after the
// reset. If another window came in between, the count is at least 6 and page 0 stays.
void TForm1::windowActivated() {
    FormActivate();
    if (awaitingActivation_) {
        awaitingActivation_ = false;
        // The page an operation turned to after showing the window wins over the activation that showing
        // asked for, however late the window system grants it (under Wine some window managers grant it only
        // when the user clicks the window). Once another of the program's windows has been activated in
        // between, this is the user coming back, and the page stays at "Шаг 1".
        if (pendingPage_ >= 0 && FormActivation::activationCount() == shownAtActivation_ + 1)
            TabbedNotebook1->setCurrentIndex(pendingPage_);
        // Dropped whether it was used or not, so one request serves one activation at most.
        pendingPage_ = -1;
    }
}

// Turns the page at once and, while an activation is still awaited, also remembers it, because
// that activation will first go back to page 0. The last page asked for wins.
void TForm1::turnToPage(int page) {
    TabbedNotebook1->setCurrentIndex(page);
    if (awaitingActivation_) pendingPage_ = page;
}

void TForm1::showWindow() {
    // A window that is already active will get no new activation, so nothing may be left waiting
    // for one; a later, unrelated activation would otherwise restore a stale page.
    if (FormActivation::raiseIfActive(this)) return;
    // All three values are set before bringForward(), since the activation may arrive during that
    // call.
    awaitingActivation_ = true;
    pendingPage_ = -1;
    shownAtActivation_ = FormActivation::activationCount();
    FormActivation::bringForward(this);
}

bool TForm1::event(QEvent* event) {
    // Only a change of the program's active window is an activation: coming back from the error box or
    // from another application leaves the page as it is.
    if (event->type() == QEvent::WindowActivate && FormActivation::isNewActivation(this)) windowActivated();
    // The event goes on to QWidget in either case; the test above only observes it.
    return QWidget::event(event);
}

// ---- Keys and closing ----

void TForm1::keyPressEvent(QKeyEvent* event) {
    // "Выход" is the cancel button: Esc that no control took ends the program, except in the two text
    // views, which keep it. An open combo list takes the key itself and never passes it here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        // A text view's inner widgets count as the view. With no focus widget at all the test is
        // false, and Esc closes the window.
        const bool inMemo =
            focus && (focus == Memo1 || focus == Memo2 || Memo1->isAncestorOf(focus) || Memo2->isAncestorOf(focus));
        if (!inMemo) {
            Button1Click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Makes Enter in the folder list do what a double click does; other keys go on to the list.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DirectoryListBox1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int row = DirectoryListBox1->currentRow();
            if (row >= 0) {
                runGuarded([&] { browsing_->DirectoryListBox1.openItem(row); }, this);
                refreshBrowsing();
            }
            // Enter is consumed even when no row is current, so neither the list nor the window
            // handles it afterwards.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Esc, "Выход", the title bar's button and a stop request from outside all arrive here through
// close().
void TForm1::closeEvent(QCloseEvent* event) {
    // The main window's closing ends the program: the other two go with it.
    if (links_.hideOtherWindows) links_.hideOtherWindows();
    event->accept();
    // RunProgram() connects this to quit() through the event queue, so the closing finishes before
    // the event loop ends.
    emit closed();
}

// ---- Handlers ----

void TForm1::DriveComboBox1Change() {
    // Reached through the model's onChange: browsing_ first brings the dependent models into line,
    // then the widgets are redrawn from them.
    browsing_->DriveComboBox1Change();
    refreshBrowsing();
}

void TForm1::DirectoryListBox1Change() {
    browsing_->DirectoryListBox1Change();
    refreshBrowsing();
}

void TForm1::FilterComboBox1Change() {
    browsing_->FilterComboBox1Change();
    refreshBrowsing();
}

// Runs on ticking and unticking alike, without looking at the tick, and so also when
// clearCommandBoxes() unticks the box. The store goes along for files written behind the
// operation.
void TForm1::CheckBox1Click() {
    runGuarded([this] { orv::MakeFileList(*links_.state, *links_.store, *browsing_, mainPort()); }, this);
}

void TForm1::CheckBox2Click() {
    runGuarded([this] { orv::MakeFolderList(*links_.state, *browsing_, mainPort()); }, this);
}

// Makes no list itself: CreateForms() has linked this to showing and activating Form2.
void TForm1::CheckBox3Click() {
    runGuarded([this] { links_.showFullTreeWindow(); }, this);
}

void TForm1::CheckBox4Click() {
    runGuarded([this] { orv::MakeQuickMap(*links_.state, mainPort()); }, this);
}

// Goes through close() rather than quitting, so that closeEvent() hides the other windows and
// emits closed().
void TForm1::Button1Click() { close(); }

// Opens the file on disk, not the text in Memo1, so edits appear in it only after SaveList() has
// written them.
void TForm1::Button2Click() {
    runGuarded([] { openDocument(orv::absoluteName("filetree.txt")); }, this);
}

void TForm1::Button3Click() {
    runGuarded(
        [] {
            // The current directory's, then the one beside the executable (a build tree, a portable copy),
            // then the installed one, in share/orvista/ beside the executable's bin/.
            std::string help = orv::absoluteName("help.htm");
            // Each place is tried only if the one before has no file. With the program in
            // /usr/bin/ the last one is cleaned from /usr/bin/../share/orvista/help.htm to
            // /usr/share/orvista/help.htm.
            if (!QFileInfo::exists(utf8ToQString(help))) help = orv::ProgramFolder() + "help.htm";
            if (!QFileInfo::exists(utf8ToQString(help))) {
                // Qt cleans the path as text: a std::filesystem::path would take the UTF-8 bytes as the
                // ANSI code page on Windows.
                const std::string installed =
                    qStringToUtf8(QDir::cleanPath(utf8ToQString(orv::ProgramFolder() + "../share/orvista/help.htm")));
                // If this one is missing too, help still names the file beside the executable, and
                // openDocument() opens nothing.
                if (QFileInfo::exists(utf8ToQString(installed))) help = installed;
            }
            openDocument(help);
        },
        this);
}

// Writes MapList, which CreateForms() ties to Memo1, so the user's edits are included. The button
// is enabled after the write: if that throws, it stays as it was.
void TForm1::SaveList() {
    orv::writeWholeText("filetree.txt", links_.state->MapList.text());
    Button2->setEnabled(true);
}

void TForm1::Button4Click() {
    runGuarded([this] { SaveList(); }, this);
}

// The parameters window is reached through the port of Form3 that link() handed over.
void TForm1::Button5Click() {
    runGuarded([this] { orv::PrepareMapParameters(*links_.state, *links_.paramsWindow); }, this);
}

// The page's text and file name are not passed separately; the shared state was built on Memo2 and
// Edit3 and supplies both.
void TForm1::Button6Click() {
    runGuarded([this] { orv::SaveMap(*links_.state, mainPort()); }, this);
}

void TForm1::Button7Click() {
    runGuarded([this] { orv::SaveCatalogue(*links_.state, mainPort()); }, this);
}
