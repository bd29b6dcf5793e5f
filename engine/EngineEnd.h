// What the front end does about the end of its engine, in one place: from what
// has happened (a stop asked, what the engine answered it, what the wait after
// the shutdown hears, how its process ended) to what follows (ask for the
// shutdown, wait for the snapshot, kill, show the start-error box, end the
// run, and the line a failed run ends with). Plain state, no threads and no
// calls; the engine's owner feeds it on the GUI thread, in the order things
// happened, and carries out what it says.
#pragma once

#include <QString>
#include <QtGlobal>

class EngineEnd {
public:
    // A stop waits this long for the channel to reach an engine that listens,
    // as long as one connection attempt is given.
    static constexpr int kStopConnectWaitMs = 20000;
    // How long the engine has to answer its shutdown: an engine that answers
    // late on a loaded machine still saves its snapshot; only one that does
    // not answer at all is ended without.
    static constexpr int kShutdownAnswerMs = 15000;
    // How long a poll of the wait after the shutdown waits for its answer. A
    // saving engine is busy and may answer late, but within this; an engine
    // that does not answer for this long is silent.
    static constexpr int kSaveAnswerMs = 15000;
    // An engine that gives no answer at all for this long, while its socket
    // still listens, is frozen.
    static constexpr int kSilentLimitMs = 60000;
    // An engine that has closed its control service after its save frees its
    // memory and flushes its disks before its process goes: within this.
    static constexpr int kClosedEndLimitMs = 30000;

    enum class Event {
        StopAsked,           // the command, a signal or the window asks for a stop
        Accepted,            // the engine accepted its shutdown
        RefusedSaving,       // it refused, saying it is saving or shutting down already
        Closed,              // the stop found its control service closed before it reached it
        Refused,             // it refused and runs on
        ShutdownUnanswered,  // its shutdown got no answer within kShutdownAnswerMs
        ChannelUnanswered,   // its control channel did not come up within kStopConnectWaitMs
        NotListening,        // it has not listened on its port: it has nothing to save
        ProcessError,        // a process error that does not end it
        FailedToStart,       // the process could not be started (detail: why)
        Crashed,             // the process ended by a signal, or was killed
        ExitedClean,         // it ended with exit code 0
        ExitedFailed,        // it ended with another code (detail: the code)
    };

    // What the look at the engine's port before a call found of its control
    // service.
    enum class Service {
        Serves,  // its own socket listens there, or the look failed: the call may go
        NotNow,  // another socket shares its address, or the look missed it once and
                 // then failed: nothing is sent this time, nothing is decided
        Closed,  // the socket it listened on is no longer its own: nothing more is sent
        Ended,   // its process has ended: its end tells the rest
    };

    // What one poll of the wait after the shutdown heard of the engine.
    enum class Heard {
        Answer,         // an answer, however late
        ServiceClosed,  // no answer, and the socket it listened on is gone from it
        NoAnswer,       // no answer, while its socket still listens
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

    // The time after the shutdown. An answer, however late, means the engine
    // is saving: it is waited for without a limit. A connection refused with
    // none of its sockets listening means its service has closed and its
    // save is over: its process is waited for, kClosedEndLimitMs at most.
    // No answer while its socket listens, for kSaveAnswerMs, is a silence;
    // for kSilentLimitMs, a freeze. ms: how long it has not answered
    // (NoAnswer), or since its service closed (ServiceClosed).
    Actions OnPoll(Heard heard, qint64 ms);

    bool Ended() const { return ended; }
    // It accepted the shutdown (or was saving already): it is waited for.
    bool Accepted() const { return accepted; }
    // It said so itself; an engine whose service the stop found closed did not.
    bool SaveSeen() const { return saveSeen; }

private:
    enum class Save { Saving, Silent, Closed };

    Actions OnStop();
    Actions OnAccepted(const QString& note, Save from);
    Actions OnSilence();
    // Ends the engine for reason; the run's line is failure, by default the
    // reason and that the snapshot was not saved.
    Actions Kill(const QString& reason, const QString& failure = QString());
    Actions OnEnded(Event event, const QString& detail);

    bool stopping = false;
    bool accepted = false;
    bool saveSeen = false;
    Save save = Save::Saving;
    // A stop came while the engine saved and answered: a silence ends it.
    bool furtherStop = false;
    bool ended = false;
    bool boxShown = false;
    // Why the front end ended the engine itself, and the run's line for it;
    // empty while it has not.
    QString killReason;
    QString killFailure;
};
