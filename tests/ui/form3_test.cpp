// The parameters window: its frame, layout, controls and Tab order; the link grid; the title reset on
// activation; the hints and the "no change, no hint" rule; the colour dialog and the previews; the command
// box with a failing and a succeeding run.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "form2_fixture.h"
#include "htmlmap/HtmlMap.h"
#include "layout_check.h"
#include "ui/ColourDialog.h"

using form23test::Fixture;

namespace {

const QString TitleHint = QStringLiteral("Этот заголовок будет отражаться перед всеми ссылками вверху страницы");
const QString FileNameHint = QStringLiteral("В этот файл будет сохранена HTML - карта");
const QString FontSizeHint =
    QStringLiteral("5 - По - умолчанию - 5-ый размер шрифта - 18pt\n3 - 12pt\n4 - 14pt\n6 - 24pt");

QString hintArea() { return Form3->Memo1->toPlainText(); }

// "Параметры" on the main window with these list lines.
void prepare(const std::string& mapListText) {
    State->MapList.setText(mapListText);
    orv::PrepareMapParameters(*State, Form3->paramsPort());
}

void clickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

QColor windowColour(QWidget* w) { return w->palette().color(QPalette::Window); }
QColor fontColour(QWidget* w) { return w->palette().color(QPalette::WindowText); }

}  // namespace

class Form3Test : public QObject {
    Q_OBJECT

private slots:
    // A relative screenshot folder is taken from where the test starts, before any fixture moves away.
    void initTestCase() { screenshots = uitest::screenshotFolder(); }
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void windowFrame();
    void layout();
    void controls_data();
    void controls();
    void designTexts();
    void groupCaptionOnFrameLine();
    void tabOrder();
    void grid();
    void titleResetOnActivation();
    void realDialogsAreNoComingBack();
    void hints_data();
    void hints();
    void cancelledColourBeforeAnyIsBlack();
    void coloursAndPreviews();
    void fontSizeErrorKeepsWindow();
    void closeOnlyHides();
    void screenshot();

private:
    std::unique_ptr<Fixture> fx;
    QString screenshots;
};

void Form3Test::windowFrame() {
    QCOMPARE(Form3->windowTitle(), QStringLiteral("Задать параметры будущего HTML - файла"));
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Form3->minimumSize(), Form3->size());
    QCOMPARE(Form3->maximumSize(), Form3->size());
    const Qt::WindowFlags flags = Form3->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(QFontDatabase::writingSystems(QFontInfo(Form3->font()).family()).contains(QFontDatabase::Cyrillic));
}

// Inside the window or the group box, clear of its neighbours, its caption whole.
void Form3Test::layout() { uitest::verifyLayout(Form3); }

void Form3Test::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("underlined");

    auto row = [](const char* name, const char* parent, const char* text, bool underlined = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QString::fromUtf8(text)
                            << underlined;
    };
    row("StringGrid1", "Form3", "");
    row("GroupBox1", "Form3", "Другие параметры");
    row("CheckBox1", "Form3", "Все параметры заданы - формируем HTML");
    row("Label1", "GroupBox1", "Цвет фона:");
    row("Button1", "GroupBox1", "Выбрать");
    row("Label2", "GroupBox1", "Цвет шрифта:");
    row("Button2", "GroupBox1", "Выбрать");
    row("Label6", "GroupBox1", "Цвет ссылки:", true);
    row("Button3", "GroupBox1", "Выбрать");
    row("Label7", "GroupBox1", "Цвет посещенной ссылки:", true);
    row("Button4", "GroupBox1", "Выбрать");
    row("Label3", "GroupBox1", "Заголовок HTML страницы:");
    row("Edit1", "GroupBox1", "Edit1");
    row("Label4", "GroupBox1", "Имя HTML файла:");
    row("Edit2", "GroupBox1", "index_QZ5.htm");
    row("Label5", "GroupBox1", "Размер шрифта:");
    row("ComboBox3", "GroupBox1", "5");
    row("Memo1", "GroupBox1", "при активации того или иного \nэлемента тут будут появляться \nподсказки");
}

void Form3Test::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(bool, underlined);
    auto* w = Form3->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(w->font().underline(), underlined);
    QVERIFY(!w->isHidden());
    QVERIFY(w->isEnabled());
    QVERIFY(w->toolTip().isEmpty());
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(w))
        shown = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        shown = button->text();
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        shown = box->title();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        shown = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        shown = combo->currentText();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        shown = memo->toPlainText();
    QCOMPARE(shown, text);
}

void Form3Test::designTexts() {
    QVERIFY(Form3->Label7->wordWrap());
    QVERIFY(Form3->ComboBox3->isEditable());
    QStringList sizes;
    for (int i = 0; i < Form3->ComboBox3->count(); ++i) sizes << Form3->ComboBox3->itemText(i);
    QCOMPARE(sizes, (QStringList{"3", "4", "6"}));
    QVERIFY(!Form3->CheckBox1->isChecked());
    // The hint area: editable, on the face colour.
    QVERIFY(!Form3->Memo1->isReadOnly());
    QCOMPARE(Form3->Memo1->palette().color(QPalette::Base), windowColour(Form3));
    // The hidden colour edits.
    for (const char* name : {"Edit4_Cvet_LINK", "Edit3_Cvet_VLink"}) {
        auto* edit = Form3->findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY(edit);
        QVERIFY(edit->isHidden());
    }
    QCOMPARE(Form3->Edit4_Cvet_LINK->text(), QStringLiteral("#0000FF"));
    QCOMPARE(Form3->Edit3_Cvet_VLink->text(), QStringLiteral("#FF00FF"));
    QCOMPARE(State->LinkColor.text(), std::string("#0000FF"));
    QCOMPARE(State->VLinkColor.text(), std::string("#FF00FF"));
}

// The box was laid out for a caption standing on the frame's top line: its first row of controls begins
// 16 pixels down, so the line has to run above them, through the caption.
void Form3Test::groupCaptionOnFrameLine() {
    QGroupBox* box = Form3->GroupBox1;
    QImage image(box->size(), QImage::Format_RGB32);
    const QColor face = windowColour(Form3);
    image.fill(face);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);  // the box alone, no children
    auto firstMarkedRow = [&](int left, int right) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < right; ++x)
                if (QColor(image.pixel(x, y)) != face) return y;
        return -1;
    };
    // Right of the caption the first mark from the top is the frame line.
    const QFontMetrics fm(box->font());
    const int captionEnd = 8 + fm.horizontalAdvance(box->title()) + 8;
    QVERIFY(captionEnd < box->width() - 20);
    const int line = firstMarkedRow(captionEnd, box->width() - 20);
    QVERIFY2(line >= 0, "no frame line drawn");
    const int firstControl = std::min({Form3->Label1->y(), Form3->Button1->y()});
    QVERIFY2(line < firstControl, qPrintable(QStringLiteral("frame line at %1").arg(line)));
    // The caption's letters begin above the line and reach below it.
    const int captionTop = firstMarkedRow(4, captionEnd - 8);
    QVERIFY(captionTop >= 0);
    QVERIFY2(captionTop < line, qPrintable(QStringLiteral("caption at %1, line at %2").arg(captionTop).arg(line)));
    QVERIFY(captionTop + fm.ascent() > line);
}

void Form3Test::tabOrder() {
    Form3->show();
    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    Form3->StringGrid1->setFocus(Qt::TabFocusReason);
    const QStringList order = {"StringGrid1", "Edit1",   "Edit2",   "ComboBox3", "Memo1",      "Button1",
                               "Button2",     "Button3", "Button4", "CheckBox1", "StringGrid1"};
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The font-size box's edit line stands for the box.
        if (focus->objectName().isEmpty() && focus->parentWidget()) focus = focus->parentWidget();
        visited << focus->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void Form3Test::grid() {
    QTableWidget* grid = Form3->StringGrid1;
    QCOMPARE(grid->columnCount(), 2);
    QVERIFY(grid->verticalHeader()->isHidden());
    QVERIFY(!grid->horizontalHeader()->isHidden());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);

    // Row 0 of the window's grid is the header.
    prepare("readme.txt\r\na&b\r\n");
    orv::ParamsWindowPort& port = Form3->paramsPort();
    QCOMPARE(port.gridRowCount(), 3);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(port.cell(0, 0), std::string("Имя файла/папки "));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("HTML соответствие"));
    QCOMPARE(port.cell(0, 2), std::string("a&b"));
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("a&amp;b"));

    // Both columns in view side by side.
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    QVERIFY(grid->columnWidth(0) > 0 && grid->columnWidth(1) > 0);
    QVERIFY2(grid->columnWidth(0) + grid->columnWidth(1) <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 in %3")
                            .arg(grid->columnWidth(0))
                            .arg(grid->columnWidth(1))
                            .arg(grid->viewport()->width())));

    // Cells are edited in place: typing into the current cell replaces its text.
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_M);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("ap"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(port.cell(1, 1), std::string("map"));

    // A column border dragged in the header changes the column's width.
    QHeaderView* header = grid->horizontalHeader();
    const int y = header->height() / 2;
    const int border = grid->columnWidth(0) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QMouseEvent move(QEvent::MouseMove, QPointF(border + 50, y),
                     header->viewport()->mapToGlobal(QPointF(border + 50, y)), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 50, y));
    QCOMPARE(grid->columnWidth(0), border + 51);

    // Fewer lines next time: the grid is filled anew.
    prepare("");
    QCOMPARE(port.gridRowCount(), 1);
    QCOMPARE(port.cell(1, 0), std::string("HTML соответствие"));
}

void Form3Test::titleResetOnActivation() {
    State->BaseFolder.setText("/data/фото");
    prepare("a\r\n");
    QVERIFY(Form3->isVisible());
    // The first activation changes the title, so the hint area shows the title hint from the start.
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Список директории /data/фото"));
    QCOMPARE(hintArea(), TitleHint);

    // A title typed by the user lasts while the user stays in the window: the activation the showing asked
    // for came while it was shown, and nothing resets the title later.
    Form3->Edit1->setText(QStringLiteral("Мой каталог"));
    QTest::qWait(50);
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Мой каталог"));

    // Coming back from the colour dialog or an error box, or from another application, is no activation.
    QDialog box(Form3);
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(Form3);
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(Form3);
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Мой каталог"));

    // Going to the main window and coming back is.
    State->BaseFolder.setText("/data");
    QApplication::setActiveWindow(Form1);
    QApplication::setActiveWindow(Form3);
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Список директории /data"));

    // "Параметры" again while the window is open behind the main window: brought forward, reset once more.
    Form3->Edit1->setText(QStringLiteral("Мой каталог"));
    QApplication::setActiveWindow(Form1);
    prepare("a\r\n");
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Список директории /data"));
}

// The real colour dialog and the real error box, closed by the user: the window is active again afterwards,
// and that is no activation.
void Form3Test::realDialogsAreNoComingBack() {
    ErrorBoxHook = nullptr;
    prepare("a\r\n");
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    Form3->Edit1->setText(QStringLiteral("Мой каталог"));
    // A window manager gives the focus back to the window when the box closes; offscreen the test does.
    auto focusBack = [] {
        QTest::qWait(50);
        if (!Form3->isActiveWindow()) QApplication::setActiveWindow(Form3);
        QVERIFY(Form3->isActiveWindow());
    };
    auto closeModalLater = [](bool accept) {
        QTimer::singleShot(200, [accept] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                accept ? dialog->accept() : dialog->reject();
        });
    };
    closeModalLater(false);
    QTest::mouseClick(Form3->Button2, Qt::LeftButton);
    QCOMPARE(State->TextColor, std::string("#000000"));
    focusBack();
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Мой каталог"));

    Form3->ComboBox3->setEditText(QStringLiteral("x"));
    closeModalLater(true);
    clickBox(Form3->CheckBox1);
    QVERIFY(Form3->CheckBox1->isChecked());
    focusBack();
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("Мой каталог"));
}

void Form3Test::hints_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("hint");  // empty: the hint area keeps what it showed
    QTest::newRow("title typed") << 0 << TitleHint;
    QTest::newRow("title set to the same text") << 1 << QString();
    QTest::newRow("file name typed") << 2 << FileNameHint;
    QTest::newRow("file name set to the same text") << 3 << QString();
    QTest::newRow("font size typed") << 4 << FontSizeHint;
    QTest::newRow("font size picked") << 5 << FontSizeHint;
    QTest::newRow("font size picked again") << 6 << FontSizeHint;
}

void Form3Test::hints() {
    QFETCH(int, action);
    QFETCH(QString, hint);
    Form3->show();
    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    auto pick = [](int index) {
        QComboBox* box = Form3->ComboBox3;
        box->showPopup();
        QAbstractItemView* list = box->view();
        list->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
    };
    if (action == 5 || action == 6) pick(1);
    Form3->Memo1->setPlainText(QStringLiteral("marker"));
    switch (action) {
    case 0: QTest::keyClicks(Form3->Edit1, QStringLiteral("x")); break;
    case 1: Form3->Edit1->setText(Form3->Edit1->text()); break;
    case 2: QTest::keyClicks(Form3->Edit2, QStringLiteral("x")); break;
    case 3: Form3->Edit2->setText(QStringLiteral("index_QZ5.htm")); break;
    case 4: QTest::keyClicks(Form3->ComboBox3->lineEdit(), QStringLiteral("7")); break;
    case 5: pick(2); break;
    case 6: pick(1); break;
    }
    QCOMPARE(hintArea(), hint.isEmpty() ? QStringLiteral("marker") : hint);
    // The whole hint is in view, nothing to scroll to.
    QCoreApplication::processEvents();
    QCOMPARE(Form3->Memo1->verticalScrollBar()->maximum(), 0);
    QCOMPARE(Form3->Memo1->horizontalScrollBar()->maximum(), 0);
    if (action == 5) QCOMPARE(Form3->ComboBox3->currentText(), QStringLiteral("6"));
}

void Form3Test::cancelledColourBeforeAnyIsBlack() {
    Form3->show();
    Form3->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    const QColor face = windowColour(Form3);
    QColor openedOn;
    bool ownDialog = false;
    Form3->colourDialog().execHook = [&](QColorDialog& dialog) {
        openedOn = dialog.currentColor();
        ownDialog = dialog.testOption(QColorDialog::DontUseNativeDialog);
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    QCOMPARE(openedOn, QColor(Qt::black));
    QVERIFY(ownDialog);
    QCOMPARE(State->BgColor, std::string("#000000"));
    QCOMPARE(windowColour(Form3), QColor(Qt::black));
    QCOMPARE(windowColour(Form3->GroupBox1), QColor(Qt::black));
    QCOMPARE(windowColour(Form3->Label2), QColor(Qt::black));
    QCOMPARE(windowColour(Form3->Label1), face);

    // As drawn: the window and the group box black, "Цвет фона:" on the face colour.
    const QImage shot = Form3->grab().toImage();
    QCOMPARE(shot.pixelColor(248, 4), QColor(Qt::black));        // between the group box and the grid
    QCOMPARE(shot.pixelColor(200, 178), QColor(Qt::black));      // inside the group box
    QCOMPARE(shot.pixelColor(16 + 8 + 102, 8 + 16 + 22), face);  // Label1's lower right corner
}

void Form3Test::coloursAndPreviews() {
    Form3->show();
    Form3->activateWindow();
    QColor openedOn;
    QColor confirm;  // invalid: cancel
    Form3->colourDialog().execHook = [&](QColorDialog& dialog) {
        openedOn = dialog.currentColor();
        if (!confirm.isValid()) return int(QDialog::Rejected);
        dialog.setCurrentColor(confirm);
        return int(QDialog::Accepted);
    };
    const QColor red(255, 0, 0), other(0x12, 0x34, 0x56);

    confirm = red;
    Form3->Button1Click();
    QCOMPARE(openedOn, QColor(Qt::black));
    QCOMPARE(State->BgColor, std::string("#FF0000"));
    QCOMPARE(windowColour(Form3), red);

    // A cancelled dialog still applies the colour last confirmed in it.
    confirm = QColor();
    Form3->Button2Click();
    QCOMPARE(openedOn, red);
    QCOMPARE(State->TextColor, std::string("#FF0000"));
    QCOMPARE(fontColour(Form3->Label2), red);

    confirm = other;
    Form3->Button3Click();
    QCOMPARE(openedOn, red);
    QCOMPARE(Form3->Edit4_Cvet_LINK->text(), QStringLiteral("#123456"));
    QCOMPARE(fontColour(Form3->Label6), other);

    confirm = QColor();
    Form3->Button4Click();
    QCOMPARE(openedOn, other);
    QCOMPARE(Form3->Edit3_Cvet_VLink->text(), QStringLiteral("#123456"));
    QCOMPARE(fontColour(Form3->Label7), other);
    // The other labels keep their font colour; the window keeps its background.
    QCOMPARE(fontColour(Form3->Label3), fontColour(Form3->Label4));
    QVERIFY(fontColour(Form3->Label3) != other);
    QCOMPARE(windowColour(Form3), red);
}

void Form3Test::fontSizeErrorKeepsWindow() {
    State->BaseFolder.setText(fx->cat);
    prepare("a.txt\r\nb.txt\r\n");
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    Form3->Edit2->setText(QStringLiteral("map.htm"));
    Form3->ComboBox3->setEditText(QStringLiteral("abc"));
    const QString title = Form3->Edit1->text();

    clickBox(Form3->CheckBox1);
    QCOMPARE(fx->errors, std::vector<std::string>{"'abc' is not a valid integer value"});
    QVERIFY(Form3->isVisible());
    QVERIFY(Form3->CheckBox1->isChecked());
    QCOMPARE(Form3->Edit1->text(), title);
    QCOMPARE(Form3->Edit2->text(), QStringLiteral("map.htm"));
    QCOMPARE(Form3->ComboBox3->currentText(), QStringLiteral("abc"));
    QCOMPARE(Form3->paramsPort().gridRowCount(), 3);
    // The file name reached the main window before the font size stopped the run.
    QCOMPARE(State->PageFileName.text(), std::string("map.htm"));

    // The next click unticks the box and runs the command again.
    Form3->ComboBox3->setEditText(QStringLiteral("4"));
    clickBox(Form3->CheckBox1);
    QCOMPARE(fx->errors.size(), std::size_t(1));
    QVERIFY(!Form3->CheckBox1->isChecked());
    QVERIFY(!Form3->isVisible());
    const std::vector<std::string> page = State->HtmlText.lines();
    QCOMPARE(page.size(), std::size_t(2 + 17));
    QCOMPARE(page[10], std::string(R"(<font size="4"><a href="a.txt"><p>a.txt</p></a></font>)"));
    QCOMPARE(page[4], "  <title>" + title.toStdString() + "</title>");
}

void Form3Test::closeOnlyHides() {
    prepare("a\r\n");
    Form3->Edit1->setText(QStringLiteral("kept"));
    QPointer<TForm3> form(Form3);
    Form3->close();
    QVERIFY(form);
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Form3->Edit1->text(), QStringLiteral("kept"));
    QCOMPARE(Form3->paramsPort().cell(0, 1), std::string("a"));
}

// Not a check: with ORVISTA_SCREENSHOTS=<folder> set, saves the window as the user sees it.
void Form3Test::screenshot() {
    if (screenshots.isEmpty()) QSKIP("ORVISTA_SCREENSHOTS not set");
    State->BaseFolder.setText("/home/user/Фото");
    prepare("2019\r\n2020\r\nотпуск\r\nотпуск/море.jpg\r\nотпуск/горы.jpg\r\nreadme.txt\r\n");
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    Form3->paramsPort().showLinkColour(0x00800000u);  // teal-blue link preview
    QTest::qWait(300);
    QVERIFY(Form3->grab().save(screenshots + QStringLiteral("/params.png")));
}

QTEST_MAIN(Form3Test)
#include "form3_test.moc"
