// Placeholder: the window buttons are being built.
#pragma once

#include <QWidget>

class WindowManagementWidget : public QWidget {
    Q_OBJECT

public:
    explicit WindowManagementWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    void RetranslateUi() {}

public slots:
    void OnSkinChanged() {}
};
