#include "engine/EngineEnd.h"

namespace {
const QString kWithoutSnapshot = QStringLiteral(" and was ended without saving its snapshot");
}  // namespace

EngineEnd::Actions EngineEnd::On(Event event, const QString& detail)
{
    switch (event) {
    case Event::StopAsked:
        return OnStop();
    case Event::Accepted:
        return OnAccepted(false);
    case Event::RefusedSaving:
        return OnAccepted(true);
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
    case Event::Silent: {
        Actions next;
        if (accepted && !ended && !silent) {
            silent = true;
            next.note = QStringLiteral("the engine does not answer during its save");
        }
        return next;
    }
    case Event::Answering: {
        Actions next;
        if (silent && !ended) {
            next.note = QStringLiteral("the engine answers again during its save");
        }
        silent = false;
        return next;
    }
    case Event::SilentTooLong:
        if (!silent) {
            return Actions();
        }
        return Kill(QStringLiteral("the engine did not answer for %1 ms during its save")
                        .arg(kSilentLimitMs));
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
    // A frozen engine saves nothing more: a further stop is the user's word
    // that the wait is over.
    if (accepted && silent && killReason.isEmpty()) {
        return Kill(QStringLiteral("the engine stopped answering during its save"));
    }
    // A second shutdown would be refused by an engine that is saving, and a
    // refusal must not end it in the middle of its snapshot.
    next.note = QStringLiteral("the engine is being stopped already");
    return next;
}

EngineEnd::Actions EngineEnd::OnAccepted(bool savingAlready)
{
    Actions next;
    // An answer after the end comes too late: the end has been told for what
    // it is. (An acceptance seen before the end is told before it.)
    if (accepted || ended || !killReason.isEmpty()) {
        return next;
    }
    accepted = true;
    if (savingAlready) {
        next.note =
            QStringLiteral("the engine is saving its snapshot already: waiting for its end");
    }
    next.waitForSnapshot = true;
    return next;
}

EngineEnd::Actions EngineEnd::Kill(const QString& reason)
{
    Actions next;
    if (ended || !killReason.isEmpty()) {
        return next;
    }
    killReason = reason;
    next.kill = true;
    next.note = reason + QStringLiteral(": ending it without saving its snapshot");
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
        next.failure = killReason + kWithoutSnapshot;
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
