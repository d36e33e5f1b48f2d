#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>
#include <string>

#include "app/TextList.h"
#include "htmlmap/Page.h"
#include "ui/QtViews.h"

namespace {

// A list long enough to reach the widget in parts: names of every width, Cyrillic, a no-break space, and no
// break after the last line.
std::string longList() {
    std::string text;
    for (int i = 0; i < 40000; ++i) {
        text += std::to_string(i);
        text += (i % 3 == 0)   ? "_Отчёт за год.doc"
                : (i % 3 == 1) ? "\xC2\xA0"
                                 "a b.txt"
                               : "";
        text += std::string(static_cast<std::size_t>(i % 50), 'x');
        text += "\r\n";
    }
    text += "last";
    return text;
}

// The document's text with its breaks as the view gives them.
std::string documentText(const QPlainTextEdit& edit) {
    return qStringToUtf8(edit.document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")));
}

}  // namespace

// The list views hold file names: what the program sets must come back as it was, line for line.
class QtViewsTest : public QObject {
    Q_OBJECT
private slots:
    void textComesBackAsSet_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines with a final break") << "a\r\nb\r\n"
                                                  << "a\r\nb\r\n";
        QTest::newRow("no final break") << "a\r\nb"
                                        << "a\r\nb";
        QTest::newRow("lone LF and CR become CR LF") << "a\nb\rc"
                                                     << "a\r\nb\r\nc";
        QTest::newRow("no-break space stays")
            << QString::fromUtf8("a\u00A0b.txt\r\n") << QString::fromUtf8("a\u00A0b.txt\r\n");
        QTest::newRow("line separator stays inside its line")
            << QString::fromUtf8("a\u2028b\r\n") << QString::fromUtf8("a\u2028b\r\n");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("Cyrillic, CJK and a tab")
            << QString::fromUtf8("Фото\t日本.jpg\r\n") << QString::fromUtf8("Фото\t日本.jpg\r\n");
        QTest::newRow("a break at the very end only") << "a\r\nb\n"
                                                      << "a\r\nb\r\n";
        // Long runs of ASCII are passed several bytes at a time: a lone break inside one.
        QTest::newRow("lone LF and CR inside long names")
            << "abcdefghijklmnop\nqrstuvwxyz012345\r6789abcdefghijkl"
            << "abcdefghijklmnop\r\nqrstuvwxyz012345\r\n6789abcdefghijkl";
    }
    void textComesBackAsSet() {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.setText(qStringToUtf8(set));
        QCOMPARE(utf8ToQString(view.text()), expected);
        std::string storage;
        QCOMPARE(utf8ToQString(std::string(view.peekText(storage))), expected);
        view.takeText(qStringToUtf8(set));
        QCOMPARE(utf8ToQString(view.text()), expected);
    }

    // The text the view keeps beside the widget never hides a change made in the widget.
    void editsInTheWidgetAreRead() {
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.takeText("a.txt\r\nb.txt\r\n");
        QCOMPARE(view.text(), std::string("a.txt\r\nb.txt\r\n"));
        QTextCursor cursor(edit.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText("c.txt");
        QCOMPARE(view.text(), std::string("a.txt\r\nb.txt\r\nc.txt"));
        edit.setPlainText("x");
        std::string storage;
        QCOMPARE(std::string(view.peekText(storage)), std::string("x"));
        QCOMPARE(view.lines(), (std::vector<std::string>{"x"}));
    }

    // A long text reaches the shown widget in parts between events; the widget ends as a set in one go
    // leaves it: the same text, the cursor at the start, the view at the top, the same scroll ranges, no
    // undo step. Meanwhile the view gives the whole text back.
    void longTextInPartsEndsAsInOneGo() {
        const std::string text = longList();
        QPlainTextEdit oneGo;
        oneGo.setLineWrapMode(QPlainTextEdit::NoWrap);
        oneGo.resize(300, 200);
        oneGo.setPlainText(utf8ToQString(text));
        oneGo.show();

        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        edit.show();
        PlainTextEditView view(&edit);
        view.setText(text);
        QVERIFY(view.filling());
        QVERIFY(edit.document()->blockCount() < oneGo.document()->blockCount());
        QCOMPARE(view.text(), text);
        QCOMPARE(view.lineCount(), std::size_t(40001));
        QTRY_VERIFY_WITH_TIMEOUT(!view.filling(), 60000);

        QCOMPARE(documentText(edit), text);
        QCOMPARE(edit.document()->blockCount(), oneGo.document()->blockCount());
        QCOMPARE(edit.textCursor().position(), 0);
        QCOMPARE(edit.verticalScrollBar()->value(), 0);
        QCOMPARE(edit.verticalScrollBar()->maximum(), oneGo.verticalScrollBar()->maximum());
        QVERIFY(!edit.document()->isUndoAvailable());
        QVERIFY(edit.document()->isUndoRedoEnabled());
        QCOMPARE(view.text(), text);
        QCOMPARE(view.lineCount(), std::size_t(40001));
    }

    // Typing while the rest is still to come edits the whole text, and can be undone.
    void editingWhileFillingActsOnTheWholeText() {
        const std::string text = longList();
        QPlainTextEdit edit;
        edit.resize(300, 200);
        edit.show();
        PlainTextEditView view(&edit);
        view.takeText(std::string(text));
        QVERIFY(view.filling());
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!view.filling());
        QTest::keyClicks(&edit, "!");
        QCOMPARE(view.text(), text + "!");
        QCOMPARE(view.lineCount(), std::size_t(40001));
        edit.undo();
        QCOMPARE(view.text(), text);
        QVERIFY(!edit.document()->isUndoAvailable());

        // A click into the text does the same.
        view.setText(text);
        QVERIFY(view.filling());
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!view.filling());
        QCOMPARE(documentText(edit), text);
    }

    // Nothing goes into a hidden widget after its first part (a list view that is never shown again costs
    // nothing more); showing it brings the rest. A new text set meanwhile replaces the unfinished one.
    void hiddenWidgetFillsWhenShown() {
        const std::string text = longList();
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.setText("old\r\n" + text);
        view.setText(text);
        const int firstPart = edit.document()->blockCount();
        QTest::qWait(50);
        QCOMPARE(edit.document()->blockCount(), firstPart);
        QCOMPARE(view.text(), text);
        edit.show();
        QTRY_VERIFY_WITH_TIMEOUT(!view.filling(), 60000);
        QCOMPARE(documentText(edit), text);
    }

    // A page made from a list reaches the widget in the same parts, made as they go in: the widget ends
    // holding the page as a set of the whole text would, and the view gives the page back meanwhile. A text
    // set afterwards, or an edit in the widget, ends the made page.
    void madePageInPartsEndsAsInOneGo() {
        const std::string list = longList() + "\r\n";
        const std::string page = orv::quickMapPageText("/base", orv::splitLines(list));
        QPlainTextEdit edit;
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 200);
        edit.show();
        PlainTextEditView view(&edit);
        view.takeMade(orv::quickMapPageMade("/base", std::make_shared<const std::string>(list)));
        QVERIFY(view.made());
        QVERIFY(view.filling());
        QCOMPARE(view.text(), page);
        std::string storage;
        QCOMPARE(std::string(view.peekText(storage)), page);
        QCOMPARE(view.lineCount(), std::size_t(40001 + 16));
        QTRY_VERIFY_WITH_TIMEOUT(!view.filling(), 60000);
        QCOMPARE(documentText(edit), page);
        QCOMPARE(edit.textCursor().position(), 0);
        QVERIFY(!edit.document()->isUndoAvailable());
        QVERIFY(edit.document()->isUndoRedoEnabled());
        QVERIFY(view.made());

        QTextCursor cursor(edit.document());
        cursor.insertText("<!-- x -->");
        QVERIFY(!view.made());
        QCOMPARE(view.text(), "<!-- x -->" + page);

        view.takeMade(orv::quickMapPageMade("/base", std::make_shared<const std::string>(list)));
        QVERIFY(view.made());
        view.setText("a\r\n");
        QVERIFY(!view.made());
        QCOMPARE(view.text(), std::string("a\r\n"));
        QCOMPARE(documentText(edit), std::string("a\r\n"));
    }

    // A page whose characters the widget may not give back as set (a tab, a name written with references)
    // goes into the widget whole, as any such text does, and is read from there.
    void madePageTheWidgetMayChangeIsSetWhole_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("tab") << QString::fromUtf8("a\tb.txt\r\nc.txt\r\n");
        QTest::newRow("stray byte") << QString::fromUtf8("a&#56575;.txt\r\n");
        QTest::newRow("ampersand") << QString::fromUtf8("Tom &#38; Jerry.mp3\r\n");
    }
    void madePageTheWidgetMayChangeIsSetWhole() {
        QFETCH(QString, list);
        const std::string listText = qStringToUtf8(list);
        const std::string page = orv::quickMapPageText("/base", orv::splitLines(listText));
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.takeMade(orv::quickMapPageMade("/base", std::make_shared<const std::string>(listText)));
        QVERIFY(!view.made());
        QVERIFY(!view.filling());
        QCOMPARE(view.text(), documentText(edit));
        QCOMPARE(view.text(), page);
    }

    void lineCountIgnoresTheFinalBreak() {
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.setText("a\r\nb\r\n");
        QCOMPARE(view.lineCount(), std::size_t(2));
        view.setText("a\r\nb");
        QCOMPARE(view.lineCount(), std::size_t(2));
        view.setText("");
        QCOMPARE(view.lineCount(), std::size_t(0));
    }
};

QTEST_MAIN(QtViewsTest)
#include "qtviews_test.moc"
