#include "engine/EngineEnd.h"

namespace {
const QString kWithoutSnapshot = QStringLiteral(" and was ended without saving its snapshot");
const QString kStoppedAnswering = QStringLiteral("the engine stopped answering during its save");
}  // namespace

EngineEnd::Actions EngineEnd::On(Event event, const QString& detail)
{
    switch (event) {
    case Event::StopAsked:
        return OnStop();
    case Event::Accepted:
        return OnAccepted(QString(), Save::Saving);
    case Event::RefusedSaving:
        return OnAccepted(
            QStringLiteral("the engine is saving its snapshot already: waiting for its end"),
            Save::Saving);
    case Event::Closed:
        return OnAccepted(QStringLiteral("the engine has closed its control service before the "
                                         "stop reached it: waiting for its process to end"),
                          Save::Closed);
    case Event::Refused:
        return Kill(QStringLiteral("the engine refused to shut down"));
    case Event::ShutdownUnanswered:
        return Kill(QStringLiteral("the engine did not answer its shutdown within %1 ms")
                        .arg(kShutdownAnswerMs));
    case Event::ChannelUnanswered:
        return Kill(QStringLiteral("the engine did not answer on its control channel within %1 ms")
                        .arg(kStopConnectWaitMs));
    case Event::NotListening:
        return Kill(QStringLiteral("the engine was still starting"));
    case Event::ProcessError: {
        Actions next;
        if (!stopping && !ended && !boxShown) {
            boxShown = true;
            next.showBox = true;
        }
        return next;
    }
    case Event::FailedToStart:
    case Event::Crashed:
    case Event::ExitedClean:
    case Event::ExitedFailed:
        return OnEnded(event, detail);
    }
    return Actions();
}

EngineEnd::Actions EngineEnd::OnPoll(Heard heard, qint64 ms)
{
    Actions next;
    // Before an acceptance there is no save to judge; after the end, or a
    // kill, nothing is left to decide.
    if (!accepted || ended || !killReason.isEmpty()) {
        return next;
    }
    switch (heard) {
    case Heard::Answer:
        if (save == Save::Silent) {
            next.note = QStringLiteral("the engine answers again during its save");
            save = Save::Saving;
        }
        return next;
    case Heard::ServiceClosed:
        if (save != Save::Closed) {
            save = Save::Closed;
            next.note = QStringLiteral(
                "the engine has closed its control service after its "
                "save: waiting for its process to end");
        }
        if (ms >= kClosedEndLimitMs) {
            const QString reason =
                QStringLiteral(
                    "the engine closed its control service but did not end within "
                    "%1 ms")
                    .arg(kClosedEndLimitMs);
            return Kill(reason, reason + QStringLiteral(" and was killed"));
        }
        return next;
    case Heard::NoAnswer:
        // Its socket has gone before: nothing is asked of it any more.
        if (save == Save::Closed) {
            return next;
        }
        if (ms >= kSilentLimitMs) {
            return Kill(QStringLiteral("the engine did not answer for %1 ms during its save")
                            .arg(kSilentLimitMs));
        }
        if (ms >= kSaveAnswerMs && save == Save::Saving) {
            return OnSilence();
        }
        return next;
    }
    return next;
}

EngineEnd::Actions EngineEnd::OnSilence()
{
    save = Save::Silent;
    // The user asked for the end while it still answered: now it comes.
    if (furtherStop) {
        return Kill(kStoppedAnswering);
    }
    Actions next;
    next.note = QStringLiteral("the engine does not answer during its save");
    return next;
}

EngineEnd::Actions EngineEnd::OnStop()
{
    Actions next;
    if (ended) {
        return next;
    }
    if (!stopping) {
        stopping = true;
        next.askShutdown = true;
        return next;
    }
    if (accepted && killReason.isEmpty()) {
        switch (save) {
        case Save::Silent:
            // A frozen engine saves nothing more: a further stop is the
            // user's word that the wait is over.
            return Kill(kStoppedAnswering);
        case Save::Closed:
            next.note = saveSeen ? QStringLiteral(
                                       "the engine has closed its control service after its "
                                       "save and is ending: waiting for it")
                                 : QStringLiteral(
                                       "the engine has closed its control service and is "
                                       "ending: waiting for it");
            return next;
        case Save::Saving:
            // An engine that answers, however slowly, is saving: it is ended
            // only if it falls silent.
            furtherStop = true;
            next.note = QStringLiteral(
                "the engine is being stopped already: it saves its "
                "snapshot and is waited for while it answers");
            return next;
        }
    }
    // A second shutdown would be refused by an engine that is saving, and a
    // refusal must not end it in the middle of its snapshot. Its answer to
    // the first is still to come: should it accept and then fall silent,
    // this stop ends it.
    furtherStop = true;
    next.note = QStringLiteral("the engine is being stopped already");
    return next;
}

EngineEnd::Actions EngineEnd::OnAccepted(const QString& note, Save from)
{
    Actions next;
    // An answer after the end comes too late: the end has been told for what
    // it is. (An acceptance seen before the end is told before it.)
    if (accepted || ended || !killReason.isEmpty()) {
        return next;
    }
    accepted = true;
    saveSeen = from != Save::Closed;
    save = from;
    next.note = note;
    next.waitForSnapshot = true;
    return next;
}

EngineEnd::Actions EngineEnd::Kill(const QString& reason, const QString& failure)
{
    Actions next;
    if (ended || !killReason.isEmpty()) {
        return next;
    }
    killReason = reason;
    killFailure = failure.isEmpty() ? reason + kWithoutSnapshot : failure;
    next.kill = true;
    next.note = failure.isEmpty()
                    ? reason + QStringLiteral(": ending it without saving its snapshot")
                    : reason + QStringLiteral(": ending it");
    return next;
}

EngineEnd::Actions EngineEnd::OnEnded(Event event, const QString& detail)
{
    Actions next;
    if (ended) {
        return next;
    }
    ended = true;
    const bool failed = event != Event::ExitedClean;
    next.cleanUp = true;
    // Its own words say why it failed; a kill or a start that never came has none.
    next.copyLogTail = failed && killReason.isEmpty() && event != Event::FailedToStart;
    const QString how = event == Event::Crashed ? QStringLiteral("it crashed")
                                                : QStringLiteral("exit code %1").arg(detail);
    if (!killReason.isEmpty()) {
        next.failure = killFailure;
        next.quit = true;
    } else if (accepted) {
        if (failed) {
            next.failure = QStringLiteral("the engine failed while it saved its snapshot (%1)")
                               .arg(event == Event::FailedToStart ? detail : how);
            next.quit = true;
        } else {
            next.endedAfterShutdown = true;
        }
    } else if (stopping) {
        // Gone before it answered the stop: nothing is left to wait for.
        if (failed) {
            next.failure =
                QStringLiteral("the engine failed while it was being stopped (%1)").arg(how);
        }
        next.quit = true;
    } else if (event == Event::FailedToStart) {
        next.failure = QStringLiteral("the engine could not be started: %1").arg(detail);
    } else if (failed) {
        // The engine's own failure: its box, and the run ends with it.
        next.failure = QStringLiteral("the engine failed (%1)").arg(how);
    }
    if (failed && !stopping && !boxShown) {
        boxShown = true;
        next.showBox = true;
    }
    return next;
}
