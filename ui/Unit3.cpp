/*
 * Builds the parameters window from controls at fixed places and links it to the core's functions
 * in both directions. A click or a new activation runs a handler, which passes the shared state
 * and the window's Port to an orv function; that function reads and changes the controls through
 * the Port alone. Edits of the text boxes stay inside the window and only change the hint in
 * Memo1. link() has to run before the window is first activated or a button or the check box is
 * used, because those handlers dereference its pointers unchecked. Closing hides the window, so
 * its contents survive until it is shown again.
 */
#include "ui/Unit3.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "app/SharedState.h"
#include "htmlmap/HtmlMap.h"
#include "ui/ColourDialog.h"
#include "ui/ErrorBox.h"
#include "ui/FitText.h"
#include "ui/FormActivation.h"
#include "ui/Placing.h"
#include "ui/QtViews.h"

namespace {

constexpr int ClientWidth = 688;
constexpr int ClientHeight = 446;
constexpr int WindowFontPixels = 11;
constexpr int GroupFontPixels = 13;
// Rows the grid has before the first "Параметры" fills it: the header and four empty rows.
constexpr int DesignDataRows = 4;
constexpr int GridRowHeight = 24;

QFont fontOf(int pixels, bool underline = false) {
    QFont font = FitText::windowFont(pixels);
    font.setUnderline(underline);
    return font;
}

// A group box whose caption stands on the frame's top line, as the window was laid out for: the first row
// of controls begins 16 pixels down, just below that line. Fusion would put the caption above the frame and
// run the line through that row.
class CaptionOnFrameGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        constexpr int CaptionLeft = 6;
        constexpr int CaptionGap = 2;
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        const QRect caption(CaptionLeft, 0, fm.horizontalAdvance(title()) + 2 * CaptionGap, fm.height());
        // The frame's top edge runs through the middle of the caption: with a font 16 pixels high
        // the caption covers rows 0 to 15 and the line lies on row 7.
        const int line = caption.center().y();
        // The clip that keeps the line out of the caption must be gone before the caption is
        // drawn, or its text would be clipped away too; restore() removes it.
        p.save();
        // The line stops on either side of the caption; whatever colour the window has shows between.
        p.setClipRegion(QRegion(rect()).subtracted(caption));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::Mid));
        // One pixel less in width and height and a shift of half a pixel put the pen on pixel
        // centres. In a box 225 wide the outline runs from 0.5 to 224.5, so it stays sharp and its
        // right edge is not cut off.
        p.drawRoundedRect(QRectF(rect().adjusted(0, line, -1, -1)).translated(0.5, 0.5), 2, 2);
        p.restore();
        style()->drawItemText(&p, caption, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
    }
};

QLabel* label(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* l = place(new QLabel(QString::fromUtf8(text), parent), name, geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Keeps a control on the standard face colour when the window's background colour changes.
void keepFaceColour(QWidget* w, const QColor& face) {
    // A role set explicitly on a widget takes precedence over the one inherited from its parent,
    // so a later setPalette on the window no longer reaches this one.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, face);
    w->setPalette(p);
}

// Sets the text role alone; the label goes on inheriting its background from the window.
void setFontColour(QWidget* w, std::uint32_t colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColourDialog::fromValue(colour));
    w->setPalette(p);
}

}  // namespace

// The window as the core sees it: plain strings, numbers and colour values, with no Qt types. Grid
// rows are counted with the header as row 0, so core row n is table row n - 1.
class TForm3::Port : public orv::ParamsWindowPort {
public:
    explicit Port(TForm3& form) : form_(form) {}

    void showWindow() override {
        // When raiseIfActive reports true the work ends here, and this call does not reset the
        // title.
        if (FormActivation::raiseIfActive(&form_)) return;
        // The title reset comes from the activation. Where the window system activates nothing (no window
        // manager), it runs here, as the window has been shown all the same.
        if (!FormActivation::showAndWaitForActivation(&form_)) form_.FormActivate();
    }
    void hideWindow() override { form_.hide(); }

    int gridRowCount() const override { return form_.StringGrid1->rowCount() + 1; }
    // The header is not a table row: 5 rows asked for give 4 in the table. 0 and 1 both give an
    // empty table, and the header stays.
    void setGridRowCount(int rows) override { form_.StringGrid1->setRowCount(std::max(rows - 1, 0)); }
    std::string cell(int column, int row) const override {
        // A cell that was never filled has no item and reads as an empty string.
        const QTableWidgetItem* item =
            row == 0 ? form_.StringGrid1->horizontalHeaderItem(column) : form_.StringGrid1->item(row - 1, column);
        return item ? qStringToUtf8(item->text()) : std::string();
    }
    // Changes the text of an existing item and creates one only where there is none; the table
    // then owns it. The row has to exist already, so setGridRowCount comes before filling.
    void setCell(int column, int row, const std::string& text) override {
        QTableWidget* grid = form_.StringGrid1;
        if (row == 0) {
            if (QTableWidgetItem* header = grid->horizontalHeaderItem(column))
                header->setText(utf8ToQString(text));
            else
                grid->setHorizontalHeaderItem(column, new QTableWidgetItem(utf8ToQString(text)));
        } else if (QTableWidgetItem* item = grid->item(row - 1, column)) {
            item->setText(utf8ToQString(text));
        } else {
            grid->setItem(row - 1, column, new QTableWidgetItem(utf8ToQString(text)));
        }
    }

    std::string title() const override { return qStringToUtf8(form_.Edit1->text()); }
    void setTitle(const std::string& title) override {
        form_.Edit1->setText(utf8ToQString(title));
        // A long title shows from its beginning.
        form_.Edit1->setCursorPosition(0);
    }
    std::string fileName() const override { return qStringToUtf8(form_.Edit2->text()); }
    // The box is editable, so this is whatever text stands in it, also a size missing from the
    // list or no number at all. It is passed on unchecked.
    std::string fontSizeText() const override { return qStringToUtf8(form_.ComboBox3->currentText()); }

    void showBackgroundColour(std::uint32_t colour) override {
        // The window's colour reaches the group box, its labels and the command box, which draw no
        // background of their own; Label1 and the input controls keep theirs.
        QPalette p = form_.palette();
        p.setColor(QPalette::Window, ColourDialog::fromValue(colour));
        form_.setPalette(p);
    }
    void showTextColour(std::uint32_t colour) override { setFontColour(form_.Label2, colour); }
    void showLinkColour(std::uint32_t colour) override { setFontColour(form_.Label6, colour); }
    void showVisitedLinkColour(std::uint32_t colour) override { setFontColour(form_.Label7, colour); }

private:
    // Not owned. The form owns this Port, so the reference stays valid for the Port's whole life.
    TForm3& form_;
};

// The window gets a title bar with system menu and close button, but no minimise or maximise
// button. The Port is created before the controls exist, which works because its constructor only
// stores the reference.
TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      port_(std::make_unique<Port>(*this)),
      ColorDialog1(std::make_unique<ColourDialog>(this)) {
    FormActivation::install();
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromUtf8("Задать параметры будущего HTML - файла"));
    setFont(fontOf(WindowFontPixels));
    setFixedSize(ClientWidth, ClientHeight);
    centreOnScreen(this);

    // The order matters: the two fields wrap line edits that buildWindow creates, and the events
    // are connected last, so that the starting texts run no handler. Edit1 and ComboBox3 get
    // theirs before Memo1 exists, and their handlers write to Memo1.
    buildWindow();
    linkColorField_ = std::make_unique<LineEditField>(Edit4_Cvet_LINK);
    vlinkColorField_ = std::make_unique<LineEditField>(Edit3_Cvet_VLink);
    wireEvents();
}

// Defined here, where Port, ColourDialog and LineEditField are complete types; the header only
// declares them, and unique_ptr needs the full type to delete its object.
TForm3::~TForm3() = default;

void TForm3::buildWindow() {
    // Read before a chosen colour can have changed the window, so this is the standard face colour
    // that the controls keep.
    const QColor face = palette().color(QPalette::Window);

    StringGrid1 = place(new QTableWidget(DesignDataRows, 2, this), "StringGrid1", {256, 16, 425, 385});
    // Creates both header items, which setCell(column, 0, ...) later finds and relabels.
    StringGrid1->setHorizontalHeaderLabels({QString(), QString()});
    StringGrid1->verticalHeader()->hide();
    // Rows added later by setGridRowCount take this height as well.
    StringGrid1->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setStretchLastSection(false);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->setSectionsClickable(false);
    // The columns take 192 + 193 = 385 of the grid's 425 pixels, which leaves 40 for the frame and
    // a vertical scroll bar.
    StringGrid1->setColumnWidth(0, 192);
    StringGrid1->setColumnWidth(1, 193);
    StringGrid1->setShowGrid(true);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The user may edit the cells. An edit goes into the cell's item, so cell() returns the
    // changed text.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control, as the other controls do.
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    keepFaceColour(StringGrid1, face);

    GroupBox1 =
        place(new CaptionOnFrameGroupBox(QString::fromUtf8("Другие параметры"), this), "GroupBox1", {16, 8, 225, 425});
    // The controls inside the box inherit this larger font unless they set their own, as Memo1
    // does.
    GroupBox1->setFont(fontOf(GroupFontPixels));
    buildGroupBox();

    CheckBox1 = place(new QCheckBox(QString::fromUtf8("Все параметры заданы - формируем HTML"), this), "CheckBox1",
                      {352, 416, 273, 17});

    // These two line edits only hold the link colours as text. They are hidden and take no focus,
    // so the user cannot reach them; other code gets at them through linkColorField() and
    // vlinkColorField().
    Edit4_Cvet_LINK = place(new QLineEdit(utf8ToQString(orv::InitialLinkColor), this), "Edit4_Cvet_LINK", {0, 0, 0, 0});
    Edit4_Cvet_LINK->setFocusPolicy(Qt::NoFocus);
    Edit4_Cvet_LINK->hide();
    Edit3_Cvet_VLink =
        place(new QLineEdit(utf8ToQString(orv::InitialVLinkColor), this), "Edit3_Cvet_VLink", {0, 0, 0, 0});
    Edit3_Cvet_VLink->setFocusPolicy(Qt::NoFocus);
    Edit3_Cvet_VLink->hide();

    // Needs the pointers that buildGroupBox has just set. The labels are left out on purpose, as
    // they follow the window's colour; Label1 and Memo1 get their fixed colour in buildGroupBox.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Button1, Button2, Button3, Button4, Edit1, Edit2, ComboBox3})
        keepFaceColour(control, face);

    // Each call puts its second control right after its first, so the pairs must form one chain in
    // this order. Without them Tab would follow the order of creation, in which Button1 comes
    // before Edit1.
    setTabOrder(StringGrid1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ComboBox3);
    setTabOrder(ComboBox3, Memo1);
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, CheckBox1);
}

void TForm3::buildGroupBox() {
    QWidget* g = GroupBox1;
    const QColor face = palette().color(QPalette::Window);

    Label1 = label(g, "Label1", "Цвет фона:", {8, 16, 105, 25});
    // "Цвет фона:" stays on the standard face colour whatever colour the window takes.
    keepFaceColour(Label1, face);
    // A label normally paints no background, so without this the face colour set above would not
    // be seen.
    Label1->setAutoFillBackground(true);
    Button1 = place(new QPushButton(QString::fromUtf8("Выбрать"), g), "Button1", {112, 16, 105, 25});

    Label2 = label(g, "Label2", "Цвет шрифта:", {8, 48, 105, 25});
    Button2 = place(new QPushButton(QString::fromUtf8("Выбрать"), g), "Button2", {112, 48, 105, 25});

    Label6 = label(g, "Label6", "Цвет ссылки:", {8, 80, 84, 16});
    // Underlined as a link is on a page. The size is given again because the new font replaces the
    // inherited one.
    Label6->setFont(fontOf(GroupFontPixels, true));
    Button3 = place(new QPushButton(QString::fromUtf8("Выбрать"), g), "Button3", {112, 80, 105, 25});

    Label7 = label(g, "Label7", "Цвет посещенной ссылки:", {8, 112, 83, 48});
    Label7->setFont(fontOf(GroupFontPixels, true));
    // The caption is too long for 83 pixels, so it wraps within the label's height of 48.
    Label7->setWordWrap(true);
    Button4 = place(new QPushButton(QString::fromUtf8("Выбрать"), g), "Button4", {112, 128, 107, 25});

    Label3 = label(g, "Label3", "Заголовок HTML страницы:", {8, 176, 179, 16});
    Edit1 = place(new QLineEdit(QStringLiteral("Edit1"), g), "Edit1", {8, 200, 209, 24});

    Label4 = label(g, "Label4", "Имя HTML файла:", {8, 224, 115, 16});
    Edit2 = place(new QLineEdit(utf8ToQString(orv::DefaultPageFileName), g), "Edit2", {8, 248, 209, 24});

    Label5 = label(g, "Label5", "Размер шрифта:", {8, 272, 107, 16});
    ComboBox3 = place(new QComboBox(g), "ComboBox3", {8, 296, 209, 24});
    ComboBox3->setEditable(true);
    // Text typed by the user is used as it stands and never added to the list.
    ComboBox3->setInsertPolicy(QComboBox::NoInsert);
    ComboBox3->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")});
    // Adding items to an empty box selects the first, "3". The selection is cleared so that the
    // starting size "5", which is not in the list, can stand as free text.
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QStringLiteral("5"));

    Memo1 = place(new QPlainTextEdit(g), "Memo1", {8, 320, 209, 97});
    Memo1->setFont(fontOf(WindowFontPixels));
    Memo1->setPlainText(QString::fromUtf8(orv::InitialHint));
    Memo1->setTabChangesFocus(true);
    Memo1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    for (QLabel* l : {Label1, Label2, Label6, Label7, Label3, Label4, Label5}) FitText::fitLabel(l);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) FitText::fitButton(b);

    QPalette memo = Memo1->palette();
    // A text editor fills its page with Base, not Window, so setting Window alone would leave the
    // page in its usual colour.
    memo.setColor(QPalette::Base, face);
    memo.setColor(QPalette::Window, face);
    Memo1->setPalette(memo);
}

void TForm3::wireEvents() {
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // textChanged fires only when the text really changes, by typing or by setText with another text.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // The font-size box: every change of its text, and every pick from its list, also of the item shown.
    connect(ComboBox3, &QComboBox::editTextChanged, this, [this] { ComboBox3Change(); });
    // Picking another item sends both signals and runs the handler twice, which merely sets the
    // same hint again. Picking the item already shown sends only this one.
    connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
    // toggled: every change of the tick, by the user or by the program, also nested.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
}

// Copies the two pointers, not what they point to; both objects must outlive their use by this
// window.
void TForm3::link(const Links& links) { links_ = links; }

// The references returned here and below are to objects the window owns, so they are valid only as
// long as it lives.
orv::ParamsWindowPort& TForm3::paramsPort() { return *port_; }
orv::TextField& TForm3::linkColorField() { return *linkColorField_; }
orv::TextField& TForm3::vlinkColorField() { return *vlinkColorField_; }

// ---- Handlers ----

void TForm3::FormActivate() { orv::TitleReset(*links_.state, paramsPort()); }

// The four colour handlers differ only in the orv function they call; all share the one dialog.
// The chosen colour can come back to the window through the Port's show...Colour methods.
void TForm3::Button1Click() {
    runGuarded([this] { orv::ChooseBackgroundColour(*links_.state, paramsPort(), colourDialog()); }, this);
}

void TForm3::Button2Click() {
    runGuarded([this] { orv::ChooseTextColour(*links_.state, paramsPort(), colourDialog()); }, this);
}

void TForm3::Button3Click() {
    runGuarded([this] { orv::ChooseLinkColour(*links_.state, paramsPort(), colourDialog()); }, this);
}

void TForm3::Button4Click() {
    runGuarded([this] { orv::ChooseVisitedLinkColour(*links_.state, paramsPort(), colourDialog()); }, this);
}

// Also runs when setTitle puts in a different title, so a title set by the program brings up this
// hint too.
void TForm3::Edit1Change() { showHint(orv::TitleHint); }

void TForm3::Edit2Change() { showHint(orv::FileNameHint); }

void TForm3::ComboBox3Change() { showHint(orv::FontSizeHint); }

// Runs on ticking and unticking alike; the tick itself is neither tested nor passed on.
void TForm3::CheckBox1Click() {
    runGuarded([this] { orv::MakeParameterisedMap(*links_.state, paramsPort(), *links_.mainWindow); }, this);
}

// Replaces the whole text of Memo1, including anything the user typed there.
void TForm3::showHint(const char* hint) { Memo1->setPlainText(QString::fromUtf8(hint)); }

bool TForm3::event(QEvent* event) {
    // WindowActivate alone is not enough: isNewActivation decides whether it counts, and only then
    // is the title reset. The base class gets the event in either case.
    if (event->type() == QEvent::WindowActivate && FormActivation::isNewActivation(this))
        runGuarded([this] { FormActivate(); }, this);
    return QWidget::event(event);
}

void TForm3::closeEvent(QCloseEvent* event) {
    // Ignoring the event makes close() return false, so Qt leaves the window alone and hide() does
    // the rest, just as hideWindow does.
    event->ignore();
    hide();
}
