// How long lists of many lines take in the main window's text views: a million file names set into Memo1
// and painted, read back, counted, and turned into a quick map in Memo2. Prints figures; asserts nothing.
// A long text reaches its widget in parts after the operation: the time until the widget holds all of it
// (events processed meanwhile, as the idle window does) is printed apart.

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <cstdio>
#include <string>

#include "app/SharedState.h"
#include "htmlmap/HtmlMap.h"
#include "ui/Forms.h"
#include "ui/QtViews.h"
#include "ui/Unit1.h"

namespace {

// Processes events until the view's widget holds all of its text (a hidden widget waits to be shown).
void untilFilled(orv::ListView& view) {
    auto* shown = dynamic_cast<PlainTextEditView*>(&view);
    while (shown && shown->filling()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    CreateForms();
    Form1->show();
    QCoreApplication::processEvents();
    // After the window's activation, which turns to "Шаг 1".
    Form1->TabbedNotebook1->setCurrentIndex(1);
    QCoreApplication::processEvents();

    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 18);
    char name[32];
    for (long i = 0; i < lines; ++i) {
        std::snprintf(name, sizeof name, "file_%07ld.txt\r\n", i);
        text += name;
    }

    QElapsedTimer t;
    t.start();
    State->MapList.setText(text);
    QCoreApplication::processEvents();
    const qint64 set = t.restart();
    untilFilled(Form1->mapListView());
    const qint64 setFilled = t.restart();
    const std::string back = State->MapList.text();
    const qint64 read = t.restart();
    const std::size_t count = State->MapList.lineCount();
    const qint64 counted = t.restart();
    orv::MakeQuickMap(*State, Form1->mainPort());
    QCoreApplication::processEvents();
    const qint64 map = t.restart();
    untilFilled(Form1->htmlTextView());
    const qint64 mapFilled = t.restart();

    std::printf("lines: %ld (read back %s, count %zu)\n", lines, back == text ? "equal" : "DIFFERENT", count);
    std::printf("Memo1 set and painted: %lld ms\n", static_cast<long long>(set));
    std::printf("  rest of it in parts: %lld ms\n", static_cast<long long>(setFilled));
    std::printf("Memo1 text read back:  %lld ms\n", static_cast<long long>(read));
    std::printf("Memo1 line count:      %lld ms\n", static_cast<long long>(counted));
    std::printf("quick map into Memo2:  %lld ms\n", static_cast<long long>(map));
    std::printf("  rest of it in parts: %lld ms\n", static_cast<long long>(mapFilled));
    DestroyForms();
    return 0;
}
