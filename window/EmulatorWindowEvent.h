// The guest-screen widget: the native window the engine draws the guest screen
// into. It publishes its window record, answers the engine connection (the
// sub-window refresh, the rotation, the guest-status watcher), shows the
// progress of dropped files and hands drops to the connector client.
// GUI thread.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class DragProcessDlg;
class NoSleepThread;

class EmulatorWindowEvent : public QWidget {
    Q_OBJECT

public:
    // The drawing area sits at (2, 3) and is this much smaller than the widget
    // (wearable skins: at (0, 0), the widget's own size).
    static constexpr int kRecordX = 2;
    static constexpr int kRecordY = 3;
    static constexpr int kSizeInset = 5;

    explicit EmulatorWindowEvent(QWidget* parent = nullptr);
    // Stops the guest-status watcher first.
    ~EmulatorWindowEvent() override;

    // Once, while the window is built: the engine connection and the
    // connector client's progress signals; creates the progress dialog.
    void Setup();

    // The window's orientation index; at first the one "hw.layout" stores.
    int Orientation() const { return orientation; }
    void SetOrientation(int value);

    // Stores this widget's handle and size in the UI settings and publishes
    // its record; the handle is withheld (0) while the device boots from its
    // quick-boot snapshot.
    void WriteWindowInfo();

    // The watcher created on the connection, null before it.
    NoSleepThread* Watcher() const { return watcher; }
    // Ends the watcher's checks for good; the destructor calls it too. Call it
    // at exit before the engine and connector clients go.
    void StopWatcher();

    DragProcessDlg* ProcessDialog() const { return processDialog.get(); }

public slots:
    // "APP" shows the app texts, anything else the file texts; no wait.
    void OnOpenProcessDlg(QString title);
    void OnDragProcessDlgClose();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void OnGrpcInit(bool result);

private:
    std::unique_ptr<DragProcessDlg> processDialog;  // no parent: a window of its own
    NoSleepThread* watcher = nullptr;                // owned
    int orientation = 0;
    bool setUp = false;
};
