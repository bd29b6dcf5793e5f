// The busy box shown while files dropped on the guest screen are installed or
// pushed: a title with only a close button, a text and a bar without
// percentage. Created once, hidden, reused for every drop. GUI thread.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

class DragProcessDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr char kAppType[] = "APP";

    explicit DragProcessDlg(QWidget* parent = nullptr);
    ~DragProcessDlg() override;

    // "APP" shows the app texts, any other type the file texts.
    void SetProcessType(QString type);

private:
    QProgressBar* progressBar = nullptr;
    QLabel* label = nullptr;
};
