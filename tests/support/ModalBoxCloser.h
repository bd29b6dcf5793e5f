// Closes every application-modal box as soon as it shows and keeps the texts
// of its rows, one list per box. Runs inside the box's own event loop.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "uikit/DragProcessDlg.h"

namespace TestSupport {

class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The drop progress dialog is window-modal too, but it is no
            // message: its own flow closes it.
            if (!modal || closing_.contains(modal) || qobject_cast<DragProcessDlg*>(modal)) {
                return;
            }
            QStringList texts;
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                if (!label->text().isEmpty()) {
                    texts << label->text();
                }
            }
            boxes_ << texts;
            closing_ << modal;
            modal->close();
        });
        timer_.start();
    }

    int Count() const { return boxes_.size(); }
    QList<QStringList> Boxes() const { return boxes_; }
    // True when one of the boxes has a row containing text.
    bool Shown(const QString& text) const
    {
        for (const QStringList& box : boxes_) {
            for (const QString& row : box) {
                if (row.contains(text)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    QTimer timer_;
    QList<QPointer<QWidget>> closing_;
    QList<QStringList> boxes_;
};

}  // namespace TestSupport
