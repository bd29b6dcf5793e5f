// Routes a message raised on any thread to the handler of its level. It lives
// on the GUI thread: connect a signal of any thread to DisplayMessage with the
// automatic connection type and the box opens there.
#pragma once

#include <QObject>
#include <QString>

class MessageStation : public QObject {
    Q_OBJECT

public:
    // Created on first use; moved to the application's thread when that first
    // use comes from another thread.
    static MessageStation* GetInstance();

public slots:
    // type "ERROR", "WARN" or "INFO" (exact); any other type does nothing.
    // message is the error code, extraInfo the extra text. Reachable by the
    // signatures DisplayMessage(QString,QString,QString) and
    // DisplayMessage(QString,QString).
    void DisplayMessage(QString type, QString message, QString extraInfo = QString(""));

private:
    MessageStation();
};
