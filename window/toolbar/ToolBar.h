// Placeholder: the tool strip is being built.
#pragma once

#include <QWidget>

namespace PlayerApi {

class ToolBar : public QWidget {
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr) : QWidget(parent) {}

public slots:
    void OnSkinChanged() {}
};

}  // namespace PlayerApi
