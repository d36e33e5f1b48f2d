#pragma once

#include <QWidget>

#include "app/Ports.h"

// The full-tree window "Создание полного дерева".
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Show it, bring it forward and make it active (its activation handler runs).
    void showAndActivate();
    orv::TreeWindowPort& treePort();
};
