/*
 * Builds a dialog with a text above a moving bar; SetProcessType then picks the title and text.
 */
#include "uikit/DragProcessDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

DragProcessDlg::DragProcessDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(this);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    progressBar = new QProgressBar(this);
    progressBar->setOrientation(Qt::Horizontal);
    // An empty range puts the bar into its busy mode.
    progressBar->setRange(0, 0);
    progressBar->setAlignment(Qt::AlignHCenter);
    layout->addWidget(progressBar, 0, Qt::AlignHCenter);
}

DragProcessDlg::~DragProcessDlg() = default;

// The constructor sets no texts, so this belongs before each showing. The comparison is exact:
// "app" gets the file texts.
void DragProcessDlg::SetProcessType(QString type)
{
    if (type == QLatin1String(kAppType)) {
        setWindowTitle(tr("app.drag.dialog.title"));
        label->setText(tr("app.drag.dialog.text"));
    } else {
        setWindowTitle(tr("file.drag.dialog.title"));
        label->setText(tr("file.drag.dialog.text"));
    }
}
