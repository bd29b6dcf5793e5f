/*
 * Turns an error code into translated texts and a modal box for derived handlers. ExecModalBox
 * finds the row, checks the thread, then fills and runs the box. Off the GUI thread, Handle is
 * queued and goes through the same steps again there.
 */
#include "uikit/Handler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QThread>

#include "uikit/MsgBox.h"

int Handler::Handle(QString code, QString extra)
{
    Q_UNUSED(code);
    Q_UNUSED(extra);
    return 0;
}

ErrorInfo Handler::FindErrorInfo(const QString& code) const
{
    for (const ErrorInfo& row : ErrorInfoTable) {
        if (row.code == code) {
            return row;
        }
    }
    // Callers recognise a miss by the empty code field.
    return ErrorInfo();
}

QStringList Handler::TranslateTexts(const char* context, const ErrorInfo& info,
                                    const QString& extra)
{
    const auto translate = [context](const QString& key) {
        if (key.isEmpty()) {
            return QString();
        }
        // A key without a translation comes back unchanged, so "sdk_path_changed_cause.%1" still
        // offers its placeholder.
        return QCoreApplication::translate(context, key.toLatin1().constData());
    };
    QString cause = translate(info.cause);
    if (!extra.isEmpty()) {
        cause = FillPlaceholder(cause, extra);
    }
    return {cause, translate(info.solution), translate(info.info)};
}

QString Handler::FillPlaceholder(const QString& text, const QString& extra)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?[0-9]"));
    if (!text.contains(placeholder)) {
        return text;
    }
    // Escaping must come before the line breaks are turned into tags, or the tags would be escaped
    // too: "a<b", newline, "c" becomes "a&lt;b<br/>c".
    QString literal = extra.toHtmlEscaped();
    literal.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    // The row's label detects rich text; a plain translation becomes rich text
    // itself so that the escaped extra text is shown as written.
    const QString rich =
        Qt::mightBeRichText(text) ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    return rich.arg(literal);
}

bool Handler::RunsOnGuiThread(const QString& code, const QString& extra)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        return true;
    }
    if (app) {
        // The handler may be gone when the queued call runs; the pointer is then null and nothing
        // happens. The texts are captured by value because the caller has returned by then.
        QPointer<Handler> self(this);
        QMetaObject::invokeMethod(
            app,
            [self, code, extra] {
                if (self) {
                    self->Handle(code, extra);
                }
            },
            Qt::QueuedConnection);
    }
    // Without an application object nothing has been queued, and the message is dropped.
    return false;
}

int Handler::ExecModalBox(const char* context, const QString& title, const QString& code,
                          const QString& extra)
{
    const ErrorInfo info = FindErrorInfo(code);
    // The lookup comes first, so an unknown code is never queued.
    if (info.code.isEmpty() || !RunsOnGuiThread(code, extra)) {
        return 0;
    }
    // The log tells what the user was shown, and when.
    qInfo().noquote() << "showing the box" << code;
    MsgBox box(QMessageBox::Ok, nullptr);
    box.SetTitle(title);
    box.SetTexts(TranslateTexts(context, info, extra));
    return box.exec();
}
