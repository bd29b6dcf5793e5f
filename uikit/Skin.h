// The device picture the window is drawn as: the device type, the frame and
// screen-mask pictures of that type, the display and picture sizes and the
// divisor of the window's first size. Process-wide; loaded once on the GUI
// thread before the windows are built, then only read (from any thread). The
// pictures are decoded on the global thread pool, which the application object
// waits for when it goes.
#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

class Skin : public QObject {
    Q_OBJECT

public:
    static constexpr char kPhone[] = "phone";
    static constexpr char kTv[] = "tv";
    static constexpr char kWearable[] = "wearable";
    static constexpr char kCar[] = "car";

    static Skin* GetInstance();

    // Starts decoding the frame and mask of the device type side by side, so
    // that a Load of the same type only waits for what is left. GUI thread.
    void StartDecoding(const QString& type);

    // displayWidth and displayHeight come already turned for the orientation
    // (0 portrait, 1 reverse landscape, 2 reverse portrait, 3 landscape);
    // orientations 1 and 3 turn the picture size here.
    void Load(QString deviceType, int displayWidth, int displayHeight, int orientation);

    bool IsPhone() const;
    bool IsTv() const;
    bool IsCar() const;
    bool IsWearable() const;

    QPixmap GetMask() const { return mask; }
    QPixmap GetFrame() const { return frame; }
    int GetDisplayWidth() const { return displayWidth; }
    int GetDisplayHeight() const { return displayHeight; }
    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    double GetDisplayRatio() const { return displayRatio; }
    double GetFrameDivisor() const { return frameDivisor; }
    double GetImageRatio() const { return imageRatio; }

private:
    Skin() = default;

    int displayWidth = 0;
    int displayHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    double displayRatio = 0;
    double frameDivisor = 2.8;
    double imageRatio = 0;
    QString deviceType;
    QPixmap mask;
    QPixmap frame;
    // The decoding started last, taken by the Load of its type.
    QString decodingType;
    QFuture<QImage> decodingFrame;
    QFuture<QImage> decodingMask;
};
