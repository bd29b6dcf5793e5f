// The message chain: a code raised at a level, on any thread, reaches the user
// as the level's box on the GUI thread with its translated rows; the extra text
// is shown as written, never as markup.
#include <QTest>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>

#include "tests/support/DeviceFolder.h"
#include "tests/support/OnModal.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/InfoHandler.h"
#include "uikit/MessageStation.h"
#include "uikit/MsgBox.h"
#include "uikit/WarnHandler.h"

namespace {

// Plain copies taken while the box is open, so the checks can run after it has closed or been
// deleted. A default Seen, with shown false, means that no MsgBox was met. Index i in rows and in
// rowMarkup is the same label.
struct Seen {
    bool shown = false;
    bool onGuiThread = false;
    bool modal = false;
    QString title;
    QStringList rows;       // the rows as the user reads them
    QStringList rowMarkup;  // the rows as given to the labels
};

// Text that looks like markup is parsed and other text is taken literally, the same guess a QLabel
// makes in its automatic format. A break tag between "one" and "two" therefore comes out as a
// newline, while "a & b" stays as it is. Tests can then compare rows with plain text, whether or
// not the box escaped it.
QString Rendered(const QString& labelText)
{
    QTextDocument document;
    if (Qt::mightBeRichText(labelText)) {
        document.setHtml(labelText);
    } else {
        document.setPlainText(labelText);
    }
    return document.toPlainText().replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
}

// Must run while the widget still exists, so it is called from inside the modal callback or before
// close(). A null pointer or a widget of another class fails the cast and gives the default Seen
// instead of a crash.
Seen Read(QWidget* widget)
{
    Seen seen;
    auto* box = qobject_cast<MsgBox*>(widget);
    if (!box) {
        return seen;
    }
    seen.shown = true;
    // Compares the thread that executes this line, so it tells where the box is being handled, not
    // where the code was raised.
    seen.onGuiThread = QThread::currentThread() == qApp->thread();
    seen.modal = box->isModal();
    seen.title = box->findChild<QLabel*>(QStringLiteral("LabelTitle"))->text();
    for (QLabel* row : box->findChildren<QLabel*>(QStringLiteral("LabelWarningMsg"))) {
        seen.rows << Rendered(row->text());
        seen.rowMarkup << row->text();
    }
    return seen;
}

// A box without such a button is left open. For a modal box this click is what ends its exec(), so
// the blocked call that raised it can return.
void ClickOk(QWidget* widget)
{
    if (auto* button = widget->findChild<QPushButton*>(QStringLiteral("MessageBoxButton"))) {
        button->click();
    }
}

// Opens with a modal box: Seen of it, closed with OK. A box that is not modal
// is found among the top-level widgets and closed.
Seen Capture(const std::function<void()>& raise)
{
    Seen seen;
    // Has to be armed before raise(): a modal box blocks inside that call, and nothing after it
    // would run until the box is answered.
    QPointer<QTimer> waiting = TestSupport::OnModal([&seen](QWidget* modal) {
        seen = Read(modal);
        ClickOk(modal);
    });
    raise();
    // If no modal box came, the callback is still waiting and holds a reference to the local seen;
    // it must not fire on a later test's box. If the timer is already gone, the QPointer is null
    // and the delete does nothing.
    delete waiting.data();
    // Nothing seen yet means that no box came, or that one came without blocking and raise()
    // returned with it open. The close matters beyond this test: a box left visible would be
    // counted in infoBoxesDoNotBlockAndDeleteThemselves, which expects exactly two.
    if (!seen.shown) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MsgBox*>(widget) && widget->isVisible()) {
                seen = Read(widget);
                widget->close();
            }
        }
    }
    return seen;
}

// Stands in for a sender on another thread. The two signals differ in their number of strings, so
// each fits one overload of the DisplayMessage slot.
class Raiser : public QObject {
    Q_OBJECT
signals:
    void KupProcessError(QString type, QString message);
    void KupExtraError(QString type, QString message, QString extra);
};

// Looks the key up at run time, so it needs the translation that initTestCase loads. Qt returns
// the key itself when it finds no entry.
QString Tr(const char* context, const char* key)
{
    return QCoreApplication::translate(context, key);
}

}  // namespace

class TestMessageChain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stationRoutesByLevel_data();
    void stationRoutesByLevel();
    void workerThreadSignalsReachTheGuiThread();
    void extraTextIsShownAsWritten_data();
    void extraTextIsShownAsWritten();
    void infoOnlyCodeIgnoresExtraText();
    void modalResultFollowsHowTheBoxCloses_data();
    void modalResultFollowsHowTheBoxCloses();
    void infoBoxesDoNotBlockAndDeleteThemselves();
    void directCallFromWorkerIsHandedToGuiThread();

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
    std::unique_ptr<TestSupport::Translation> translation;
};

// A failed check here makes Qt Test skip the remaining tests. The data functions run after it, so
// their calls to Tr already see the English texts.
void TestMessageChain::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    translation = std::make_unique<TestSupport::Translation>(QStringLiteral("en"));
    QVERIFY(translation->IsLoaded());
    QVERIFY(TestSupport::UseProgramLook());
}

// For rows with shown false, the modal, title and rows columns are fillers that the test does not
// compare.
void TestMessageChain::stationRoutesByLevel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");

    const QString folder = QStringLiteral("/opt/orvane/sdk");
    // The extra text replaces the %1 of the translated cause, and the solution follows as a second
    // row of its own.
    QTest::newRow("error, cause with the extra text and solution")
        << "ERROR" << SDK_PATH_CHANGED << folder << true << true << Tr("QObject", "Error")
        << QStringList{Tr("ErrorHandler", "sdk_path_changed_cause.%1").arg(folder),
                       Tr("ErrorHandler", "sdk_path_changed_solution")};
    QTest::newRow("warning without extra text")
        << "WARN" << NO_ENOUGH_DISK_SPACE << QString() << true << true << Tr("QObject", "Warning")
        << QStringList{Tr("WarnHandler", "no_enough_disk_space_cause"),
                       Tr("WarnHandler", "no_enough_disk_space_solution")};
    QTest::newRow("info does not block")
        << "INFO" << DRAG_FILE_EMPTY << QString() << true << false << Tr("QObject", "Info")
        << QStringList{Tr("InfoHandler", "drag_file_empty_info")};
    // Here the extra text is the whole message: one row, with no translated sentence before it and
    // no solution after it.
    QTest::newRow("connector failure shows the tool's text alone")
        << "ERROR" << KUP_EXECUTE_FAIL << "Failure [INSTALL_FAILED_VERSION_DOWNGRADE ]" << true
        << true << Tr("QObject", "Error")
        << QStringList{"Failure [INSTALL_FAILED_VERSION_DOWNGRADE ]"};
    // Levels are matched exactly: "error" is not "ERROR", and raises no box at all.
    QTest::newRow("level in lower case")
        << "error" << SDK_MISSING << QString() << false << false << QString() << QStringList();
    QTest::newRow("empty level") << "" << SDK_MISSING << QString() << false << false << QString()
                                 << QStringList();
    QTest::newRow("code without a row") << "ERROR" << NO_ENOUGH_LOG_DISK << QString() << false
                                        << false << QString() << QStringList();
    QTest::newRow("unknown code") << "WARN"
                                  << "NOT_A_CODE" << QString() << false << false << QString()
                                  << QStringList();
}

void TestMessageChain::stationRoutesByLevel()
{
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(QString, extra);
    QFETCH(bool, shown);
    QFETCH(bool, modal);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);

    // For a row that expects no box, DisplayMessage returns at once, Capture finds no visible
    // MsgBox and shown stays false.
    const Seen seen =
        Capture([&] { MessageStation::GetInstance()->DisplayMessage(type, code, extra); });
    QCOMPARE(seen.shown, shown);
    if (shown) {
        QCOMPARE(seen.modal, modal);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.rows, rows);
    }
}

void TestMessageChain::workerThreadSignalsReachTheGuiThread()
{
    Raiser raiser;
    // Connected by signature, as the device-connector client does.
    QVERIFY(connect(&raiser, SIGNAL(KupProcessError(QString, QString)),
                    MessageStation::GetInstance(), SLOT(DisplayMessage(QString, QString))));
    QVERIFY(connect(&raiser, SIGNAL(KupExtraError(QString, QString, QString)),
                    MessageStation::GetInstance(),
                    SLOT(DisplayMessage(QString, QString, QString))));

    for (const bool withExtra : {false, true}) {
        // The raiser belongs to the GUI thread, but the emit runs in the worker. Qt picks the
        // delivery of an automatic connection by the emitting thread, so the slot call is queued
        // for the station's thread.
        std::unique_ptr<QThread> worker(QThread::create([&raiser, withExtra] {
            if (withExtra) {
                emit raiser.KupExtraError(ERROR, KUP_EXECUTE_FAIL,
                                          QStringLiteral("error: device offline"));
            } else {
                emit raiser.KupProcessError(ERROR, SELECT_FILES_ERR);
            }
        }));
        Seen seen;
        bool workerWasDone = false;
        // This callback runs on the GUI thread while the box is open, and blocks it for up to 5000
        // ms. Were the emit to wait for the slot, the worker could not finish in that time and
        // workerWasDone would stay false.
        TestSupport::OnModal([&](QWidget* modal) {
            // The raiser does not wait for the user.
            workerWasDone = worker->wait(5000);
            seen = Read(modal);
            ClickOk(modal);
        });
        worker->start();
        // The wait also runs the event loop, which delivers the queued call. The box's own loop
        // nests inside it and ends with the OK click.
        QVERIFY(QTest::qWaitFor([&] { return seen.shown; }, 5000));
        QVERIFY(seen.onGuiThread);
        QVERIFY(seen.modal);
        QVERIFY(workerWasDone);
        QCOMPARE(seen.rows, withExtra ? QStringList{"error: device offline"}
                                      : QStringList{Tr("ErrorHandler", "select_files_err_info")});
    }
}

// Each of the four texts gives two rows, so "connector 0" expects the first text alone and "folder
// 0" expects it set into the translated cause. The third already holds an escaped ampersand, which
// must stay as typed and not turn into a bare one. The fourth has a newline, which markup would
// fold into a space.
void TestMessageChain::extraTextIsShownAsWritten_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");
    const QString pathCause = Tr("ErrorHandler", "path_not_writable_cause.%1");
    const QStringList extras = {
        QStringLiteral("<a href=\"file:///etc/passwd\">open me</a>"),
        QStringLiteral("<b>bold</b> & <img src=\"x\">"),
        QStringLiteral("/home/a&amp;b/<screens>"),
        QStringLiteral("Failure [INSTALL_FAILED]\nsecond line"),
    };
    for (int i = 0; i < extras.size(); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("connector %1").arg(i)))
            << QString(KUP_EXECUTE_FAIL) << extras[i] << extras[i];
        QTest::newRow(qPrintable(QStringLiteral("folder %1").arg(i)))
            << QString(PATH_NOT_WRITABLE) << extras[i] << pathCause.arg(extras[i]);
    }
}

void TestMessageChain::extraTextIsShownAsWritten()
{
    QFETCH(QString, code);
    QFETCH(QString, extra);
    QFETCH(QString, expected);

    const Seen seen = Capture([&] { ErrorHandler::GetInstance()->Handle(code, extra); });
    QVERIFY(seen.shown);
    // value(0) gives an empty string when there are no rows, so a missing row fails the comparison
    // instead of reading past the end of the list.
    QCOMPARE(seen.rows.value(0), expected);
    // Nothing of the extra text became a link or an image.
    QVERIFY(!seen.rowMarkup.value(0).contains(QLatin1String("<a ")));
    QVERIFY(!seen.rowMarkup.value(0).contains(QLatin1String("<img")));
}

// Exactly one row is expected: the word EXTRA appears neither within it nor as a row of its own.
void TestMessageChain::infoOnlyCodeIgnoresExtraText()
{
    const Seen seen = Capture(
        [] { ErrorHandler::GetInstance()->Handle(EMULATOR_START_ERR, QStringLiteral("EXTRA")); });
    QCOMPARE(seen.rows, QStringList{Tr("ErrorHandler", "emulator_start_err_info")});
}

// In the how column 0 clicks OK, 1 clicks the title bar's close button and 2 presses Escape. The
// results are QDialog's values, 1 for accepted and 0 for rejected.
void TestMessageChain::modalResultFollowsHowTheBoxCloses_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << 0 << 1;
    QTest::newRow("title bar close") << 1 << 0;
    QTest::newRow("Escape") << 2 << 0;
}

void TestMessageChain::modalResultFollowsHowTheBoxCloses()
{
    QFETCH(int, how);
    QFETCH(int, result);
    TestSupport::OnModal([how](QWidget* modal) {
        if (how == 0) {
            ClickOk(modal);
        } else if (how == 1) {
            modal->findChild<QToolButton*>(QStringLiteral("buttonClose"))->click();
        } else {
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    // Handle blocks until the callback above has closed the box, and passes the dialog's result
    // on.
    QCOMPARE(WarnHandler::GetInstance()->Handle(NO_ENOUGH_DISK_SPACE, QString()), result);
}

void TestMessageChain::infoBoxesDoNotBlockAndDeleteThemselves()
{
    // Both calls return 1 with their boxes still open, so here 1 is not an answer from the user.
    QCOMPARE(InfoHandler::GetInstance()->Handle(DRAG_FILE_TOO_LARGE, QString()), 1);
    QCOMPARE(InfoHandler::GetInstance()->Handle(FILE_PATH_ERR, QString()), 1);
    // QPointer turns null when its box is destroyed, which lets the test watch the deletion
    // without touching freed memory.
    QList<QPointer<MsgBox>> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<MsgBox*>(widget); box && box->isVisible()) {
            boxes << box;
        }
    }
    QCOMPARE(boxes.size(), 2);
    for (const auto& box : boxes) {
        QVERIFY(!box->isModal());
        box->close();
    }
    // close() need not delete at once. The wait keeps the event loop running, so a deletion put
    // off until then can happen.
    QVERIFY(QTest::qWaitFor([&] {
        return std::all_of(boxes.cbegin(), boxes.cend(), [](const auto& b) { return b.isNull(); });
    }));
    QCOMPARE(InfoHandler::GetInstance()->Handle(NO_ENOUGH_SHARED_MEMORY, QString()), 0);
}

void TestMessageChain::directCallFromWorkerIsHandedToGuiThread()
{
    // The worker writes result and the test reads it after wait() has seen the thread end, so no
    // lock is needed.
    int result = -1;
    std::unique_ptr<QThread> worker(QThread::create(
        [&result] { result = ErrorHandler::GetInstance()->Handle(COMMAND_ERR, QString()); }));
    Seen seen;
    TestSupport::OnModal([&seen](QWidget* modal) {
        seen = Read(modal);
        ClickOk(modal);
    });
    worker->start();
    // This wait blocks the GUI thread without running its events, so the box cannot be up yet.
    // Handle must return 0 on its own, before any answer exists; the box appears in the qWaitFor
    // below.
    QVERIFY(worker->wait(5000));
    QCOMPARE(result, 0);
    QVERIFY(QTest::qWaitFor([&] { return seen.shown; }, 5000));
    QVERIFY(seen.onGuiThread);
    QCOMPARE(seen.rows, QStringList{Tr("ErrorHandler", "command_err_info")});
}

// Gives the test a QApplication, which widgets need. The moc output is included after it because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestMessageChain)
#include "tst_messagechain.moc"
