// Base of the message handlers that turn an error code into a message box: the
// table lookup and the texts of a row. A handler builds widgets, so Handle runs
// on the GUI thread; a call from any other thread is handed over to it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "uikit/ErrorInfo.h"

class Handler : public QObject {
    Q_OBJECT

public:
    // Shows the message of the code; the base shows nothing and returns 0.
    virtual int Handle(QString code, QString extra);

    // The row of the code (exact, case-sensitive), or an empty record.
    ErrorInfo FindErrorInfo(const QString& code) const;

protected:
    Handler() = default;

    // The cause, solution and info of the row translated in the given context;
    // a non-empty extra text fills the cause's placeholder.
    static QStringList TranslateTexts(const char* context, const ErrorInfo& info,
                                      const QString& extra);

    // Fills the lowest placeholder of a translated text with the extra text as
    // literal text: markup or a link in the extra text is shown, never rendered.
    static QString FillPlaceholder(const QString& text, const QString& extra);

    // True on the GUI thread. Elsewhere it queues the same Handle call for the
    // GUI thread and returns false, so the caller returns 0 at once.
    bool RunsOnGuiThread(const QString& code, const QString& extra);

    // The modal box of a level: the code's row translated in the context, the
    // extra text in its cause, under the title, with the single button OK. Its
    // result; 0 for a code without a row or a call handed over to the GUI thread.
    int ExecModalBox(const char* context, const QString& title, const QString& code,
                     const QString& extra);
};
