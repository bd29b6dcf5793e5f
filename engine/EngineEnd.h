// What the front end does about the end of its engine, in one place: from what
// has happened (a stop asked, what the engine answered it, how its process
// ended) to what follows (ask for the shutdown, wait for the snapshot, kill,
// show the start-error box, end the run, and the line a failed run ends with).
// Plain state, no threads and no calls; the engine's owner feeds it on the
// GUI thread, in the order things happened, and carries out what it says.
#pragma once

#include <QString>

class EngineEnd {
public:
    // A stop waits this long for the channel to reach an engine that listens,
    // as long as one connection attempt is given.
    static constexpr int kStopConnectWaitMs = 20000;
    // How long the engine has to answer its shutdown: an engine that answers
    // late on a loaded machine still saves its snapshot; only one that does
    // not answer at all is ended without.
    static constexpr int kShutdownAnswerMs = 15000;
    // An engine that accepted its shutdown and then does not answer for this
    // long, while its process stays, is taken for frozen. A saving engine
    // answers well within it.
    static constexpr int kSilentLimitMs = 60000;
    // Polls that go unanswered for this long are a silence: one call's
    // deadline, longer than an engine that has saved takes to go once it has
    // closed its service.
    static constexpr int kSilenceNoticeMs = 3000;

    enum class Event {
        StopAsked,           // the command, a signal or the window asks for a stop
        Accepted,            // the engine accepted its shutdown
        RefusedSaving,       // it refused, saying it is saving or shutting down already
        Refused,             // it refused and runs on
        ShutdownUnanswered,  // its shutdown got no answer within kShutdownAnswerMs
        ChannelUnanswered,   // its control channel did not come up within kStopConnectWaitMs
        NotListening,        // it has not listened on its port: it has nothing to save
        Silent,              // after it accepted, it has not answered for kSilenceNoticeMs
        Answering,           // it answers again
        SilentTooLong,       // it has been silent for kSilentLimitMs
        ProcessError,        // a process error that does not end it
        FailedToStart,       // the process could not be started (detail: why)
        Crashed,             // the process ended by a signal, or was killed
        ExitedClean,         // it ended with exit code 0
        ExitedFailed,        // it ended with another code (detail: the code)
    };

    struct Actions {
        bool askShutdown = false;
        bool waitForSnapshot = false;
        bool kill = false;
        // The engine has ended: give up what it held (its port, its run file).
        bool cleanUp = false;
        // With cleanUp: its own words go into the device log.
        bool copyLogTail = false;
        // It ended by itself after it accepted: the snapshot wait announces the save.
        bool endedAfterShutdown = false;
        bool showBox = false;
        bool quit = false;
        // The run failed: the line it ends with.
        QString failure;
        // For the log: what is done and why; a warning when something is killed.
        QString note;
    };

    Actions On(Event event, const QString& detail = QString());

    bool Ended() const { return ended; }
    // It accepted the shutdown (or was saving already): it is waited for.
    bool Accepted() const { return accepted; }
    // It has been silent since it accepted, and nothing has ended it yet.
    bool SilentDuringSave() const { return silent && !ended && killReason.isEmpty(); }

private:
    Actions OnStop();
    Actions OnAccepted(bool savingAlready);
    Actions Kill(const QString& reason);
    Actions OnEnded(Event event, const QString& detail);

    bool stopping = false;
    bool accepted = false;
    bool silent = false;
    bool ended = false;
    bool boxShown = false;
    // Why the front end ended the engine itself; empty while it has not.
    QString killReason;
};
