// What follows from what happens to the engine: stories of a run, from the
// first stop or the engine's own end to the run's exit, each step with what
// the front end does next (ask, wait, kill, box, quit) and the line a failed
// run ends with. One box per failure, none for a stop's end; a refusal of a
// saving engine is waited for. After the shutdown an answer, however late,
// is a save going on; a closed service is a save that is over; only an engine
// that does not answer while its socket listens is frozen, and it ends at a
// further stop, one that came before its silence included, or at the bound.
#include <QMap>
#include <QStringList>
#include <QTest>

#include "engine/EngineEnd.h"

using Event = EngineEnd::Event;
using Heard = EngineEnd::Heard;

namespace {
// The words of a story.
const QMap<QString, Event>& Words()
{
    static const QMap<QString, Event> words{
        {"stop", Event::StopAsked},
        {"accepted", Event::Accepted},
        {"refusedSaving", Event::RefusedSaving},
        {"closedAtStop", Event::Closed},
        {"refused", Event::Refused},
        {"shutdownUnanswered", Event::ShutdownUnanswered},
        {"channelUnanswered", Event::ChannelUnanswered},
        {"notListening", Event::NotListening},
        {"processError", Event::ProcessError},
        {"failedToStart", Event::FailedToStart},
        {"crashed", Event::Crashed},
        {"exitedClean", Event::ExitedClean},
        {"exitedFailed", Event::ExitedFailed},
    };
    return words;
}

// What a poll of the wait after the shutdown heard; the detail is how long,
// in ms.
const QMap<QString, Heard>& PollWords()
{
    static const QMap<QString, Heard> words{
        {"answer", Heard::Answer},
        {"closed", Heard::ServiceClosed},
        {"unanswered", Heard::NoAnswer},
    };
    return words;
}

// One step's actions in a few words, in the order the front end carries them out.
QString Describe(const EngineEnd::Actions& next)
{
    QStringList words;
    if (next.askShutdown) {
        words << "ask";
    }
    if (next.kill) {
        words << "kill";
    }
    if (next.cleanUp) {
        words << (next.copyLogTail ? "cleanup+tail" : "cleanup");
    }
    if (next.endedAfterShutdown) {
        words << "saved";
    }
    if (next.waitForSnapshot) {
        words << "wait";
    }
    if (!next.failure.isEmpty()) {
        words << "fail(" + next.failure + ")";
    }
    if (next.quit) {
        words << "quit";
    }
    if (next.showBox) {
        words << "box";
    }
    return words.join(' ');
}

const QString kWithout = QStringLiteral(" and was ended without saving its snapshot");
}  // namespace

class TestEngineEnd : public QObject {
    Q_OBJECT

private slots:
    void stories_data()
    {
        QTest::addColumn<QString>("story");  // events, detail after a colon
        QTest::addColumn<QStringList>("steps");

        // Stops that save.
        QTest::newRow("stop, accepted, ended after its save")
            << "stop, accepted, exitedClean" << QStringList{"ask", "wait", "cleanup saved"};
        QTest::newRow("ended by itself before its acceptance came")
            << "stop, exitedClean, accepted" << QStringList{"ask", "cleanup quit", ""};
        QTest::newRow("another client asked first: refused while saving")
            << "stop, refusedSaving, exitedClean" << QStringList{"ask", "wait", "cleanup saved"};
        QTest::newRow("a further stop while it saves and answers")
            << "stop, accepted, answer, stop, stop, answer, exitedClean"
            << QStringList{"ask", "wait", "", "", "", "", "cleanup saved"};
        QTest::newRow("answers late, a further stop meanwhile: still saving")
            << "stop, accepted, unanswered:14999, answer, stop, unanswered:14999, answer, "
               "exitedClean"
            << QStringList{"ask", "wait", "", "", "", "", "", "cleanup saved"};
        QTest::newRow("silent a while, then answering: a further stop waits")
            << "stop, accepted, unanswered:15000, answer, stop, unanswered:14999, exitedClean"
            << QStringList{"ask", "wait", "", "", "", "", "cleanup saved"};
        QTest::newRow("its service closed after its save, then it ends")
            << "stop, accepted, answer, closed:0, stop, closed:29999, exitedClean"
            << QStringList{"ask", "wait", "", "", "", "", "cleanup saved"};
        QTest::newRow("a closed service is no silence")
            << "stop, accepted, unanswered:15000, closed:0, unanswered:60000, stop, exitedClean"
            << QStringList{"ask", "wait", "", "", "", "", "cleanup saved"};
        QTest::newRow("another client's shutdown closed it before the stop's own")
            << "stop, closedAtStop, closed:10, stop, exitedClean"
            << QStringList{"ask", "wait", "", "", "cleanup saved"};

        // Stops that end the engine without its snapshot, without a box.
        const QString refused = "the engine refused to shut down" + kWithout;
        QTest::newRow("refused while it runs on")
            << "stop, refused, crashed, exitedFailed:9"
            << QStringList{"ask", "kill", "cleanup fail(" + refused + ") quit", ""};
        QTest::newRow("shutdown unanswered")
            << "stop, shutdownUnanswered, crashed"
            << QStringList{"ask", "kill",
                           "cleanup fail(the engine did not answer its shutdown within 15000 ms" +
                               kWithout + ") quit"};
        QTest::newRow("channel unanswered")
            << "stop, channelUnanswered, crashed"
            << QStringList{"ask", "kill",
                           "cleanup fail(the engine did not answer on its control channel "
                           "within 20000 ms" +
                               kWithout + ") quit"};
        QTest::newRow("its own socket never listened")
            << "stop, notListening, crashed"
            << QStringList{"ask", "kill",
                           "cleanup fail(the engine was still starting" + kWithout + ") quit"};
        const QString frozen = "the engine stopped answering during its save" + kWithout;
        QTest::newRow("frozen during its save, then a further stop")
            << "stop, accepted, unanswered:15000, stop, stop, crashed"
            << QStringList{"ask", "wait", "", "kill", "", "cleanup fail(" + frozen + ") quit"};
        QTest::newRow("a further stop, then frozen: ended once its silence shows")
            << "stop, accepted, stop, unanswered:3000, unanswered:15000, crashed"
            << QStringList{"ask", "wait", "", "", "kill", "cleanup fail(" + frozen + ") quit"};
        QTest::newRow("a further stop before the acceptance came, then frozen")
            << "stop, stop, accepted, unanswered:15000, crashed"
            << QStringList{"ask", "", "wait", "kill", "cleanup fail(" + frozen + ") quit"};
        QTest::newRow("answering again, then frozen after a further stop")
            << "stop, accepted, unanswered:15000, answer, stop, unanswered:15000, crashed"
            << QStringList{"ask", "wait", "", "", "", "kill", "cleanup fail(" + frozen + ") quit"};
        const QString bound = "the engine did not answer for 60000 ms during its save" + kWithout;
        QTest::newRow("frozen during its save for the bound")
            << "stop, accepted, unanswered:15000, unanswered:60000, stop, crashed"
            << QStringList{"ask", "wait", "", "kill", "", "cleanup fail(" + bound + ") quit"};
        QTest::newRow("its service closed, but its process stays beyond the bound")
            << "stop, accepted, closed:0, closed:30000, crashed"
            << QStringList{"ask", "wait", "", "kill",
                           "cleanup fail(the engine closed its control service but did not end "
                           "within 30000 ms and was killed) quit"};
        QTest::newRow("process error while a stop's kill ends it")
            << "stop, refused, processError, crashed"
            << QStringList{"ask", "kill", "",
                           "cleanup fail(the engine refused to shut down" + kWithout + ") quit"};

        // Failures during a stop: the end comes with the failure, no box.
        QTest::newRow("failed while it saved")
            << "stop, accepted, exitedFailed:3"
            << QStringList{
                   "ask", "wait",
                   "cleanup+tail fail(the engine failed while it saved its snapshot (exit code 3)) "
                   "quit"};
        QTest::newRow("crashed before it answered the stop")
            << "stop, crashed, accepted"
            << QStringList{
                   "ask",
                   "cleanup+tail fail(the engine failed while it was being stopped (it crashed)) "
                   "quit",
                   ""};

        // The engine's own end: one box per failure, and the run fails.
        QTest::newRow("crashed at start: error, then its exit")
            << "crashed, exitedFailed:6"
            << QStringList{"cleanup+tail fail(the engine failed (it crashed)) box", ""};
        QTest::newRow("exit code 1 at start")
            << "exitedFailed:1, stop"
            << QStringList{"cleanup+tail fail(the engine failed (exit code 1)) box", ""};
        QTest::newRow("could not be started, told twice")
            << "failedToStart:Permission denied, failedToStart:Invalid argument, stop"
            << QStringList{"cleanup fail(the engine could not be started: Permission denied) box",
                           "", ""};
        QTest::newRow("a process error, then its failing end")
            << "processError, exitedFailed:1"
            << QStringList{"box", "cleanup+tail fail(the engine failed (exit code 1))"};
        QTest::newRow("ended cleanly by itself")
            << "exitedClean, stop" << QStringList{"cleanup", ""};

        // What does not apply any more changes nothing.
        QTest::newRow("an answer after the end")
            << "stop, exitedClean, refused, unanswered:60000, closed:30000"
            << QStringList{"ask", "cleanup quit", "", "", ""};
        QTest::newRow("silence before any acceptance")
            << "unanswered:60000, closed:30000, stop" << QStringList{"", "", "ask"};
    }

    void stories()
    {
        QFETCH(QString, story);
        QFETCH(QStringList, steps);
        const QStringList words = story.split(QStringLiteral(", "));
        QCOMPARE(words.size(), steps.size());
        EngineEnd end;
        for (int i = 0; i < words.size(); ++i) {
            const QString word = words.at(i).section(':', 0, 0);
            const QString detail = words.at(i).section(':', 1);
            QVERIFY2(Words().contains(word) || PollWords().contains(word), qPrintable(word));
            const EngineEnd::Actions next =
                Words().contains(word) ? end.On(Words().value(word), detail)
                                       : end.OnPoll(PollWords().value(word), detail.toLongLong());
            QCOMPARE(Describe(next), steps.at(i));
        }
    }

    // The words that go to the log, each once: a saving engine that is
    // waited for, a further stop, a silence and its end, a closed service.
    void notes()
    {
        EngineEnd saving;
        saving.On(Event::StopAsked);
        QCOMPARE(saving.On(Event::RefusedSaving).note,
                 QString("the engine is saving its snapshot already: waiting for its end"));
        QCOMPARE(saving.OnPoll(Heard::NoAnswer, EngineEnd::kSaveAnswerMs).note,
                 QString("the engine does not answer during its save"));
        QCOMPARE(saving.OnPoll(Heard::NoAnswer, EngineEnd::kSaveAnswerMs).note, QString());
        QCOMPARE(saving.OnPoll(Heard::Answer, 0).note,
                 QString("the engine answers again during its save"));
        QCOMPARE(saving.On(Event::StopAsked).note,
                 QString("the engine is being stopped already: it saves its snapshot and is "
                         "waited for while it answers"));
        QCOMPARE(saving.OnPoll(Heard::ServiceClosed, 0).note,
                 QString("the engine has closed its control service after its save: waiting "
                         "for its process to end"));
        QCOMPARE(saving.OnPoll(Heard::ServiceClosed, 100).note, QString());
        QCOMPARE(saving.On(Event::StopAsked).note,
                 QString("the engine has closed its control service after its save and is "
                         "ending: waiting for it"));
        QVERIFY(saving.SaveSeen());

        // The stop found the service closed: nobody here saw a save.
        EngineEnd closed;
        closed.On(Event::StopAsked);
        QCOMPARE(closed.On(Event::Closed).note,
                 QString("the engine has closed its control service before the stop reached "
                         "it: waiting for its process to end"));
        QCOMPARE(closed.On(Event::StopAsked).note,
                 QString("the engine has closed its control service and is ending: waiting "
                         "for it"));
        QVERIFY(!closed.SaveSeen());

        EngineEnd frozen;
        frozen.On(Event::StopAsked);
        QCOMPARE(frozen.On(Event::StopAsked).note, QString("the engine is being stopped already"));
        frozen.On(Event::Accepted);
        QCOMPARE(frozen.OnPoll(Heard::NoAnswer, EngineEnd::kSaveAnswerMs).note,
                 QString("the engine stopped answering during its save: ending it without "
                         "saving its snapshot"));
    }
};

QTEST_GUILESS_MAIN(TestEngineEnd)
#include "tst_engineend.moc"
