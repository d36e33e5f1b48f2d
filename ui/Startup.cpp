#include "ui/Startup.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

#include "app/Frame.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
orv::SharedState* State = nullptr;

const char* const NoDisplayMessage = "Орвиста needs a display; without one use orvista-map (orvista-map --help)";

void CreateForms()
{
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    State = new orv::SharedState(Form1->mapListView(), Form1->baseFolderField(), Form1->htmlTextView(),
                                 Form1->pageFileNameField(), Form3->linkColorField(), Form3->vlinkColorField());
}

void DestroyForms()
{
    delete State;
    State = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

int RunProgram(QApplication& app)
{
    // The name only: a display name would be appended to every window caption on X11.
    QApplication::setApplicationName(QString::fromUtf8(orv::ApplicationTitle));
    CreateForms();
    // Closing the main window ends the run even while the other two windows are shown.
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Form1->show();
    app.exec();
    DestroyForms();
    return 0;
}

bool displayAvailable(int argc, char** argv)
{
#if defined(__linux__)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
#else
    (void)argc;
    (void)argv;
    return true;
#endif
}
