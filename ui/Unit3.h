#pragma once

#include <QWidget>

#include <memory>

#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/Views.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class ColourDialog;
class LineEditField;

// The parameters window "Задать параметры будущего HTML - файла". Its controls carry their designer names, as
// members and as object names; each event is bound to the handler named after control and event.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // What this window reaches outside itself: the start-up hands it over once all three windows exist.
    struct Links {
        orv::SharedState* state = nullptr;
        orv::MainWindowPort* mainWindow = nullptr;  // CheckBox1 shows the page there
    };
    void link(const Links& links);

    orv::ParamsWindowPort& paramsPort();
    // ColorDialog1: the colour buttons' dialog (tests script it).
    ColourDialog& colourDialog() { return *ColorDialog1; }
    orv::TextField& linkColorField();   // hidden Edit4_Cvet_LINK
    orv::TextField& vlinkColorField();  // hidden Edit3_Cvet_VLink

    // Handlers, one per event.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Edit1Change();
    void Edit2Change();
    void ComboBox3Change();
    void CheckBox1Click();

    QTableWidget* StringGrid1;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QLabel* Label1;
    QPushButton* Button1;
    QLabel* Label2;
    QPushButton* Button2;
    QLabel* Label6;
    QPushButton* Button3;
    QLabel* Label7;
    QPushButton* Button4;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QLineEdit* Edit2;
    QLabel* Label5;
    QComboBox* ComboBox3;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit4_Cvet_LINK;   // never shown
    QLineEdit* Edit3_Cvet_VLink;  // never shown

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Port;
    friend class Port;

    void buildWindow();
    void buildGroupBox();
    void wireEvents();
    void showHint(const char* hint);

    Links links_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<ColourDialog> ColorDialog1;
    std::unique_ptr<LineEditField> linkColorField_;
    std::unique_ptr<LineEditField> vlinkColorField_;
};
