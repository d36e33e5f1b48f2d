#include <QPlainTextEdit>
#include <QtTest>

#include "ui/QtViews.h"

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
    }
    void textComesBackAsSet() {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.setText(us(set));
        QCOMPARE(qs(view.text()), expected);
        std::string storage;
        QCOMPARE(qs(std::string(view.peekText(storage))), expected);
        view.takeText(us(set));
        QCOMPARE(qs(view.text()), expected);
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
