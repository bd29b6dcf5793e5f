// A plain notice: a read-only text, a help button that opens the help address
// and a close button. Complete, though nothing opens it yet. GUI thread.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class InfoDialog;
}

class InfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit InfoDialog(QWidget* parent = nullptr);
    ~InfoDialog() override;

    // UTF-8 text, shown as plain text.
    void SetText(std::string text);

private slots:
    void on_helpButton_clicked();
    void on_closeButton_clicked();

private:
    std::unique_ptr<Ui::InfoDialog> ui;
};
