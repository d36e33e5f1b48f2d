#include <QPlainTextEdit>
#include <QtTest>

#include "ui/QtViews.h"

// The list views hold file names: what the program sets must come back as it was, line for line.
class QtViewsTest : public QObject {
    Q_OBJECT
private slots:
    void textComesBackAsSet_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines with a final break") << "a\r\nb\r\n" << "a\r\nb\r\n";
        QTest::newRow("no final break") << "a\r\nb" << "a\r\nb";
        QTest::newRow("lone LF and CR become CR LF") << "a\nb\rc" << "a\r\nb\r\nc";
        QTest::newRow("no-break space stays") << QString::fromUtf8("a\u00A0b.txt\r\n") << QString::fromUtf8("a\u00A0b.txt\r\n");
        QTest::newRow("line separator stays inside its line")
            << QString::fromUtf8("a\u2028b\r\n") << QString::fromUtf8("a\u2028b\r\n");
        QTest::newRow("empty") << "" << "";
    }
    void textComesBackAsSet()
    {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        QPlainTextEdit edit;
        PlainTextEditView view(&edit);
        view.setText(us(set));
        QCOMPARE(qs(view.text()), expected);
    }

    void lineCountIgnoresTheFinalBreak()
    {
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
