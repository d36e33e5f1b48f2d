#pragma once

#include <QWidget>

#include "app/Ports.h"
#include "app/Views.h"

// The parameters window "Задать параметры будущего HTML - файла".
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    orv::ParamsWindowPort& paramsPort();
    orv::ColourDialogPort& colourDialog();
    orv::TextField& linkColorField();    // hidden Edit4_Cvet_LINK
    orv::TextField& vlinkColorField();   // hidden Edit3_Cvet_VLink
};
